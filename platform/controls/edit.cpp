// Edit: the Qt editor inside the control, the CP932 boundary and the byte limit.
#include "platform/controls/edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include "platform/controls/control_internal.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/unkept_text.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

namespace {

constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// Return and Enter that reach a multi-line editor break the line, with any
// of Shift and Ctrl held, as one "\n" (the editor would take Ctrl+Return
// for nothing and Shift+Return for a separator of its own).
class LineBreakKeys : public QObject {
 public:
  // The editor is also the QObject parent, so the filter is deleted with it and editor_ does not
  // outlive its target.
  explicit LineBreakKeys(QPlainTextEdit* editor) : QObject(editor), editor_(editor) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj != editor_ || e->type() != QEvent::KeyPress || editor_->isReadOnly()) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Enter on the number pad carries KeypadModifier and must count as plain Enter. With Alt or
    // another modifier the key goes on to the editor.
    if ((key->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier)) != 0) return false;
    // Replaces the selection and emits textChanged like typed text, so OnEditorChanged applies the
    // byte limit to the break too.
    editor_->insertPlainText(QStringLiteral("\n"));
    editor_->ensureCursorVisible();
    return true;
  }

 private:
  QPlainTextEdit* editor_;
};

}  // namespace

// The editor and the text conversions. A multi-line edit answers "\r\n" for
// the editor's "\n".
struct Edit::Impl {
  // WM_CREATE fills one of these two by ES_MULTILINE; both are null before that and after
  // WM_DESTROY, which is why the helpers below test each.
  QPointer<QLineEdit> line;
  QPointer<QPlainTextEdit> plain;
  QString accepted;        // the text after the last change that was let through
  bool setting = false;    // WM_SETTEXT in progress: not limited
  bool adjusting = false;  // the limit is cutting an insertion back

  QWidget* widget() const { return line ? static_cast<QWidget*>(line) : static_cast<QWidget*>(plain); }
  bool multi() const { return plain != nullptr; }

