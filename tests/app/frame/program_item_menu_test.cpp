// The map's item menu in the program as it runs: a right click on a point
// of the map (a favourite, a memo, an imported point, a search result)
// opens the menu at the click with the items that fit the point, and the
// chosen item reaches the module that carries it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/favorites/dialogs/detail_preview_dlg.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/store/local_contents.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/frame/memo_wnd.h"
#include "app/search/search_page_util.h"
#include "app/ui/menus/popup_menu_list.h"
#include "platform/controls/control.h"
#include "platform/component/global_memory.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/window_image.h"
#include "tests/support/links/local_contents_owner_double.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kEditMemo = 0, kChange = 1, kDetails = 2, kIconChange = 4, kMove = 5, kDelete = 6;
constexpr int kLon = pntest::kWorldCentreLon, kLat = pntest::kWorldCentreLat;

// The owner of a favourites store that writes the user's file before the
// program starts.
class ProgramItemMenuTest : public ProgramTest {
 protected:
  // The install switches the item menu on ([EDIT] context), as the
  // program's own default has it.
  void SetUp() override {
    ProgramTest::SetUp();
    std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");
    const std::size_t at = ini.find("context=0");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, 9, "context=1");
    ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  }

  // A favourite in the user's local contents file before the program
  // starts, as the favourites store writes it.
  void StoreFavourite(const char* genre, const char* url, int lon = kLon, int lat = kLat) {
    tagSMYBOXADD add{};
    plat::text::CopyToField(add.gnrcd, genre);
    plat::text::CopyToField(add.subgnr, "01");
    plat::text::CopyToField(add.mkid, "1101");
    plat::text::CopyToField(add.title, "Cafe");
    plat::text::CopyToField(add.cmt, "Cafe");
    plat::text::CopyToField(add.url, url);
    add.lon = lon;
    add.lat = lat;
    ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(add));
  }

  // The program started online with the item menu in place.
  CMainFrame& StartOnline() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    EXPECT_TRUE(links_.HasItemMenu());
    return frame;
  }

  CVistrel& Map() { return app_->MainFrame()->MapView().Vistrel(); }

  // The favourite the map shows at the centre (0 none), once the map has
  // been drawn (or `absent` is met).
  int FavouriteOnMap(bool absent = false, int atLon = kLon, int atLat = kLat) {
    CVistrel::L figure = 0, mark = 0, memo = 0, lon = 0, lat = 0;
    plat::Application::ProcessEventsUntil(
        [&] {
          Map().SearchFigureID2(atLon, atLat, &figure, &mark, &memo, &lon, &lat);
          return (figure > 0) != absent;
        },
        10000);
    return figure;
  }

  // The window point of a position (the centre by default).
  POINT CentrePoint(int lon = kLon, int lat = kLat) {
    CVistrel::L x = 0, y = 0;
    Map().CalcLonlatToWindow(lon, lat, &x, &y);
    return POINT{static_cast<int>(x), static_cast<int>(y)};
  }

  // A right click on the map control's window, as the person makes it.
  void RightClick(POINT at) {
    const HWND control = Map().GetSafeHwnd();
    plat::SendMessage(control, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(at.x, at.y));
    plat::SendMessage(control, WM_RBUTTONUP, 0, MakeLParam(at.x, at.y));
    plat::Application::ProcessPendingEvents();
  }

  // The item menu's list, or null when the menu is not shown.
  CPopupMenuList* ShownMenu() {
    CPopupMenuDlg* menu = links_.ItemMenu();
    if (menu == nullptr || !menu->IsWindowVisible()) return nullptr;
    return menu->GetList();
  }

  static std::vector<int> EnabledItems(const CPopupMenuList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.IsItemEnabled(i)) out.push_back(i);
    }
    return out;
  }

  // An item chosen as the person chooses it: the pointer moves onto it and
  // the left button is released there; the choice travels from the menu
  // through the main frame to the map view.
  void Choose(CPopupMenuList& list, int item) {
    const int height = list.TotalHeight() / list.GetCount();
    const LPARAM at = MakeLParam(10, item * height + height / 2);
    list.SendMessage(WM_MOUSEMOVE, 0, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  }

  // The icon window while it is on screen; null otherwise.
  CIconSelectDlg* ShownIconWindow() {
    CIconSelectDlg* icon = links_.Regist().IconDialog();
    return icon != nullptr && icon->IsWindowVisible() ? icon : nullptr;
  }

  // The register panel once the store's answer opened it in the column.
  CMyBoxRegistDlg* WaitForRegisterPanel(CMainFrame& frame) {
    plat::Application::ProcessEventsUntil(
        [&] {
          CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
          return regist != nullptr && regist->IsWindowVisible() &&
                 frame.MapView().GetCurrentPalette() == palette_code::kRegist;
        },
        60000);
    return links_.Regist().RegistDialog();
  }

  bool Shown(std::string_view text) const {
    const std::vector<std::string> texts = ShownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

// A favourite without an address: the menu opens where the click was with
// every item but "メモの編集", "ＵＲＬを表示する" and "お気に入りへ登録する";
// its delete asks first, then the favourite leaves the store and the map.
TEST_F(ProgramItemMenuTest, AFavouritesMenuOpensAtTheClickAndDeletesIt) {
  StoreFavourite("A0100", "");
  StartOnline();
  CLocalContents* store = links_.FavouritesStore();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->Objects().size(), 1u);
  const int dtno = store->Objects()[0].detail.dtno;
  ASSERT_EQ(FavouriteOnMap(), dtno);

  const POINT at = CentrePoint();
  RightClick(at);
  CPopupMenuList* list = ShownMenu();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(list->GetItemData(kDelete)), "削除する"_sj);
  EXPECT_EQ(EnabledItems(*list), (std::vector<int>{1, 2, 4, 5, 6}));
  const RECT control = plat::ctl::GetWindowRect(Map().GetSafeHwnd());
  const RECT menu = links_.ItemMenu()->WindowRect();
  EXPECT_EQ(menu.left, control.left + at.x);
  EXPECT_EQ(menu.top, control.top + at.y);
  EXPECT_EQ(menu.bottom - menu.top, list->TotalHeight() + 4);

  Choose(*list, kDelete);
  EXPECT_EQ(ShownMenu(), nullptr);
  EXPECT_TRUE(Shown("削除してもよろしいですか？"_sj)) << testing::PrintToString(ShownTexts());
  tagSMYBOXDATA item{};
  EXPECT_EQ(store->GetObjectListItem(dtno, &item), 0);
  EXPECT_EQ(FavouriteOnMap(true), 0);
}

