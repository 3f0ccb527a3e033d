// A recording double of the settings palette (CSettingFrameLinks).
#pragma once

#include <string>

#include "app/frame/links/setting_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

// Holds no state of its own: a request is either logged through Call or Switch or accepted by an
// empty body that leaves no trace.
class RecordingSettingLinks : public virtual CSettingFrameLinks, public virtual CallLog {
 public:
  void SelectCurrentSkin() override {}
  void SelectLayerItem(int index) override { Call("layer-item-" + std::to_string(index)); }
  void RefreshMapColourList() override { Call("map-colours"); }
  void ShowOneClickSettingItem(bool on) override { Switch("one-click-item", on); }
  void CheckOneClickSettingItem() override { Call("one-click-item-checked"); }
  void RefreshSwitchTimingList() override { Call("switch-timings"); }
  void ShowNewsSettingItem(bool) override {}
  void CheckNewsSettingItem() override { Call("news-item-checked"); }
  void EnableReloginButton(bool on) override { Call(on ? "relogin-on" : "relogin-off"); }
  void RedrawSkinnedWindows() override {}
  // Neither output is written, so the caller's two values stay as they were before the call.
  void CollectClosingSettings(int*, int*) override {}
};

}  // namespace linkstest
