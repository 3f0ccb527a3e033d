// The map link panel's window.
#include <algorithm>

#include "app/common/registered_messages.h"
#include "app/tools/tool_windows.h"
#include "platform/controls/control_messages.h"
#include "platform/window/message_loop.h"

using namespace tool_ids;

CMailLinkWindow::CMailLinkWindow(CMailLinkPanel& panel, HWND parent, HWND mainFrame)
    : CSkinDlg(kMailLinkTemplate, parent), panel_(panel), mainFrame_(mainFrame) {}

CMailLinkWindow::~CMailLinkWindow() { Destroy(); }

// The controls are bound before the dialog is created. A failed creation returns false before
// anything is moved, shown or filled.
bool CMailLinkWindow::Create(POINT at) {
  RegisterToolTemplates();
  BindControl(kLinkText, &link_);
  BindControl(kCopy, &copy_);
  BindControl(IDCANCEL, &close_);
  if (!CSkinDlg::Create()) return false;
  const RECT r = GetWindowRect();
  // Only the position changes: width and height come from the window as just created.
  Move(RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
  Show(true);
  WriteState();
  return true;
}

void CMailLinkWindow::WriteState() {
  if (link_.Handle() == 0) return;
  link_.SetWindowText(panel_.LinkText());
  // Comes after the text is set, because the height needed is measured from the label's current
  // text.
  FitLinkText();
  copy_.ShowWindow(panel_.IsCopyShown());
  copy_.Enable(panel_.IsCopyEnabled());
  Invalidate(true);
}

// The link is shown whole, as コピー copies it: a link wider than its label
// takes as many lines as it needs, and the panel grows (or shrinks back)
// by as much below the template's height.
void CMailLinkWindow::FitLinkText() {
  const RECT screen = link_.WindowRect();
  const POINT topLeft = ScreenToClient(POINT{screen.left, screen.top});
  // The first call records the original heights, with zero meaning not yet recorded. Later calls
  // reckon from these and not from the current size, so growth does not add up from link to link.
  if (labelHeight_ == 0) {
    labelHeight_ = screen.bottom - screen.top;
    const RECT w = WindowRect();
    windowHeight_ = w.bottom - w.top;
  }
  RECT label{topLeft.x, topLeft.y, topLeft.x + (screen.right - screen.left), topLeft.y + (screen.bottom - screen.top)};
  // With a recorded label of 20 and window of 100, text needing 50 makes them 50 and 130; a short
  // link later brings back 20 and 100.
  const int height = std::max(labelHeight_, link_.TextHeight(label.right - label.left));
  if (height == label.bottom - label.top) return;
  label.bottom = label.top + height;
  link_.MoveWindow(label);
  RECT w = WindowRect();
  POINT at{w.left, w.top};
  // A child window is placed in its parent's client coordinates, but WindowRect gives screen
  // coordinates. Without the conversion a child would jump on each resize.
  if (const plat::Window* parent = plat::Window::FromHandle(GetParentWindow());
      parent != nullptr && (GetStyle() & WS_CHILD) != 0)
    at = parent->ScreenToClient(at);
  MoveWindow(RECT{at.x, at.y, at.x + (w.right - w.left), at.y + windowHeight_ + height - labelHeight_});
}

bool CMailLinkWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) != BN_CLICKED) return CSkinDlg::OnCommand(wParam, lParam);
  switch (LoWord(wParam)) {
    case kCopy: panel_.Copy(); return true;
    case IDCANCEL:
      // The mode goes along with the close request. A hidden panel posts nothing, yet the command
      // still counts as handled.
      if (IsVisible()) plat::PostMessage(mainFrame_, VornNetForPC_CloseWindow, 23, static_cast<LPARAM>(panel_.Mode()));
      return true;
    default: return CSkinDlg::OnCommand(wParam, lParam);
  }
}
