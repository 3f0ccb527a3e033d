// Shared pieces of the main program's tests: a sandbox install with the
// standard skin whose Serverinfo.ini points at a local test service with
// the account CGIs, frame links that record what the start-up asked of
// them, and responders that record the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/favorites/imports/import_manager.h"
#include "app/frame/login_dlg.h"
#include "app/update/update_check_dlg.h"
#include "app/frame/navi_app.h"
#include "tests/service/account_service.h"
#include "tests/service/test_service.h"
#include "tests/service/web_page_service.h"
#include "platform/shell/shell.h"
#include "tests/support/links/recording_frame_links.h"
#include "tests/support/sandbox.h"

namespace frametest {

inline constexpr char kUser[] = "taro";
inline constexpr char kPassword[] = "secret";  // the fixture install's stored password

// The frame's links of the tests: one recording double per module
// (tests/support/links); the update check either runs its dialog against
// the test service (UpdatePerson below answers it) or answers with
// `outcome`; the imported-data manager is made at the frame's creation
// when asked for.
class RecordingLinks : public linkstest::RecordingFrameLinks {
 public:
  bool realUpdateCheck = true;
  UpdateCheckOutcome RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) override;
  bool withImportManager = false;
  std::unique_ptr<CImportManager> importManager;
  void SetUpImportManager(CMainFrame&) override {
    if (!withImportManager || importManager) return;
    importManager = std::make_unique<CImportManager>();
    importManager->SetUp(0, 0, 0);
    manager = importManager.get();
  }
};

// The person at the login dialog: `act` first (typing, say); then, unless
// told to cancel, OK (at start-up a saved password presses it by itself)
// and a wait for the answer. A dialog that is still open after the answer
// (shown again in state 2 or -2) is cancelled.
struct LoginPerson {
  bool cancel = false;
  int runs = 0;
  std::vector<int> openedStates;  // the dialog's state at each opening
  std::vector<int> answeredStates;  // its state once the answer came (or the wait ended)
  std::function<void(CLoginDlg&)> act;
};

// The person at the update check: each time the dialog waits for a choice
// (an offer, a finished download) its text is kept and `act` chooses;
// without `act` the person presses Cancel (declines, or closes).
struct UpdatePerson {
  std::vector<std::string> seen;
  std::function<void(CUpdateCheckDlg&)> act;
};

// A message shown: its text (lines joined by "\n") and type.
struct Shown {
  std::string text;
  unsigned type;
};

// The sandbox install over the local test service, with the people at the
// login dialog and the update check and the messages shown recorded.
class InstallTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh copy of the install (standard skin, Serverinfo.ini on the
  // service, the account's password back to the stored one).
  void ResetInstall();
  // The account routes of the service afresh (routes a test replaced too).
  void ResetAccounts();
  // Writes Serverinfo.ini with this authentication and environment server.
  void UseServer(const std::string& host);
  std::vector<std::string> ShownTexts() const;
  int RespondLogin(CLoginDlg& dialog);
  int RespondUpdateCheck(CUpdateCheckDlg& dialog);
  // The person's answer to the dialogs of a start and a login (the login,
  // the update check, the offline notice); nullopt for any other dialog.
  std::optional<int> RespondToStartDialogs(plat::dlg::Dialog& dialog);

  std::unique_ptr<pntest::Sandbox> sandbox_;
  testservice::TestService service_;
  std::unique_ptr<testservice::AccountService> accounts_;
  // The service's web pages; the install's start page is its start page,
  // which an online start opens in the desktop's browser: recorded here.
  std::unique_ptr<testservice::WebPageService> webPages_;
  plat::shell::RecordingOpener opener_;
  LoginPerson login_;
  UpdatePerson update_;
  // The favourites sync's progress dialog is closed at once (the sync then
  // stops wherever it has come to) unless this is set: then it stays until
  // the program ends it, as a person waits for it.
  bool waitForSync_ = false;
  std::vector<Shown> shown_;
};

// The install with frame links that record what the program asked of them.
class FrameTest : public InstallTest {
 protected:
  // A fresh application object over the sandbox.
  std::unique_ptr<CNaviApp> MakeApp(std::string commandLine = {});

  RecordingLinks links_;
};

}  // namespace frametest
