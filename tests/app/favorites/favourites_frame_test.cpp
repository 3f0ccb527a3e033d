// The favourites module with the real main frame: the store read at
// start-up, the sync run on the frame's worker with the module's progress
// dialog and the result handled by the frame, and the close during a sync.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "app/frame/links/favourites_module.h"
#include "app/frame/links/group_links.h"
#include "app/frame/main_frame.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/service/mybox_facility.h"
#include "platform/fs/fs.h"
#include "platform/sync/sync.h"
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
    links_.favourites.failureCode = [this] { return module_->SyncFailureCode(); };
    links_.favourites.endProgress = [this](int result) {
      ++ended_;
      module_->EndSyncProgress(result);
    };
    // The question before a sync is answered yes; other messages are kept.
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      shown_.push_back(Shown{std::string(r.text), r.flags});
      if (progress_ != nullptr) progressAtMessage_.push_back(progress_->IsWindowVisible());
      return (r.flags & MB_YESNO) != 0 ? IDYES : IDOK;
    });
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (auto* progress = dynamic_cast<CMyBoxSyncDlg*>(&d)) {
        // The dialog stays until the worker's result has ended it; it shows
        // at once unless it opens hidden, as in DoModal.
        ++dialogs_;
        progress_ = progress;
        captions_.push_back(progress->GetWindowText());
        if (!progress->StartsHidden()) progress->ShowWindow(true);
        const int before = ended_;
        if (whileOpen_) whileOpen_();
        plat::Application::ProcessEventsUntil(
            [&] {
              if (progress->IsWindowVisible()) progressShown_ = true;
              return ended_ > before;
            },
            20000);
        progress_ = nullptr;
        return -1;
      }
      if (auto* login = dynamic_cast<CLoginDlg*>(&d)) return RespondLogin(*login);
      if (auto* check = dynamic_cast<CUpdateCheckDlg*>(&d)) return RespondUpdateCheck(*check);
      auto* box = dynamic_cast<CMessageDlg*>(&d);
      if (box == nullptr) return IDCANCEL;
      shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
      if (progress_ != nullptr) progressAtMessage_.push_back(progress_->IsWindowVisible());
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
    ASSERT_TRUE(frame.MyBox().WaitForWorker(60000));
  }

  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CNaviApp> app_;
  std::unique_ptr<CFavouritesModule> module_;
  std::mutex resultsMutex_;
  std::vector<int> results_;  // the worker's results, as the frame posts them
  int ended_ = 0;             // results the frame's handler has taken
  int dialogs_ = 0;
  std::function<void()> whileOpen_;
  CMyBoxSyncDlg* progress_ = nullptr;    // the progress dialog while it is open
  std::vector<std::string> captions_;    // of each progress dialog
  std::vector<bool> progressAtMessage_;  // the progress visible when a message showed
  bool progressShown_ = false;
  bool Told(std::string_view text) const {
    for (const Shown& s : shown_)
      if (s.text.find(text) != std::string::npos) return true;
    return false;
  }
  // The favourites function on the tool bar: the syncs of the start, the
  // re-login and the close run.
  void AddFavouritesButton() {
    auto b = std::make_shared<tagSSKINBUTTON>();
    b->actionId = 9;
    app_->Skin().buttons.push_back(b);
  }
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


TEST_F(FavouritesFrameTest, TheQuestionComesAloneAndTheProgressShowsForTheSync) {
  CMainFrame& frame = Start();
  Seed(frame);  // the store differs from the service: the question comes
  links_.SyncFavourites(frame);
  ASSERT_EQ(dialogs_, 1);
  EXPECT_EQ(captions_, std::vector<std::string>{"お気に入りの同期中..."_sj});
  ASSERT_TRUE(Told("サーバーにある「お気に入り」のデータと同期します。"_sj));
  EXPECT_EQ(progressAtMessage_, std::vector<bool>{false});  // the question, before any progress
  EXPECT_TRUE(progressShown_);                             // the sync after the yes
  EXPECT_EQ(results_, std::vector<int>{0});
  ASSERT_EQ(module_->Store().Objects().size(), 1u);
}