// Its change opens the register panel with the favourite for editing, also
// when the register mode was open at the right click (the menu ends it
// first).
TEST_F(ProgramItemMenuTest, AFavouritesChangeOpensTheRegisterPanelWithIt) {
  StoreFavourite("A0100", "");
  CMainFrame& frame = StartOnline();
  const int dtno = FavouriteOnMap();
  ASSERT_GT(dtno, 0);
  for (bool registerOpen : {false, true}) {
    SCOPED_TRACE(registerOpen ? "register mode open" : "no tool open");
    if (registerOpen) {
      frame.RunToolButton(palette_code::kRegist, 5);
      ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
    }
    RightClick(CentrePoint());
    CPopupMenuList* list = ShownMenu();
    ASSERT_NE(list, nullptr);
    Choose(*list, kChange);
    // The store's answer comes through the main frame to the map view.
    plat::Application::ProcessEventsUntil(
        [&] {
          CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
          return regist != nullptr && regist->IsWindowVisible();
        },
        5000);
    CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
    ASSERT_NE(regist, nullptr);
    EXPECT_TRUE(regist->IsWindowVisible());
    EXPECT_EQ(regist->EditMode(), 1);
    EXPECT_EQ(regist->Detail().dtno, dtno);
    EXPECT_STREQ(regist->Detail().title, "Cafe");
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
    EXPECT_EQ(links_.FavouritesStore()->Objects().size(), 1u);  // nothing deleted
    frame.RunToolButton(palette_code::kRegist, 0);
    plat::Application::ProcessPendingEvents();
  }
}

// Closing a favourite's detail page leaves the memo pop-ups on the map open.
TEST_F(ProgramItemMenuTest, ClosingADetailPageLeavesTheMemoPopupsOpen) {
  constexpr int kOtherLon = kLon + 15000;
  StoreFavourite("A0100", "", kOtherLon, kLat);
  StoreFavourite("A0400", "");
  CMainFrame& frame = StartOnline();
  CMapView& view = frame.MapView();
  ASSERT_GT(FavouriteOnMap(false, kOtherLon, kLat), 0);
  RightClick(CentrePoint(kOtherLon, kLat));
  ASSERT_NE(ShownMenu(), nullptr);
  Choose(*ShownMenu(), kDetails);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.DetailPreviews().empty(); }, 60000));
  ASSERT_GT(FavouriteOnMap(), 0);
  ClickMap(frame, CentrePoint());
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.MemoList().empty(); }, 60000));
  view.DetailPreviews().front()->Close();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return view.DetailPreviews().empty(); }, 60000));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(view.MemoList().size(), 1u) << "the memo pop-up closed with the detail page";
}

