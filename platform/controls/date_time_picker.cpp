// DateTimePicker: the Qt date/time editor inside the control, the value as a
// wall-clock time and the notifications to the parent.
#include "platform/controls/date_time_picker.h"

#include <QDateTimeEdit>
#include <QPointer>

#include "platform/controls/control_internal.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// The editor keeps its times in UTC so that no time is skipped or doubled
// by a change of the local clock: the value is a plain wall-clock time.
QDateTime ToQt(const LocalTime& t) {
  // A field out of its range, such as month 13 or February 30, makes the result invalid instead of
  // rolling over to the next date; the message handlers rely on isValid() to refuse such input.
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
}

LocalTime FromQt(const QDateTime& q) {
  LocalTime t;
  t.year = q.date().year();
  t.month = q.date().month();
  t.day = q.date().day();
  t.hour = q.time().hour();
  t.minute = q.time().minute();
  t.second = q.time().second();
  return t;
}

// Compared as Qt times down to the second, so a date picker with two values on the same day still
// tells them apart by their hidden time.
bool Before(const LocalTime& a, const LocalTime& b) { return ToQt(a) < ToQt(b); }

bool Same(const LocalTime& a, const LocalTime& b) { return ToQt(a) == ToQt(b); }

// DTS_TIMEFORMAT (0x0009) contains the DTS_UPDOWN bit (0x0001), so testing for a non-zero result
// would be wrong: style 0x0001 masks to 0x0001, not 0x0009, and stays a date picker with arrows.
bool IsTimeStyle(std::uint32_t style) { return (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT; }

}  // namespace

struct DateTimePicker::Impl {
  // Turns null by itself when the editor is deleted, so the null tests in the other methods hold
  // before WM_CREATE and after WM_DESTROY alike.
  QPointer<QDateTimeEdit> editor;
  bool setting = false;  // a value set by the program: no notification
};

DateTimePicker::DateTimePicker() : impl_(std::make_unique<Impl>()) {}

// Destroyed here because in the base destructor a virtual call no longer reaches this class's
// WindowProc, and impl_ is gone by then.
DateTimePicker::~DateTimePicker() { Destroy(); }

bool DateTimePicker::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

void DateTimePicker::SetRange(const LocalTime& min, const LocalTime& max) {
  // The handler reads element 0 as the minimum and element 1 as the maximum, and copies both
  // before the call returns, so a local array is enough.
  const LocalTime range[2] = {min, max};
  SendMessage(DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
}

void DateTimePicker::SetFormat(std::string_view format) {
  // A string_view need not end in a zero byte, while the handler reads a C string.
  const std::string copy(format);
  SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

std::string DateTimePicker::ShownText() const {
  if (!impl_->editor) return {};
  return text::FromUtf8(impl_->editor->text().toUtf8().toStdString());
}

void DateTimePicker::Notify(UINT code) {
  const HWND parent = GetParentWindow();
  if (parent == 0) return;
  if (code == DTN_DATETIMECHANGE) {
    // The NMHDR is the first member, so the parent can read lParam as an NMHDR, look at the code
    // and only then take it for the larger struct.
    NMDATETIMECHANGE nm{};
    nm.nmhdr = NMHDR{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    nm.dwFlags = GDT_VALID;
    nm.st = value_;
    plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
    return;
  }
  NMHDR hdr{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), code};
  plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&hdr));
}

void DateTimePicker::OnEditorChanged() {
  Impl& d = *impl_;
  if (d.setting || !d.editor) return;
  const LocalTime now = FromQt(d.editor->dateTime());
  // A signal that leaves the value the same to the second is not passed on to the parent.
  if (Same(now, value_)) return;
  // Stored before the notification: Notify copies value_ into the message, and a parent that calls
  // GetTime while handling it must get the new value.
  value_ = now;
  Notify(DTN_DATETIMECHANGE);
}

void DateTimePicker::ApplyValue() {
  Impl& d = *impl_;
  if (!d.editor) return;
  // setDateTime emits dateTimeChanged before it returns; the flag makes OnEditorChanged ignore
  // that signal.
  d.setting = true;
  d.editor->setDateTime(ToQt(value_));
  d.setting = false;
}

