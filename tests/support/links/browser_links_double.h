// A recording double of the browser palette (CBrowserFrameLinks).
#pragma once

#include <string>

#include "app/frame/links/browser_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingBrowserLinks : public virtual CBrowserFrameLinks, public virtual CallLog {
 public:
  void OpenBrowserButton(CMainFrame&, int, std::string_view addon, int reopen) override {
    Call("browser-" + std::string(addon) + "-" + std::to_string(reopen));
  }
  void BlankBrowserPalette() override { Call("blank"); }
};

}  // namespace linkstest