// Its details open the favourite's detail page, without the register mode.
TEST_F(ProgramItemMenuTest, AFavouritesDetailsOpenItsDetailPage) {
  StoreFavourite("A0100", "");
  CMainFrame& frame = StartOnline();
  ASSERT_GT(FavouriteOnMap(), 0);
  RightClick(CentrePoint());
  CPopupMenuList* list = ShownMenu();
  ASSERT_NE(list, nullptr);
  Choose(*list, kDetails);
  plat::Application::ProcessEventsUntil([&] { return !frame.MapView().DetailPreviews().empty(); }, 60000);
  EXPECT_EQ(frame.MapView().DetailPreviews().size(), 1u);
  EXPECT_NE(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
}

// The other points of the map: a favourite with an address, a memo and a
// search result each open the menu with the items their kind enables.
TEST_F(ProgramItemMenuTest, EachKindOfPointOpensTheMenuWithItsItems) {
  constexpr int kStep = 15000;  // ms of arc between the points
  StoreFavourite("A0100", "http://example.com/cafe", kLon, kLat);
  StoreFavourite("A0400", "", kLon + kStep, kLat);
  StartOnline();
  // A search result's icon, as the search palette hands it to the map.
  const searchpage::IconRecord result{kLon - kStep, kLat, 1, 0, "Station\tAddr\t100-0001\t03-1111\trest"};
  const HGLOBAL block = searchpage::BuildIconBlock(kLon, kLat, {result});
  ASSERT_NE(block, static_cast<HGLOBAL>(0));
  links_.Search().SetIconInfo(block);
  plat::GlobalFree(block);
  ASSERT_GT(FavouriteOnMap(false, kLon + kStep, kLat), 0);

  struct Case {
    const char* name;
    int lon;
    std::vector<int> enabled;
  };
  const Case cases[] = {
      {"favourite with an address (mode 0)", kLon, {1, 2, 3, 4, 5, 6}},
      {"memo (mode 2)", kLon + kStep, {0, 1, 2, 4, 5, 6}},
      {"search result (mode 1)", kLon - kStep, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RightClick(CentrePoint(c.lon, kLat));
    CPopupMenuList* list = ShownMenu();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(EnabledItems(*list), c.enabled);
    links_.HideMenus();
    ASSERT_EQ(ShownMenu(), nullptr);
  }
}


// The change after the details: the change panel opens with the favourite,
// as the palette's change opens it, not a second details page; the details
// page keeps no icon window on screen, and ending the change closes it.
TEST_F(ProgramItemMenuTest, AChangeAfterTheDetailsOpensTheChangePanel) {
  StoreFavourite("A0100", "");
  CMainFrame& frame = StartOnline();
  const int dtno = FavouriteOnMap();
  ASSERT_GT(dtno, 0);
  RightClick(CentrePoint());
  ASSERT_NE(ShownMenu(), nullptr);
  Choose(*ShownMenu(), kDetails);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !frame.MapView().DetailPreviews().empty(); }, 60000));
  EXPECT_EQ(ShownIconWindow(), nullptr);

  RightClick(CentrePoint());
  ASSERT_NE(ShownMenu(), nullptr);
  Choose(*ShownMenu(), kChange);
  CMyBoxRegistDlg* regist = WaitForRegisterPanel(frame);
  ASSERT_NE(regist, nullptr);
  EXPECT_TRUE(regist->IsWindowVisible());
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  EXPECT_EQ(regist->EditMode(), 1);
  EXPECT_EQ(regist->Detail().dtno, dtno);
  EXPECT_EQ(frame.MapView().DetailPreviews().size(), 1u);
  EXPECT_NE(ShownIconWindow(), nullptr);

  ClickFrameButton(frame, palette_code::kRegist);
  plat::Application::ProcessPendingEvents();
  EXPECT_NE(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  EXPECT_EQ(ShownIconWindow(), nullptr);
}

