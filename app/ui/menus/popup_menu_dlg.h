// The pop-up menu: a borderless pop-up (template 145) around one
// CPopupMenuList, created once by its owner and shown and hidden as needed.
//
// The owner sets the kind, the list id and (for the help menu) the
// online-help address before Create, and the opening point before each
// showing (ShowWindow(true)). A chosen item hides the menu and posts
// VornNetForPC_SelectMenu (menu kind, item index) to the dialog's parent;
// a dismissal hides it and posts nothing. The help and time menus open
// upwards when the skin anchors their tool button to the bottom. A shown
// menu is the active window, so it takes the keys at once: Enter and
// Escape hide it without a choice.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/ui/menus/popup_menu_list.h"
#include "platform/dialog/dialog.h"

inline constexpr unsigned kPopupMenuTemplate = 145;

class CPopupMenuDlg : public plat::dlg::Dialog {
 public:
  explicit CPopupMenuDlg(HWND parent);
  ~CPopupMenuDlg() override;

  void SetMenuKind(int kind, UINT listId);
  void SetOnlineHelpURL(std::string url) { onlineHelpUrl_ = std::move(url); }
  void SetPosition(int x, int y);
  // Shows (opening the menu at the set point) or hides the menu.
  void ShowWindow(bool show);

  CPopupMenuList* GetList() { return list_.get(); }
  int MenuKind() const { return kind_; }
  POINT Position() const { return POINT{x_, y_}; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  // Enter runs the selected item (an unusable one: the menu stays; none:
  // the menu closes); Escape closes the menu.
  void OnOK() override;
  void OnCancel() override { ShowWindow(false); }
  void OnPaint(plat::PaintContext& pc) override;

 private:
  void OnShowMenu();
  // Height of the tool button that opens this kind, when the skin anchors
  // it to the bottom of the window; 0 otherwise.
  int BottomAnchoredButtonHeight() const;

  std::unique_ptr<CPopupMenuList> list_;
  int kind_ = 0;
  UINT listId_ = 0;
  int x_ = 0, y_ = 0;
  std::string onlineHelpUrl_;
};
