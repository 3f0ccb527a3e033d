// The register panel and the icon window with the real main frame and map
// view: the register button opens them, a new favourite goes through the
// folder choice into the store and the store's answer continues the
// registration; a favourite found on the map opens in the panel; the item
// menu's icon change writes the store. The favourites palette's commands
// reach the same panel through the map view, and its export writes a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/favorites/dialogs/detail_page.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/frame/links/favourites_map_contents.h"
#include "app/frame/links/favourites_module.h"
#include "app/favorites/imports/export_select_dlg.h"
#include "app/favorites/imports/import_manager.h"
#include "app/frame/links/mybox_palette_links.h"
#include "app/frame/links/regist_links.h"
#include "app/search/search_string_history.h"
#include "app/frame/main_frame.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "mapctrl/overlays/icons/genre_icon_set.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/controls/system_metrics.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/draw/geometry_types.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/service/mybox_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;
using testservice::MyBoxService;

namespace frametest {
namespace {

// Imported points without genres of their own.
class NoGenres : public CImportGenreTable {
 public:
  int GenreCount() const override { return 0; }
  const tagSMYBOXGENRE* Genre(int) const override { return nullptr; }
};

// The recording links with the register panel's part as the program has it.
class RegistFrameLinks : public RecordingLinks {
 public:
  std::unique_ptr<CFavouritesModule> module;
  NoGenres noGenres;
  std::unique_ptr<CImportManager> imports;
  int paletteRefreshes = 0;
  CRegistLinks regist{RegistLinksSources{[this] { return module ? &module->Store() : nullptr; },
                                         [this] { return imports.get(); },
                                         {},
                                         {},
                                         // The palette is asked to drop the point's rows (it
                                         // has none here: the store deletes it).
                                         [this](std::string_view) {
                                           ++paletteRefreshes;
                                           return false;
                                         },
                                         [this] { return module ? module->MaxMyBox() : 0; }}};

  // The favourites palette as the program wires it to the panel.
  CSearchStringHistory words;
  CMyBoxPaletteLinks palette{[this] { return module ? &module->Store() : nullptr; }};

