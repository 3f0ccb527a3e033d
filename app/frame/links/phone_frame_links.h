// The phone-position search as the main frame reaches it. GUI thread only.
#pragma once

class CPhoneFrameLinks {
 public:
  virtual ~CPhoneFrameLinks() = default;
  // Whether the login answer offered the phone-location service.
  virtual bool IsPhoneLocationOffered() = 0;
  // Its dialogs.
  virtual bool OpenDlpDialog() = 0;
  virtual void CloseDlpDialog() = 0;
  virtual bool IsDlpDialogOpen() = 0;
  // The phone lists shown (the general settings page's among them) filled
  // again from the phone-position history.
  virtual void RefreshPhoneList() = 0;
};
