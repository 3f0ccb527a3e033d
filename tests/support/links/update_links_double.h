// A recording double of the update check and package update
// (CUpdateFrameLinks): the check answers with `outcome`.
#pragma once

#include <string>

#include "app/frame/links/update_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingUpdateLinks : public virtual CUpdateFrameLinks, public virtual CallLog {
 public:
  UpdateCheckOutcome outcome;
  PackageRenewal renewal;  // what the package update reports as renewed
  bool shellOpens = true;  // what ShellOpen answers

  UpdateCheckOutcome RunUpdateCheck(CMainFrame&, const UpdateCheckRequest&) override {
    Call("update-check");
    return outcome;
  }
  PackageRenewal RunPackageUpdate(CMainFrame&) override {
    Call("package-update");
    return renewal;
  }
  bool ShellOpen(const std::string& path) override {
    Call("shell:" + path);
    return shellOpens;
  }
};

}  // namespace linkstest
