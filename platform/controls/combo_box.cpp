// ComboBox: the Qt combo box inside the control, the items and the CP932 boundary.
#include "platform/controls/combo_box.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QPointer>
#include <QValidator>

#include "platform/controls/control_internal.h"
#include "platform/controls/unkept_text.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// Keeps a combo box's items and selection in CP932 text and mirrors them into a Qt combo box that
// lives inside the control's window. Requests arrive as messages in WindowProc, which changes
// items_ and cur_ first and then brings the widget into line through SyncItems or SetShownText.
// What the user does comes back through the widget's signals to OnEdited and OnActivated, which
// update the same state before they notify the parent. The setting flag is up while the control
// itself writes to the widget, so that the signals this causes are not taken for the user's. The
// widget exists from WM_CREATE to WM_DESTROY, while items and selection can be changed without it.
QString Q(std::string_view cp) { return QString::fromStdString(text::ToUtf8(cp)); }
std::string Cp(const QString& s) { return text::FromUtf8(s.toUtf8().toStdString()); }

// The Qt combo box that tells its control when its list opens and closes.
class PopupCombo : public QComboBox {
 public:
  PopupCombo(QWidget* parent, std::function<void(bool)> onPopup) : QComboBox(parent), onPopup_(std::move(onPopup)) {}
  // The parent hears of the opening first, so that items it adds then are
  // in the list that opens, sized for them; with nothing to show the list
  // stays closed and the parent hears that too.
  void showPopup() override {
    onPopup_(true);
    QComboBox::showPopup();
    if (!view()->isVisible()) onPopup_(false);
    // Qt runs the filter installed last first, and installing the same filter again only moves it
    // to that place. Doing so at each opening keeps this filter ahead of others on the view
    // without stacking copies.
    view()->installEventFilter(this);
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // This can run for a list that is already closed; the callback set in WM_CREATE drops a state
    // it already has, so the parent hears of each closing once.
    onPopup_(false);
  }

 protected:
  // A list without an entry that has the keys shows it, however it took
  // them (the style marks only a focus moved by the keyboard): a dotted
  // frame around its text, as the platform's own controls draw.
  void paintEvent(QPaintEvent* event) override {
    QComboBox::paintEvent(event);
    if (isEditable() || !hasFocus()) return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the width and height given. For a field at 3,3 of
    // 80 x 20 the frame covers columns 3 to 81 and rows 4 to 21, inside the field's last column 82
    // and last row 22.
    painter.drawRect(text.adjusted(0, 1, -2, -2));
  }
  // The keyboard stays with the entry while the list is open, as on the
  // platform the program was written for: the list takes its own keys
  // (moving in it, choosing, closing), any other key closes it and is typed
  // into the entry.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view() || event->type() != QEvent::KeyPress || !isEditable() || lineEdit() == nullptr)
      return QComboBox::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_F4:
        return QComboBox::eventFilter(watched, event);
      default: break;
    }
    if ((key->modifiers() & Qt::AltModifier) != 0) return QComboBox::eventFilter(watched, event);
    // The entry gets an event of its own, since the original belongs to the view. sendEvent
    // delivers before it returns, so an event on the stack is enough.
    QKeyEvent typed(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    // Closing first gives the parent CBN_CLOSEUP before the CBN_EDITCHANGE that the typed key may
    // cause.
    hidePopup();
    QCoreApplication::sendEvent(lineEdit(), &typed);
    // Returning true keeps the key from the list as well, which would otherwise use it to search
    // its items.
    return true;
  }

 private:
  std::function<void(bool)> onPopup_;
};

// Refuses what the user types beyond a number of characters; texts set by
// the program are not checked.
class LengthValidator : public QValidator {
 public:
  LengthValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  // The line edit drops an input that would give Invalid. The count is in UTF-16 units, not CP932
  // bytes: with a limit of 3, three kanji pass although they take six bytes.
  State validate(QString& text, int&) const override { return text.size() <= limit_ ? Acceptable : Invalid; }

 private:
  int limit_;
};

}  // namespace

