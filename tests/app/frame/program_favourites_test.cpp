// The favourites in the program as it runs: its sync with the favourites
// service holds every window of the program while the worker works on the
// store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/store/local_contents.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/frame/links/mybox_organize_links.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/store/sync_worker.h"
#include "app/frame/memo_wnd.h"
#include "app/service/mybox_facility.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/frame/session_rules.h"
#include "platform/sync/sync.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/window_image.h"
#include "platform/window/qt_window.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kRegisterTool = 31, kFavouritesTool = 9;
constexpr int kHereLon = pntest::kWorldCentreLon, kHereLat = pntest::kWorldCentreLat;

class ProgramFavouritesTest : public ProgramTest {
 protected:
  // The service keeps the favourites under the signed-in account's name.
  // The person answers the question before a sync yes, and the sync's
  // progress dialog stays until the sync's result has ended it (with
  // whileSyncing_ run while it is open).
  void SetUp() override {
    ProgramTest::SetUp();
    ServeFavouritesOfTheSignedInUser();
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
      if (CMessageDlg* box = KeepMessage(d)) {
        if ((box->Type() & MB_YESNO) == 0) return IDOK;
        if (whileAsking_) {
          box->ShowWindow(true);
          std::exchange(whileAsking_, nullptr)();
        }
        return IDYES;
      }
      if (dynamic_cast<CMyBoxSyncDlg*>(&d) == nullptr) return IDCANCEL;
      ++syncs_;
      if (whileSyncing_) std::exchange(whileSyncing_, nullptr)();
      return AnswerWhenTheSyncEnded();
    });
  }

  // Starts the program online with a command line of its own.
  CMainFrame& StartWithCommand(const std::string& commandLine) {
    app_ = std::make_unique<CNaviApp>(commandLine, links_);
    links_.Attach(*app_);
    EXPECT_TRUE(app_->InitInstance());
    plat::Application::ProcessPendingEvents();
    return *app_->MainFrame();
  }

  static tagSMYBOXADD Place(const char* title) { return FavouriteAtCentre(title); }

  // Starts the program online and shows its favourites palette.
  CMyBoxPalette* StartWithPalette() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    frame.RunToolButton(kFavouritesTool, 5);
    plat::Application::ProcessPendingEvents();
    return links_.MyBoxPalette().Palette();
  }

  // Whether the window takes input: it and the windows it lies in are
  // enabled.
  static bool Usable(const plat::Window& window) {
    for (HWND h = window.Handle(); h != 0;) {
      const plat::Window* w = plat::Window::FromHandle(h);
      if (w == nullptr || !w->IsEnabled()) return false;
      h = w->Parent();
    }
    return true;
  }

  bool Asked() const {
    for (const std::string& text : ShownTexts())
      if (text.find("サーバーにある「お気に入り」のデータと同期します。"_sj) != std::string::npos) return true;
    return false;
  }
  bool Told(std::string_view text) const {
    const std::vector<std::string> texts = ShownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  int syncs_ = 0;
  std::function<void()> whileSyncing_, whileAsking_;

  CLocalContents& Store() { return *links_.FavouritesStore(); }

  const tagSLOCALOBJDATA* Titled(std::string_view title) {
    for (const tagSLOCALOBJDATA& o : Store().Objects())
      if (o.detail.title == title) return &o;
    return nullptr;
  }

  // Runs the frame's sync; whileOpen runs while its progress is open.
  void Sync(CMainFrame& frame, std::function<void()> whileOpen) {
    whileSyncing_ = std::move(whileOpen);
    frame.SyncFavourites();
  }
};

