// CMenuDlg: labels, layout and the relay of commands to the owner.
#include "app/ui/menus/menu_dlg.h"

#include "app/common/registered_messages.h"
#include "app/ui/menus/menu_templates.h"
#include "platform/window/message_loop.h"

CMenuDlg::CMenuDlg(HWND owner) : CSkinDlg(kMenuDialogTemplate, owner), owner_(owner) {
  RegisterMenuTemplates();
  for (std::size_t i = 0; i < buttons_.size(); ++i) BindControl(kMenuDialogButtonIds[i], &buttons_[i]);
  BindControl(IDCANCEL, &close_);
}

CMenuDlg::~CMenuDlg() { Destroy(); }

int CMenuDlg::SetButton(const char* label, int index, int enabled) {
  if (label == nullptr || index < 0 || index > 3) return 0;
  labels_[static_cast<std::size_t>(index)] = std::string(label);
  enabled_[static_cast<std::size_t>(index)] = enabled;
  return 1;
}

bool CMenuDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  ShowWindow(false);
  int h = 5 + RectHeight(close_.GetClientRect());
  // The template's buttons start hidden; hiding them explicitly keeps them
  // so when the dialog itself is shown.
  for (CSkinButton& button : buttons_) button.ShowWindow(false);
  for (std::size_t i = 0; i < labels_.size() && labels_[i]; ++i) {
    if (i > 0) h += 6;
    CSkinButton& button = buttons_[i];
    button.SetWindowText(*labels_[i]);
    button.Enable(true);
    button.ShowWindow(true);
    button.Enable(enabled_[i] != 0);
    h += RectHeight(button.GetClientRect());
  }
  h += 15;
  // The template's client width, the computed height, and the frame around them.
  const int width = RectWidth(GetClientRect());
  const RECT insets = plat::ctl::FrameInsets(GetStyle(), GetExStyle());
  MoveWindow(RECT{x, y, x + width + insets.left + insets.right, y + h + insets.top + insets.bottom});
  return true;
}

void CMenuDlg::PostChoice(int index) {
  plat::PostMessage(owner_, MenuDialog_MenuButton, static_cast<WPARAM>(ownerId), static_cast<LPARAM>(index));
}

LRESULT CMenuDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    int index = -1;
    for (std::size_t i = 0; i < kMenuDialogButtonIds.size(); ++i) {
      if (wParam == static_cast<WPARAM>(kMenuDialogButtonIds[i])) index = static_cast<int>(i);
    }
    PostChoice(index);
  } else if (msg == WM_NCACTIVATE && wParam == 0) {
    PostChoice(-1);
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
