// Dialog: creation from templates, modal loops, reflection and colours.
#include "platform/dialog/dialog.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/progress.h"
#include "platform/controls/static_control.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/up_down.h"
#include "platform/text/text.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"

namespace plat::dlg {

namespace {

ModalDialogResponder& Responder() {
  static ModalDialogResponder responder;  // GUI thread only
  return responder;
}

std::unique_ptr<ctl::Control> MakeStandardControl(const std::string& className) {
  if (text::EqualsNoCase(className, "Button")) return std::make_unique<ctl::Button>();
  if (text::EqualsNoCase(className, "Static")) return std::make_unique<ctl::Static>();
  if (text::EqualsNoCase(className, "msctls_progress32")) return std::make_unique<ctl::Progress>();
  if (text::EqualsNoCase(className, "msctls_updown32")) return std::make_unique<ctl::UpDown>();
  return nullptr;
}

HWND TopLevelOf(HWND hwnd) {
  for (HWND h = hwnd; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return 0;
    if (auto* c = dynamic_cast<ctl::Control*>(w); c != nullptr && c->FrameHandle() != 0) return h;
    if (w->Parent() == 0) return h;
    h = w->Parent();
  }
  return 0;
}

// Each change of the focus is noted by the dialogs around the new focus.
void EnsureFocusNotes(void (*note)()) {
  static QPointer<QApplication> connectedTo;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || connectedTo == app) return;
  connectedTo = app;
  QObject::connect(app, &QApplication::focusChanged, app, [note](QWidget*, QWidget*) { note(); });
}

bool IsActiveWindow(const Window& top) {
  QWidget* widget = WidgetOf(top.Handle());
  return widget != nullptr && widget->isActiveWindow();
}

// Shown, in sight and enabled, and so is every window between it and `dialog`.
bool UsableWithin(const Window& dialog, HWND hwnd) {
  for (HWND h = hwnd; h != 0;) {
    if (h == dialog.Handle()) return h != hwnd;
    Window* w = Window::FromHandle(h);
    if (w == nullptr || !w->IsEnabled() || !w->IsInSight()) return false;
    h = w->Parent();
  }
  return false;
}

}  // namespace

void SetModalDialogResponder(ModalDialogResponder responder) { Responder() = std::move(responder); }

Dialog::Dialog(unsigned templateId, HWND parent)
    : templateId_(templateId),
      parent_(parent),
      faceBrush_(draw::Brush::Solid(ctl::GetSysColor(COLOR_BTNFACE))),
      windowBrush_(draw::Brush::Solid(ctl::GetSysColor(COLOR_WINDOW))) {}

Dialog::~Dialog() { Destroy(); }

void Dialog::BindControl(int id, ctl::Control* control) { bound_[id] = control; }