// The memo pop-up and the icon window, left open, are disabled with the
// main window while the sync's worker uploads; what they would change (a
// new memo grows the favourite table, an icon change of the favourite
// being uploaded) waits for the end of the sync and then goes with the
// next one.
TEST_F(ProgramFavouritesTest, TheMemoPopUpAndTheIconWindowWaitForTheSync) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_NE(links_.FavouritesStore(), nullptr);
  ASSERT_EQ(Store().AddObject(Place("there")), 1);
  Sync(frame, nullptr);
  ASSERT_NE(Titled("there"), nullptr);
  const int dtno = Titled("there")->detail.dtno;
  ASSERT_LT(dtno, kFirstLocalDtno) << testing::PrintToString(ShownTexts());

  // A new memo written on the map, and the icon window for the icon of
  // "there"; then "there" is changed, so that the sync uploads it.
  CMapView& view = frame.MapView();
  view.SetFavoriteMode(favourite_mode::kMemo | favourite_mode::kRegistering);
  view.StartNewMemo(kHereLon + 500, kHereLat, POINT{100, 100});
  CMemoDlg* memo = view.NewMemo();
  ASSERT_NE(memo, nullptr);
  memo->Edit().SetWindowText("memo text");
  ASSERT_EQ(frame.RunToolButton(kRegisterTool, 5), 1);
  links_.Regist().SetIconTarget(dtno, 1100, {}, POINT{kHereLon, kHereLat});
  CIconSelectDlg* icon = links_.Regist().IconDialog();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(icon->IsWindowVisible());
  ASSERT_TRUE(memo->IsWindowVisible());
  tagSMYBOXUPD upd{};
  upd.dtno = dtno;
  upd.lon = upd.lat = -1;
  plat::text::CopyToField(upd.title, "there again");
  ASSERT_EQ(Store().UpdateObject(upd, 0), 1);

  // The worker's upload waits in the service while the windows are tried.
  testservice::HeldAnswer held;
  service_.SetFault("/cgi-bin/UpdateIcon.cgi", held.Hold());
  bool looked = false;
  Sync(frame, [&] {
    looked = plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, 60000);
    if (looked) {
      EXPECT_FALSE(Usable(frame));
      EXPECT_FALSE(Usable(*memo));
      EXPECT_FALSE(Usable(*icon));
      // Were a click to get through all the same, nothing changes yet.
      const std::size_t before = Store().Objects().size();
      view.SetFavoriteMode(favourite_mode::kMemo | favourite_mode::kRegistering);
      memo->LayOutButtons(memo->GetClientRect().right);
      const RECT confirm = memo->ConfirmRect();
      memo->SendMessage(WM_LBUTTONUP, 0, MakeLParam((confirm.left + confirm.right) / 2, (confirm.top + confirm.bottom) / 2));
      const RECT cell = icon->Grid().CellRect(1);
      icon->ClickAt(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
      icon->OnChangeIcon();
      EXPECT_EQ(Store().Objects().size(), before);
      EXPECT_STREQ(Titled("there again")->detail.mkid, "1100");
    }
    held.Release();
  });
  service_.ClearFault("/cgi-bin/UpdateIcon.cgi");
  ASSERT_TRUE(looked);
  EXPECT_TRUE(Usable(frame));
  EXPECT_EQ(myBox_->FindFavourite(kUser, dtno)->fields.at("title"), "there again");

  // Once the sync ended, the memo and the icon are in the store, waiting
  // for the next sync, which takes them to the service.
  const tagSLOCALOBJDATA* there = Titled("there again");
  ASSERT_NE(there, nullptr);
  EXPECT_STREQ(there->detail.mkid, "1101");
  EXPECT_EQ(there->updated, 1);
  const tagSLOCALOBJDATA* memoFavourite = nullptr;
  for (const tagSLOCALOBJDATA& o : Store().Objects())
    if (std::strcmp(o.detail.gnrcd, "A0400") == 0) memoFavourite = &o;
  ASSERT_NE(memoFavourite, nullptr);
  EXPECT_EQ(memoFavourite->added, 1);
  Sync(frame, nullptr);
  EXPECT_EQ(myBox_->FindFavourite(kUser, dtno)->fields.at("mkid"), "1101");
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 2u);
}

