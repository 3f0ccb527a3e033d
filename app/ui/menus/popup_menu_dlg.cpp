// CPopupMenuDlg: creation, showing, the frame and the relay of a choice.
#include "app/ui/menus/popup_menu_dlg.h"

#include "app/common/registered_messages.h"
#include "app/ui/menus/menu_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/window/message_loop.h"

namespace {

// Action ids of the tool buttons that open the help and time menus.
constexpr int kHelpButtonAction = 5;
constexpr int kTrafficTimeButtonAction = 48;

// Draws two joined segments, a to b to c, and puts the previous pen back so the caller's DC keeps
// its state.
void Line(plat::draw::DC& dc, POINT a, POINT b, POINT c, COLORREF color) {
  const plat::draw::Pen old = dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, color));
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
  dc.LineTo(c.x, c.y);
  dc.SelectPen(old);
}

}  // namespace

CPopupMenuDlg::CPopupMenuDlg(HWND parent) : plat::dlg::Dialog(kPopupMenuTemplate, parent) { RegisterMenuTemplates(); }

// The window goes while list_ is still alive, because WindowProc uses it when messages arrive.
CPopupMenuDlg::~CPopupMenuDlg() { Destroy(); }

void CPopupMenuDlg::SetMenuKind(int kind, UINT listId) {
  kind_ = kind;
  listId_ = listId;
}

void CPopupMenuDlg::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

bool CPopupMenuDlg::OnInitDialog() {
  list_ = std::make_unique<CPopupMenuList>();
  // The list starts with an empty rectangle, as its size is known only after the items are
  // measured. On failure list_ returns to null, which the other methods take as having no list.
  if (!list_->Create(WS_VISIBLE | LBS_OWNERDRAWFIXED, RECT{0, 0, 0, 0}, Handle(), static_cast<int>(listId_))) {
    list_.reset();
    return false;
  }
  // The kind and the address must be in the list before FillMenu, which reads the stored address
  // to decide on the items.
  list_->SetMenuKind(kind_);
  list_->SetOnlineHelpURL(onlineHelpUrl_);
  list_->FillMenu(kind_);
  // The offset of 2 leaves a margin for the frame lines on each side. OnShowMenu adds the matching
  // 4 to the window's width and height.
  list_->MoveWindow(RECT{2, 2, 2 + list_->MenuWidth(), 2 + list_->TotalHeight()});
  return true;
}

// WM_SHOWWINDOW is sent explicitly because WindowProc does the real work on it. When hiding it
// goes first, so that the list gives up the mouse capture before the window disappears.
void CPopupMenuDlg::ShowWindow(bool show) {
  if (Handle() == 0) return;
  if (show) {
    plat::dlg::Dialog::ShowWindow(true);
    SendMessage(WM_SHOWWINDOW, 1, 0);
    return;
  }
  SendMessage(WM_SHOWWINDOW, 0, 0);
  plat::dlg::Dialog::ShowWindow(false);
}

int CPopupMenuDlg::BottomAnchoredButtonHeight() const {
  // Only the help and time menus have an opening button here; other kinds give -1 and therefore
  // height 0.
  const int action = kind_ == kMenuKindHelp ? kHelpButtonAction : kind_ == kMenuKindTime ? kTrafficTimeButtonAction : -1;
  if (action < 0) return 0;
  for (const auto& button : GetAppSkin().buttons) {
    // The first button with the action decides, and a nonzero fixY marks it as anchored to the
    // bottom.
    if (button->actionId == action) return button->fixY != 0 ? button->height : 0;
  }
  return 0;
}

void CPopupMenuDlg::OnShowMenu() {
  if (!list_) return;
  // The selection of the last showing is cleared, so Enter without a new selection closes the menu
  // instead of repeating the old choice.
  list_->SetCurSel(-1);
  // The message is posted, so the list takes the capture only after the move and the focus changes
  // below are done.
  plat::PostMessage(list_->Handle(), WM_SHOWWINDOW, 1, 0);
  int d = 0;
  if (const int buttonHeight = BottomAnchoredButtonHeight(); buttonHeight != 0) {
    // With y_ = 600, a button of 24 and a list of 66, d is 94: the window runs from 506 to 576,
    // which is 600 - 24.
    d = buttonHeight + list_->TotalHeight() + 4;  // opens upwards, its bottom at y - button height
  }
  MoveWindow(RECT{x_, y_ - d, x_ + list_->MenuWidth() + 4, y_ - d + list_->TotalHeight() + 4});
  SetFocus();  // shown, a window is the active one
  list_->SetFocus();  // the arrows move the selection
}

void CPopupMenuDlg::OnOK() {
  // Nothing selected: Enter closes the menu, as the dialog's default does.
  if (list_ == nullptr || list_->GetCurSel() < 0) {
    ShowWindow(false);
    return;
  }
  list_->ChooseSelection();
}

void CPopupMenuDlg::OnPaint(plat::PaintContext& pc) {
  const CSkinData& skin = GetAppSkin();
  pc.dc->FillRect(pc.rcPaint, plat::draw::Brush::Solid(skin.dialogBG));
  const RECT c = GetClientRect();
  // Highlight along the top and left, shadow along the right and bottom, all within the margin the
  // list leaves free.
  Line(*pc.dc, {c.right - 1, c.top}, {c.left, c.top}, {c.left, c.bottom}, skin.dialogHilight);
  Line(*pc.dc, {c.right - 1, c.top + 1}, {c.right - 1, c.bottom - 1}, {c.left, c.bottom - 1}, skin.dialogShadow);
}

LRESULT CPopupMenuDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SHOWWINDOW) {
    const LRESULT r = plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
    if (wParam != 0) {
      OnShowMenu();
    } else if (list_ && list_->Handle() != 0) {
      list_->SendMessage(WM_SHOWWINDOW, 0, 0);  // the hidden list lets the capture go
    }
    return r;
  }
  // The list reports here. The menu is hidden before the choice goes on to the parent, and -1, a
  // dismissal, is not passed on.
  if (msg == VornNetForPC_SelectMenu) {
    ShowWindow(false);
    if (lParam != -1) plat::PostMessage(GetParentWindow(), VornNetForPC_SelectMenu, wParam, lParam);
    return 0;
  }
  return plat::dlg::Dialog::WindowProc(msg, wParam, lParam);
}
