// The dialog manager: keyboard navigation, the default button and Escape.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/tab_ctrl.h"
#include "platform/dialog/dialog.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"

namespace plat::dlg {

namespace {

// A control the keyboard can go to: enabled, shown itself and in sight (not
// in a part of a pane folded away). Its dialog may still be hidden (a new
// dialog chooses its first control before it shows).
bool Usable(HWND hwnd) {
  Window* w = Window::FromHandle(hwnd);
  return w != nullptr && w->IsEnabled() && w->IsInSight();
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

// A page: a child dialog, whose controls belong to the tab order of the
// dialog it lies in (a control parent).
Dialog* PageOf(HWND hwnd) {
  auto* d = dynamic_cast<Dialog*>(Window::FromHandle(hwnd));
  return d != nullptr && (d->GetStyle() & WS_CHILD) != 0 ? d : nullptr;
}

// The controls of `dialog` in tab order: each page that is shown and
// enabled gives its own controls in its place; a hidden or disabled page
// gives none.
void AppendTabOrder(const Window& dialog, std::vector<HWND>& out) {
  for (const HWND h : ctl::ChildControls(dialog)) {
    if (Dialog* page = PageOf(h)) {
      if (Usable(h)) AppendTabOrder(*page, out);
      continue;
    }
    out.push_back(h);
  }
}

// The tab control that switches the pages around `hwnd`: from the window
// outward to `root`, the first dialog that holds a shown and enabled tab
// control with more than one tab.
ctl::TabCtrl* PagesTabControl(HWND hwnd, const Dialog& root) {
  for (HWND h = hwnd; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return nullptr;
    if (dynamic_cast<Dialog*>(w) != nullptr) {
      for (const HWND child : ctl::ChildControls(*w)) {
        auto* tabs = dynamic_cast<ctl::TabCtrl*>(ctl::ControlFromHandle(child));
        if (tabs != nullptr && Usable(child) && tabs->GetItemCount() > 1) return tabs;
      }
    }
    if (h == root.Handle()) return nullptr;
    h = w->Parent();
  }
  return nullptr;
}

// The page (outermost below `root`) that holds `hwnd`, or nullptr.
Dialog* OuterPageOf(HWND hwnd, const Dialog& root) {
  Dialog* found = nullptr;
  for (HWND h = hwnd; h != 0 && h != root.Handle();) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return nullptr;
    if (Dialog* page = PageOf(h)) found = page;
    h = w->Parent();
  }
  return found;
}

// The joined tab walks: each pane's handle to the shared list of its walk.
std::map<HWND, std::shared_ptr<std::vector<HWND>>>& TabWalks() {
  static std::map<HWND, std::shared_ptr<std::vector<HWND>>> walks;  // GUI thread only
  return walks;
}

// The tab order of the walk `root` belongs to (only its own without one):
// each shown and enabled pane of the walk gives its controls in turn.
std::vector<HWND> WalkTabOrder(const Dialog& root) {
  std::vector<HWND> items;
  const auto it = TabWalks().find(root.Handle());
  if (it == TabWalks().end()) {
    AppendTabOrder(root, items);
    return items;
  }
  for (const HWND pane : *it->second) {
    auto* d = dynamic_cast<Dialog*>(Window::FromHandle(pane));
    if (d == nullptr) continue;  // gone
    if (pane == root.Handle() || Usable(pane)) AppendTabOrder(*d, items);
  }
  return items;
}

}  // namespace

void Dialog::JoinTabWalk(const std::vector<Dialog*>& panes) {
  auto walk = std::make_shared<std::vector<HWND>>();
  for (Dialog* d : panes)
    if (d != nullptr && d->Handle() != 0) walk->push_back(d->Handle());
  for (const HWND h : *walk) TabWalks()[h] = walk;
}

void Dialog::LeaveTabWalk(HWND pane) {
  const auto it = TabWalks().find(pane);
  if (it == TabWalks().end()) return;
  std::vector<HWND>& walk = *it->second;
  walk.erase(std::remove(walk.begin(), walk.end(), pane), walk.end());
  TabWalks().erase(it);
}

Dialog& Dialog::NavigationRoot() {
  Dialog* root = this;
  while ((root->GetStyle() & WS_CHILD) != 0) {
    auto* parent = dynamic_cast<Dialog*>(Window::FromHandle(root->Parent()));
    if (parent == nullptr) break;
    root = parent;
  }
  return *root;
}

HWND Dialog::GetNextDlgTabItem(HWND control, bool previous) const {
  const std::vector<HWND> items = WalkTabOrder(*this);
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  int start = -1;
  for (int i = 0; i < n && control != 0; ++i) {
    if (ctl::IsWithin(control, items[i])) start = i;
  }
  if (start < 0) start = previous ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    const int i = ((previous ? start - step : start + step) % n + n) % n;
    if ((StyleOf(items[i]) & WS_TABSTOP) != 0 && Usable(items[i])) return items[i];
  }
  return 0;
}

bool Dialog::SwitchPageByKey(HWND target, bool previous) {
  Dialog& root = NavigationRoot();
  ctl::TabCtrl* tabs = PagesTabControl(target, root);
  if (tabs == nullptr) return false;
  const HWND focus = GetFocus();
  Dialog* page = OuterPageOf(focus, root);
  const HWND pageParent = page != nullptr ? page->Parent() : 0;
  const HWND tabsHandle = tabs->Handle();
  tabs->SelectNext(previous);
  // The keys were in a page the switch hid, and its palette sent them to
  // none of the pages shown now: they go to the shown page, to the
  // control in it that had them last (else its first tab stop).
  if (page == nullptr || Window::FromHandle(pageParent) == nullptr || Window::FromHandle(tabsHandle) == nullptr ||
      page->IsShown())
    return true;
  const HWND now = GetFocus();
  for (const HWND h : ctl::ChildControls(*Window::FromHandle(pageParent))) {
    if (PageOf(h) != nullptr && Usable(h) && now != 0 && ctl::IsWithin(now, h)) return true;
  }
  for (const HWND h : ctl::ChildControls(*Window::FromHandle(pageParent))) {
    if (PageOf(h) != nullptr && Usable(h)) {
      Window::FromHandle(h)->SetFocus();
      return true;
    }
  }
  return true;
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
      const bool shift = (ctl::KeyModifiers() & MK_SHIFT) != 0;
      // Ctrl+Tab (with Shift: back) moves to the next tab of the pages'
      // tab control, whatever control has the keys.
      if ((ctl::KeyModifiers() & MK_CONTROL) != 0 && SwitchPageByKey(target, shift)) return true;
      if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) return false;
      // The tab order runs through the pages into the dialog they lie in
      // and on through its other controls and pages.
      Dialog& root = NavigationRoot();
      const HWND next = root.GetNextDlgTabItem(target == Handle() ? 0 : target, shift);
      if (next != 0) root.GotoDlgCtrl(next);
      return true;
    }
    case VK_PRIOR:
    case VK_NEXT:
      // Ctrl+PageDown and Ctrl+PageUp: the next and the previous tab.
      if ((ctl::KeyModifiers() & MK_CONTROL) == 0) return false;
      return SwitchPageByKey(target, msg.wParam == VK_PRIOR);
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