  void ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& user) override {
    if (!module) module = std::make_unique<CFavouritesModule>(frame);
    module->ReadLocalContents(folder, user);
    regist.Attach(&frame);
    palette.Attach(&frame);
    palette.SetWordHistory(&words);
    palette.SetImportManager([this] { return imports.get(); });
    palette.SetRegistHooks(CMyBoxPaletteLinks::RegistHooks{
        [this](const tagSREGPOINTDATA& point, int mode) {
          if (CMyBoxRegistDlg* dialog = regist.RegistDialog()) dialog->SetImportData(point, mode);
        },
        [this](int lon, int lat) {
          if (CIconSelectDlg* icons = regist.IconDialog()) icons->SetPosition(lon, lat);
        },
        {}, [this](std::string_view icon) { regist.SelectPointIcon(icon); },
        [this] { regist.MarkImportRegistration(); }});
  }
  plat::Window* PaletteWindow(int p) override {
    if (p == 9) return palette.PaletteWindow();
    return p == 31 ? regist.PaletteWindow() : RecordingLinks::PaletteWindow(p);
  }
  void RefreshFavourites() override { palette.Refresh(); }
  void CreateRegistDialog() override { regist.CreateRegistDialog(); }
  void DestroyRegistDialog() override { regist.DestroyRegistDialog(); }
  void ResetRegistDialog() override { regist.ResetRegistDialog(); }
  void ShowIconDialog(bool show) override {
    RecordingLinks::ShowIconDialog(show);
    regist.ShowIconDialog(show);
  }
  void CreateIconDialog() override { regist.CreateIconDialog(); }
  void OpenFavouriteRecord(const tagSMYBOXDETAIL& record, bool showDetails) override {
    regist.OpenFavouriteRecord(record, showDetails);
  }
  void ResetIconDialog() override { regist.ResetIconDialog(); }
  void OpenNewFavourite(const tagSMYBOXDETAIL& record) override { regist.OpenNewFavourite(record); }
  void FavouriteAdded() override { regist.FavouriteAdded(); }
  std::string ChosenIconNumber() override { return regist.ChosenIconNumber(); }
  void PlaceNewFavourite(int lon, int lat) override { regist.PlaceNewFavourite(lon, lat); }
  void MoveEditedPoint(int lon, int lat) override { regist.MoveEditedPoint(lon, lat); }
  void StartMenuIconChange(int pendingIcon) override { regist.StartMenuIconChange(pendingIcon); }
  bool IconChoicePending() override { return regist.IconChoicePending(); }
  void SetIconDialogPosition(int lon, int lat) override {
    if (CIconSelectDlg* icon = regist.IconDialog()) icon->SetPosition(lon, lat);
  }
  void SaveIconDialogPlace() override {
    if (CIconSelectDlg* icon = regist.IconDialog()) icon->SaveWindowPos();
  }
  std::unique_ptr<CFavouritesMapContents> contents;
  CMapContents& MapContents() override {
    if (!module) return RecordingLinks::MapContents();
    if (!contents) contents = std::make_unique<CFavouritesMapContents>(module->Store());
    return *contents;
  }
  void Deliver(FrameReply to, WPARAM w, LPARAM l) override {
    RecordingLinks::Deliver(to, w, l);
    regist.Deliver(to, w, l);
    palette.Deliver(to, w, l);
  }
};

class RegistFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(vistrel::tools::WriteIconSets(sandbox_->Path("Bin"), nullptr));
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    links_.regist.DestroyRegistDialog();
    if (links_.palette.Palette() != nullptr) links_.palette.Palette()->DestroyWindow();
    links_.imports.reset();
    links_.contents.reset();
    links_.module.reset();
    mybox_.reset();
    FrameTest::TearDown();
  }
  CMainFrame& Start() {
    app_ = std::make_unique<CNaviApp>(std::string(), links_);
    EXPECT_TRUE(app_->InitInstance()) << testing::PrintToString(ShownTexts());
    CMainFrame& frame = *app_->MainFrame();
    // The register and favourites buttons of the tool bar.
    int x = 0;
    for (const int id : {9, 31}) {
      auto b = std::make_shared<tagSSKINBUTTON>();
      b->actionId = id;
      b->x = x, b->y = 0, b->width = 10, b->height = 10;
      x += 10;
      app_->Skin().buttons.push_back(b);
    }
    // The genres come from the service.
    EXPECT_EQ(links_.module->Store().SyncMyBox(0, 1), 0);
    return frame;
  }
  CLocalContents& Store() { return links_.module->Store(); }
  const tagSLOCALOBJDATA* Live() {
    for (const tagSLOCALOBJDATA& o : Store().Objects())
      if (o.deleted == 0) return &o;
    return nullptr;
  }
  static POINT CentreOf(CIconSelectDlg& icon, int cell) {
    const RECT r = icon.Grid().CellRect(cell);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Serves messages until the links got an answer of that kind.
  bool AnswerArrives(FrameReply to) {
    return plat::Application::ProcessEventsUntil(
        [&] {
          for (const auto& r : links_.replies)
            if (r.to == to) return true;
          return false;
        },
        10000);
  }

  // One point imported from a file of its own; its point id.
  // One imported point: its id and its details.
  std::pair<std::string, tagSREGPOINTDATA> ImportOnePointWithDetails() {
    std::pair<std::string, tagSREGPOINTDATA> out{ImportOnePoint(), tagSREGPOINTDATA{}};
    EXPECT_FALSE(out.first.empty());
    EXPECT_EQ(links_.imports->GetPointDetails(out.first.c_str(), &out.second), 0);
    return out;
  }
  std::string ImportOnePoint() {
    links_.imports = std::make_unique<CImportManager>();
    links_.imports->SetGenreTable(&links_.noGenres);
    const std::string file = plat::fs::Join(sandbox_->root(), "points.csv");
    EXPECT_TRUE(plat::fs::WriteFileAtomic(file, "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502920.000,128520.000,,,Park,green\r\n"));
    EXPECT_EQ(links_.imports->ImportFile(file.c_str()), 0);
    int count = 0;
    EXPECT_EQ(links_.imports->SearchByOrigFileName("points.csv", &count), 0);
    EXPECT_EQ(count, 1);
    tagSIMPORTLISTDATA item{};
    EXPECT_EQ(links_.imports->GetFileListItem(0, &item), 0);
    return std::string(fav::FieldView(item.pointId));
  }

  // The favourites palette shown in the column, its date page listing the
  // store's favourites, newest first.
  CMyBoxPalette& ShowPalette(CMainFrame& frame) {
    frame.MapView().SetCurrentPalette(palette_code::kFavourites);
    EXPECT_NE(links_.palette.PaletteWindow(), nullptr);
    CMyBoxPalette& palette = *links_.palette.Palette();
    plat::Application::ProcessPendingEvents();  // the radio buttons' first notification
    palette.ShowTab(CMyBoxPalette::kDateTab);
    palette.DatePage()->OnSearch();
    plat::Application::ProcessEventsUntil([&] { return palette.DatePage()->List().GetCount() > 0; }, 60000);
    return palette;
  }

  RegistFrameLinks links_;
  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(RegistFrameTest, TheRegisterButtonOpensThePanelsAndAnAddedFavouriteLetsTheNextOneBePlaced) {
  CMainFrame& frame = Start();
  ASSERT_EQ(frame.onlineFlag, 1);
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMapView& view = frame.MapView();
  EXPECT_EQ(view.GetCurrentPalette(), 31);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  CIconSelectDlg* icon = links_.regist.IconDialog();
  ASSERT_NE(regist, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(regist->IsWindowVisible());
  EXPECT_EQ(regist->GetParentWindow(), view.CmdWindow().Handle());
  EXPECT_TRUE(icon->IsWindowVisible());
  EXPECT_GT(icon->KindCombo().GetCount(), 0);
  // The floating icon window has its caption from the start, in a caption
  // bar; the folder choice takes its caption when it is made.
  EXPECT_EQ(icon->GetWindowText(), "ｱｲｺﾝ"_sj);
  EXPECT_EQ(icon->GetStyle() & WS_CAPTION, static_cast<std::uint32_t>(WS_CAPTION));
  ASSERT_NE(regist->FolderDialog(), nullptr);
  EXPECT_EQ(regist->FolderDialog()->GetWindowText(), "お気に入りの登録"_sj);

  // The icon, then the point's texts, then the folder.
  icon->ClickAt(CentreOf(*icon, 1));
  EXPECT_EQ(regist->IconId(), "1101");
  EXPECT_EQ(view.GetFavoriteMode(), 0x21);
  // The map click places it; the user types its title.
  view.OnLButtonDownVistrel(20, 20, 502920000, 128448000);
  EXPECT_EQ(regist->Lon(), 502920000);
  EXPECT_EQ(regist->Lat(), 128448000);
  EXPECT_EQ(regist->EditMode(), 0);
  EXPECT_EQ(regist->GenreCombo().GetCurSel(), 0);
  EXPECT_EQ(icon->Position().x, 502920000);
  regist->FieldEdit(fav::kTitle).SetWindowText("Shop");
  regist->OnRegistButton();
  EXPECT_FALSE(frame.IsEnabled());  // the main window waits for the folder choice
  EXPECT_TRUE(frame.folderDialogWaiting);
  regist->FolderDialog()->OnOK();
  EXPECT_TRUE(frame.IsEnabled());
  ASSERT_NE(Live(), nullptr);
  EXPECT_STREQ(Live()->detail.title, "Shop");
  EXPECT_STREQ(Live()->detail.mkid, "1101");

  // The store's answer: the register mode runs again for the next favourite.
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteAdded));
  EXPECT_EQ(view.GetCurrentPalette(), 31);
  EXPECT_EQ(view.GetFavoriteMode(), favourite_mode::kNew | favourite_mode::kChanging);
  EXPECT_TRUE(view.Tools().iconPlacing);
  EXPECT_NE(links_.regist.IconDialog(), nullptr);
  EXPECT_TRUE(regist->RegistButton().IsEnabled());

  // Leaving the register mode closes the icon window; the next register
  // mode makes it again, caption bar and caption as the first time.
  frame.RunToolButton(31, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kNone);
  EXPECT_EQ(links_.regist.IconDialog(), nullptr);
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWindowText(), "ｱｲｺﾝ"_sj);
  EXPECT_EQ(icon->GetStyle() & WS_CAPTION, static_cast<std::uint32_t>(WS_CAPTION));
}

