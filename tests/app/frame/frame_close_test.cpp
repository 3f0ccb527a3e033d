// The close of the main window against the local test service: what is
// saved, when the program logs out, the forced close, the first start, a
// close during an import, and a logout that never answers.
#include <gtest/gtest.h>

#include <chrono>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "platform/registry/registry.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/app_frame_test.h"
#include "tests/service/mybox_service.h"

namespace frametest {
namespace {

class FrameCloseTest : public AppFrameTest {
 protected:
  // A start after an earlier one (FirstBoot holds a version) unless
  // firstStart; online logs in with the saved password.
  CMainFrame& Start(bool online, bool firstStart = false) {
    {
      auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
      EXPECT_TRUE(key.has_value());
      if (firstStart) {
        key->DeleteValue("FirstBoot");
      } else {
        EXPECT_TRUE(key->SetDword("FirstBoot", 410));
      }
      EXPECT_TRUE(key->SetDword("Maximized", 7));  // the close writes the real state
    }
    login_.cancel = !online;
    links_.favourites.syncAtClose = [this](CMainFrame&) { links_.calls.push_back("sync-at-close"); };
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    CMainFrame& frame = *app_->MainFrame();
    frame.closeSettleMs = 0;
    links_.calls.clear();
    shown_.clear();
    service_.ClearRequests();
    return frame;
  }
  void CloseAndWait(CMainFrame& frame) {
    const HWND handle = frame.Handle();
    ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000));
  }
  std::uint32_t Stored(const char* name) const {
    const auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    std::uint32_t value = 0xFFFFFFFF;
    if (key) key->QueryDword(name, value);
    return value;
  }
  int LogoutRequests() const {
    int n = 0;
    for (const auto& r : service_.Requests()) n += r.path == accounts_->LogoutPath();
    return n;
  }
  bool Called(const std::string& call) const {
    return std::find(links_.calls.begin(), links_.calls.end(), call) != links_.calls.end();
  }
};

TEST_F(FrameCloseTest, OfflineCloseSavesTheStateAndEndsWithoutLogout) {
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.onlineFlag, 0);
  const int version = app_->Settings().Server().GetClientVersion();
  CloseAndWait(frame);
  EXPECT_EQ(LogoutRequests(), 0);
  EXPECT_NE(Stored("Maximized"), 7u);  // the window placement
  EXPECT_EQ(Stored("FirstBoot"), static_cast<std::uint32_t>(version));
  EXPECT_TRUE(Called("measure-save"));
  EXPECT_FALSE(Called("sync-at-close"));  // offline: no last sync
}

TEST_F(FrameCloseTest, OnlineCloseLogsOutAndTheAnswerEndsTheProgram) {
  testservice::MyBoxService myBox(service_, testservice::MyBoxService::EachAidItsOwnUser());
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.loggedIn, 1);
  ASSERT_FALSE(accounts_->MapSessionOf(kUser).empty());
  const bool syncButton = app_->Skin().HasButtonAction(9) != 0;
  CloseAndWait(frame);
  EXPECT_EQ(LogoutRequests(), 2);  // the map session and the traffic session
  EXPECT_EQ(accounts_->MapSessionOf(kUser), "");
  EXPECT_EQ(accounts_->VICSSessionOf(kUser), "");
  EXPECT_NE(Stored("Maximized"), 7u);
  EXPECT_EQ(Called("sync-at-close"), syncButton);
  EXPECT_EQ(frame.currentCommand, -1);
}

TEST_F(FrameCloseTest, ForcedCloseSkipsTheSyncAndTheLogout) {
  testservice::MyBoxService myBox(service_, testservice::MyBoxService::EachAidItsOwnUser());
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.loggedIn, 1);
  frame.ForceClose();
  EXPECT_EQ(frame.closeState, 2);
  const HWND handle = frame.Handle();
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000));
  EXPECT_EQ(LogoutRequests(), 0);
  EXPECT_FALSE(Called("sync-at-close"));
  EXPECT_NE(Stored("Maximized"), 7u);  // the state is saved all the same
}

TEST_F(FrameCloseTest, FirstStartThatNeverLoggedInSavesNothing) {
  CMainFrame& frame = Start(false, true);
  ASSERT_EQ(app_->Settings().GetFirstBoot(), 1);
  CloseAndWait(frame);
  EXPECT_EQ(Stored("Maximized"), 7u);
  EXPECT_EQ(Stored("FirstBoot"), 0xFFFFFFFFu);  // still the first start next time
  EXPECT_FALSE(Called("measure-save"));
  EXPECT_EQ(LogoutRequests(), 0);
}

// A close during an import is refused without changing the close state
// (a forced close can still follow) and is carried out when the import ends.
TEST_F(FrameCloseTest, CloseDuringAnImportIsRefusedAndRunsWhenTheImportEnds) {
  CMainFrame& frame = Start(false);
  const HWND handle = frame.Handle();
  frame.BeginImport();
  ASSERT_TRUE(frame.IsImportRunning());
  frame.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_TRUE(plat::IsWindow(handle));
  EXPECT_EQ(frame.closeState, 0);
  EXPECT_EQ(Stored("Maximized"), 7u);
  frame.EndImport();
  EXPECT_TRUE(plat::HasQueuedMessage(handle, WM_CLOSE));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000));
  EXPECT_NE(Stored("Maximized"), 7u);
}

// A logout the service never answers: the wait ends and the program closes.
TEST_F(FrameCloseTest, LogoutWithoutAnAnswerStillEndsTheProgram) {
  testservice::MyBoxService myBox(service_, testservice::MyBoxService::EachAidItsOwnUser());
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.loggedIn, 1);
  service_.SetFault(accounts_->LogoutPath(), testservice::Fault{.stall = std::chrono::milliseconds(5000)});
  frame.authWaitLimitMs = 300;
  CloseAndWait(frame);
  EXPECT_GE(LogoutRequests(), 1);
}

TEST(CloseCacheSize, SavedInWholeMegabytesFromTenToFifty) {
  const struct {
    long long bytes;
    int megabytes;
  } cases[] = {{8LL << 20, 10}, {64LL << 20, 50}, {(30LL << 20) + 1048575, 30}, {-1, 10}, {1LL << 62, 50}};
  for (const auto& c : cases) EXPECT_EQ(CacheMegabytesToSave(c.bytes), c.megabytes) << c.bytes;
}

}  // namespace
}  // namespace frametest