struct ComboBox::Impl {
  // The widget is a Qt child of the control's widget and can be deleted with it; the QPointer then
  // turns null by itself, which is what the null checks rely on.
  QPointer<PopupCombo> combo;
  bool setting = false;  // the control changes the widget: no notifications
  int limit = 0;         // characters the user may type (0: no limit)

  // Does nothing without a widget or an entry, so WM_CREATE calls it again for a limit set
  // earlier. The combo box is the validator's parent and deletes it.
  void ApplyLimit() {
    if (combo == nullptr || !combo->isEditable()) return;
    combo->setValidator(limit > 0 ? new LengthValidator(limit, combo) : nullptr);
  }
};

ComboBox::ComboBox() : impl_(std::make_unique<Impl>()) {}

// Destroying here, not just in the base destructor, lets WM_DESTROY still reach this class's
// WindowProc while impl_ exists.
ComboBox::~ComboBox() { Destroy(); }

bool ComboBox::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

int ComboBox::InsertString(int index, std::string_view text) {
  // A string_view need not end in NUL, but the message carries a plain pointer. The copy lives
  // until SendMessage returns, and the handler stores its own string.
  const std::string copy(text);
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(copy.c_str())));
}

std::string ComboBox::GetLBText(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].text : std::string();
}

std::uintptr_t ComboBox::GetItemData(int index) const {
  // A bad index gives CB_ERR with all bits set, so an item whose value is the same cannot be told
  // from an error.
  return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].data
                                          : static_cast<std::uintptr_t>(CB_ERR);
}

int ComboBox::SetItemData(int index, std::uintptr_t data) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

// The parent's handler runs before this returns and may ask for the text or selection, so callers
// bring cur_, the text or dropped_ up to date first.
void ComboBox::NotifyParent(UINT code) {
  const HWND parent = GetParentWindow();
  if (parent != 0)
    plat::SendMessage(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(), static_cast<int>(code)), static_cast<LPARAM>(Handle()));
}

void ComboBox::SetShownText(const std::string& text) {
  // Stores the text by the default handling directly. Sending WM_SETTEXT would come back here
  // through WindowProc and never end.
  Control::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  PopupCombo* combo = impl_->combo;
  if (combo == nullptr) return;
  impl_->setting = true;
  if (combo->isEditable()) {
    // Equal text is left alone, because setText would move the caret.
    if (combo->lineEdit()->text() != Q(text)) combo->lineEdit()->setText(Q(text));
  }
  combo->setCurrentIndex(cur_);
  // In a combo box with an entry, setCurrentIndex writes the item's text into it. With item 1 "B"
  // selected and "xyz" to be shown, the entry holds "B" at this point and needs "xyz" again.
  if (combo->isEditable() && combo->lineEdit()->text() != Q(text)) combo->lineEdit()->setText(Q(text));
  impl_->setting = false;
}

void ComboBox::SyncItems() {
  PopupCombo* combo = impl_->combo;
  if (combo == nullptr) return;
  impl_->setting = true;
  // clear() and adding the first item both change the entry's text, so what the user typed is
  // saved here and put back at the end.
  const QString keep = combo->isEditable() ? combo->lineEdit()->text() : QString();
  combo->clear();
  for (const Item& item : items_) combo->addItem(Q(item.text));
  // Qt selects the first item added to an empty list on its own; with cur_ at -1 this call takes
  // that selection away again.
  combo->setCurrentIndex(cur_);
  if (combo->isEditable()) combo->lineEdit()->setText(keep);
  impl_->setting = false;
}

void ComboBox::OnEdited() {
  if (impl_->setting || impl_->combo == nullptr || !impl_->combo->isEditable()) return;
  QLineEdit* line = impl_->combo->lineEdit();
  // Characters the system's text lacks are not taken; the user is told.
  QString refused;
  const QString typed = line->text();
  const QString keepable = WithoutUnkeptCharacters(typed, &refused);
  if (!refused.isEmpty()) {
    // The caret moves left by the refused characters before it. With X refused in "abXcd" and the
    // caret at 3, "abX" shrinks to "ab" and the caret goes to 2.
    const int caret = static_cast<int>(WithoutUnkeptCharacters(typed.left(line->cursorPosition()), nullptr).size());
    impl_->setting = true;
    line->setText(keepable);
    line->setCursorPosition(caret);
    impl_->setting = false;
    TellUnkeptCharacters(Handle(), refused, false);
  }
  const std::string text = Cp(keepable);
  // When only refused characters were typed the text is what it was before, so the selection stays
  // and the parent hears nothing.
  if (text == GetWindowText()) return;
  cur_ = -1;
  // Only the stored window text changes; the entry already shows it, and writing it there again
  // would disturb the caret.
  Control::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  NotifyParent(CBN_EDITCHANGE);
}

