// CMenuDlg: labels, layout and the relay of commands to the owner.
#include "app/ui/menus/menu_dlg.h"

#include <algorithm>
#include <memory>

#include "app/common/registered_messages.h"
#include "app/ui/menus/menu_templates.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"

// The constructor registers the templates so that template 360 exists by the time the owner
// creates the dialog.
CMenuDlg::CMenuDlg(HWND owner) : CSkinDlg(kMenuDialogTemplate, owner), owner_(owner) {
  RegisterMenuTemplates();
  for (std::size_t i = 0; i < buttons_.size(); ++i) BindControl(kMenuDialogButtonIds[i], &buttons_[i]);
  BindControl(IDCANCEL, &close_);
}

// The window is destroyed here, while the buttons and labels still exist. Left to a base
// destructor, it would go after the members its messages and bound controls use.
CMenuDlg::~CMenuDlg() { Destroy(); }

// The values are only stored here and are applied in OnInitDialog, so they must be set before the
// dialog is created. An empty string still counts as a set label.
int CMenuDlg::SetButton(const char* label, int index, int enabled) {
  if (label == nullptr || index < 0 || index > 3) return 0;
  labels_[static_cast<std::size_t>(index)] = std::string(label);
  enabled_[static_cast<std::size_t>(index)] = enabled;
  return 1;
}

bool CMenuDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  ShowWindow(false);
  // h adds up the client height. With a 16-pixel close button and two 28-pixel choices it is 5 +
  // 16 + 28 + 6 + 28 + 15 = 98.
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
  // The buttons widen (and the dialog with them) so that every label shows whole.
  int widen = 0;
  {
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    for (std::size_t i = 0; i < labels_.size() && labels_[i]; ++i) {
      CSkinButton& button = buttons_[i];
      // The text is measured in the button's own font, since a fresh memory DC would measure it in
      // another face.
      if (button.GetFont()) dc->SelectFont(button.GetFont());
      const int need = dc->GetTextExtent(*labels_[i]).cx + 12;
      // The largest shortfall counts for all buttons, which keeps them equally wide. A label of
      // 130 pixels on a button of 120 needs 142, so widen becomes 22; starting from 0, it never
      // shrinks a button.
      widen = std::max(widen, need - static_cast<int>(RectWidth(button.GetClientRect())));
    }
  }
  if (widen > 0) {
    // MoveWindow places a child in its parent's client coordinates, so the top left corner is
    // converted from the screen and the size is carried over.
    auto inDialog = [this](const plat::Window& control) {
      const RECT r = control.GetWindowRect();
      const POINT p = ScreenToClient(POINT{r.left, r.top});
      return RECT{p.x, p.y, p.x + RectWidth(r), p.y + RectHeight(r)};
    };
    for (CSkinButton& button : buttons_) {
      const RECT r = inDialog(button);
      button.MoveWindow(RECT{r.left, r.top, r.right + widen, r.bottom});
    }
    const RECT c = inDialog(close_);
    // The close button moves by the widening instead of growing, and so stays in the right-hand
    // corner.
    close_.MoveWindow(RECT{c.left + widen, c.top, c.right + widen, c.bottom});
  }
  // The template's client width (and the widening), the computed height, and the frame around them.
  const int width = RectWidth(GetClientRect()) + std::max(widen, 0);
  // MoveWindow takes the outer size, so the frame is added to the client size: a client width of
  // 210 with insets of 1 on each side gives 212.
  const RECT insets = plat::ctl::FrameInsets(GetStyle(), GetExStyle());
  MoveWindow(RECT{x, y, x + width + insets.left + insets.right, y + h + insets.top + insets.bottom});
  return true;
}

// The message is posted, not sent, so an owner that destroys the dialog in answer does so after
// the current handler has returned.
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
  // The base class still sees the message. The empty OnOK and OnCancel overrides keep Enter and
  // Escape from closing the dialog there.
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
