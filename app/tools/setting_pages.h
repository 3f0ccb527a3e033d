// The settings palette of the palette column and its two pages: display
// ("表示": the control's display flags, map colour, skin, drag mode) and
// general ("その他": display switch timing, home position, notices, the
// phone-position history, the cache dialog and the re-login). Every check
// box of the display page acts on the control's ExecMode at once; the
// flags are written as SettingFlag when the program closes.
//
// GUI thread only. The pages live as long as the palette.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/tools/cache_setting_dlg.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"

class CSettingInfo;
class CDLPHistory;

// What the settings need of the program (the main frame and the control).
class CSettingHost : public CCacheSettingHost {
 public:
  virtual CSettingInfo& Settings() = 0;
  // The main window redrawn at once (after a display flag changed).
  virtual void RedrawMainWindow() = 0;
  // The map colour scheme switched and LayerIndex written.
  virtual void SelectLayer(int index) = 0;
  // The main frame's drag mode (0 towards the cursor, 1 grab), written at close.
  virtual int DragMode() = 0;
  virtual void SetDragMode(int mode) = 0;
  // The one-click bar: whether the main frame has one, showing it.
  virtual bool HasOneClickBar() = 0;
  virtual void ShowOneClickBar(bool show) = 0;
  // Loads the named skin into the running program and applies it; false
  // when it could not be loaded (the current skin is then loaded again).
  virtual bool ChangeSkin(const std::string& name) = 0;
  // The palette's "×": the settings tool button released, which closes it.
  virtual void CloseSettings() = 0;
  // The map moved to a position at the current scale.
  virtual void MoveMap(int lon, int lat) = 0;
  virtual CDLPHistory& PhoneHistory() = 0;
  // The user whose phone-position history is kept (the unique id).
  virtual std::string PhoneHistoryUser() = 0;
  virtual void Relogin() = 0;
  virtual HWND MainWindow() = 0;
};

// The display flag bits of the page's check boxes.
namespace display_flags {
inline constexpr int kCentreMark = 0x1, kBarScale = 0x2, kReadout = 0x4, kFavouriteIcons = 0x8;
inline constexpr int kFavouriteTitles = 0x10, kOneClick = 0x8000, kImportIcons = 0x10000, kImportTitles = 0x20000;
inline constexpr int kCopyResults = 0x40000, kNews = 0x100000;
inline constexpr int kSeenNotices = 0x1000, kGroupNews = 0x800;
}  // namespace display_flags

// Moves a child of a page to a new width (and left) keeping its top and height.
void SetChildWidth(plat::ctl::Control& page, int id, int left, int width);

// The BPAutoRun value split at its first comma: the news group's caption
// and its check box's text.
std::pair<std::string, std::string> SplitNewsItem(std::string_view value);
// A position in milliseconds of arc as degrees, minutes and seconds for the
// home labels: "%d' %d\" %d".
std::string HomeCoordinateText(int value);

class CDisplaySettingPage : public CSkinDlg {
 public:
  CDisplaySettingPage(HWND parent, CSettingHost& host);
  ~CDisplaySettingPage() override;

  // The flag word of the check boxes (a title box counts only with its icon box).
  int GetDisplayFlags() const;
  // Item 1: the one-click check box; item 2: the news group. False when
  // nothing changed.
  bool ShowOptionalItem(int item, int show);
  void SelectCurrentSkin();
  void UpdateMapColorList();
  // "適用": the chosen skin loaded and applied.
  void ApplySkin();

  plat::ctl::Button& Check(int id);
  plat::ctl::ComboBox& SkinCombo() { return skin_; }
  plat::ctl::ComboBox& MapColourCombo() { return colour_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  void OnCheck(int id);
  void Layout(int width);
  void FillSkins(bool keepText);
  // The controls an optional item's hiding moved up (and the frame group it
  // shrank), moved back when the item is shown again.
  struct MovedControls {
    std::vector<int> shifted, resized;
  };
  MovedControls MoveControlsBelow(int line, int dy);
  void MoveBack(MovedControls& moved, int dy);
  void ShowMovingBelow(int item, int line, int space);
  RECT ChildRect(int id) const;

  CSettingHost& host_;
  std::vector<std::pair<int, std::unique_ptr<plat::ctl::Button>>> checks_;
  plat::ctl::ComboBox colour_, skin_;
  plat::draw::Brush brush_;
  MovedControls hidden_[2];  // items 1 and 2
};

class CGeneralSettingPage : public CSkinDlg {
 public:
  CGeneralSettingPage(HWND parent, CSettingHost& host);
  ~CGeneralSettingPage() override;

  int GetNoticeFlags() const;
  void UpdatePhoneHistoryList();
  void UpdateSwitchTimingList();
  // The buttons' work.
  void GoHomeOrBack();
  void StoreHome();
  void ErasePhone();
  void RunCacheDialog();
  void EnableRelogin(bool enable);

  plat::ctl::ComboBox& BandCombo() { return band_; }
  plat::ctl::ComboBox& PhoneCombo() { return phones_; }
  plat::ctl::Button& Button(int id);
  std::string LabelText(int id) const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  void ShowHome(int lon, int lat);
  void Layout(int width, int height);

  CSettingHost& host_;
  plat::ctl::ComboBox band_, phones_, historyCount_;
  plat::ctl::Button goHome_, storeHome_, seen_, groupNews_, erase_, cache_, relogin_;
  plat::ctl::Edit homeName_;
  bool atHome_ = false;
  int keptLon_ = 0, keptLat_ = 0;
  plat::draw::Brush brush_;
};

class CSettingPalette : public CSkinDlg {
 public:
  CSettingPalette(HWND parent, CSettingHost& host);
  ~CSettingPalette() override;

  // The palette and both pages as its children; false when not made.
  bool Create();
  CDisplaySettingPage& Display() { return *display_; }
  CGeneralSettingPage& General() { return *general_; }
  CSkinTabCtrl& Tabs() { return tabs_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();

  CSettingHost& host_;
  CSkinTabCtrl tabs_;
  plat::ctl::Button close_, ok_;
  std::unique_ptr<CDisplaySettingPage> display_;
  std::unique_ptr<CGeneralSettingPage> general_;
  CTabPageSwitcher switcher_;
};
