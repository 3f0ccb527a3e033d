// The dialog manager: keyboard navigation, the default button and Escape.
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/dialog/dialog.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"

namespace plat::dlg {

namespace {

// A control the keyboard can go to: enabled and shown itself. Its dialog may
// still be hidden (a new dialog chooses its first control before it shows).
bool Usable(HWND hwnd) {
  Window* w = Window::FromHandle(hwnd);
  return w != nullptr && w->IsEnabled() && w->IsShown();
}

std::uint32_t StyleOf(HWND hwnd) {
  ctl::Control* c = ctl::ControlFromHandle(hwnd);
  return c != nullptr ? c->GetStyle() : 0;
}

// The direct child of `dialog` that holds `hwnd` (or 0).
HWND ChildOf(const Window& dialog, HWND hwnd) {
  for (HWND h = hwnd; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return 0;
    if (w->Parent() == dialog.Handle()) return h;
    h = w->Parent();
  }
  return 0;
}

// The dialog of the top-level window that `hwnd` lies in (nullptr when that
// window is no dialog).
Dialog* TopLevelDialogOf(HWND hwnd) {
  for (HWND h = hwnd; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return nullptr;
    const ctl::Control* c = ctl::ControlFromHandle(h);
    if (w->Parent() == 0 || (c != nullptr && c->FrameHandle() != 0)) return dynamic_cast<Dialog*>(w);
    h = w->Parent();
  }
  return nullptr;
}

}  // namespace

HWND Dialog::GetNextDlgTabItem(HWND control, bool previous) const {
  const std::vector<HWND> items = ctl::ChildControls(*this);
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  int start = -1;
  for (int i = 0; i < n; ++i) {
    if (items[i] == control) start = i;
  }
  if (start < 0) start = previous ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    const int i = ((previous ? start - step : start + step) % n + n) % n;
    if ((StyleOf(items[i]) & WS_TABSTOP) != 0 && Usable(items[i])) return items[i];
  }
  return 0;
}

HWND Dialog::GetNextDlgGroupItem(HWND control, bool previous) const {
  const std::vector<HWND> items = ctl::ChildControls(*this);
  int at = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (items[i] == control) at = i;
  }
  if (at < 0) return 0;
  int first = at;
  while (first > 0 && (StyleOf(items[first]) & WS_GROUP) == 0) --first;
  int end = at + 1;
  while (end < static_cast<int>(items.size()) && (StyleOf(items[end]) & WS_GROUP) == 0) ++end;
  const int n = end - first;
  for (int step = 1; step <= n; ++step) {
    const int i = first + (((at - first) + (previous ? -step : step)) % n + n) % n;
    if (Usable(items[i])) return items[i];
  }
  return control;
}

void Dialog::GotoDlgCtrl(HWND control) {
  Window* w = Window::FromHandle(control);
  if (w == nullptr) return;
  w->SetFocus();
  // An edit the dialog gives the focus to has its whole text selected, so
  // that what is typed replaces it.
  if (Window::FromHandle(control) != nullptr && (w->SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
    w->SendMessage(EM_SETSEL, 0, -1);
}

bool Dialog::IsDialogMessage(ctl::MSG& msg) {
  if (msg.message != WM_KEYDOWN || Handle() == 0) return false;
  const HWND target = msg.hwnd;
  if (target != Handle() && ChildOf(*this, target) == 0) return false;
  const HWND control = target == Handle() ? 0 : ChildOf(*this, target);
  Window* targetWindow = Window::FromHandle(target);
  const LRESULT code =
      targetWindow != nullptr ? targetWindow->SendMessage(WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
  switch (msg.wParam) {
    case VK_TAB: {
      if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) return false;
      const HWND next = GetNextDlgTabItem(control, (ctl::KeyModifiers() & MK_SHIFT) != 0);
      if (next != 0) GotoDlgCtrl(next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if ((code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) != 0 || control == 0) return false;
      const HWND next = GetNextDlgGroupItem(control, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
      if (next != 0 && next != control) GotoDlgCtrl(next);
      return true;
    }
    case VK_RETURN: {
      if ((code & DLGC_WANTALLKEYS) != 0) return false;
      int id = defId_;
      HWND button = 0;
      if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 && control != 0) {
        id = ctl::ControlFromHandle(control)->GetDlgCtrlID();
        button = control;
      } else {
        button = GetDlgItem(id);
      }
      // A page (a child dialog) without a button of its own for Enter hands
      // it to the dialog its window lies in, as Escape, and ends nothing.
      if (button == 0 && (GetStyle() & WS_CHILD) != 0) {
        if (Dialog* top = TopLevelDialogOf(Handle()); top != nullptr && top != this) {
          ctl::MSG toTop{top->Handle(), msg.message, msg.wParam, msg.lParam};
          top->IsDialogMessage(toTop);
        }
        return true;
      }
      if (button != 0 && !Window::FromHandle(button)->IsEnabled()) return true;
      SendMessage(WM_COMMAND, MakeWParam(id, BN_CLICKED), static_cast<LPARAM>(button));
      return true;
    }
    case VK_ESCAPE: {
      // Escape is the top-level dialog's: a page (a child dialog) hands it
      // to the dialog its window lies in, and ends nothing itself.
      if ((GetStyle() & WS_CHILD) != 0) {
        if (Dialog* top = TopLevelDialogOf(Handle()); top != nullptr && top != this) {
          ctl::MSG toTop{top->Handle(), msg.message, msg.wParam, msg.lParam};
          top->IsDialogMessage(toTop);
        }
        return true;
      }
      const HWND cancel = GetDlgItem(IDCANCEL);
      if (cancel != 0 && !Window::FromHandle(cancel)->IsEnabled()) return true;
      SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
      return true;
    }
    default: return false;
  }
}

}  // namespace plat::dlg