TEST_F(FavouritesFrameTest, TheReloginSyncsThroughTheProgressDialog) {
  CMainFrame& frame = Start();
  AddFavouritesButton();
  frame.currentCommand = 7;
  int actionMeanwhile = 0;
  whileOpen_ = [&] { actionMeanwhile = frame.currentCommand; };
  frame.Relogin();
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(actionMeanwhile, CFavouritesModule::kSyncAction);
  EXPECT_EQ(frame.currentCommand, 7);
  EXPECT_EQ(results_, std::vector<int>{0});
  EXPECT_TRUE(progressShown_);
}

TEST_F(FavouritesFrameTest, MemberChangesDuringASyncWaitForItsEnd) {
  CMainFrame& frame = Start();
  Seed(frame);
  CGroupLinks groups([&] { return &frame; }, [&] { return &module_->Store(); });
  tagSGROUPOBJECT member{};
  std::strcpy(member.uqid, "hanako");
  const std::string file = plat::fs::Join(app_->Settings().GetCachePath(), "VORN_LocalContents_taro.dat");
  std::size_t membersMeanwhile = 99;
  whileOpen_ = [&] {
    // The radar's answer arrives while the worker syncs.
    groups.ClearStoredMembers();
    groups.StoreMember(member);
    groups.SaveStoreAndRefreshMap();
    membersMeanwhile = module_->Store().Members().size();
  };
  links_.SyncFavourites(frame);
  EXPECT_EQ(results_, std::vector<int>{0});
  EXPECT_EQ(membersMeanwhile, 0u);
  ASSERT_EQ(module_->Store().Members().size(), 1u);
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(file, text));
  EXPECT_NE(text.find("hanako"), std::string::npos);  // saved once the sync ended
  EXPECT_NE(text.find("there"), std::string::npos);   // with the sync's favourites
}

// A group answer that arrives while the sync worker uses the favourites
// client (the group window asks for the own position's number) leaves the
// client to the sync: the store's own position answers.
TEST_F(FavouritesFrameTest, AGroupAnswerDuringASyncLeavesTheSyncsClientAlone) {
  CMainFrame& frame = Start();
  Seed(frame);
  ASSERT_EQ(module_->Store().AddObject(favtest::StoreFixture::Place("me", "A1000", "01")), 1);
  links_.SyncFavourites(frame);
  ASSERT_EQ(results_, std::vector<int>{0});
  int own = 0;
  for (const tagSLOCALOBJDATA& o : module_->Store().Objects())
    if (std::strcmp(o.detail.gnrcd, "A1000") == 0) own = o.detail.dtno;
  ASSERT_GT(own, 0);
  ASSERT_LT(own, kFirstLocalDtno);
  tagSMYBOXUPD upd{};
  upd.dtno = module_->Store().Objects()[0].detail.dtno;
  upd.lon = upd.lat = -1;
  favtest::Set(upd.title, "changed");
  ASSERT_EQ(module_->Store().UpdateObject(upd), 1);

  CGroupLinks groups([&] { return &frame; }, [&] { return &module_->Store(); });
  testservice::HeldAnswer held;
  service_.SetFault("/cgi-bin/UpdateIcon.cgi", held.Hold());
  int number = -1;
  whileOpen_ = [&] {
    if (plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, 60000)) number = groups.OwnPositionNumber();
    held.Release();
  };
  links_.SyncFavourites(frame);
  service_.ClearFault("/cgi-bin/UpdateIcon.cgi");
  EXPECT_EQ(number, own);
  EXPECT_EQ(results_.back(), 0);
  const auto changed = mybox_->FindFavourite(frame.App().Settings().GetAID(), upd.dtno);  // the session's user
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ(changed->fields.at("title"), "changed");
}