// 登録 before a place was picked on the map asks for one and stores
// nothing: neither on the first register mode (the panel never held a
// point) nor on a later one (the panel forgot the last point with its mode).
TEST_F(RegistFrameTest, RegisteringWithoutAPlaceOnTheMapAsksForOneAndStoresNothing) {
  CMainFrame& frame = Start();
  ASSERT_EQ(frame.onlineFlag, 1);
  const std::string ask = "登録する地点を地図上でクリックしてください。"_sj;
  const auto asked = [&] {
    const std::vector<std::string> shown = ShownTexts();
    return static_cast<int>(std::count(shown.begin(), shown.end(), ask));
  };
  CMapView& view = frame.MapView();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(frame.RunToolButton(31, 5), 1);
    CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
    CIconSelectDlg* icon = links_.regist.IconDialog();
    ASSERT_NE(regist, nullptr);
    ASSERT_NE(icon, nullptr);
    icon->ClickAt(CentreOf(*icon, 1));
    regist->FieldEdit(fav::kTitle).SetWindowText("Shop");
    regist->OnRegistButton();
    EXPECT_EQ(asked(), round);
    // No folder choice: the main window stays usable for the map click.
    EXPECT_TRUE(frame.IsEnabled());
    EXPECT_FALSE(frame.folderDialogWaiting);
    if (frame.folderDialogWaiting) regist->FolderDialog()->OnOK();
    EXPECT_EQ(Live(), nullptr);
    frame.RunToolButton(31, 0);
    plat::Application::ProcessPendingEvents();
  }

  // With a place the same steps store the favourite there.
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  links_.regist.IconDialog()->ClickAt(CentreOf(*links_.regist.IconDialog(), 1));
  view.OnLButtonDownVistrel(20, 20, 502920000, 128448000);
  regist->FieldEdit(fav::kTitle).SetWindowText("Shop");
  regist->OnRegistButton();
  EXPECT_TRUE(frame.folderDialogWaiting);
  regist->FolderDialog()->OnOK();
  EXPECT_EQ(asked(), 2);
  ASSERT_NE(Live(), nullptr);
  EXPECT_EQ(Live()->detail.lon, 502920000);
  EXPECT_EQ(Live()->detail.lat, 128448000);
}

