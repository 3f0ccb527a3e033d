// The favourites module with the real main frame: the store read at
// start-up, the sync run on the frame's worker with the module's progress
// dialog and the result handled by the frame, and the close during a sync.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "app/favorites/favourites_module.h"
#include "app/frame/main_frame.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/service/mybox_facility.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/service/mybox_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;
using testservice::Fault;
using testservice::MyBoxService;

namespace frametest {
namespace {

class FavouritesFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
    links_.favourites.read = [this](CMainFrame& frame, const std::string& folder, const std::string& user) {
      if (!module_) module_ = std::make_unique<CFavouritesModule>(frame);
      module_->ReadLocalContents(folder, user);
    };
    links_.favourites.sync = [this](CMainFrame&) { module_->Synchronise(); };
    links_.favourites.syncAtClose = [this](CMainFrame&) { module_->SynchroniseAtClose(); };
    links_.favourites.run = [this](plat::Event& stop) {
      const int result = module_->RunFavouritesSync(stop);
      std::lock_guard lock(resultsMutex_);
      results_.push_back(result);
      return result;
    };
    links_.favourites.overLimit = [this] { return module_->SyncOverLimitCount(); };
    links_.favourites.endProgress = [this](int result) {
      ++ended_;
      module_->EndSyncProgress(result);
    };
    // The question before a sync is answered yes; other messages are kept.
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      shown_.push_back(Shown{std::string(r.text), r.flags});
      return (r.flags & MB_YESNO) != 0 ? IDYES : IDOK;
    });
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (dynamic_cast<CMyBoxSyncDlg*>(&d) != nullptr) {
        // The dialog stays until the worker's result has ended it.
        ++dialogs_;
        const int before = ended_;
        if (whileOpen_) whileOpen_();
        plat::Application::ProcessEventsUntil([&] { return ended_ > before; }, 20000);
        return -1;
      }
      if (auto* login = dynamic_cast<CLoginDlg*>(&d)) return RespondLogin(*login);
      if (auto* check = dynamic_cast<CUpdateCheckDlg*>(&d)) return RespondUpdateCheck(*check);
      auto* box = dynamic_cast<CMessageDlg*>(&d);
      if (box == nullptr) return IDCANCEL;
      shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
      return (box->Type() & MB_YESNO) != 0 ? IDYES : IDOK;
    });
  }
  void TearDown() override {
    app_.reset();
    module_.reset();
    mybox_.reset();
    FrameTest::TearDown();
  }
  CMainFrame& Start() {
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    return *app_->MainFrame();
  }
  void Seed(CMainFrame& frame) {
    tagSMYBOXADD add = favtest::StoreFixture::Place("there");
    ASSERT_EQ(frame.MyBox().AddMyBox(add), 1);
    ASSERT_TRUE(frame.MyBox().WaitForWorker(10000));
  }

  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CNaviApp> app_;
  std::unique_ptr<CFavouritesModule> module_;
  std::mutex resultsMutex_;
  std::vector<int> results_;  // the worker's results, as the frame posts them
  int ended_ = 0;             // results the frame's handler has taken
  int dialogs_ = 0;
  std::function<void()> whileOpen_;
};

TEST_F(FavouritesFrameTest, TheFramesSyncFillsTheStoreAndItsFile) {
  CMainFrame& frame = Start();
  ASSERT_EQ(frame.onlineFlag, 1);
  ASSERT_TRUE(module_ != nullptr);  // the start-up read the store
  Seed(frame);
  frame.currentCommand = 7;
  links_.SyncFavourites(frame);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(results_, std::vector<int>{0});
  EXPECT_TRUE(module_->Synced());
  EXPECT_EQ(frame.currentCommand, 7);
  ASSERT_EQ(module_->Store().Objects().size(), 1u);
  EXPECT_STREQ(module_->Store().Objects()[0].detail.title, "there");
  const std::string file = plat::fs::Join(app_->Settings().GetCachePath(), "VORN_LocalContents_taro.dat");
  EXPECT_TRUE(plat::fs::IsFile(file));

  // A failed sync is told through the frame's check of the result code.
  service_.SetFault("/cgi-bin/synchrochk.cgi", Fault{500});
  links_.SyncFavourites(frame);
  EXPECT_EQ(results_.back(), 3);
  bool told = false;
  for (const Shown& s : shown_) told = told || s.text.find("お気に入りのデータの同期に失敗しました。"_sj) != std::string::npos;
  EXPECT_TRUE(told);
  service_.ClearFault("/cgi-bin/synchrochk.cgi");
}

TEST_F(FavouritesFrameTest, TheCloseStopsARunningSyncAndWaitsForIt) {
  CMainFrame& frame = Start();
  service_.SetFault("/cgi-bin/synchrochk.cgi", Fault{0, std::chrono::milliseconds(25000)});
  bool stillSyncing = true;
  whileOpen_ = [&] {
    plat::Application::ProcessEventsUntil([] { return false; }, 300);  // the worker waits for the service
    module_->SynchroniseAtClose();
    stillSyncing = module_->Syncing();
  };
  links_.SyncFavourites(frame);
  EXPECT_FALSE(stillSyncing);
  EXPECT_EQ(results_, std::vector<int>{3});
  service_.ClearFault("/cgi-bin/synchrochk.cgi");
}

}  // namespace
}  // namespace frametest