TEST_F(FavouritesFrameTest, AnUnreadableFileIsToldAndNeitherSyncedNorChanged) {
  CMainFrame& frame = Start();
  const std::string cache = app_->Settings().GetCachePath();
  const std::string file = plat::fs::Join(cache, "VORN_LocalContents_taro.dat");
  plat::fs::RemoveFile(file);
  ASSERT_TRUE(plat::fs::MakeDirectory(file));
  links_.ReadLocalContents(frame, cache, "taro");  // as going online reads it
  EXPECT_TRUE(Told("お気に入りのデータファイルを読み込めませんでした。"_sj));
  EXPECT_TRUE(Told(file));
  shown_.clear();
  links_.SyncFavourites(frame);  // the sync that follows the read at once: told already
  EXPECT_EQ(dialogs_, 0);
  EXPECT_TRUE(shown_.empty());
  links_.SyncFavourites(frame);
  EXPECT_EQ(dialogs_, 0);
  EXPECT_TRUE(Told("お気に入りの変更と同期はできません。"_sj));
  shown_.clear();
  EXPECT_EQ(module_->Store().AddObject(favtest::StoreFixture::Place("new")), 0);
  EXPECT_TRUE(Told("お気に入りの変更と同期はできません。"_sj));
  EXPECT_TRUE(plat::fs::IsDirectory(file));
  EXPECT_TRUE(results_.empty());
}

// The service's clock runs ahead of this computer's or behind it. A
// favourite edited here and one deleted here in the minute after a sync
// go to the service at the next one, with no question: what the service
// holds has not changed since that sync. The two clocks are never set
// against each other.
class ServiceClockTest : public FavouritesFrameTest, public testing::WithParamInterface<long> {};

TEST_P(ServiceClockTest, AnEditMadeHereAfterASyncIsSentWhateverTheServicesClock) {
  mybox_->UseRealClock(GetParam());
  CMainFrame& frame = Start();
  const auto seed = [&](std::string_view title) {
    EXPECT_EQ(frame.MyBox().AddMyBox(favtest::StoreFixture::Place(title)), 1);
    EXPECT_TRUE(frame.MyBox().WaitForWorker(60000));
    return frame.MyBox().GetMemberNumber();
  };
  const int edited = seed("変更"_sj), deleted = seed("削除"_sj);
  links_.SyncFavourites(frame);
  ASSERT_EQ(results_, std::vector<int>{0});
  ASSERT_EQ(module_->Store().Objects().size(), 2u);

  tagSMYBOXUPD upd{};
  upd.dtno = edited;
  upd.lon = upd.lat = -1;
  favtest::Set(upd.title, "更新"_sj);
  ASSERT_EQ(module_->Store().UpdateObject(upd), 1);
  const std::int32_t gone[] = {deleted};
  module_->Store().DeleteObjectsByDtno(1, gone);
  shown_.clear();
  links_.SyncFavourites(frame);
  EXPECT_EQ(results_.back(), 0);
  EXPECT_FALSE(Told("ほかの場所で"_sj));
  const std::string user = frame.App().Settings().GetAID();  // the session's user
  const auto there = mybox_->FindFavourite(user, edited);
  ASSERT_TRUE(there.has_value());
  EXPECT_EQ(there->fields.at("title"), "更新"_sj);
  EXPECT_FALSE(mybox_->FindFavourite(user, deleted).has_value());
  std::vector<std::string> here;
  for (const tagSLOCALOBJDATA& o : module_->Store().Objects())
    if (o.deleted == 0) here.emplace_back(o.detail.title);
  EXPECT_EQ(here, std::vector<std::string>{"更新"_sj});
}

INSTANTIATE_TEST_SUITE_P(AheadAndBehind, ServiceClockTest, testing::Values(3600L, -3600L));

}  // namespace
}  // namespace frametest