// The session's refresh, due while the sync worker uses the favourites
// client, waits for the end of the sync and then runs.
TEST_F(ProgramFavouritesTest, TheSessionRefreshWaitsForTheSync) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_EQ(frame.sessionTimerId, static_cast<int>(kSessionTimerId));
  ASSERT_EQ(Store().AddObject(Place("mine")), 1);
  const auto logins = [&] {
    const auto all = service_.Requests();
    return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == accounts_->LoginPath(); });
  };
  testservice::HeldAnswer held;
  service_.SetFault("/cgi-bin/AddIcon.cgi", held.Hold());
  bool looked = false;
  int timerMeanwhile = -1;
  long loginsBefore = 0;
  Sync(frame, [&] {
    looked = plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, 60000);
    loginsBefore = logins();
    frame.SendMessage(WM_TIMER, kSessionTimerId, 0);
    timerMeanwhile = frame.sessionTimerId;
    held.Release();
  });
  service_.ClearFault("/cgi-bin/AddIcon.cgi");
  ASSERT_TRUE(looked);
  EXPECT_EQ(timerMeanwhile, static_cast<int>(kSessionTimerId));  // not refreshed under the sync
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 1u);
  EXPECT_FALSE(Told("お気に入りのデータの同期に失敗しました。"_sj));
  // Once the sync ended the refresh runs.
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return logins() > loginsBefore; }, 60000));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.sessionTimerId == static_cast<int>(kSessionTimerId) && frame.loggedIn == 1; }, 60000));
}

// The end of a sync refreshes the favourites palette while it is shown, as
// when the switch to online synchronises: a favourite made on the service
// elsewhere is listed.
TEST_F(ProgramFavouritesTest, TheEndOfASyncRefreshesTheShownPalette) {
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kFavourites);
  const auto listed = [&](std::string_view title) {
    CMyBoxListBox& list = palette->DatePage()->List();
    for (int i = 0; i < list.GetCount(); ++i) {
      const auto* row = reinterpret_cast<const tagSMYBOXDATA*>(list.GetItemData(i));
      if (row != nullptr && std::string_view(row->title) == title) return true;
    }
    return false;
  };
  ASSERT_FALSE(listed("elsewhere"));

  CMyBoxFacility elsewhere(app_->Settings(), app_->ServiceTable());  // another computer of the account
  elsewhere.SetAccessInfo(0, app_->Settings().GetMyBoxCID(), app_->Settings().GetMyBoxSID(), app_->Settings().GetAID());
  ASSERT_EQ(elsewhere.AddMyBox(Place("elsewhere")), 1);
  ASSERT_TRUE(elsewhere.WaitForWorker(60000));
  ASSERT_EQ(elsewhere.GetResultCode(), "03000000");

  Sync(frame, nullptr);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kFavourites);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return listed("elsewhere"); }, 60000));
}

// A sync whose answers are not the service's whole answers (another
// server's page, an answer cut short with no length to tell) says it
// failed: a cut add answer would give the new favourite another one's
// number, a cut list would make the service's favourites look deleted.
TEST_F(ProgramFavouritesTest, ASyncMeetingAPageOrACutAnswerSaysItFailed) {
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  ASSERT_EQ(Store().AddObject(Place("kept")), 1);
  Sync(frame, nullptr);
  ASSERT_FALSE(Told("お気に入りのデータの同期に失敗しました。"_sj)) << testing::PrintToString(ShownTexts());

  const testservice::Fault page{.page = "<html><body>Under maintenance</body></html>\n"};
  // "synchrochk BEL 03000000 BEL 0 BEL 0 ESC" is 24 bytes, the add's head 20.
  const struct {
    const char* name;
    const char* path;
    testservice::Fault fault;
  } cases[] = {
      {"update dates: a page", "/cgi-bin/synchrochk.cgi", page},
      {"update dates: cut inside the code", "/cgi-bin/synchrochk.cgi", testservice::Fault{.cutAfter = 14, .noLength = true}},
      {"update dates: cut inside the list", "/cgi-bin/synchrochk.cgi", testservice::Fault{.cutAfter = 26, .noLength = true}},
      {"add: a page", "/cgi-bin/AddIcon.cgi", page},
      {"add: cut after the head", "/cgi-bin/AddIcon.cgi", testservice::Fault{.cutAfter = 20, .noLength = true}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = "new " + std::to_string(++n);
    ASSERT_EQ(Store().AddObject(Place(title.c_str())), 1);
    service_.SetFault(c.path, c.fault);
    shown_.clear();
    Sync(frame, nullptr);
    service_.ClearFault(c.path);
    const std::vector<std::string> texts = ShownTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
      return t.find("お気に入りのデータの同期に失敗しました。"_sj) != std::string::npos;
    })) << testing::PrintToString(texts);
    EXPECT_NE(Titled("kept"), nullptr);
  }
}

