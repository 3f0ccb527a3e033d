// The sync worker and its progress dialog against the local test service.
#include "app/favorites/store/sync_worker.h"

#include <chrono>
#include <thread>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/favorites/store/local_contents.h"
#include "app/service/mybox_facility.h"
#include "platform/fs/fs.h"
#include "platform/sync/sync.h"
#include "platform/window/message_loop.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/mybox_service.h"
#include "tests/service/test_service.h"

using testservice::Fault;
using testservice::MyBoxService;

namespace favtest {
namespace {

class FakeSyncHost : public CSyncWorkerHost {
 public:
  bool AskToSync() override {
    ++questions;
    return answer;
  }
  void RereadMapContents() override { ++rereads; }
  void ShowProgressWindow() override {
    ++shows;
    if (dialog != nullptr) dialog->PostReveal();
  }
  bool answer = true;
  int questions = 0, rereads = 0, shows = 0;
  CMyBoxSyncDlg* dialog = nullptr;
};

// Ends a progress dialog when the worker's result arrives, as the frame does.
class ResultWindow : public plat::Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == VornNetForPC_SyncData) {
      results.push_back(static_cast<int>(wParam));
      shownAtResult.push_back(dialog != nullptr && dialog->IsWindowVisible());
      if (dialog != nullptr) dialog->EndDialog(static_cast<int>(wParam) + 1000);
      return 0;
    }
    if (msg == WM_TIMER && wParam == kWatchTimer) {
      if (releaseWhenShown != nullptr && dialog != nullptr && dialog->IsWindowVisible()) releaseWhenShown->Release();
      return 0;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }
  static constexpr UINT_PTR kWatchTimer = 7;
  CMyBoxSyncDlg* dialog = nullptr;
  testservice::HeldAnswer* releaseWhenShown = nullptr;  // released once the dialog shows
  std::vector<int> results;
  std::vector<bool> shownAtResult;
};