TEST_F(RegistFrameTest, AFavouriteFoundOnTheMapOpensInThePanelWithItsIcon) {
  CMainFrame& frame = Start();
  tagSMYBOXADD add = favtest::StoreFixture::Place("there");
  favtest::Set(add.mkid, "1100");
  ASSERT_EQ(Store().AddObject(add), 1);
  plat::Application::ProcessPendingEvents();
  const int dtno = Live()->detail.dtno;
  frame.MapView().RequestFavoriteDetail(dtno, POINT{10, 10});
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteSearched));
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->EditMode(), 1);
  EXPECT_EQ(regist->FieldEdit(fav::kTitle).GetWindowText(), "there");
  CIconSelectDlg* icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Target(), dtno);
  EXPECT_EQ(icon->CurrentIcon(), 1100);
  EXPECT_EQ(icon->Position().x, add.lon);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 31);  // the register mode runs for it

  // An edit is stored at once and the register mode closes.
  regist->FieldEdit(fav::kTitle).SetWindowText("here");
  regist->OnRegistButton();
  EXPECT_STREQ(Live()->detail.title, "here");
  plat::Application::ProcessEventsUntil([&] { return frame.MapView().GetCurrentPalette() != 31; }, 60000);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kNone);

  // Moving it: found again, then the next click on the map stores it there.
  links_.replies.clear();
  frame.MapView().SetFavoriteMode(favourite_mode::kMoving);
  frame.MapView().RequestFavoriteDetail(dtno, POINT{10, 10});
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteSearched));
  frame.MapView().OnLButtonDownVistrel(30, 30, add.lon + 500, add.lat - 500);
  EXPECT_EQ(Live()->detail.lon, add.lon + 500);
  EXPECT_EQ(Live()->detail.lat, add.lat - 500);
  EXPECT_STREQ(Live()->detail.title, "here");
  EXPECT_EQ(frame.MapView().GetFavoriteMode() & favourite_mode::kMoving, 0);
}

TEST_F(RegistFrameTest, TheItemMenusIconChangeAndNewFavouriteReachTheDialogs) {
  CMainFrame& frame = Start();
  ASSERT_EQ(Store().AddObject(favtest::StoreFixture::Place("there")), 1);
  const int dtno = Live()->detail.dtno;
  // The icon change writes the store at once and ends the register mode.
  links_.regist.ResetIconDialog();
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  links_.regist.SetIconTarget(dtno, 1100, {}, POINT{502920000, 128448000});
  CIconSelectDlg* icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->ChangeMode());
  icon->ClickAt(CentreOf(*icon, 1));
  icon->OnChangeIcon();
  EXPECT_STREQ(Live()->detail.mkid, "1101");
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kNone);

  // A search result becomes a new favourite whose icon is being placed.
  tagSMYBOXDETAIL result{};
  result.lon = 502930000;
  result.lat = 128449000;
  favtest::Set(result.title, "Station");
  favtest::Set(result.tel, "03-0000");
  links_.regist.OpenNewFavourite(result);
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->EditMode(), 0);
  EXPECT_EQ(regist->FieldEdit(fav::kTitle).GetWindowText(), "Station");
  EXPECT_EQ(regist->FieldEdit(fav::kTel).GetWindowText(), "03-0000");
  icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(regist->IconId(), std::to_string(icon->CurrentIcon()));
}

// The item menu's icon change: the register command leaves the column out
// and starts from no icon; while the icon window waits for the choice the
// map takes no click, except that with the change bit the click gives the
// icon's position and ends the menu-started change.
TEST_F(RegistFrameTest, TheItemMenusIconChangeWaitsForTheIconWindowsChoice) {
  CMainFrame& frame = Start();
  CMapView& view = frame.MapView();
  ASSERT_EQ(Store().AddObject(favtest::StoreFixture::Place("there")), 1);
  const tagSMYBOXDETAIL stored = Live()->detail;
  links_.regist.ResetIconDialog();
  view.SetIconChangeFromMenu(true);
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  EXPECT_EQ(view.GetCurrentPalette(), 31);
  EXPECT_EQ(view.GetFavoriteMode(), favourite_mode::kNew | favourite_mode::kRegistering);
  EXPECT_NE(view.CmdWindow().GetCurrentCode(), 31);  // the register panel is not shown in the column
  CIconSelectDlg* icon = links_.regist.IconDialog();
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(regist, nullptr);
  EXPECT_TRUE(icon->IsWindowVisible());
  EXPECT_EQ(regist->IconId(), "-1");
  EXPECT_EQ(icon->SelectedCell(), -1);

  links_.regist.SetIconTarget(stored.dtno, 1100, {}, POINT{stored.lon, stored.lat});
  view.OnLButtonDownVistrel(30, 30, stored.lon + 700, stored.lat);
  EXPECT_TRUE(view.IsIconChangeFromMenu());
  EXPECT_EQ(icon->Position().x, stored.lon);
  EXPECT_EQ(Live()->detail.lon, stored.lon);

  view.SetFavoriteMode(view.GetFavoriteMode() | favourite_mode::kChanging);
  view.OnLButtonDownVistrel(30, 30, stored.lon + 700, stored.lat);
  EXPECT_FALSE(view.IsIconChangeFromMenu());
  EXPECT_EQ(icon->Position().x, stored.lon + 700);
  EXPECT_EQ(Live()->detail.lon, stored.lon);  // the icon change moves nothing

  icon->ClickAt(CentreOf(*icon, 1));
  icon->OnChangeIcon();
  EXPECT_STREQ(Live()->detail.mkid, "1101");
}