LRESULT DateTimePicker::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  Impl& d = *impl_;
  switch (msg) {
    case WM_CREATE: {
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      QWidget* outer = WidgetOf(Handle());
      if (r == -1 || outer == nullptr) return -1;
      const std::uint32_t style = GetStyle();
      value_ = GetLocalTime();
      d.editor = new QDateTimeEdit(outer);
      // An editor starts out in local time; it is switched before the range and the value go in,
      // so that both sides count in UTC as ToQt does.
      d.editor->setTimeSpec(Qt::UTC);
      d.editor->setKeyboardTracking(false);  // typing counts once it is finished
      d.editor->setDisplayFormat(IsTimeStyle(style) ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy/MM/dd"));
      d.editor->setCalendarPopup(!IsTimeStyle(style) && (style & DTS_UPDOWN) == 0);
      d.editor->setDateTimeRange(ToQt(min_), ToQt(max_));
      ApplyValue();
      // Connected only after the first range and value are in, because the range call above does
      // not raise the setting flag. With the editor as context object the connection ends when the
      // editor does.
      QObject::connect(d.editor, &QDateTimeEdit::dateTimeChanged, d.editor, [this] { OnEditorChanged(); });
      d.editor->setGeometry(0, 0, outer->width(), outer->height());
      outer->setFocusProxy(d.editor);
      InstallFocusHooks(Handle(), d.editor);
      d.editor->setEnabled(IsEnabled());
      d.editor->show();
      return r;
    }
    case WM_DESTROY:
      // The editor goes before the base handles the message; from then on the pointer is null and
      // late messages leave it alone.
      delete d.editor;
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SIZE:
      if (d.editor) d.editor->setGeometry(0, 0, GetXLParam(lParam), GetYLParam(lParam));
      return Control::WindowProc(msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    // Answers from value_, not from the editor, so typing that is not finished yet does not show
    // in the result.
    case DTM_GETSYSTEMTIME:
      if (lParam != 0) *reinterpret_cast<LocalTime*>(lParam) = value_;
      return static_cast<LRESULT>(GDT_VALID);
    case DTM_SETSYSTEMTIME: {
      if (wParam != GDT_VALID || lParam == 0) return 0;
      LocalTime t = *reinterpret_cast<const LocalTime*>(lParam);
      // An impossible date is refused with 0 and the old value stays.
      if (!ToQt(t).isValid()) return 0;
      // Pulled to the nearer end: with a minimum of 2024/01/10, a value of 2024/01/05 becomes
      // 2024/01/10. Done before ApplyValue so that value_ and the editor agree.
      if (Before(t, min_)) t = min_;
      if (Before(max_, t)) t = max_;
      value_ = t;
      ApplyValue();
      return 1;
    }
    case DTM_GETRANGE:
      if (lParam != 0) {
        auto* out = reinterpret_cast<LocalTime*>(lParam);
        out[0] = min_;
        out[1] = max_;
      }
      return static_cast<LRESULT>(GDTR_MIN | GDTR_MAX);
    case DTM_SETRANGE: {
      if (lParam == 0) return 0;
      const auto* range = reinterpret_cast<const LocalTime*>(lParam);
      // Each end is read only when its bit is set, and an invalid time leaves that end as it was.
      if ((wParam & GDTR_MIN) != 0 && ToQt(range[0]).isValid()) min_ = range[0];
      if ((wParam & GDTR_MAX) != 0 && ToQt(range[1]).isValid()) max_ = range[1];
      if (Before(value_, min_)) value_ = min_;
      if (Before(max_, value_)) value_ = max_;
      if (d.editor) {
        // Narrowing the range can move the editor's own time and emit a change; the flag keeps
        // that from the parent, and ApplyValue then puts in value_, already pulled into the range.
        d.setting = true;
        d.editor->setDateTimeRange(ToQt(min_), ToQt(max_));
        d.setting = false;
        ApplyValue();
      }
      return 1;
    }
    case DTM_SETFORMAT: {
      if (!d.editor) return 0;
      const char* format = lParam != 0 ? reinterpret_cast<const char*>(lParam) : nullptr;
      const QString q = format != nullptr ? QString::fromStdString(text::ToUtf8(format))
                        : IsTimeStyle(GetStyle()) ? QStringLiteral("HH:mm:ss")
                                                  : QStringLiteral("yyyy/MM/dd");
      // A change signal raised while the format is switched must not overwrite value_ or reach the
      // parent.
      d.setting = true;
      d.editor->setDisplayFormat(q);
      d.setting = false;
      ApplyValue();
      return 1;
    }
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

void DateTimePicker::OnSetFocus(HWND) { Notify(NM_SETFOCUS); }

void DateTimePicker::OnKillFocus(HWND) { Notify(NM_KILLFOCUS); }

// Without an editor there is nothing to do: WM_CREATE asks IsEnabled when it makes one.
void DateTimePicker::OnEnable(bool enable) {
  if (impl_->editor) impl_->editor->setEnabled(enable);
}

}  // namespace plat::ctl
