// A recording double of the traffic information (CTrafficFrameLinks): the
// traffic links under test take the answers, menu items and closes
// through the hooks.
#pragma once

#include <functional>

#include "app/frame/links/traffic_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingTrafficLinks : public virtual CTrafficFrameLinks, public virtual CallLog {
 public:
  std::function<void(int, int)> onTrafficAnswer;
  std::function<void(int)> onTrafficMenu;
  std::function<void()> onTrafficClose;

  void RequestTrafficInfo(int, const plat::LocalTime&) override {}
  void OnGetVICSInfo(int code, int source) override {
    if (onTrafficAnswer) onTrafficAnswer(code, source);
  }
  void ShowTrafficWindows(bool show) override { Switch("traffic", show); }
  void ShowTrafficTicker(bool) override {}
  bool IsTrafficTickerOn() override { return false; }
  void OpenTrafficMenuItem(int item) override {
    if (onTrafficMenu) onTrafficMenu(item);
  }
  void UpdateTrafficTicker() override {}
  void CloseTrafficDialogs() override {
    if (onTrafficClose) onTrafficClose();
  }
};

}  // namespace linkstest