TEST_F(RegistFrameTest, AnImportedPointIsDeletedOnlyOnceItsFavouriteWasAdded) {
  CMainFrame& frame = Start();
  auto [id, point] = ImportOnePointWithDetails();

  // What registering the point as a favourite does: the panel takes it, the
  // register mode runs, the user picks the icon and the folder.
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  regist->SetImportData(point, 0);
  EXPECT_TRUE(links_.regist.ImportRegistration());
  regist->SetIconId(1101);
  regist->OnRegistButton();
  regist->FolderDialog()->OnOK();
  ASSERT_NE(Live(), nullptr);
  EXPECT_STREQ(Live()->detail.title, "Park");
  EXPECT_EQ(links_.imports->GetPointDetails(id.c_str(), &point), 0);  // still there until the answer

  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteAdded));
  EXPECT_NE(links_.imports->GetPointDetails(id.c_str(), &point), 0);
  EXPECT_FALSE(links_.regist.ImportRegistration());
  EXPECT_GT(links_.paletteRefreshes, 0);
  // No multiple registration after an imported point: the register mode ends.
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kNone);
}

// The genre list read again while the panel is open (each favourites
// answer and registering an imported point read it): the panel's combos
// take the new list and keep the chosen genre, and the imported point's
// registration reads them.
TEST_F(RegistFrameTest, ThePanelsGenresFollowTheGenreListReadAgain) {
  CMainFrame& frame = Start();
  auto [id, point] = ImportOnePointWithDetails();
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  links_.regist.PlaceNewFavourite(502920000, 128448000);  // the genres fill the panel
  ASSERT_GT(regist->GenreCombo().GetCount(), 1);
  regist->SelectGenre(1, 0);
  const std::string chosen = regist->GenreCombo().GetLBText(1);

  ASSERT_TRUE(links_.regist.LoadFavoriteGenres());
  EXPECT_EQ(regist->GenreCombo().GetCurSel(), 1);
  EXPECT_EQ(regist->GenreCombo().GetLBText(1), chosen);
  regist->SetImportData(point, 0);
  EXPECT_GE(regist->GenreCombo().GetCurSel(), 0);
  EXPECT_GT(regist->SubGenreCombo().GetCount(), 0);
}

TEST_F(RegistFrameTest, AnImportedPointStaysWhenTheFavouritesFileCouldNotBeRead) {
  CMainFrame& frame = Start();
  // The genres were taken while the file could still be read, so the form
  // has a genre and the add reaches the store.
  ASSERT_TRUE(links_.regist.LoadFavoriteGenres());
  const std::string cache = app_->Settings().GetCachePath();
  const std::string file = plat::fs::Join(cache, "VORN_LocalContents_taro.dat");
  plat::fs::RemoveFile(file);
  ASSERT_TRUE(plat::fs::MakeDirectory(file));
  links_.ReadLocalContents(frame, cache, "taro");
  ASSERT_FALSE(Store().IsLoaded());
  const std::size_t toldAtRead = ShownTexts().size();
  ASSERT_GT(toldAtRead, 0u);
  auto [id, point] = ImportOnePointWithDetails();

  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  regist->SetImportData(point, 0);
  regist->SetIconId(1101);
  regist->OnRegistButton();
  regist->FolderDialog()->OnOK();
  plat::Application::ProcessEventsUntil([] { return false; }, 300);  // any answer would have come
  EXPECT_EQ(Live(), nullptr);
  EXPECT_EQ(links_.imports->GetPointDetails(id.c_str(), &point), 0);  // the point is kept
  EXPECT_TRUE(Store().Objects().empty());
  // The refused add says why, once, and nothing else.
  const std::vector<std::string> shown = ShownTexts();
  ASSERT_EQ(shown.size(), toldAtRead + 1);
  EXPECT_NE(shown.back().find("読み込めていないため"_sj), std::string::npos);
  EXPECT_TRUE(plat::fs::IsDirectory(file));
}

TEST_F(RegistFrameTest, ThePalettesDetailsShowTheFavouriteAndItsChangeOpensItForEditing) {
  CMainFrame& frame = Start();
  tagSMYBOXADD add = favtest::StoreFixture::Place("there");
  favtest::Set(add.mkid, "1100");
  ASSERT_EQ(Store().AddObject(add), 1);
  const int dtno = Live()->detail.dtno;
  CMyBoxPalette& palette = ShowPalette(frame);
  ASSERT_EQ(palette.DatePage()->List().GetCount(), 1);
  palette.DatePage()->List().SetCurSel(0);

  // Details: the page shown from the record, which the panel then lets go
  // (it is no edit); no register mode, the marker used up.
  palette.OnDetail();
  EXPECT_EQ(frame.detailViewMarker, 0);
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteSearched));
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->EditMode(), 0);
  EXPECT_EQ(regist->FieldEdit(fav::kTitle).GetWindowText(), "");
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kFavourites);
  ASSERT_NE(links_.regist.IconDialog(), nullptr);  // made, but only the register mode shows it
  EXPECT_FALSE(links_.regist.IconDialog()->IsWindowVisible());

  // Change: the record opens for editing in the register mode, and the
  // palette comes back once the edit ends.
  links_.replies.clear();
  regist->ResetInput();
  palette.DatePage()->List().SetCurSel(0);
  palette.OnChange();
  EXPECT_TRUE(frame.MapView().FavouritesReopen());
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteSearched));
  regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->EditMode(), 1);
  EXPECT_EQ(regist->FieldEdit(fav::kTitle).GetWindowText(), "there");
  // The form shows the favourite's genre, and the icon window marks its icon.
  EXPECT_EQ(regist->GenreCombo().GetLBText(regist->GenreCombo().GetCurSel()), "飲食店"_sj);
  EXPECT_EQ(regist->SubGenreCombo().GetLBText(regist->SubGenreCombo().GetCurSel()), "和食"_sj);
  CIconSelectDlg* icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Target(), dtno);
  EXPECT_TRUE(icon->IsWindowVisible());
  int kind = -1, cell = -1;
  ASSERT_EQ(links_.regist.Icons()->FindIcon(1100, &kind, &cell), 0);
  EXPECT_EQ(icon->CurrentIcon(), 1100);
  EXPECT_EQ(icon->KindCombo().GetCurSel(), kind);
  EXPECT_EQ(icon->SelectedCell(), cell);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 31);
  regist->OnCloseButton();
  EXPECT_FALSE(frame.MapView().FavouritesReopen());
}

