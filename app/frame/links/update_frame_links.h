// The update check and the package update as the main frame asks for
// them at start-up and at each reconnect, and the start of a downloaded
// installer. GUI thread only.
#pragma once

#include <string>

#include "platform/window/message_box.h"

class CMainFrame;

// Inputs of the update check: the environment service's identities, the
// user's AID and the installed client version.
struct UpdateCheckRequest {
  std::string cid, sid, aid;
  int clientVersion = 0;
};

// What the update check tells its caller after it closed.
struct UpdateCheckOutcome {
  int result = IDCANCEL;   // IDOK only when the user chose to install
  int installChosen = 0;   // the downloaded installer is to be started
  int serviceEnded = 0;    // the program must not start
  int onlineAllowed = 1;   // 0: the installed version is no longer served
  std::string downloadFile;  // the installer's path
  int verified = 0;          // the installer passed the update check's integrity check
};

// What a package update renewed.
struct PackageRenewal {
  bool layers = false, scales = false, icons = false, symbols = false;
};

class CUpdateFrameLinks {
 public:
  virtual ~CUpdateFrameLinks() = default;
  // Update check (modal) and the silent package update, which tells what
  // it renewed.
  virtual UpdateCheckOutcome RunUpdateCheck(CMainFrame&, const UpdateCheckRequest&) = 0;
  virtual PackageRenewal RunPackageUpdate(CMainFrame&) = 0;
  // Starts the downloaded installer of the update check; false on failure.
  virtual bool ShellOpen(const std::string& path) = 0;
};