bool Dialog::Create() {
  DialogTemplate tpl;
  if (Handle() != 0 || !FindDialogTemplate(templateId_, &tpl)) return false;
  EnsureFocusNotes(&Dialog::NoteFocus);
  lastFocus_ = 0;
  pointSize_ = tpl.pointSize;
  std::uint32_t exStyle = tpl.exStyle;
  if ((tpl.style & DS_MODALFRAME) != 0) exStyle |= WS_EX_DLGMODALFRAME;
  const RECT client = dlg::MapDialogRect(RECT{tpl.x, tpl.y, tpl.x + tpl.cx, tpl.y + tpl.cy}, pointSize_);
  RECT rect = client;
  const bool child = (tpl.style & WS_CHILD) != 0;
  if (!child) {
    // The template's position is in the owner's client coordinates (on the
    // screen with DS_ABSALIGN or without an owner); DS_CENTER centres the
    // dialog in the work area.
    const RECT insets = ctl::FrameInsets(tpl.style, exStyle);
    POINT origin{0, 0};
    Window* owner = Window::FromHandle(parent_);
    if (owner != nullptr && (tpl.style & DS_ABSALIGN) == 0) origin = owner->ClientToScreen(POINT{0, 0});
    const int w = RectWidth(client) + insets.left + insets.right;
    const int h = RectHeight(client) + insets.top + insets.bottom;
    rect = RECT{origin.x + client.left, origin.y + client.top, origin.x + client.left + w, origin.y + client.top + h};
    if ((tpl.style & DS_CENTER) != 0) {
      const RECT work = ctl::GetWorkArea(owner != nullptr ? owner->ClientToScreen(POINT{0, 0}) : POINT{0, 0});
      const int left = work.left + (RectWidth(work) - w) / 2, top = work.top + (RectHeight(work) - h) / 2;
      rect = RECT{left, top, left + w, top + h};
    }
  }
  const std::uint32_t visible = tpl.style & WS_VISIBLE;
  if (!CreateEx(exStyle, tpl.caption, tpl.style & ~WS_VISIBLE, rect, parent_, 0)) return false;
  // The window system knows a modal dialog as one before it shows it.
  if (Window* frame = Window::FromHandle(FrameHandle()); frame != nullptr && modal_) frame->SetModal(true);
  draw::FontSpec font;
  font.height = -(tpl.pointSize * 96 + 36) / 72;
  font.face = tpl.fontFace;
  SetFont(draw::Font::Create(font), false);
  const HWND self = Handle();
  if (!CreateControls(tpl) || Handle() != self) {
    Destroy();
    return false;
  }
  const RECT placed = WindowRect();
  const bool focusFirst = OnInitDialog();
  if (Handle() != self) return false;
  // A top-level dialog that neither its template (DS_CENTER) nor its
  // initialisation placed is centred over its owner, before it is shown
  // (also when its template shows it at once).
  const RECT now = WindowRect();
  const bool moved = now.left != placed.left || now.top != placed.top;
  if (!child && !moved && (tpl.style & DS_CENTER) == 0) CenterWindow();
  // The keyboard goes to the first tab stop, else to the default button, so
  // that Enter and Escape work as soon as the dialog shows.
  if (focusFirst) {
    if (const HWND first = FocusTarget(); first != 0) GotoDlgCtrl(first);
  } else {
    SelectFocusedEditText();
  }
  if (visible != 0) ShowWindow(true);
  return true;
}

bool Dialog::CreateControls(const DialogTemplate& tpl) {
  owned_.clear();
  HWND previous = 0;  // the control made last: an up-down's automatic buddy
  for (const DialogItemTemplate& item : tpl.items) {
    ctl::Control* control = nullptr;
    if (auto it = bound_.find(item.id); it != bound_.end() && item.id != 0 && item.id != IDC_STATIC) {
      control = it->second;
    } else {
      auto made = MakeStandardControl(item.className);
      if (!made) continue;  // a class this layer does not have
      control = made.get();
      owned_.push_back(std::move(made));
    }
    const RECT r = MapDialogRect(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
    control->SetFromTemplate(true);
    if (!control->CreateEx(item.exStyle, item.text, item.style | WS_CHILD, r, Handle(), item.id)) return false;
    control->SetFont(GetFont(), false);
    const std::uint32_t type = item.style & BS_TYPEMASK;
    if (dynamic_cast<ctl::Button*>(control) != nullptr && type == BS_DEFPUSHBUTTON) defId_ = item.id;
    if (auto* spin = dynamic_cast<ctl::UpDown*>(control); spin != nullptr && (item.style & UDS_AUTOBUDDY) != 0)
      spin->SetBuddy(previous);
    previous = control->Handle();
  }
  return true;
}

RECT Dialog::MapDialogRect(const RECT& dlu) const { return dlg::MapDialogRect(dlu, pointSize_); }

namespace {

// The newest top-level window that is shown and enabled: the one that runs
// on when a modal dialog ends over an owner that is still held.
Window* NewestUsableTopLevel() {
  const std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = Window::FromHandle(*it);
    if (w != nullptr && w->IsVisible() && w->IsEnabled()) return w;
  }
  return nullptr;
}

}  // namespace