// An imported point's details open its page in the preview window; the
// icon window is made but stays hidden, no register mode running.
TEST_F(RegistFrameTest, AChangeAfterTheRegisterModeClosedShowsTheGenreAndMarksTheIcon) {
  CMainFrame& frame = Start();
  // The register mode opens, a point is placed (the genres fill the panel),
  // and the mode closes: its panel and icon window go.
  ASSERT_EQ(frame.RunToolButton(31, 5), 1);
  ASSERT_NE(links_.regist.RegistDialog(), nullptr);
  links_.regist.PlaceNewFavourite(502920000, 128448000);
  ASSERT_EQ(links_.regist.RegistDialog()->GenreCombo().GetCount(), 4);
  frame.RunToolButton(31, 0);
  plat::Application::ProcessPendingEvents();
  // A favourite of the second genre with the second icon.
  const CGenreIconSet* icons = links_.regist.Icons();
  ASSERT_NE(icons, nullptr);
  const int code = 1101;
  int kind = -1, cell = -1;
  ASSERT_EQ(icons->FindIcon(code, &kind, &cell), 0);
  ASSERT_GT(cell, 0);
  tagSMYBOXADD add = favtest::StoreFixture::Place("client", "A0300", "01");
  favtest::Set(add.mkid, std::to_string(code));
  ASSERT_EQ(Store().AddObject(add), 1);
  CMyBoxPalette& palette = ShowPalette(frame);
  palette.DatePage()->List().SetCurSel(0);
  links_.replies.clear();
  palette.OnChange();
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteSearched));
  plat::Application::ProcessPendingEvents();
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->GenreCombo().GetCount(), 4);
  EXPECT_EQ(regist->GenreCombo().GetLBText(regist->GenreCombo().GetCurSel()), "顧客"_sj);
  // The genre's name is written on the list's face (left of its arrow).
  plat::WindowImage face;
  ASSERT_TRUE(plat::RenderWindow(regist->GenreCombo().Handle(), &face));
  int dark = 0;
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width * 2 / 3; ++x)
      if (GetRValue(face.Pixel(x, y)) + GetGValue(face.Pixel(x, y)) + GetBValue(face.Pixel(x, y)) < 300) ++dark;
  EXPECT_GT(dark, 30);
  EXPECT_EQ(regist->SubGenreCombo().GetLBText(regist->SubGenreCombo().GetCurSel()), "取引先"_sj);
  CIconSelectDlg* icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->CurrentIcon(), code);
  EXPECT_EQ(icon->KindCombo().GetCurSel(), kind);
  EXPECT_EQ(icon->SelectedCell(), cell);
}

TEST_F(RegistFrameTest, AnImportedPointsDetailsLeaveTheIconWindowHidden) {
  CMainFrame& frame = Start();
  const std::string templates = plat::fs::RootFolder(plat::fs::Root::Program) + "Templates/";
  ASSERT_TRUE(plat::fs::MakeDirectories(templates));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(templates + "Import_Template.html", "<h2>$$TITLE$$</h2>\n"));
  const std::string id = ImportOnePoint();
  ASSERT_FALSE(id.empty());
  CMyBoxPalette& palette = ShowPalette(frame);
  palette.ShowImportDetail(id.c_str());
  ASSERT_EQ(frame.MapView().DetailPreviews().size(), 1u);
  EXPECT_NE(frame.MapView().DetailPreviews()[0]->Browser()->PlainText().find("Park"), std::string::npos);
  ASSERT_NE(links_.regist.IconDialog(), nullptr);
  EXPECT_FALSE(links_.regist.IconDialog()->IsWindowVisible());
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kFavourites);
  EXPECT_EQ(frame.MapView().GetFavoriteMode(), 0);
}

