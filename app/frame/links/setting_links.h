// The main frame's links to the settings palette: the program's links
// object (CNaviLinks) forwards its members here. The palette is made on
// its first showing in the palette column; the settings reach the map
// control, the settings store and the frame through the main frame given
// to Attach.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/frame/vistrel.h"
#include "app/tools/setting_pages.h"

class CMainFrame;

class CSettingLinks final : public CSettingHost {
 public:
  CSettingLinks();
  ~CSettingLinks() override;
  CSettingLinks(const CSettingLinks&) = delete;
  CSettingLinks& operator=(const CSettingLinks&) = delete;

  void Attach(CMainFrame* frame);

  // The palette's window, made on the first call (null without a frame or
  // when it cannot be made).
  plat::Window* PaletteWindow();
  CSettingPalette* Palette() { return palette_.get(); }

  // The frame's calls into the pages (nothing while the palette has no window).
  void SelectCurrentSkin();
  void SelectLayerItem(int index);
  void RefreshMapColourList();
  void RefreshSwitchTimingList();
  void ShowNewsSettingItem(bool show);
  void CheckNewsSettingItem();
  void ShowOneClickSettingItem(bool show);
  void CheckOneClickSettingItem();
  void EnableReloginButton(bool enable);
  void RefreshPhoneList();
  void RedrawFrames();
  void CollectClosingSettings(int* settingFlag, int* dragMode);

  // CSettingHost.
  CVistrel& Map() override;
  CRegistryInfo& Registry() override;
  int ShowMessageBox(std::string_view text, unsigned type) override;
  int BrowseFolder(const std::string& start, plat::ctl::Control* owner, std::string* chosen) override;
  void SetSavedRouteFolder(const std::string& folder) override;
  void SaveLocalContents() override;
  void SavePhoneHistory(const std::string& folder) override;
  CSettingInfo& Settings() override;
  void RedrawMainWindow() override;
  void SelectLayer(int index) override;
  int DragMode() override { return dragMode_; }
  void SetDragMode(int mode) override { dragMode_ = mode; }
  bool HasOneClickBar() override;
  void ShowOneClickBar(bool show) override;
  bool ChangeSkin(const std::string& name) override;
  void CloseSettings() override;
  void MoveMap(int lon, int lat) override;
  CDLPHistory& PhoneHistory() override;
  std::string PhoneHistoryUser() override;
  void Relogin() override;
  HWND MainWindow() override;

 private:
  CMainFrame* frame_ = nullptr;
  std::unique_ptr<CSettingPalette> palette_;
  int dragMode_ = 0;
  int newsItem_ = -1, oneClickItem_ = -1;  // shown state given before the palette existed
  bool reloginEnabled_ = true;
};