  // The byte form is what the limit and the EM_ offsets count: in a multi-line edit "a\nb" gives
  // "a\r\nb", 4 bytes for 3 characters. Looking at single bytes works because the second byte of a
  // CP932 character is never a line feed.
  std::string Cp(const QString& s) const {
    std::string cp = text::FromUtf8(s.toUtf8().toStdString());
    if (!multi()) return cp;
    std::string out;
    out.reserve(cp.size());
    for (char c : cp) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
  QString Q(std::string_view cp) const {
    QString s = QString::fromStdString(text::ToUtf8(cp));
    // A lone "\n" in the input also stays a line break, so Cp answers it as "\r\n" later.
    if (multi()) s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
  }
  QString Text() const {
    if (line) return line->text();
    return plain ? plain->toPlainText() : QString();
  }
  void SetText(const QString& s) {
    if (line) line->setText(s);
    if (plain) plain->setPlainText(s);
  }
  // CP932 byte offset -> editor position; inside a character counts as its start.
  int ToPos(const QString& s, std::size_t bytes) const {
    const std::string cp = Cp(s);
    std::size_t cut = text::SafeCutLength(cp, bytes);
    // An offset between "\r" and "\n" counts as before the break. For "a\nb", offset 2 is cut back
    // to 1 and gives position 1; offset 3 takes in the whole break and gives position 2.
    if (multi() && cut > 0 && cut < cp.size() && cp[cut - 1] == '\r' && cp[cut] == '\n') --cut;
    return static_cast<int>(Q(std::string_view(cp).substr(0, cut)).size());
  }
  // The inverse of ToPos for whole characters: the length of the converted text before the
  // position. In a multi-line "a\nb", position 2 gives 3.
  int ToBytes(const QString& s, int pos) const { return static_cast<int>(Cp(s.left(pos)).size()); }
  void Selection(int& start, int& end) const {
    if (line) {
      // QLineEdit reports -1 as the selection start when nothing is selected, so the cursor
      // position stands for both ends then.
      start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
      end = line->hasSelectedText() ? line->selectionEnd() : start;
    } else if (plain) {
      start = plain->textCursor().selectionStart();
      end = plain->textCursor().selectionEnd();
    } else {
      start = end = 0;
    }
  }
  void Select(int start, int end) {
    // QLineEdit takes a start and a length, the text cursor an anchor and a position; in both
    // cases the caret ends up at end.
    if (line) line->setSelection(start, end - start);
    if (plain) {
      QTextCursor c = plain->textCursor();
      c.setPosition(start);
      c.setPosition(end, QTextCursor::KeepAnchor);
      plain->setTextCursor(c);
    }
  }
};

Edit::Edit() : impl_(std::make_unique<Impl>()) {}

Edit::~Edit() {
  // Destroy while the editor and its hooks are still whole.
  Destroy();
}

bool Edit::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

void Edit::GetSel(int& start, int& end) {
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

void Edit::ReplaceSel(std::string_view text) {
  // The message carries a zero-terminated string, which a string_view does not promise.
  const std::string copy(text);
  SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void Edit::NotifyParent(UINT code) {
  const HWND parent = GetParentWindow();
  if (parent != 0) {
    plat::SendMessage(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(), static_cast<int>(code)), static_cast<LPARAM>(Handle()));
  }
}

// Runs after each textChanged, when the editor already holds the new text. It finds the insertion
// by comparing with the accepted text, drops characters that cannot be kept, cuts the rest to the
// byte limit, and only then stores the text and tells the parent. Changes made under the setting
// or adjusting flag are skipped, or its own SetText calls would enter it again.
void Edit::OnEditorChanged() {
  Impl& d = *impl_;
  if (d.setting || d.adjusting) return;
  QString now = d.Text();
  if (now == d.accepted) return;
  // What the change inserted lies between the parts it kept at both ends.
  const QString& before = d.accepted;
  // From "abc" to "abXc" the common start is 2 and the common end 1, which leaves "X" as the
  // insertion.
  int pre = 0;
  while (pre < now.size() && pre < before.size() && now[pre] == before[pre]) ++pre;
  // Bounded by what the common start left over, so that no character counts twice: from "aa" to
  // "aaa" the start takes 2, the end 0, and the insertion is one "a".
  int suf = 0;
  while (suf < now.size() - pre && suf < before.size() - pre && now[now.size() - 1 - suf] == before[before.size() - 1 - suf]) ++suf;
  QString inserted = now.mid(pre, now.size() - pre - suf);
  // Characters the system's text lacks are not taken (they could be kept
  // only as "?"); the user is told which.
  QString refused;
  if (const QString keepable = WithoutUnkeptCharacters(inserted, &refused); !refused.isEmpty()) {
    inserted = keepable;
    now = now.left(pre) + inserted + now.right(suf);
    d.adjusting = true;
    d.SetText(now);
    // SetText replaces the whole text and loses the caret, so it is put back just after what
    // remains of the insertion.
    d.Select(pre + static_cast<int>(inserted.size()), pre + static_cast<int>(inserted.size()));
    d.adjusting = false;
    TellUnkeptCharacters(Handle(), refused, (GetStyle() & ES_PASSWORD) != 0);
    // Nothing was left of the input and nothing was deleted, so there is no EN_CHANGE. If the
    // input replaced a selection, the texts differ and the deletion goes on as a change.
    if (now == d.accepted) return;
  }
  // Only insertions are limited. WM_SETTEXT may have put in a text longer than the limit, and the
  // user must still be able to delete from it.
  if (!inserted.isEmpty() && d.Cp(now).size() > limit_) {
    const std::size_t kept = d.Cp(now.left(pre) + now.right(suf)).size();
    // The kept text alone can exceed the limit; subtracting then would wrap around to a huge
    // unsigned number. Example: limit 4, kept "abc" (3 bytes), pasted "XYZ": the room is 1, so
    // only "X" goes in. A two-byte character would not fit and the loop would stop at once.
    std::size_t room = kept < limit_ ? limit_ - kept : 0;
    int fit = 0;  // whole characters of the insertion that fit in the room left
    while (fit < inserted.size()) {
      // A surrogate pair is measured and taken as one character, so the cut never leaves half of
      // it.
      const int step = inserted[fit].isHighSurrogate() && fit + 1 < inserted.size() ? 2 : 1;
      const std::size_t bytes = d.Cp(inserted.mid(fit, step)).size();
      if (bytes > room) break;
      room -= bytes;
      fit += step;
    }
    now = now.left(pre) + inserted.left(fit) + now.right(suf);
    d.adjusting = true;
    d.SetText(now);
    d.Select(pre + fit, pre + fit);
    d.adjusting = false;
    if (now == d.accepted) return;  // nothing fitted: the input is refused
  }
  // The accepted text and the window text are both updated before EN_CHANGE, so a parent that
  // reads the text in its handler finds the new one.
  d.accepted = now;
  const std::string cp = d.Cp(now);
  // Goes straight to the base: sending WM_SETTEXT would come back to this class's own case and set
  // the editor's text again.
  Control::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cp.c_str()));
  NotifyParent(EN_CHANGE);
}