int Dialog::DoModal() {
  const HWND ownerTop = TopLevelOf(parent_);
  Window* owner = Window::FromHandle(ownerTop);
  // The control of the owner that has the keyboard: disabling the owner
  // takes it away, and it comes back when the owner is usable again.
  // While the owner's activation is on its way (a dialog just ended over
  // it) no window has the keys yet: the owner's own window for them then.
  HWND focusBefore = GetFocus();
  if (focusBefore == 0 && owner != nullptr) focusBefore = GetFocusWithin(ownerTop);
  const HWND ownerFocus = owner != nullptr && focusBefore != ownerTop && ctl::IsWithin(focusBefore, ownerTop) ? focusBefore : 0;
  // Nothing else of the program takes input while the dialog runs: its
  // owner, and the bars, tool windows and pop-ups beside it.
  ModalScope others;
  const bool disabledOwner = owner != nullptr && owner->IsEnabled();
  if (disabledOwner) owner->Enable(false);
  modal_ = true;
  ended_ = false;
  result_ = -1;
  if (!Create()) {
    modal_ = false;
    if (disabledOwner && Window::FromHandle(ownerTop) != nullptr) owner->Enable(true);
    return -1;
  }
  if (!ended_) {
    if (Responder()) {
      const int code = Responder()(*this);
      if (!ended_) EndDialog(code);
    } else {
      if (!startHidden_) ShowWindow(true);
      // What holds the program up is shown when asked, also a dialog
      // waiting hidden to show.
      loop_.SetBringForward([this] {
        if (!IsWindowVisible()) ShowWindow(true);
        BringToFront();
      });
      loop_.Run();
    }
  }
  modal_ = false;
  Window* frame = Window::FromHandle(FrameHandle());
  // Active, or about to be: an activation asked for just before the end
  // (the dialog was handed it by an inner one) is not yet granted.
  const bool wasActive =
      frame != nullptr && frame->IsVisible() && (IsActiveWindow(*frame) || frame->ActivationPending());
  // The owner comes back before the dialog goes, so it can take the
  // activation, as it does when the dialog was the active window.
  if (disabledOwner && Window::FromHandle(ownerTop) != nullptr) owner->Enable(true);
  others.End();
  Destroy();
  if (wasActive) {
    if (Window::FromHandle(ownerTop) != nullptr && owner->IsEnabled()) {
      owner->Activate();
    } else if (Window* next = NewestUsableTopLevel()) {
      // An owner held disabled by an outer modal window (a dialog that runs
      // on under this one) cannot take the activation: as the window system
      // does when the active window goes, the window that runs on takes it,
      // so the keys never go nowhere.
      next->Activate();
    }
  }
  // As the owner's activation does where the dialog ran over it: the
  // keyboard back to its control, unless the dialog's work put it elsewhere.
  if (ownerFocus != 0 && Window::FromHandle(ownerTop) != nullptr && Window::FromHandle(ownerFocus) != nullptr &&
      UsableWithin(*owner, ownerFocus)) {
    const HWND focus = GetFocus();
    if (focus == 0 || focus == ownerTop) Window::FromHandle(ownerFocus)->SetFocus();
  }
  return result_;
}

// An edit that the initialisation gave the keyboard to (the dialog not
// shown yet, its window's focus) starts with its whole text selected, as
// one the dialog gives it to, unless a selection of its own was chosen.
void Dialog::SelectFocusedEditText() {
  QWidget* self = WidgetOf(Handle());
  QWidget* focus = self != nullptr ? self->window()->focusWidget() : nullptr;
  if (focus == nullptr) return;
  for (const HWND child : ctl::ChildControls(*this)) {
    QWidget* w = WidgetOf(child);
    if (w == nullptr || (w != focus && !w->isAncestorOf(focus))) continue;
    Window* control = Window::FromHandle(child);
    if ((control->SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) == 0) return;
    int start = 0, end = 0;
    control->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end) control->SendMessage(EM_SETSEL, 0, -1);
    return;
  }
}