// A sync that failed on the network greys the palette's favourites
// commands; the next sync the service answers gives them back for good:
// the details of a favourite leave them following the selection.
TEST_F(ProgramFavouritesTest, ASyncAfterAFailedOneGivesTheFavouritesCommandsBack) {
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  ASSERT_EQ(Store().AddObject(Place("one")), 1);
  ASSERT_EQ(Store().AddObject(Place("two")), 1);
  Sync(frame, nullptr);
  const auto enabled = [&](int id) { return palette->GetDlgItemControl(id)->IsEnabled(); };

  service_.SetFault("/cgi-bin/synchrochk.cgi", testservice::Fault{.status = 500});
  Sync(frame, nullptr);
  service_.ClearFault("/cgi-bin/synchrochk.cgi");
  const std::vector<std::string> texts = ShownTexts();
  ASSERT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("お気に入りのデータの同期に失敗しました。"_sj) != std::string::npos;
  })) << testing::PrintToString(texts);
  const std::size_t toldBefore = texts.size();
  Sync(frame, nullptr);
  ASSERT_EQ(ShownTexts().size(), toldBefore) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(enabled(mybox_ids::kOrganize));

  // The date tab, one row, its details.
  palette->Tabs().SetCurSel(1);
  NMHDR change{palette->Tabs().Handle(), static_cast<UINT_PTR>(mybox_ids::kTabs), TCN_SELCHANGE};
  palette->SendMessage(WM_NOTIFY, mybox_ids::kTabs, reinterpret_cast<LPARAM>(&change));
  CMyBoxDatePage& page = *palette->DatePage();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return page.List().GetCount() == 2 && palette->Requester() == CMyBoxPalette::kNone; }, 60000));
  const auto select = [&](std::initializer_list<int> rows) {
    for (int i = 0; i < page.List().GetCount(); ++i) page.List().SetSel(i, false);
    for (const int row : rows) page.List().SetSel(row, true);
    page.SendMessage(WM_COMMAND, MakeWParam(mybox_ids::kDateList, LBN_SELCHANGE), 0);
  };
  select({0});
  const std::size_t previews = frame.MapView().DetailPreviews().size();
  palette->GetDlgItemControl(mybox_ids::kDetails)->SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.MapView().DetailPreviews().size() > previews; }, 60000));
  frame.MapView().DetailPreviews().back()->SendMessage(WM_CLOSE, 0, 0);
  plat::Application::ProcessPendingEvents();

  // The organiser's button is usable, and the selection leads the item
  // buttons again.
  EXPECT_TRUE(enabled(mybox_ids::kOrganize));
  const int single[] = {mybox_ids::kChange, mybox_ids::kDetails, mybox_ids::kShowMap};
  select({0});
  for (const int id : single) EXPECT_TRUE(enabled(id)) << id;
  select({0, 1});
  for (const int id : single) EXPECT_FALSE(enabled(id)) << id;
  select({1});
  for (const int id : single) EXPECT_TRUE(enabled(id)) << id;
}