// Lets the parent choose the colours as for a classic edit control. The memory DC only carries
// them: it starts with the system colours, the parent may set its text colour, and the brush it
// returns gives the background. A result of 0 keeps the system colours. A read-only or disabled
// edit asks with WM_CTLCOLORSTATIC.
void Edit::ApplyColors() {
  QWidget* w = impl_->widget();
  if (w == nullptr) return;
  const bool grey = (GetStyle() & ES_READONLY) != 0 || !IsEnabled();
  COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF back = GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW);
  const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
  dc->SetTextColor(textColor);
  dc->SetBkColor(back);
  const HWND parent = GetParentWindow();
  const LRESULT r = parent != 0 ? plat::SendMessage(parent, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                    reinterpret_cast<WPARAM>(dc.get()), static_cast<LPARAM>(Handle()))
                                : 0;
  if (r != 0) {
    back = reinterpret_cast<HBRUSH>(r)->Color();
    textColor = dc->SetTextColor(textColor);  // what the parent set
  }
  // Starts from the current palette so that the roles not set here keep their colours.
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, ToQColor(back));
  pal.setColor(QPalette::Text, ToQColor(textColor));
  w->setPalette(pal);
}

LRESULT Edit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  Impl& d = *impl_;
  switch (msg) {
    case WM_CREATE: {
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      QWidget* outer = WidgetOf(Handle());
      if (r == -1 || outer == nullptr) return -1;
      const std::uint32_t style = GetStyle();
      if ((style & ES_MULTILINE) != 0) {
        d.plain = new QPlainTextEdit(outer);
        d.plain->setReadOnly((style & ES_READONLY) != 0);
        d.plain->installEventFilter(new LineBreakKeys(d.plain));
        QObject::connect(d.plain, &QPlainTextEdit::textChanged, d.plain, [this] { OnEditorChanged(); });
      } else {
        d.line = new QLineEdit(outer);
        d.line->setFrame(false);
        d.line->setReadOnly((style & ES_READONLY) != 0);
        if ((style & ES_PASSWORD) != 0) d.line->setEchoMode(QLineEdit::Password);
        QObject::connect(d.line, &QLineEdit::textChanged, d.line, [this] { OnEditorChanged(); });
      }
      QWidget* inner = d.widget();
      // The signal is connected already; without the flag the initial window text would be limited
      // and reported as if the user had typed it.
      d.setting = true;
      d.SetText(d.Q(GetWindowText()));
      d.setting = false;
      // Read back from the editor, not taken from the input, so that the next comparison in
      // OnEditorChanged starts from what the editor really holds.
      d.accepted = d.Text();
      inner->setGeometry(0, 0, outer->width(), outer->height());
      outer->setFocusProxy(inner);
      InstallFocusHooks(Handle(), inner);
      ApplyColors();
      inner->show();
      return r;
    }
    case WM_DESTROY:
      // Deleting the editor clears its QPointer, so widget() answers null and later calls such as
      // ApplyColors return early.
      delete d.widget();
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SIZE:
      if (QWidget* w = d.widget()) w->setGeometry(0, 0, GetXLParam(lParam), GetYLParam(lParam));
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SETTEXT: {
      const char* s = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      d.setting = true;
      d.SetText(d.Q(s));
      d.setting = false;
      d.accepted = d.Text();
      // The window text is made from the editor's text, not from the caller's string, so the two
      // match: in a multi-line edit a lone "\n" is stored as "\r\n".
      const std::string cp = d.Cp(d.accepted);
      Control::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cp.c_str()));
      NotifyParent(EN_CHANGE);
      return 1;
    }
    case WM_GETDLGCODE: {
      // A multi-line edit keeps Return from the dialog (a line break, not
      // the default button) when made for it (ES_WANTRETURN); Ctrl+Return
      // always.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      // Without a message in lParam the question is general and gets the plain answer below.
      const std::uint32_t style = GetStyle();
      if ((style & ES_MULTILINE) != 0 && key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN &&
          ((style & ES_WANTRETURN) != 0 || (KeyModifiers() & MK_CONTROL) != 0))
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    }
    case EM_SCROLLCARET:
      if (d.plain) d.plain->ensureCursorVisible();
      return 1;
    // Counted in CP932 bytes, with a line break as two. Text already present is not cut; the new
    // limit takes effect at the next insertion.
    case EM_LIMITTEXT: limit_ = wParam == 0 ? kLargestLimit : static_cast<std::size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
    case EM_SETREADONLY:
      // The first argument is the bits to remove, the second the bits to add. The style changes
      // before ApplyColors, which reads ES_READONLY from it.
      ModifyStyle(wParam != 0 ? 0 : ES_READONLY, wParam != 0 ? ES_READONLY : 0);
      if (d.line) d.line->setReadOnly(wParam != 0);
      if (d.plain) d.plain->setReadOnly(wParam != 0);
      ApplyColors();
      return 1;
    case EM_GETSEL: {
      int s = 0, e = 0;
      d.Selection(s, e);
      const QString t = d.Text();
      // Editor positions become byte offsets: with "b" selected in a multi-line "a\nb", 2 and 3
      // become 3 and 4.
      s = d.ToBytes(t, s);
      e = d.ToBytes(t, e);
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = s;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = e;
      return MakeLParam(s, e);
    }
    case EM_SETSEL: {
      const QString t = d.Text();
      const int start = static_cast<int>(wParam);
      int s = 0, e = 0;
      d.Selection(s, e);
      // A start of -1 drops the selection and leaves the caret at its end, whatever lParam holds.
      if (start == -1) {
        d.Select(e, e);
        return 0;
      }
      const int end = static_cast<int>(lParam);
      // Any other negative start means the beginning and a negative end the end of the text, so 0
      // and -1 select everything.
      s = start < 0 ? 0 : d.ToPos(t, static_cast<std::size_t>(start));
      e = end < 0 ? static_cast<int>(t.size()) : d.ToPos(t, static_cast<std::size_t>(end));
      d.Select(s, e);
      return 0;
    }
    case EM_REPLACESEL: {
      const QString q = d.Q(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      // Replaces the selection without raising the setting flag, so unlike WM_SETTEXT this text
      // passes through OnEditorChanged: it is filtered, limited and reported with EN_CHANGE like
      // typing.
      if (d.line) d.line->insert(q);
      if (d.plain) d.plain->insertPlainText(q);
      return 0;
    }
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

void Edit::OnSetFocus(HWND) { NotifyParent(EN_SETFOCUS); }

void Edit::OnKillFocus(HWND) { NotifyParent(EN_KILLFOCUS); }

// The enabled state decides between the grey and the normal colours, so the parent is asked again.
void Edit::OnEnable(bool) { ApplyColors(); }

}  // namespace plat::ctl