HWND Dialog::FocusTarget() const {
  if (lastFocus_ != 0 && UsableWithin(*this, lastFocus_)) return lastFocus_;
  if (const HWND first = GetNextDlgTabItem(0, false); first != 0) return first;
  const HWND def = GetDlgItem(defId_);
  Window* w = Window::FromHandle(def);
  return w != nullptr && w->IsEnabled() && w->IsShown() ? def : 0;
}

void Dialog::NoteFocus() {
  const HWND focus = GetFocus();
  if (focus == 0) return;
  for (HWND h = focus; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return;
    if (auto* d = dynamic_cast<Dialog*>(w); d != nullptr && h != focus) d->lastFocus_ = focus;
    h = w->Parent();
  }
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (loop_.IsRunning()) {
    loop_.End(result);
  } else if (!modal_) {
    ShowWindow(false);
  }
}

void Dialog::SetDefID(int id) {
  const int old = defId_;
  defId_ = id;
  if (auto* b = dynamic_cast<ctl::Button*>(GetDlgItemControl(old)); b != nullptr && b->ButtonType() == BS_DEFPUSHBUTTON) {
    b->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, 1);
  }
  if (auto* b = dynamic_cast<ctl::Button*>(GetDlgItemControl(id)); b != nullptr && b->ButtonType() == BS_PUSHBUTTON) {
    b->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  }
}

bool Dialog::OnCommand(WPARAM wParam, LPARAM) {
  const int id = LoWord(wParam);
  if (HiWord(wParam) != BN_CLICKED) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

HBRUSH Dialog::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  if (control != Handle()) {
    LRESULT r = 0;
    if (ctl::ReflectMessage(*this, WM_CTLCOLORMSGBOX + ctlColor, reinterpret_cast<WPARAM>(dc),
                            static_cast<LPARAM>(control), &r)) {
      return reinterpret_cast<HBRUSH>(r);
    }
  }
  const bool white = ctlColor == CTLCOLOR_EDIT || ctlColor == CTLCOLOR_LISTBOX;
  if (dc != nullptr) {
    dc->SetTextColor(ctl::GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(ctl::GetSysColor(white ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  return white ? &windowBrush_ : &faceBrush_;
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      LeaveTabWalk(Handle());
      return Control::WindowProc(msg, wParam, lParam);
    case WM_COMMAND: {
      LRESULT r = 0;
      if (lParam != 0 && ctl::ReflectMessage(*this, msg, wParam, lParam, &r)) return 0;
      OnCommand(wParam, lParam);
      return 0;
    }
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
      LRESULT r = 0;
      return ctl::ReflectMessage(*this, msg, wParam, lParam, &r) ? r : 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(
          OnCtlColor(reinterpret_cast<HDC>(wParam), static_cast<HWND>(lParam), msg - WM_CTLCOLORMSGBOX));
    case WM_ERASEBKGND: {
      // The dialog's colour request decides the background.
      auto dc = draw::DC::CreateMemory();
      HBRUSH brush = OnCtlColor(dc.get(), Handle(), CTLCOLOR_DLG);
      if (brush != nullptr && brush->GetKind() == draw::Brush::Kind::Solid) SetBackgroundColor(brush->Color());
      return Control::DefWindowProc(msg, wParam, lParam);
    }
    case WM_SETFOCUS: {
      const HWND self = Handle();
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      // The dialog itself keeps no keyboard: it goes on to a control.
      if (Handle() == self && GetFocus() == self) {
        if (const HWND to = FocusTarget(); to != 0) GotoDlgCtrl(to);
      }
      return r;
    }
    case DM_GETDEFID: return MakeLParam(defId_, static_cast<int>(DC_HASDEFID));
    case DM_SETDEFID: SetDefID(static_cast<int>(wParam)); return 1;
    case WM_CLOSE: {
      const HWND cancel = GetDlgItem(IDCANCEL);
      if (cancel != 0 && !Window::FromHandle(cancel)->IsEnabled()) return 0;
      PostMessage(Handle(), WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
      return 0;
    }
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

bool Dialog::PreTranslateMessage(ctl::MSG& msg) { return IsDialogMessage(msg); }

}  // namespace plat::dlg