// A command handed over by a second start while the sync asks its question
// is refused: it neither answers the question nor gives the main window
// back under the sync.
TEST_F(ProgramFavouritesTest, ACommandHandedOverDuringASyncIsRefused) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_EQ(Store().AddObject(Place("mine")), 1);
  frame.ClearSyncDone();  // the sync asks first
  bool usable = true;
  whileAsking_ = [&] {
    const char command[] = "1 tokyo second 500.5/400.25";
    const COPYDATASTRUCT data{0, sizeof command, command};
    frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    plat::Application::ProcessPendingEvents();
    usable = Usable(frame);
  };
  Sync(frame, nullptr);
  EXPECT_FALSE(usable);
  EXPECT_TRUE(Told("印刷・同期中を終了してから、外部アプリケーションからの処理を実行してください。"_sj))
      << testing::PrintToString(ShownTexts());
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 1u);  // the question was answered yes
  EXPECT_TRUE(Usable(frame));
}

// An outside command waiting at the start skips the question before the
// start-up sync; the sync goes on to its end.
TEST_F(ProgramFavouritesTest, TheStartsOwnCommandSkipsTheQuestionBeforeTheSync) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(Place("mine")));
  CMainFrame& frame = StartWithCommand("1 tokyo second 500.5/400.25");
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(syncs_, 1);
  EXPECT_FALSE(Asked()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 1u);
}

// A command that needs the service goes online as the communication button
// does: the store is read again and synchronised, without the question.
TEST_F(ProgramFavouritesTest, ACommandThatGoesOnlineSynchronisesAsTheButtonDoes) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(Place("mine")));
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.onlineFlag, 0);
  shown_.clear();
  login_.cancel = false;  // the login the switch to online may ask for
  app_->RunCommandLine("9 1", 0);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(syncs_, 1);
  EXPECT_FALSE(Asked()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 1u);
}

// The palette's organise button opens the organiser over the middle of the
// main window, its folder tree and buttons inside its own window.
TEST_F(ProgramFavouritesTest, TheOrganiserOpensOverTheMainWindowWithItsControlsInside) {
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  palette->GetDlgItemControl(mybox_ids::kOrganize)->SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
  CMyBoxOrganizeDlg* organiser = links_.Organiser().Dialog();
  ASSERT_NE(organiser, nullptr);
  ASSERT_TRUE(organiser->IsVisible());

  const RECT main = frame.WindowRect(), window = organiser->WindowRect();
  EXPECT_NEAR((window.left + window.right) / 2, (main.left + main.right) / 2, 1);
  EXPECT_NEAR((window.top + window.bottom) / 2, (main.top + main.bottom) / 2, 1);
  for (int id : {organize_ids::kTree, organize_ids::kNewFolder, static_cast<int>(IDOK)}) {
    const RECT r = organiser->GetDlgItemControl(id)->WindowRect();
    EXPECT_TRUE(r.left >= window.left && r.top >= window.top && r.right <= window.right && r.bottom <= window.bottom)
        << id << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " in " << window.left << ","
        << window.top << "-" << window.right << "," << window.bottom;
  }
}

