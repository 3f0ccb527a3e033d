// The sync worker and its progress dialog against the local test service.
#include "app/favorites/sync_worker.h"

#include <chrono>
#include <thread>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/favorites/local_contents.h"
#include "app/service/mybox_facility.h"
#include "platform/fs/fs.h"
#include "platform/sync/sync.h"
#include "platform/window/message_loop.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/mybox_service.h"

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
    return Window::WindowProc(msg, wParam, lParam);
  }
  CMyBoxSyncDlg* dialog = nullptr;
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

// A progress dialog that tells other threads once it shows.
class WatchedSyncDlg : public CMyBoxSyncDlg {
 public:
  using CMyBoxSyncDlg::CMyBoxSyncDlg;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CMyBoxSyncDlg::WindowProc(msg, wParam, lParam);
    if (Handle() != 0 && IsWindowVisible()) shown.Set();
    return result;
  }
  plat::Event shown{true, false};
};

TEST_F(SyncWorkerTest, TheDialogOpensHiddenAndShowsForTheSyncOrASlowCheck) {
  Seed();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  ASSERT_EQ(store_.SyncMyBox(1, 1), 0);  // the store and the service agree
  struct Case {
    bool synced;
    const char* slow;  // a request answered only once the dialog shows (a minute at most); nullptr: none
    bool shown;
  };
  const Case cases[] = {
      {true, "SrchMB", true},        // the sync runs: the worker shows it
      {false, nullptr, false},       // a quick check that finds nothing: never shown
      {false, "synchrochk", true},   // a check that takes a while: its delay shows it meanwhile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slow != nullptr ? c.slow : "quick");
    ended_.Reset();
    WatchedSyncDlg dialog(results_.Handle());
    EXPECT_TRUE(dialog.StartsHidden());
    const std::string path = "/cgi-bin/" + std::string(c.slow != nullptr ? c.slow : "") + ".cgi";
    if (c.slow != nullptr) service_.SetFault(path, Fault{.afterHandler = [&dialog] { dialog.shown.Wait(60000); }});
    results_.dialog = host_.dialog = &dialog;
    SyncWorkerStart start;
    start.synced = c.synced;
    start.online = true;
    const int shows = host_.shows;
    const auto began = std::chrono::steady_clock::now();
    std::thread worker([&] { Work(start); });
    dialog.DoModal();
    worker.join();
    const auto took = std::chrono::steady_clock::now() - began;
    if (c.slow != nullptr) service_.ClearFault(path);
    EXPECT_EQ(host_.shows > shows, c.synced);  // a check never asks for the dialog
    if (c.shown) {
      EXPECT_TRUE(results_.shownAtResult.back());
    } else {
      // Its own delay shows it only for a check that ran longer than that
      // (on a busy machine).
      EXPECT_TRUE(!results_.shownAtResult.back() ||
                  took >= std::chrono::milliseconds(CMyBoxSyncDlg::kRevealDelayMs));
    }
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