// After the item menu's change, 登録 still registers: its icon window
// opens, an icon is chosen there and a click on the map places the new
// favourite.
TEST_F(ProgramItemMenuTest, RegisteringWorksAfterTheMenusChange) {
  StoreFavourite("A0100", "");
  CMainFrame& frame = StartOnline();
  ASSERT_GT(FavouriteOnMap(), 0);
  RightClick(CentrePoint());
  ASSERT_NE(ShownMenu(), nullptr);
  Choose(*ShownMenu(), kChange);
  ASSERT_NE(WaitForRegisterPanel(frame), nullptr);
  ClickFrameButton(frame, palette_code::kRegist);  // the change ends
  plat::Application::ProcessPendingEvents();
  ASSERT_NE(frame.MapView().GetCurrentPalette(), palette_code::kRegist);

  ClickFrameButton(frame, palette_code::kRegist);  // a new favourite
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  CIconSelectDlg* icon = ShownIconWindow();
  ASSERT_NE(icon, nullptr);
  const RECT cell = icon->Grid().CellRect(1);
  icon->ClickAt(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  ASSERT_EQ(links_.Regist().RegistDialog()->IconId(), "1101");
  const int lon = kLon + 3000, lat = kLat - 2000;
  ClickMap(frame, CentrePoint(lon, lat));
  plat::Application::ProcessPendingEvents();
  CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->EditMode(), 0);
  EXPECT_NEAR(regist->Lon(), lon, 50);
  EXPECT_NEAR(regist->Lat(), lat, 50);
}


// A memo opened with a click, then moved from the item menu: the next click
// on the map is its new place, kept in the store, and the map leaves the
// moving mode; the icon window the menu showed goes with it.
TEST_F(ProgramItemMenuTest, AMemoOpenedWithAClickMovesFromTheMenu) {
  StoreFavourite("A0400", "");
  // The start's sync brings the service's genres into the store: a record
  // opened without them shows no genre, and its move is refused.
  waitForSync_ = true;
  CMainFrame& frame = StartOnline();
  CMapView& view = frame.MapView();
  const int dtno = FavouriteOnMap();
  ASSERT_GT(dtno, 0);
  CLocalContents* store = links_.FavouritesStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return !frame.IsSyncRunning() && !store->Genres().empty(); }, 60000));
  ClickMap(frame, CentrePoint());
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.MemoList().empty(); }, 60000));

  RightClick(CentrePoint());
  ASSERT_NE(ShownMenu(), nullptr);
  Choose(*ShownMenu(), kMove);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return (view.GetFavoriteMode() & favourite_mode::kStoring) == 0; }, 60000));
  ASSERT_NE(view.GetFavoriteMode() & favourite_mode::kMoving, 0);
  ASSERT_NE(ShownIconWindow(), nullptr);
  const int lon = kLon + 4000, lat = kLat + 3000;
  ClickMap(frame, CentrePoint(lon, lat));
  EXPECT_EQ(ShownIconWindow(), nullptr) << "the icon window stayed after the move";
  // The moving mode ends with the service's answer to the move.
  tagSMYBOXDATA item{};
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        return store->GetObjectListItem(dtno, &item) == 1 && std::abs(item.lon - lon) <= 50 &&
               std::abs(item.lat - lat) <= 50 && view.GetFavoriteMode() == 0;
      },
      60000))
      << testing::PrintToString(ShownTexts());
  EXPECT_EQ(view.GetFavoriteMode(), 0);
  EXPECT_NEAR(item.lon, lon, 50);
  EXPECT_NEAR(item.lat, lat, 50);
}

// A memo edited from the item menu: its pop-up's confirm and its cancel
// each end the edit, and the icon window the menu showed goes with it.
TEST_F(ProgramItemMenuTest, AMemosEditEndsWithItsIconWindow) {
  StoreFavourite("A0400", "");
  waitForSync_ = true;
  CMainFrame& frame = StartOnline();
  CMapView& view = frame.MapView();
  ASSERT_GT(FavouriteOnMap(), 0);
  CLocalContents* store = links_.FavouritesStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return !frame.IsSyncRunning() && !store->Genres().empty(); }, 60000));
  const struct {
    const char* end;
    RECT (CMemoDlg::*button)() const;
  } cases[] = {{"confirm", &CMemoDlg::ConfirmRect}, {"cancel", &CMemoDlg::CancelRect}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    RightClick(CentrePoint());
    ASSERT_NE(ShownMenu(), nullptr);
    Choose(*ShownMenu(), kEditMemo);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return view.NewMemo() != nullptr && view.NewMemo()->IsWindowVisible(); }, 60000))
        << testing::PrintToString(ShownTexts());
    ASSERT_NE(ShownIconWindow(), nullptr);
    CMemoDlg* memo = view.NewMemo();
    memo->Edit().SetWindowText(std::string("edited by ") + c.end);
    const RECT r = (memo->*c.button)();
    memo->SendMessage(WM_LBUTTONUP, 0, MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(view.NewMemo(), nullptr);
    EXPECT_EQ(view.GetFavoriteMode() & favourite_mode::kMemo, 0);
    EXPECT_EQ(ShownIconWindow(), nullptr) << "the icon window stayed after the memo's " << c.end;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return view.GetFavoriteMode() == 0; }, 60000));
  }
}

