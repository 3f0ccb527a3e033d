// A recording double of the phone-position search (CPhoneFrameLinks).
#pragma once

#include "app/frame/links/phone_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

// Tracks the dialog as a flag that opening sets and closing clears. Opening succeeds whatever
// phoneLocationOffered says and is logged; closing is not, so a test sees it only in dlpOpen.
class RecordingPhoneLinks : public virtual CPhoneFrameLinks, public virtual CallLog {
 public:
  bool phoneLocationOffered = true, dlpOpen = false;

  bool IsPhoneLocationOffered() override { return phoneLocationOffered; }
  bool OpenDlpDialog() override {
    dlpOpen = true;
    Call("dlp-open");
    return true;
  }
  void CloseDlpDialog() override { dlpOpen = false; }
  bool IsDlpDialogOpen() override { return dlpOpen; }
  void RefreshPhoneList() override {}
};

}  // namespace linkstest