TEST_F(RegistFrameTest, AnAnswerNoOneAskedForOpensNothing) {
  CMainFrame& frame = Start();
  ASSERT_EQ(Store().AddObject(favtest::StoreFixture::Place("there")), 1);
  const std::int32_t dtno = Live()->detail.dtno;
  Store().SearchObjectByDtno(1, &dtno);
  ASSERT_TRUE(AnswerArrives(FrameReply::MapFavouriteSearched));
  EXPECT_EQ(links_.regist.RegistDialog(), nullptr);
  EXPECT_NE(frame.MapView().GetCurrentPalette(), 31);
}

TEST_F(RegistFrameTest, ThePalettesMarkersReachTheMapViewTheStoreAndTheIconWindow) {
  CMainFrame& frame = Start();
  CMyBoxPaletteHost& host = links_.palette;
  CMapView& view = frame.MapView();

  host.SetPaletteChange(true);
  EXPECT_TRUE(view.FavouritesReopen());
  host.SetPaletteChange(false);
  EXPECT_FALSE(view.FavouritesReopen());

  // The details request is used up by the store's next detail answer.
  host.SetDetailRequest(true);
  EXPECT_TRUE(links_.module->TakeDetailViewMarker());
  EXPECT_FALSE(links_.module->TakeDetailViewMarker());

  // A memo changed in place: mode 0x12, which disables the palette's change.
  host.BeginMemoChange(POINT{40, 50});
  EXPECT_EQ(view.GetFavoriteMode(), favourite_mode::kChanging | favourite_mode::kMemo);
  EXPECT_TRUE(host.IsMemoChanging());
  EXPECT_FALSE(host.EditStateFlag4());
  view.SetFavoriteMode(favourite_mode::kMoving);
  EXPECT_FALSE(host.IsMemoChanging());
  EXPECT_TRUE(host.EditStateFlag4());
  view.SetFavoriteMode(0);

  // The icon window: an imported point's icon, none, and the registration
  // from imported data (its cancel button hidden).
  host.SelectIcon("1101");
  CIconSelectDlg* icon = links_.regist.IconDialog();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->CurrentIcon(), 1101);
  EXPECT_EQ(icon->Target(), 1);
  host.SelectIcon("");
  EXPECT_EQ(icon->CurrentIcon(), 0);
  EXPECT_EQ(icon->Target(), 0);
  EXPECT_TRUE(icon->CancelButton().IsWindowVisible() || !icon->IsWindowVisible());
  host.MarkImportRegistration();
  EXPECT_TRUE(links_.regist.ImportRegistration());
  EXPECT_FALSE(icon->CancelButton().IsWindowVisible());
}

TEST_F(RegistFrameTest, TheKeywordPagesKeepTheirOwnHistories) {
  Start();
  CMyBoxPaletteHost& host = links_.palette;
  // kind 5: the favourites' keyword page; 6: the imported-data keyword page.
  host.AddKeywordHistory(5, "station");
  host.AddKeywordHistory(5, "park");
  host.AddKeywordHistory(5, "park");
  host.AddKeywordHistory(6, "lake");
  EXPECT_EQ(host.KeywordHistory(5), (std::vector<std::string>{"park", "station"}));  // most used first
  EXPECT_EQ(host.KeywordHistory(6), std::vector<std::string>{"lake"});
  EXPECT_EQ(links_.words.GetCount(5), 2);
  EXPECT_EQ(links_.words.GetCount(6), 1);
}

TEST_F(RegistFrameTest, ThePalettesExportWritesTheChosenFavouritesInAnEnabledFormat) {
  // The install's settings enable CSV and POIX: the link list, then CSV.
  CMainFrame& frame = Start();
  links_.imports = std::make_unique<CImportManager>();
  links_.imports->SetGenreTable(&links_.noGenres);
  ASSERT_EQ(Store().AddObject(favtest::StoreFixture::Place("first")), 1);
  ASSERT_EQ(Store().AddObject(favtest::StoreFixture::Place("second")), 1);
  CMyBoxPalette& palette = ShowPalette(frame);
  ASSERT_EQ(palette.DatePage()->List().GetCount(), 2);
  CMyBoxListBox& rows = palette.DatePage()->List();
  for (int i = 0; i < rows.GetCount(); ++i)
    rows.SetSel(i, fav::FieldView(reinterpret_cast<const tagSMYBOXDATA*>(rows.GetItemData(i))->title) == "first");

  std::vector<int> preselected;
  std::string filter, caption;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto* dlg = dynamic_cast<CExportSelectDlg*>(&d);
    if (dlg == nullptr) {
      if (auto* box = dynamic_cast<CMessageDlg*>(&d)) shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
      return IDOK;
    }
    preselected = dlg->List().GetSelItems();
    caption = dlg->GetWindowText();
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.ChooseType(1);
      w.SetFolder(sandbox_->root());
      w.TypeFileName("mine");
      w.PressOk();
    });
    dlg->GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessPendingEvents();
    return IDOK;
  });
  palette.OnExport();
  plat::dlg::SetFileDialogResponder({});
  plat::dlg::SetModalDialogResponder({});

  EXPECT_EQ(preselected.size(), 1u);
  EXPECT_EQ(caption, "エクスポートデータの選択"_sj);
  const std::string path = plat::fs::Join(sandbox_->root(), "mine.csv");
  ASSERT_TRUE(plat::fs::IsFile(path)) << testing::PrintToString(ShownTexts());
  const std::string text = sandbox_->ReadFile("mine.csv");
  EXPECT_NE(text.find("first"), std::string::npos);
  EXPECT_EQ(text.find("second"), std::string::npos);
}