// With no favourites nothing in the palette can be chosen, so the organise
// button is the only way back to the organiser: closing the organiser with
// OK gives the button back, enabled and drawn so. Its state changes while
// the main window is disabled under the organiser, so it must not keep the
// grey face it was drawn with then.
TEST_F(ProgramFavouritesTest, TheOrganiseButtonComesBackAfterTheOrganiserClosesWithNoFavourites) {
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(Store().Objects().size(), 0u);
  plat::ctl::Control* organise = palette->GetDlgItemControl(mybox_ids::kOrganize);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return organise->IsEnabled(); }, 60000));

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    organise->SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessPendingEvents();
    CMyBoxOrganizeDlg* organiser = links_.Organiser().Dialog();
    ASSERT_NE(organiser, nullptr);
    ASSERT_TRUE(organiser->IsVisible());
    EXPECT_FALSE(organise->IsEnabled());

    organiser->GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !organiser->IsVisible(); }, 60000));
    // Every answer the close asked the store for is in before the button
    // is looked at: the palette's pages are idle again.
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return palette->Requester() == CMyBoxPalette::kNone && !palette->TimerRunning(); }, 60000));
    plat::Application::ProcessPendingEvents();
    EXPECT_TRUE(organise->IsEnabled());
    // What the button shows is its state: drawn afresh it looks the same.
    plat::WindowImage shown, fresh;
    ASSERT_TRUE(plat::RenderWindow(organise->Handle(), &shown));
    organise->Invalidate(false);
    ASSERT_TRUE(plat::RenderWindow(organise->Handle(), &fresh));
    EXPECT_TRUE(shown.pixels == fresh.pixels) << "the organise button is drawn as it was while the organiser was open";
  }
}

// Two computers of one account. A favourite filed here in a folder that
// the other computer deleted goes to the top folder and is told once; one
// edited on both is sent over the other's change only once the user said
// so, and one edited here and deleted there is sent again only so; one the
// service refuses is named in the failure.
TEST_F(ProgramFavouritesTest, TwoComputersOfOneAccountNeitherStickNorOverwriteUnasked) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMyBoxFacility elsewhere(app_->Settings(), app_->ServiceTable());
  elsewhere.SetAccessInfo(0, app_->Settings().GetMyBoxCID(), app_->Settings().GetMyBoxSID(), app_->Settings().GetAID());
  tagSMYFOLDERADD folder{};
  plat::text::CopyToField(folder.title, "trips");
  plat::text::CopyToField(folder.pfid, "000000000000000000");
  ASSERT_EQ(elsewhere.AddMyFolder(folder), 1);
  ASSERT_TRUE(elsewhere.WaitForWorker(60000));
  const std::string trips = elsewhere.GetMemberString();
  ASSERT_EQ(Store().AddObject(Place("both")), 1);
  ASSERT_EQ(Store().AddObject(Place("gone")), 1);
  Sync(frame, nullptr);
  const int both = Titled("both")->detail.dtno;
  const int gone = Titled("gone")->detail.dtno;

  // Here: a favourite filed in "trips", "both" and "gone" edited. There:
  // "trips" and "gone" deleted, and "both" edited too (earlier, by the
  // clocks).
  tagSMYBOXADD filed = Place("filed");
  plat::text::CopyToField(filed.fid, trips);
  ASSERT_EQ(Store().AddObject(filed), 1);
  tagSMYBOXUPD upd{};
  upd.dtno = both;
  upd.lon = upd.lat = -1;
  plat::text::CopyToField(upd.title, "both here");
  ASSERT_EQ(Store().UpdateObject(upd, 0), 1);
  upd.dtno = gone;
  plat::text::CopyToField(upd.title, "gone here");
  ASSERT_EQ(Store().UpdateObject(upd, 0), 1);
  ASSERT_EQ(elsewhere.DelMyFolder(trips), 1);
  ASSERT_TRUE(elsewhere.WaitForWorker(60000));
  ASSERT_EQ(elsewhere.DelMyBoxData(std::to_string(gone)), 1);
  ASSERT_TRUE(elsewhere.WaitForWorker(60000));
  tagSMYBOXUPD there{};
  there.dtno = both;
  plat::text::CopyToField(there.lstupdt, myBox_->FindFavourite(kUser, both)->lstupdt);
  plat::text::CopyToField(there.title, "both there");
  ASSERT_EQ(elsewhere.UpdateMyBox(there, 1), 1);
  ASSERT_TRUE(elsewhere.WaitForWorker(60000));
  ASSERT_EQ(elsewhere.GetResultCode(), "03000000");

  shown_.clear();
  Sync(frame, nullptr);
  const auto toldWith = [&](std::string_view a, std::string_view b) {
    const std::vector<std::string> told = ShownTexts();
    return std::any_of(told.begin(), told.end(), [&](const std::string& t) {
      return t.find(a) != std::string::npos && t.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(toldWith("「Ｍｙフォルダ」に移しました。"_sj, "「filed」"_sj)) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(toldWith("ほかの場所で変更されています。"_sj, "「both here」"_sj)) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(toldWith("ほかの場所で削除されています。"_sj, "「gone here」"_sj)) << testing::PrintToString(ShownTexts());
  EXPECT_FALSE(Told("お気に入りのデータの同期に失敗しました。"_sj));
  // The person answered yes: this computer's edit went over the other's.
  EXPECT_EQ(myBox_->FindFavourite(kUser, both)->fields.at("title"), "both here");
  const tagSLOCALOBJDATA* moved = Titled("filed");
  ASSERT_NE(moved, nullptr);
  EXPECT_LT(moved->detail.dtno, kFirstLocalDtno);
  EXPECT_EQ(myBox_->FindFavourite(kUser, moved->detail.dtno)->fields.at("fid"), "000000000000000000");
  // ... and kept the edit of the favourite deleted there.
  const tagSLOCALOBJDATA* kept = Titled("gone here");
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(myBox_->FindFavourite(kUser, kept->detail.dtno));
  EXPECT_EQ(myBox_->FindFavourite(kUser, kept->detail.dtno)->fields.at("title"), "gone here");
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 3u) << "a favourite sent again went twice";

  // Told once: the next sync has nothing to say.
  shown_.clear();
  Sync(frame, nullptr);
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());

  // A favourite the service refuses is named in the failure.
  myBox_->SetFavouriteLimit(static_cast<int>(myBox_->FavouriteCount(kUser)));
  ASSERT_EQ(Store().AddObject(Place("refused")), 1);
  Sync(frame, nullptr);
  EXPECT_TRUE(toldWith("お気に入りのデータの同期に失敗しました。"_sj, "「refused」"_sj))
      << testing::PrintToString(ShownTexts());
  myBox_->SetFavouriteLimit(0);
}

