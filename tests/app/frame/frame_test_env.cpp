/*
 * Gives each test a sandboxed install that talks to a local service, and plays the person at the
 * dialogs the program opens. SetUp builds in order of need: the service, the accounts on it, then
 * the files, whose ini text takes the accounts' host. Two responders then answer message boxes and
 * modal dialogs, so a start runs through without anybody at the screen. What they meet is kept in
 * shown_, login_ and update_, where the tests check it.
 */
#include "tests/app/frame/frame_test_env.h"

#include <stdlib.h>

#include <filesystem>

#include "app/common/registry_key.h"
#include "app/favorites/store/sync_worker.h"
#include "app/frame/main_frame.h"
#include "app/frame/offline_notice_dlg.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/update/update_check_dlg.h"
#include "app/frame/links/update_links.h"
#include "platform/dialog/dialog.h"
#include "platform/registry/registry.h"
#include "platform/window/message_box.h"

namespace frametest {

UpdateCheckOutcome RecordingLinks::RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) {
  // Recorded in both modes, so a test can check the request even when the real dialog gives the
  // outcome.
  const UpdateCheckOutcome recorded = RecordingUpdateLinks::RunUpdateCheck(frame, request);
  return realUpdateCheck ? RunUpdateCheckDialog(frame, request) : recorded;
}

void InstallTest::SetUp() {
  // An HTTP client that honours these variables would send the requests for the local service to a
  // proxy. Both spellings are in use.
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(name);
  ASSERT_TRUE(service_.Start());
  ResetAccounts();
  ResetInstall();
  plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
    shown_.push_back(Shown{std::string(r.text), r.flags});
    return IDOK;
  });
  plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    // Other dialogs are cancelled without a record; the sync's progress dialog ends here too while
    // waitForSync_ is off.
    if (box == nullptr) return IDCANCEL;
    std::string text = box->Line(0);
    for (int i = 1; i < 3; ++i) {
      if (!box->Line(i).empty()) text += "\n" + box->Line(i);
    }
    shown_.push_back(Shown{text, box->Type()});
    return IDOK;
  });
}

std::optional<int> InstallTest::RespondToStartDialogs(plat::dlg::Dialog& d) {
  if (auto* login = dynamic_cast<CLoginDlg*>(&d)) return RespondLogin(*login);
  if (auto* check = dynamic_cast<CUpdateCheckDlg*>(&d)) return RespondUpdateCheck(*check);
  if (auto* notice = dynamic_cast<COfflineNoticeDlg*>(&d)) {
    notice->SendMessage(WM_COMMAND, IDOK, 0);
    return IDOK;
  }
  if (d.TemplateId() == kMyBoxSyncTemplate && waitForSync_) {
    // The worker's result, once the frame takes it, ends the dialog.
    auto* frame = dynamic_cast<CMainFrame*>(plat::ctl::ControlFromHandle(d.GetParentWindow()));
    EXPECT_NE(frame, nullptr);
    // EXPECT_NE does not stop the function, so the null check here keeps the wait from using a
    // missing frame.
    const bool ended =
        frame != nullptr && plat::Application::ProcessEventsUntil([frame] { return !frame->IsSyncRunning(); }, 60000);
    EXPECT_TRUE(ended) << "the favourites sync did not end";
    plat::Application::ProcessPendingEvents();
    return IDCANCEL;
  }
  return std::nullopt;
}