// The map view's preview windows: the register panel's preview in the one
// reused window, new windows cascaded, a closed window forgotten through
// the main frame, and the imported point's page with its photograph.
TEST_F(RegistFrameTest, DetailPagesOpenInTheMapViewsPreviewWindows) {
  CMainFrame& frame = Start();
  CMapView& view = frame.MapView();
  const std::string templates = plat::fs::RootFolder(plat::fs::Root::Program) + "Templates/";
  ASSERT_TRUE(plat::fs::MakeDirectories(templates));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(templates + "Template.html", "<h1>$$TITLE$$</h1>\n"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(templates + "Import_Template.html", "<h2>$$TITLE$$</h2>\n$$PICTURE$$\n"));
  ASSERT_EQ(Store().AddObject(favtest::StoreFixture::Place("there<1>")), 1);
  links_.regist.OpenFavouriteRecord(Live()->detail, false);
  CMyBoxRegistDlg* regist = links_.regist.RegistDialog();
  ASSERT_NE(regist, nullptr);

  regist->OnDetailPreview();
  ASSERT_EQ(view.DetailPreviews().size(), 1u);
  CDetailPreviewDlg& single = *view.DetailPreviews()[0];
  EXPECT_TRUE(single.IsWindowVisible());
  EXPECT_FALSE(single.ShowButtons());
  EXPECT_EQ(single.GetWindowText(), "詳細プレビュー"_sj);
  EXPECT_NE(single.Browser()->PlainText().find("there1"), std::string::npos);
  const RECT r = single.WindowRect();
  EXPECT_GE(r.right - r.left, 270);
  EXPECT_GE(r.bottom - r.top, 400);
  regist->FieldEdit(fav::kTitle).SetWindowText("again");
  regist->OnDetailPreview();  // the same window shows the new page
  ASSERT_EQ(view.DetailPreviews().size(), 1u);
  EXPECT_NE(single.Browser()->PlainText().find("again"), std::string::npos);

  // New windows, cascaded by the caption height and two.
  const std::string page = DefaultDetailPagePath();
  ASSERT_TRUE(view.ShowDetailPreview(page, true));
  ASSERT_TRUE(view.ShowDetailPreview(page, true));
  ASSERT_EQ(view.DetailPreviews().size(), 3u);
  const RECT second = view.DetailPreviews()[1]->WindowRect(), third = view.DetailPreviews()[2]->WindowRect();
  const int step = plat::ctl::GetSystemMetrics(SM_CYCAPTION) + 2;
  EXPECT_EQ(second.left - r.left, step);
  EXPECT_EQ(third.top - r.top, 2 * step);
  EXPECT_TRUE(view.DetailPreviews()[1]->ShowButtons());

  // Closing: the rectangle is kept and the frame has the view forget the window.
  CDetailPreviewDlg* closing = view.DetailPreviews()[1].get();
  closing->SendMessage(WM_COMMAND, MakeWParam(CDetailPreviewDlg::kClose, BN_CLICKED), 0);
  plat::Application::ProcessEventsUntil([&] { return view.DetailPreviews().size() == 2; }, 60000);
  ASSERT_EQ(view.DetailPreviews().size(), 2u);
  RECT kept{};
  ASSERT_EQ(frame.App().Settings().Registry().GetDetailWindowRect(&kept), 1);
  EXPECT_EQ(kept.left, second.left);
  EXPECT_EQ(kept.bottom, second.bottom);

  // A page that is not there, or not the program's own, is reported.
  const std::string temp = plat::fs::RootFolder(plat::fs::Root::Temp);
  for (const std::string& refused : {temp + "missing.html", templates + "Template.html",
                                     temp + "../" + page.substr(page.rfind('/', page.size() - 17) + 1)}) {
    SCOPED_TRACE(refused);
    const std::size_t shown = ShownTexts().size();
    EXPECT_FALSE(view.ShowDetailPreview(refused, true));
    ASSERT_EQ(ShownTexts().size(), shown + 1);
    EXPECT_EQ(ShownTexts().back(), "詳細プレビューを正常に開けませんでした。"_sj);
  }
  EXPECT_EQ(view.DetailPreviews().size(), 2u);

  // The imported point's page, with the photograph it came from.
  CMyBoxPaletteLinks palette([this] { return &Store(); });
  palette.Attach(&frame);
  tagSREGPOINTDATA point{};
  favtest::Set(point.name, "Photo <b>");
  palette.ShowImportDetailPage(point, sandbox_->Path("photos/a b.jpg"));
  std::string written;
  ASSERT_TRUE(plat::fs::ReadFile(page, written));
  EXPECT_NE(written.find("<h2>Photo &lt;b&gt;</h2>"), std::string::npos);
  EXPECT_NE(written.find("<img src=\"file://" + sandbox_->Path("photos/a%20b.jpg") + "\""), std::string::npos);
  EXPECT_NE(single.Browser()->PlainText().find("Photo <b>"), std::string::npos);
}

}  // namespace
}  // namespace frametest
