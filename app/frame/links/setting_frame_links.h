// The settings palette (display and general pages) as the main frame
// reaches it. GUI thread only.
#pragma once

class CSettingFrameLinks {
 public:
  virtual ~CSettingFrameLinks() = default;

  // The display page: the current skin and a layer chosen, its map colour
  // list after a package update, its one-click bar item (shown while the
  // skin has a tool bar); the general page: its switch-timing list after a
  // package update, its news item and its re-login button.
  virtual void SelectCurrentSkin() = 0;
  virtual void SelectLayerItem(int index) = 0;
  virtual void RefreshMapColourList() = 0;
  virtual void ShowOneClickSettingItem(bool show) = 0;
  // The display page's one-click bar box checked (a new skin brought the bar).
  virtual void CheckOneClickSettingItem() = 0;
  virtual void RefreshSwitchTimingList() = 0;
  virtual void ShowNewsSettingItem(bool show) = 0;
  // The boot-up notice ticks the display page's start-up box (the browser
  // palette opens by itself at later starts); nothing without a page.
  virtual void CheckNewsSettingItem() = 0;
  virtual void EnableReloginButton(bool enable) = 0;
  // After a skin change: the visible skinned palettes and dialogs redraw
  // their frames.
  virtual void RedrawSkinnedWindows() = 0;
  // The palette's display and notice flags and the drag mode merged into
  // what the close writes (settingFlag, dragMode unchanged while the
  // palette has no window).
  virtual void CollectClosingSettings(int* settingFlag, int* dragMode) = 0;
};
