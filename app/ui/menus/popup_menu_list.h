// The owner-drawn list of a pop-up menu (CPopupMenuDlg): the fixed items of
// one menu kind, drawn in the skin's dialog colours with the 16-pixel
// "ＭＳ ゴシック" face; the item under the pointer is the selection.
//
// While shown the list holds the mouse capture, so every click reaches it:
// a left-button release over an enabled item chooses it, a left click
// outside the list and any middle or right click dismiss the menu. Both are
// reported by posting VornNetForPC_SelectMenu (menu kind, item index or -1)
// to the parent dialog; a release over a disabled item does nothing and the
// menu stays open.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/list_box.h"

// Menu kinds; also the first parameter of VornNetForPC_SelectMenu.
inline constexpr int kMenuKindHelp = 5;
inline constexpr int kMenuKindFavoriteItem = 6;
inline constexpr int kMenuKindTime = 8;

// Control ids the owners give the lists.
inline constexpr unsigned kTimeMenuListId = 5040;
inline constexpr unsigned kHelpMenuListId = 5041;
inline constexpr unsigned kFavoriteItemMenuListId = 5042;

// The item texts of a kind (CP932, static storage), in item order. The help
// menu has "オンラインヘルプ" only when the online-help address is not
// empty. Empty for an unknown kind.
std::vector<const char*> PopupMenuItems(int kind, const std::string& onlineHelpUrl);
// Whether item `index` of the kind is enabled under the item mode. Only the
// favourite-item menu disables items, and only for modes 0-9.
bool PopupMenuItemEnabled(int kind, int itemMode, int index);

class CPopupMenuList : public plat::ctl::ListBox {
 public:
  void SetMenuKind(int kind) { kind_ = kind; }
  int MenuKind() const { return kind_; }
  // The program ini's online-help address, read by FillMenu for the help menu.
  void SetOnlineHelpURL(std::string url) { onlineHelpUrl_ = std::move(url); }
  // Adds the items of the kind and measures each one.
  void FillMenu(int kind);
  void SetItemMode(int mode) { itemMode_ = mode; }
  int ItemMode() const { return itemMode_; }
  bool IsItemEnabled(int index) const { return PopupMenuItemEnabled(kind_, itemMode_, index); }

  // Chooses the selected item as a click on it does; false when no usable
  // item is selected.
  bool ChooseSelection();

  int MenuWidth() const { return width_; }         // at least 80
  int TotalHeight() const { return totalHeight_; }  // sum of the measured item heights

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool DrawItem(const DRAWITEMSTRUCT& dis) override;
  bool MeasureItem(MEASUREITEMSTRUCT& mis) override;

 private:
  int ItemHeight() const;
  void HoverTo(int index);
  void ButtonUp(POINT client);
  void Dismiss();
  void PostSelect(int index);
  bool InWindow(POINT client) const;

  int kind_ = 0;
  int width_ = 80;
  int totalHeight_ = 0;
  int itemMode_ = 0;
  std::string onlineHelpUrl_;
};
