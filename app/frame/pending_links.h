// Stand-ins that let the program start before the modules they stand for
// exist. Each is replaced when its module arrives:
// - CPendingLinks::RunUpdateCheck asks the environment service without a
//   window, as the update check does when it has nothing to offer: it
//   never offers or downloads a newer version (a newer version that is
//   still served is passed over; one that is no longer served counts as
//   declined, so the program starts offline), and it stores the endpoint
//   tables of the answer.
// - ShellOpen (the start of a downloaded installer) starts nothing: the
//   shell module opens web pages only, and an installer is to be started
//   by the update module alone, after the user's confirmation and an
//   integrity check.
// GUI thread only.
#pragma once

#include "app/frame/frame_links.h"
#include "app/frame/main_frame.h"

class CPendingLinks : public CFrameLinks {
 public:
  UpdateCheckOutcome RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) override;
};

// The longest wait for one service answer of the stand-ins.
inline constexpr unsigned kStandInWaitMs = 30000;