// 同期 clicked with the pointer on it: lit at the end of the sync only
// while the pointer still is on it, and the pointer's leaving afterwards
// ends the light, though the window system told the frame of a leave
// already while the sync's question took the pointer.
TEST_F(ProgramFavouritesTest, TheSyncButtonIsLitAfterItsWorkOnlyWhileThePointerIsOnIt) {
  constexpr int kSyncTool = 34;
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  const tagSSKINBUTTON* sync = frame.FindToolButton(kSyncTool);
  ASSERT_NE(sync, nullptr);
  const POINT centre = FrameButtonCentre(frame, kSyncTool);
  const POINT onIt = frame.ClientToScreen(centre);
  const RECT main = frame.WindowRect();
  const QPoint away(main.right + 40, (main.top + main.bottom) / 2);
  QWidget* frameWidget = plat::WidgetOf(frame.Handle());
  ASSERT_NE(frameWidget, nullptr);
  const auto pointerLeaves = [&] {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(frameWidget, &leave);
  };
  for (const bool staysOnIt : {true, false}) {
    SCOPED_TRACE(staysOnIt ? "the pointer stays on it" : "the pointer went away");
    QCursor::setPos(onIt.x, onIt.y);
    frame.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(centre.x, centre.y));
    whileAsking_ = [&] {
      pointerLeaves();
      if (!staysOnIt) QCursor::setPos(away);
    };
    const int before = syncs_;
    ClickFrameButton(frame, kSyncTool);
    plat::Application::ProcessPendingEvents();
    ASSERT_EQ(syncs_, before + 1);
    EXPECT_EQ(sync->state, staysOnIt ? toolbutton::kHover : toolbutton::kNormal);
    QCursor::setPos(away);
    pointerLeaves();
    EXPECT_EQ(sync->state, toolbutton::kNormal);
  }
}

}  // namespace
}  // namespace frametest