// A new memo takes the memo icon unless one is chosen for it: the icon the
// favourites palette's details left in the icon window is not taken.
TEST_F(ProgramItemMenuTest, ANewMemoTakesTheMemoIconAfterAFavouritesDetails) {
  StoreFavourite("A0100", "");  // its icon is 1101
  CMainFrame& frame = StartOnline();
  CMapView& view = frame.MapView();
  ASSERT_GT(FavouriteOnMap(), 0);
  ClickFrameButton(frame, palette_code::kFavourites);
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  palette->ShowTab(CMyBoxPalette::kDateTab);
  palette->DatePage()->OnSearch();
  ASSERT_TRUE(
      plat::Application::ProcessEventsUntil([&] { return palette->DatePage()->List().GetCount() > 0; }, 60000));
  palette->DatePage()->List().SetCurSel(0);
  palette->Button(mybox_ids::kDetails).SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.DetailPreviews().empty(); }, 60000));

  ClickOneClickButton(frame, 11);
  ASSERT_NE(view.GetFavoriteMode() & favourite_mode::kMemo, 0);
  ClickMap(frame, CentrePoint(kLon + 4000, kLat));
  plat::Application::ProcessPendingEvents();  // the pop-up laid out
  CMemoDlg* memo = view.NewMemo();
  ASSERT_NE(memo, nullptr);
  memo->Edit().SetWindowText("a note");
  const RECT confirm = memo->ConfirmRect();
  memo->SendMessage(WM_LBUTTONUP, 0, MakeLParam((confirm.left + confirm.right) / 2, (confirm.top + confirm.bottom) / 2));
  plat::Application::ProcessPendingEvents();
  CLocalContents* store = links_.FavouritesStore();
  ASSERT_NE(store, nullptr);
  const tagSLOCALOBJDATA* added = nullptr;
  for (const tagSLOCALOBJDATA& o : store->Objects())
    if (std::string_view(o.detail.gnrcd) == "A0400") added = &o;
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(added->detail.mkid, "1100");
}


// The map border of a skin that sets its colour: its left bar stands where
// the map meets the frame, and is left out beside the palette column (the
// search palette, the register panel); the register mode's icon change
// from the item menu keeps the column out of the map, and the bar is there.
TEST_F(ProgramItemMenuTest, TheMapBordersLeftBarIsLeftOutBesideThePaletteColumn) {
  StoreFavourite("A0100", "");
  CMainFrame& frame = StartOnline();
  ASSERT_GT(FavouriteOnMap(), 0);
  constexpr COLORREF kBorder = RGB(255, 0, 255);
  app_->Skin().mapFrameColor = kBorder;
  auto leftBar = [&] {
    frame.Invalidate(true);
    plat::WindowImage image;
    if (!plat::RenderWindow(frame.Handle(), &image)) return false;
    const RECT view = frame.MapView().GetWindowRect();
    const POINT at = frame.ScreenToClient(POINT{view.left - 3, (view.top + view.bottom) / 2});
    return image.Pixel(at.x, at.y) == kBorder;
  };
  EXPECT_TRUE(leftBar());
  ClickFrameButton(frame, palette_code::kSearch);
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(frame.MapView().IsCmdWindowShown());
  EXPECT_FALSE(leftBar());
  ClickFrameButton(frame, palette_code::kSearch);
  ClickFrameButton(frame, palette_code::kRegist);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  EXPECT_FALSE(leftBar());
  ClickFrameButton(frame, palette_code::kRegist);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(leftBar());

  RightClick(CentrePoint());
  ASSERT_NE(ShownMenu(), nullptr);
  Choose(*ShownMenu(), kIconChange);
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  ASSERT_FALSE(frame.MapView().IsCmdWindowShown());
  EXPECT_TRUE(leftBar());
}

}  // namespace
}  // namespace frametest