class SyncWorkerTest : public servicetest::ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
    client_ = std::make_unique<CMyBoxFacility>(*settings_, *table_);
    client_->SetAccessInfo(0, "MB1", "S1", "taro");
    owner_.cacheFolder = sandbox_->Path("cache");
    ASSERT_TRUE(plat::fs::MakeDirectories(owner_.cacheFolder, 0700));
    owner_.myBox = client_.get();
    store_.SetOwner(&owner_);
    ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 2);
    ASSERT_TRUE(results_.Create(0, RECT{0, 0, 40, 40}, WS_OVERLAPPED));
  }
  void TearDown() override {
    results_.Destroy();
    client_.reset();
    mybox_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  void Seed() {
    tagSMYBOXADD add = StoreFixture::Place("there");
    ASSERT_EQ(client_->AddMyBox(add), 1);
    ASSERT_TRUE(client_->WaitForWorker(60000));
  }

  // The worker thread's part, as the main frame runs it: the work, then
  // its result posted.
  void Work(SyncWorkerStart start) {
    const int result = CSyncMyBoxDataThread::Run(store_, host_, start);
    plat::PostMessage(results_.Handle(), VornNetForPC_SyncData, static_cast<WPARAM>(result), 0);
    ended_.Set();
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CMyBoxFacility> client_;
  FakeOwner owner_;
  CLocalContents store_;
  FakeSyncHost host_;
  ResultWindow results_;
  plat::Event ended_{true, false};
};

TEST_F(SyncWorkerTest, RunAsksBeforeChangingAndRereadsAfterASync) {
  struct Case {
    bool synced, online, pending, answer;
    int result, questions, rereads;
    std::size_t local;  // favourites in the store afterwards
    int shows;          // the progress shown for a sync
  };
  const Case cases[] = {
      {false, false, false, true, 0, 0, 0, 0, 0},  // offline: nothing
      {false, true, false, false, 0, 1, 0, 0, 0},  // the user says no
      {false, true, true, false, 0, 0, 1, 1, 1},   // a pending command skips the question
      {false, true, false, true, 0, 0, 0, 1, 0},   // nothing differs now: no question
      {true, false, false, false, 0, 0, 1, 1, 1},  // the marker: straight to the sync
  };
  Seed();
  for (const Case& c : cases) {
    host_ = FakeSyncHost{};
    host_.answer = c.answer;
    SyncWorkerStart start;
    start.synced = c.synced;
    start.online = c.online;
    start.commandPending = c.pending;
    EXPECT_EQ(CSyncMyBoxDataThread::Run(store_, host_, start), c.result);
    EXPECT_EQ(host_.questions, c.questions);
    EXPECT_EQ(host_.rereads, c.rereads);
    EXPECT_EQ(host_.shows, c.shows);
    EXPECT_EQ(store_.Objects().size(), c.local);
    // The genres' date settles with the second full sync.
    if (c.pending) {
      ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    }
  }
}

TEST_F(SyncWorkerTest, TheDialogEndsWhenTheWorkersResultArrives) {
  Seed();
  CMyBoxSyncDlg dialog(results_.Handle());
  results_.dialog = &dialog;
  std::vector<std::string> texts;
  owner_.progress = [&](std::string_view text) {
    texts.emplace_back(text);
    dialog.PostProgress(text);
  };
  SyncWorkerStart start;
  start.synced = true;
  std::thread worker([&] { Work(start); });
  EXPECT_EQ(dialog.DoModal(), 1000);
  worker.join();
  EXPECT_EQ(results_.results, std::vector<int>{0});
  EXPECT_EQ(store_.Objects().size(), 1u);
  EXPECT_FALSE(texts.empty());
  EXPECT_EQ(host_.rereads, 1);
}

TEST_F(SyncWorkerTest, TheDialogOpensHiddenAndShowsForTheSyncOrASlowCheck) {
  Seed();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  ASSERT_EQ(store_.SyncMyBox(1, 1), 0);  // the store and the service agree
  // The delays stand for "never" and "at once"; the request named is held
  // in the service until the dialog shows (or held for nothing).
  constexpr unsigned kNever = 600000, kAtOnce = 1;
  struct Case {
    bool synced;
    unsigned revealDelayMs;
    const char* held;  // a request answered only once the dialog shows
    bool shown;
  };
  const Case cases[] = {
      {true, kNever, "SrchMB", true},        // the sync runs: shown by the worker
      {false, kNever, nullptr, false},       // a check that finds nothing: never shown by it
      {false, kAtOnce, "synchrochk", true},  // a check outlasting the delay: shown meanwhile
  };
  for (const Case& c : cases) {
    testservice::HeldAnswer held;
    const std::string path = c.held != nullptr ? std::string("/cgi-bin/") + c.held + ".cgi" : std::string();
    if (!path.empty()) service_.SetFault(path, held.Hold());
    ended_.Reset();
    CMyBoxSyncDlg dialog(results_.Handle(), c.revealDelayMs);
    EXPECT_TRUE(dialog.StartsHidden());
    results_.dialog = host_.dialog = &dialog;
    results_.releaseWhenShown = &held;
    ASSERT_TRUE(results_.SetTimer(ResultWindow::kWatchTimer, 20));
    SyncWorkerStart start;
    start.synced = c.synced;
    start.online = true;
    std::thread worker([&] { Work(start); });
    dialog.DoModal();
    worker.join();
    results_.KillTimer(ResultWindow::kWatchTimer);
    results_.releaseWhenShown = nullptr;
    if (!path.empty()) service_.ClearFault(path);
    EXPECT_EQ(results_.shownAtResult.back(), c.shown) << c.synced << " " << c.revealDelayMs;
  }
  results_.dialog = host_.dialog = nullptr;
}

TEST_F(SyncWorkerTest, AStopEndsASyncThatWaitsForTheService) {
  service_.SetFault("/cgi-bin/synchrochk.cgi", Fault{0, std::chrono::milliseconds(25000)});
  SyncWorkerStart start;
  start.synced = true;
  std::thread worker([&] { Work(start); });
  EXPECT_EQ(ended_.Wait(300), plat::WaitResult::Timeout);  // the service stalls
  owner_.stop = true;
  EXPECT_EQ(ended_.Wait(10000), plat::WaitResult::Signalled);  // well before the service answers
  worker.join();
  plat::Application::ProcessEventsUntil([&] { return !results_.results.empty(); }, 60000);
  EXPECT_EQ(results_.results, std::vector<int>{3});
  service_.ClearFault("/cgi-bin/synchrochk.cgi");
}

}  // namespace
}  // namespace favtest
