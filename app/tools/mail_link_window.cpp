// The map link panel's window.
#include "app/common/registered_messages.h"
#include "app/tools/tool_windows.h"
#include "platform/controls/control_messages.h"
#include "platform/window/message_loop.h"

using namespace tool_ids;

CMailLinkWindow::CMailLinkWindow(CMailLinkPanel& panel, HWND parent, HWND mainFrame)
    : CSkinDlg(kMailLinkTemplate, parent), panel_(panel), mainFrame_(mainFrame) {}

CMailLinkWindow::~CMailLinkWindow() { Destroy(); }

bool CMailLinkWindow::Create(POINT at) {
  RegisterToolTemplates();
  BindControl(kLinkText, &link_);
  BindControl(kCopy, &copy_);
  BindControl(IDCANCEL, &close_);
  if (!CSkinDlg::Create()) return false;
  const RECT r = GetWindowRect();
  Move(RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
  Show(true);
  WriteState();
  return true;
}

void CMailLinkWindow::WriteState() {
  if (link_.Handle() == 0) return;
  link_.SetWindowText(panel_.LinkText());
  copy_.ShowWindow(panel_.IsCopyShown());
  copy_.Enable(panel_.IsCopyEnabled());
  Invalidate(true);
}

bool CMailLinkWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) != BN_CLICKED) return CSkinDlg::OnCommand(wParam, lParam);
  switch (LoWord(wParam)) {
    case kCopy: panel_.Copy(); return true;
    case IDCANCEL:
      if (IsVisible()) plat::PostMessage(mainFrame_, VornNetForPC_CloseWindow, 23, static_cast<LPARAM>(panel_.Mode()));
      return true;
    default: return CSkinDlg::OnCommand(wParam, lParam);
  }
}