void ComboBox::OnActivated(int index) {
  if (impl_->setting || index < 0 || index >= GetCount()) return;
  // Must come before SetShownText, which selects cur_ in the widget. Qt reports a choice even when
  // the item was already selected, so CBN_SELCHANGE is sent then too.
  cur_ = index;
  SetShownText(items_[static_cast<std::size_t>(index)].text);
  NotifyParent(CBN_SELCHANGE);
}

void ComboBox::UserChoose(int index) { OnActivated(index); }

void ComboBox::UserType(std::string_view text) {
  // Replaces the whole text, and the textChanged signal then leads to OnEdited as with real
  // typing. Qt does not hold setText to the validator, so the limit does not apply here.
  if (impl_->combo != nullptr && impl_->combo->isEditable()) impl_->combo->lineEdit()->setText(Q(text));
}

LRESULT ComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  Impl& d = *impl_;
  switch (msg) {
    case WM_CREATE: {
      // A combo box made again starts empty, as every new window does.
      items_.clear();
      cur_ = -1;
      dropped_ = false;
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      QWidget* outer = WidgetOf(Handle());
      if (r == -1 || outer == nullptr) return -1;
      // Read before the window shrinks to its closed face below, as this height bounds the open
      // list.
      const int listHeight = outer->height();
      d.combo = new PopupCombo(outer, [this](bool open) {
        if (dropped_ == open) return;
        dropped_ = open;
        NotifyParent(open ? CBN_DROPDOWN : CBN_CLOSEUP);
      });
      d.combo->setEditable(HasEdit());
      d.combo->setInsertPolicy(QComboBox::NoInsert);
      const int face = d.combo->fontMetrics().height() + 8;
      // Counts the rows that fit below the face, each taken as high as the face. With a face of 24
      // and a height of 120 that is (120 - 24) / 24 + 1 = 5; a height of 24 or less gives 8.
      d.combo->setMaxVisibleItems(listHeight > face ? (listHeight - face) / face + 1 : 8);
      if (HasEdit()) {
        QObject::connect(d.combo->lineEdit(), &QLineEdit::textChanged, d.combo, [this] { OnEdited(); });
        d.combo->lineEdit()->setText(Q(GetWindowText()));
        d.ApplyLimit();
      }
      QObject::connect(d.combo, qOverload<int>(&QComboBox::activated), d.combo, [this](int i) { OnActivated(i); });
      // The window is as high as the closed face.
      outer->resize(outer->width(), face);
      d.combo->setGeometry(0, 0, outer->width(), face);
      outer->setFocusProxy(d.combo);
      InstallFocusHooks(Handle(), d.combo);
      // The entry is a widget of its own and takes the keyboard itself, so it needs the hooks
      // besides the combo box.
      if (HasEdit()) InstallFocusHooks(Handle(), d.combo->lineEdit());
      d.combo->show();
      return r;
    }
    case WM_DESTROY:
      // Goes before the base handling and leaves d.combo null, so messages that still arrive
      // change only the stored items and selection. The limit in impl_ stays for a window made
      // again.
      delete d.combo;
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SIZE:
      if (d.combo) d.combo->setGeometry(0, 0, GetXLParam(lParam), GetYLParam(lParam));
      return Control::WindowProc(msg, wParam, lParam);
    case WM_SETTEXT: {
      const char* s = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      // Without an entry the face shows the selected item, so the text is stored and the face
      // stays.
      if (!HasEdit()) return Control::DefWindowProc(msg, wParam, lParam);
      SetShownText(s);
      return 1;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case CB_INSERTSTRING: {
      const char* s = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      int index = static_cast<int>(wParam);
      if (index < 0 || index > GetCount()) index = GetCount();
      items_.insert(items_.begin() + index, Item{s, 0});
      // Keeps the same item selected: with cur_ 2, inserting at 1 makes it 3. An index of -1 is
      // below every insert position and stays.
      if (cur_ >= index) ++cur_;
      SyncItems();
      return index;
    }
    case CB_ADDSTRING: return WindowProc(CB_INSERTSTRING, static_cast<WPARAM>(-1), lParam);
    case CB_DELETESTRING: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount()) return CB_ERR;
      items_.erase(items_.begin() + index);
      // Deleting the selected item leaves none selected; deleting one before it moves the index
      // down, so cur_ 3 becomes 2 when item 1 goes.
      if (cur_ == index) cur_ = -1;
      else if (cur_ > index) --cur_;
      SyncItems();
      return GetCount();
    }
    case CB_RESETCONTENT:
      items_.clear();
      cur_ = -1;
      SyncItems();
      // An entry keeps its text when the list is emptied, while a list without one has no item
      // left to show.
      if (!HasEdit()) SetShownText("");
      return 0;
    case CB_GETCOUNT: return GetCount();
    case CB_GETCURSEL: return cur_;
    case CB_SETCURSEL: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount()) {
        cur_ = -1;
        SetShownText("");
        return CB_ERR;
      }
      cur_ = index;
      SetShownText(items_[static_cast<std::size_t>(index)].text);
      return index;
    }
    case CB_GETLBTEXT: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount() || lParam == 0) return CB_ERR;
      const std::string& t = items_[static_cast<std::size_t>(index)].text;
      std::copy(t.begin(), t.end(), reinterpret_cast<char*>(lParam));
      // The caller's buffer must hold one byte more than CB_GETLBTEXTLEN reports, for this NUL.
      reinterpret_cast<char*>(lParam)[t.size()] = '\0';
      return static_cast<LRESULT>(t.size());
    }
    case CB_GETLBTEXTLEN: {
      const int index = static_cast<int>(wParam);
      return index >= 0 && index < GetCount() ? static_cast<LRESULT>(items_[static_cast<std::size_t>(index)].text.size())
                                              : CB_ERR;
    }
    case CB_GETITEMDATA: return static_cast<LRESULT>(GetItemData(static_cast<int>(wParam)));
    case CB_SETITEMDATA: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= GetCount()) return CB_ERR;
      items_[static_cast<std::size_t>(index)].data = static_cast<std::uintptr_t>(lParam);
      return 1;
    }
    case CB_SHOWDROPDOWN:
      if (d.combo) {
        // dropped_ changes inside showPopup through the callback. With nothing to show, the parent
        // gets CBN_DROPDOWN and then CBN_CLOSEUP, and dropped_ is false again.
        if (wParam != 0 && !dropped_) d.combo->showPopup();
        if (wParam == 0 && dropped_) d.combo->hidePopup();
      }
      return 1;
    case CB_GETDROPPEDSTATE: return dropped_ ? 1 : 0;
    case CB_LIMITTEXT:
      if (!HasEdit()) return CB_ERR;
      d.limit = static_cast<int>(wParam);
      d.ApplyLimit();
      return 1;
    case CB_SETEDITSEL: {
      if (!HasEdit()) return CB_ERR;
      if (d.combo == nullptr) return 1;
      QLineEdit* field = d.combo->lineEdit();
      // The signed 16-bit cast turns a word of 0xFFFF back into -1, which as a start removes the
      // selection and as an end means the end of the text.
      const int start = static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(lParam)));
      const int end = static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(lParam)));
      const int length = static_cast<int>(field->text().size());
      if (start < 0) {
        field->deselect();
      } else {
        const int from = std::min(start, length);
        // The end never falls before the start or past the text. With 5 characters, 2 and -1
        // select three; 4 and 1 give an empty range at 4.
        const int to = end < 0 ? length : std::clamp(end, from, length);
        field->setSelection(from, to - from);
      }
      return 1;
    }
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

}  // namespace plat::ctl
