// CIconSelectDlg: the small floating window in which the user picks the
// icon of a favourite from the genre icon set: the icon of a new favourite
// before it is placed on the map, another icon for a point being edited,
// or, in change mode, a new icon written at once to a stored favourite or
// an imported point. The chosen icon goes to the register dialog, to the
// map control's temporary icon and cursor, or to the stores, all through
// CIconSelectHost. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/favorites/dialogs/favourite_edit_host.h"
#include "app/favorites/dialogs/icon_grid.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CGenreIconSet;

inline constexpr unsigned kIconSelectTemplate = 226;
inline constexpr int kIconKindLabel = 1438, kIconKindCombo = 1437, kIconPrompt = 1422, kIconChange = 1017,
                     kIconHiddenClose = 1387;

class CIconSelectHost : public CFavouriteEditHost {
 public:
  // The program's genre icon set; null while none is loaded.
  virtual const CGenreIconSet* Icons() = 0;
  // The register dialog's icon (CMyBoxRegistDlg::SetIconId; -1 none).
  virtual void SetRegistIcon(int icon) = 0;
  // The map control's cursor mode and temporary icon (0, 0, 0 removes it).
  virtual void SetCursorMode(int mode) = 0;
  virtual void SetTempIcon(int icon, std::int32_t lon, std::int32_t lat) = 0;
  // The main frame's flag that the register dialog is to be shown.
  virtual void SetShowRegist(bool on) = 0;
  virtual void FocusMap() = 0;
  // The import manager's icon change of a point: 0, else its code.
  virtual long ChangeImportIcon(std::string_view id, int icon) = 0;
  // The saved window position (IconDlgX, IconDlgY).
  virtual POINT SavedPosition() = 0;
  virtual void SavePosition(POINT topLeft) = 0;
};

class CIconSelectDlg : public CSkinDlg {
 public:
  CIconSelectDlg(HWND parent, CIconSelectHost& host);
  ~CIconSelectDlg() override;

  void SelectIcon(bool changeMode, int target, int icon);
  void SetTarget(bool changeMode, const char* pointId, int icon);
  void BeginPlace(bool placing, std::int32_t lon, std::int32_t lat);
  void SetPosition(std::int32_t lon, std::int32_t lat) {
    lon_ = lon;
    lat_ = lat;
  }
  bool IsFree() const { return target_ == 0 && !placing_; }
  void FillKindCombo();
  void ClearKindCombo();
  void SaveWindowPos();
  bool DestroyWindow();
  // Repaints the selected cell (the next favourite of a multiple registration).
  void RepaintSelection();

  // Commands.
  void OnChangeIcon();
  void OnCloseButton();
  void OnSelChangeKind();
  // A click (button release) at a client point of the grid.
  void ClickAt(POINT client);

  // State.
  bool ChangeMode() const { return changeMode_; }
  int Target() const { return target_; }
  const std::string& TargetId() const { return targetId_; }
  bool Placing() const { return placing_; }
  int CurrentIcon() const { return icon_; }
  int StartIcon() const { return startIcon_; }
  int SelectedCell() const { return cell_; }
  POINT Position() const { return POINT{lon_, lat_}; }
  // The grid of the chosen kind (its rectangle is the client area's grid).
  fav::IconGrid Grid() const;
  plat::ctl::ComboBox& KindCombo() { return kinds_; }
  CSkinButton& ChangeButton() { return change_; }
  CSkinButton& CancelButton() { return cancel_; }

  void OnOK() override {}
  void OnCancel() override {}

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint(plat::PaintContext& pc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;

 private:
  int Kind() const { return kinds_.GetCurSel(); }
  void InvalidateCell(int cell);
  RECT FrameOf(const RECT& cell) const;
  void EndChange();

  CIconSelectHost& host_;
  bool changeMode_ = false;
  int target_ = 0;
  std::string targetId_;
  bool placing_ = false;
  int icon_ = -1, startIcon_ = -1, cell_ = -1;
  std::int32_t lon_ = -1, lat_ = -1;
  RECT grid_{10, 50, 10, 50};

  CSkinStatic kindLabel_, prompt_;
  plat::ctl::ComboBox kinds_;
  CSkinButton change_, cancel_, hiddenClose_;
};