int InstallTest::RespondUpdateCheck(CUpdateCheckDlg& dialog) {
  // Each round answers one question of the dialog; a dialog that asks on
  // and on after the answers fails the test instead of holding it.
  constexpr int kMostQuestions = 20;
  for (int round = 0; !dialog.Closed(); ++round) {
    // Rounds 0 to 19 each give one answer; a dialog still open at round 20 fails the test.
    if (round == kMostQuestions) {
      ADD_FAILURE() << "the update check still asks after " << kMostQuestions << " answers: " << dialog.Text();
      return IDCANCEL;
    }
    if (!plat::Application::ProcessEventsUntil([&] { return dialog.Closed() || dialog.WaitsForUser(); }, 60000)) {
      ADD_FAILURE() << "the update check neither closed nor asked: " << dialog.Text();
      return IDCANCEL;
    }
    // The wait also ends when the dialog closes by itself, and then there is no question to
    // record.
    if (dialog.Closed()) break;
    update_.seen.push_back(dialog.Text());
    if (update_.act) {
      update_.act(dialog);
    } else {
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
  }
  return IDCANCEL;
}

void InstallTest::ResetAccounts() {
  accounts_ = std::make_unique<testservice::AccountService>(service_, testservice::ProgramAccountOptions());
}

void InstallTest::ResetInstall() {
  // Dropped first, since the assignment alone would build the new sandbox while the old one still
  // exists.
  sandbox_.reset();
  sandbox_ = pntest::SandboxFromFixture("install");
  ASSERT_TRUE(sandbox_->ok());
  // The standard skin only: the fixture's skin under the name "標準".
  namespace sfs = std::filesystem;
  sfs::remove_all(sandbox_->Path("Skin/Cool Black"));
  sfs::remove_all(sandbox_->Path("Skin/Simple"));
  const sfs::path standard = sfs::path(sandbox_->Path("Skin")) / sfs::path(u8"標準");
  sfs::copy(PN_SKIN_FIXTURE_DIR, standard, sfs::copy_options::recursive);
  accounts_->AddAccount(kUser, kPassword);
  UseServer(accounts_->Host());
  if (!webPages_) webPages_ = std::make_unique<testservice::WebPageService>(service_);
  // The registry is part of the sandbox, so a fresh one needs the start page again, while
  // webPages_ is kept.
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetString("StartURL", webPages_->StartUrl()));
  shown_.clear();
}

void InstallTest::TearDown() {
  // The responders hold this fixture's address, so they go before anything they use.
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  service_.Stop();
  sandbox_.reset();
}

void InstallTest::UseServer(const std::string& host) {
  const std::string ini =
      "[NETINFO]\r\nAuth_CID=10001\r\nAuth_SID=20001\r\nVICSAuth_CID=0001000070\r\nVICSAuth_SID=00400\r\n"
      "Env_CID=10005\r\nEnv_SID=20005\r\nMyBox_CID=10004\r\nMyBox_SID=20004\r\n[SERVERINFO]\r\nSecureFlag=0\r\n"
      "Auth_Server=" + host + "\r\nAuth_SecureServer=" + host + "\r\nEnv_Server=" + host +
      "\r\n[VERSION]\r\nClientVersion=615\r\n[CGI]\r\nlogin=login_test\r\nlogout=user_logout\r\n[LOG]\r\ninilog=0\r\n";
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
}

std::unique_ptr<CNaviApp> FrameTest::MakeApp(std::string commandLine) {
  return std::make_unique<CNaviApp>(std::move(commandLine), links_);
}

int InstallTest::RespondLogin(CLoginDlg& dialog) {
  ++login_.runs;
  const int opened = dialog.state;
  login_.openedStates.push_back(opened);
  if (login_.act) login_.act(dialog);
  if (!login_.cancel) {
    if (dialog.startupMode == 0 && !dialog.Finished()) dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // The state from before act is the yardstick: a refused password that moves the dialog to
    // state 2 ends the wait, 2 is recorded, and the dialog is cancelled below.
    plat::Application::ProcessEventsUntil([&] { return dialog.Finished().has_value() || dialog.state != opened; },
                                          60000);
    login_.answeredStates.push_back(dialog.state);
  }
  if (!dialog.Finished()) dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  return dialog.Finished().value_or(IDCANCEL);
}

std::vector<std::string> InstallTest::ShownTexts() const {
  std::vector<std::string> out;
  for (const Shown& s : shown_) out.push_back(s.text);
  return out;
}

}  // namespace frametest
