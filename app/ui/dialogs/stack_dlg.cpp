// CStackDlg: pane stacking and height animation.
#include "app/ui/dialogs/stack_dlg.h"

#include "platform/window/cursor.h"

CStackDlg::CStackDlg(unsigned templateId, HWND parent) : CSkinDlg(templateId, parent) {}

int CStackDlg::AddPane(plat::Window* pane) {
  // The pointer must stay valid until WM_DESTROY clears the list. A null pane may be added: it
  // takes an index, and StackPanes passes over it.
  panes_.push_back(pane);
  return static_cast<int>(panes_.size()) - 1;
}

LRESULT CStackDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
    case WM_MOVE: {
      const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
      StackPanes();
      return r;
    }
    case WM_DESTROY: {
      const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
      // The panes are not owned, so forgetting them here keeps later messages from reaching panes
      // that their owner has since deleted.
      panes_.clear();
      return r;
    }
    default: return CSkinDlg::WindowProc(msg, wParam, lParam);
  }
}

void CStackDlg::StackPanes() {
  if (panes_.empty() || Handle() == 0) return;
  // The first pane starts at the dialog's bottom edge and each one pushes the next down: a bottom
  // of 300 and heights of 50 and 80 give tops of 300 and 350. Hidden panes that have a window take
  // up room too.
  int edge = WindowRect().bottom;  // screen coordinates
  for (plat::Window* pane : panes_) {
    if (pane == nullptr || pane->Handle() == 0) continue;
    const HWND hwnd = pane->Handle();
    const RECT r = plat::ctl::GetWindowRect(hwnd);
    const int height = RectHeight(r);
    RECT moved{r.left, edge, r.right, edge + height};
    // A child window is placed in its parent's client coordinates; a pane without a parent keeps
    // the screen coordinates.
    if (plat::Window* parent = plat::Window::FromHandle(pane->Parent())) {
      const POINT topLeft = parent->ScreenToClient(POINT{moved.left, moved.top});
      moved = RECT{topLeft.x, topLeft.y, topLeft.x + RectWidth(r), topLeft.y + height};
    }
    plat::ctl::MoveWindow(hwnd, moved, true);
    pane->Invalidate(true);
    pane->Update();
    edge += height;
  }
}

void CStackDlg::AnimateHeight(int target, int step) {
  if (Handle() == 0) return;
  RECT r = WindowRect();
  int height = RectHeight(r);
  if (step == 0 && height != target) return;  // it would never arrive
  // Turns a positive step towards a lower target: 200 to 120 by 30 goes 170, 140, 120, the last
  // move being cut short. A step of -30 becomes +30 here, overshoots at once and lands on 120 in
  // one move.
  if (height >= target) step = -step;
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  plat::Window* parent = plat::Window::FromHandle(GetParentWindow());
  do {
    int newHeight = height + step;
    if ((step < 0 && newHeight < target) || (step > 0 && newHeight > target)) newHeight = target;
    const RECT old = r;
    r.bottom = r.top + newHeight;
    RECT place = r;
    if (FrameHandle() == 0 && parent != nullptr) {  // a child moves in its parent's client coordinates
      const POINT topLeft = parent->ScreenToClient(POINT{r.left, r.top});
      place = RECT{topLeft.x, topLeft.y, topLeft.x + RectWidth(r), topLeft.y + newHeight};
    }
    // The change of size sends WM_SIZE, through which StackPanes moves the panes along at every
    // step.
    MoveWindow(place, false);
    height = newHeight;
    Update();
    if (parent != nullptr) {
      // Repaint the parent where the lower of the two rectangles lay.
      const RECT lower = old.bottom > r.bottom ? old : r;
      const POINT a = parent->ScreenToClient(POINT{lower.left, lower.top});
      const POINT b = parent->ScreenToClient(POINT{lower.right, lower.bottom});
      const RECT area{a.x, a.y, b.x, b.y};
      parent->InvalidateRect(&area, false);
      parent->Update();
    }
  } while (height != target && Handle() != 0);
  plat::SetCursor(previous);
}
