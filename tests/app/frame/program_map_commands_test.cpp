// The map view's commands in the program as it runs: the search palette's
// gating before the palette commands, the route search along an imported
// route, the keys that end the map's modes and where the focus goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/favorites/imports/import_route_list_dlg.h"
#include "app/favorites/store/sync_worker.h"
#include "app/frame/one_click_bar.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_palette.h"
#include "app/route/route_search_page.h"
#include "app/route/route_sim_page.h"
#include "app/ui/skin/skin_data.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/resources.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

namespace frametest {
namespace {

using namespace favourite_mode;

// Where the map control starts in the map view.
int MapLeft(CMapView& view) {
  const RECT r = plat::ctl::GetWindowRect(view.Vistrel().GetSafeHwnd());
  return view.ScreenToClient(POINT{r.left, r.top}).x;
}

// The map colour button switches the map to the program's second colour
// set (the install lists two, the world defines both): the city map's
// administrative areas turn from the standard colours to the night ones.
TEST_F(ProgramTest, TheMapColourButtonDrawsTheMapInTheSecondColourSet) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  const HWND map = frame.Handle();  // the map as the main window shows it
  const auto pixelsOf = [map](const COLORREF (&colours)[3]) {
    plat::WindowImage image;
    if (!plat::RenderWindow(map, &image)) return 0L;
    return static_cast<long>(std::count_if(image.pixels.begin(), image.pixels.end(), [&](COLORREF c) {
      return std::find(std::begin(colours), std::end(colours), c) != std::end(colours);
    }));
  };
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return pixelsOf(pntest::kWorldAdminColors) > 0; }, 60000));
  EXPECT_EQ(pixelsOf(pntest::kWorldNightAdminColors), 0);
  // The user clicks "地図色" on the tool bar.
  const tagSSKINBUTTON* colours = frame.FindToolButton(52);
  ASSERT_NE(colours, nullptr);
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(colours->x + 5, colours->y + 5));
  frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(colours->x + 5, colours->y + 5));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return pixelsOf(pntest::kWorldNightAdminColors) > 0 && pixelsOf(pntest::kWorldAdminColors) == 0; },
      60000));
}

// A palette command of the command line while the search palette is open
// still ends what the map was doing: a favourite being moved and a pending
// icon placing.
TEST_F(ProgramTest, APaletteCommandEndsTheMapsFavouriteModes) {
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  frame.RunToolButton(1, 5);
  ASSERT_EQ(view.GetCurrentPalette(), palette_code::kSearch);
  view.SetFavoriteMode(kMoving);
  view.Tools().iconPlacing = true;
  EXPECT_GE(view.ExecSearchCommand(3, 0, ""), 0);
  EXPECT_EQ(view.GetFavoriteMode(), 0);
  EXPECT_FALSE(view.Tools().iconPlacing);
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kSearch);
}

// Escape ends own-position publishing over the map and over the one-click
// bar, and memo writing ended there frees the memo button again.
TEST_F(ProgramTest, EscapeEndsOwnPositionPublishingAndFreesTheMemoButton) {
  CMainFrame& frame = Start(false);
  ASSERT_NE(frame.OneClickBar(), nullptr);
  CMapView& view = frame.MapView();
  // A skin with a memo button on the frame as well as on the bar.
  auto memoButton = std::make_shared<tagSSKINBUTTON>();
  memoButton->actionId = 11;
  app_->Skin().buttons.push_back(memoButton);
  for (HWND where : {view.Handle(), frame.OneClickBar()->Handle()}) {
    SCOPED_TRACE(where == view.Handle() ? "map" : "one-click bar");
    view.ToggleSelfLocation();
    ASSERT_EQ(view.GetCurrentPalette(), palette_code::kSelfLocation);
    PressKey(where, VK_ESCAPE);
    EXPECT_EQ(view.GetCurrentPalette(), palette_code::kNone);

    frame.RunOneClickButton(11, "", "");
    ASSERT_NE(view.GetFavoriteMode() & kMemo, 0);
    frame.EnableToolButton(11, 0);
    PressKey(where, VK_ESCAPE);
    EXPECT_EQ(view.GetFavoriteMode(), 0);
    EXPECT_EQ(ButtonState(11), 0);
  }
}

// The route search along an imported route waits for the favourites sync;
// otherwise the map's other tools make room and the route panes take the
// points.
TEST_F(ProgramTest, AnImportedRouteSearchClosesTheOtherToolsOrWaitsForTheSync) {
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  const std::vector<tagSROUTEPOINT> points{{pntest::kWorldCentreLon - 3000, pntest::kWorldCentreLat},
                                           {pntest::kWorldCentreLon, pntest::kWorldCentreLat + 2000},
                                           {pntest::kWorldCentreLon + 3000, pntest::kWorldCentreLat}};
  EXPECT_EQ(view.SearchRouteByPoints({}, 0), -1);

  frame.RunToolButton(2, 5);
  ASSERT_NE(links_.Route().Windows(), nullptr);
  view.SetCurrentPalette(palette_code::kSync);
  links_.Route().Windows()->SearchRouteByPoints(points);
  EXPECT_LE(view.Vistrel().GetRubberPointNum(), 0);
  view.SetCurrentPalette(2);

  // The measuring tool open over the route's place: closed first, the
  // route tool opened again and the points entered.
  frame.Command().StartMeasure(nullptr);
  ASSERT_TRUE(links_.IsMeasureVisible());
  ASSERT_FALSE(links_.IsRouteVisible());
  EXPECT_EQ(view.SearchRouteByPoints(points, 0), 0);
  EXPECT_FALSE(links_.IsMeasureVisible());
  EXPECT_TRUE(links_.IsRouteVisible());
  EXPECT_EQ(view.Vistrel().GetRubberPointNum(), 3);
  frame.Enable(true);  // the imported route list's modal run gives it back
}

// A file of routes opens the route tool with the first route; the
// measuring tool is closed when it is open, and stays closed when it is not.
TEST_F(ProgramTest, AnImportedRouteFileOpensTheRouteToolAndClosesOnlyAnOpenMeasure) {
  CMainFrame& frame = Start(false);
  const int lon = pntest::kWorldCentreLon / 1000, lat = pntest::kWorldCentreLat / 1000;
  int lists = 0;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (dynamic_cast<CImportRouteListDlg*>(&d) == nullptr) return IDOK;
    ++lists;
    EXPECT_EQ(d.GetWindowText(), "インポートルート一覧"_sj);
    EXPECT_EQ(d.GetIcon(true), plat::dlg::LoadResourceIcon(kProgramIconId));
    return IDOK;
  });
  for (bool measureOpen : {false, true}) {
    SCOPED_TRACE(measureOpen ? "measure open" : "measure closed");
    // A file of its own each time: the store refuses the same file twice.
    const std::string name = measureOpen ? "routes-b.csv" : "routes-a.csv";
    ASSERT_TRUE(sandbox_->WriteFile(name, "PelmaroNaviImportCSV,1.000,1,0,0,0\r\n"
                                          "east," "2," + std::to_string(lon) + ".000," + std::to_string(lat) + ".000," +
                                              std::to_string(lon + 30) + ".000," + std::to_string(lat) + ".000\r\n"
                                          "west," "2," + std::to_string(lon) + ".000," + std::to_string(lat) + ".000," +
                                              std::to_string(lon - 30) + ".000," + std::to_string(lat) + ".000\r\n"));
    if (links_.IsRouteVisible()) frame.RunToolButton(2, 0);
    if (measureOpen) frame.Command().StartMeasure(nullptr);
    ASSERT_EQ(links_.IsMeasureVisible(), measureOpen);
    ASSERT_FALSE(links_.IsRouteVisible());
    int routes = 0;
    frame.ImportFiles({sandbox_->Path(name)}, false, nullptr, &routes);
    EXPECT_EQ(routes, 2);
    EXPECT_TRUE(links_.IsRouteVisible());
    EXPECT_FALSE(links_.IsMeasureVisible());
    frame.Enable(true);  // the imported route list's modal run gives it back
  }
  EXPECT_EQ(lists, 2);
}

// The frame hands the focus to the map view and the view to the control.
TEST_F(ProgramTest, TheFocusGoesThroughTheMapViewToTheControl) {
  CMainFrame& frame = Start(false);
  frame.BringToFront();
  frame.MapView().SetFocus();
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(plat::GetFocus(), frame.MapView().Vistrel().GetSafeHwnd());
}


// The route tool floats over the map, 15 pixels into it, beside the
// palette the column shows: the palette stays current and shown, and when
// it closes the panes follow the map's edge to the view's corner.
TEST_F(ProgramTest, TheRoutePanesFloatOverTheMapBesideTheColumnsPalette) {
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  frame.RunToolButton(1, 5);
  ASSERT_EQ(view.GetCurrentPalette(), palette_code::kSearch);
  plat::Window* searchPalette = view.CmdWindow().GetCurrentWindow();
  ASSERT_NE(searchPalette, nullptr);
  frame.RunToolButton(2, 5);
  ASSERT_NE(links_.Route().Windows(), nullptr);
  CRoutePalette* pane = links_.Route().Windows()->Palette();
  CRouteConditionPage* conditions = links_.Route().Windows()->Conditions();
  auto topLeft = [&](plat::Window& w) {
    const RECT r = w.GetWindowRect();
    return view.ScreenToClient(POINT{r.left, r.top});
  };
  EXPECT_EQ(pane->Parent(), view.Handle());
  EXPECT_TRUE(pane->IsVisible());
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kSearch);
  EXPECT_EQ(view.CmdWindow().GetCurrentWindow(), searchPalette);
  EXPECT_TRUE(searchPalette->IsVisible());
  const int mapLeft = MapLeft(view);
  ASSERT_GT(mapLeft, 200);

  // The panes below: each under the one before it.
  auto expectStacked = [&](int x) {
    int edge = 15;
    for (plat::Window* w : std::initializer_list<plat::Window*>{pane, conditions, links_.Route().Windows()->Search(),
                                                                links_.Route().Windows()->SimPage()}) {
      EXPECT_EQ(topLeft(*w).x, x);
      EXPECT_EQ(topLeft(*w).y, edge);
      const RECT r = w->GetWindowRect();
      edge += r.bottom - r.top;
    }
  };
  expectStacked(mapLeft + 15);

  frame.RunToolButton(1, 0);
  EXPECT_FALSE(view.IsCmdWindowShown());
  EXPECT_TRUE(links_.IsRouteVisible());
  EXPECT_LT(MapLeft(view) + 15, 30);
  expectStacked(MapLeft(view) + 15);
}

// The map view moves its floating tools after each resize with the main
// window's client bottom: the route tool folds its simulation pane when
// its unfolded part would reach below that edge, and then each pane above
// it that has no room of its own above the map's bottom; a pane that fits
// stays open (with this skin the panes fit the smallest window, so the
// edge and the panes' place are given here).
TEST_F(ProgramTest, TheRoutePanesFoldWhenTheyReachBelowTheWindow) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(2, 5);
  ASSERT_NE(links_.Route().Windows(), nullptr);
  CRouteSimPage* sim = links_.Route().Windows()->SimPage();
  CRouteConditionPage* conditions = links_.Route().Windows()->Conditions();
  ASSERT_NE(sim, nullptr);
  CMapView& view = frame.MapView();
  conditions->ToggleFold(0);
  sim->ToggleFold(0);
  ASSERT_FALSE(conditions->IsFolded());
  ASSERT_FALSE(sim->IsFolded());
  const int below = view.ScreenToClient(POINT{0, sim->UnfoldedBottom()}).y;
  links_.MoveFloatingTools(POINT{15, 15}, below + 10);
  EXPECT_FALSE(sim->IsFolded());
  EXPECT_FALSE(conditions->IsFolded());
  links_.MoveFloatingTools(POINT{15, 15}, below - 10);
  EXPECT_TRUE(sim->IsFolded());
  EXPECT_FALSE(conditions->IsFolded());  // it has room above the map's bottom

  // Standing so low that the open conditions pane reaches below the map.
  const RECT map = plat::ctl::GetWindowRect(view.Vistrel().GetSafeHwnd());
  const int mapBottom = view.ScreenToClient(POINT{0, map.bottom}).y;
  links_.MoveFloatingTools(POINT{15, mapBottom - conditions->UnfoldedHeight() / 2}, mapBottom);
  EXPECT_TRUE(conditions->IsFolded());
  EXPECT_TRUE(sim->IsFolded());
}


// The map view's sync command starts the favourites sync with its progress
// dialog; while it runs the map view's palette is the sync's (34), which
// the imported-route search waits for.
TEST_F(ProgramTest, TheMapsSyncCommandRunsTheSyncAsTheMapsPalette) {
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  std::vector<int> palettes;  // the map view's palette at each sync dialog
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (dynamic_cast<CMyBoxSyncDlg*>(&d) == nullptr) return IDCANCEL;
    palettes.push_back(view.GetCurrentPalette());
    EXPECT_EQ(view.SearchRouteByPoints({{pntest::kWorldCentreLon, pntest::kWorldCentreLat}}, 0), -2);
    return IDOK;
  });
  view.SyncMyBoxData();
  EXPECT_EQ(palettes, std::vector<int>{palette_code::kSync}) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kNone);
}


// The map-link panel opened over the print palette: printing ends and the
// map takes the column's place again.
TEST_F(ProgramTest, TheMapLinkPanelLaysTheColumnOutAgain) {
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  frame.RunToolButton(3, 5);
  ASSERT_EQ(view.GetCurrentPalette(), palette_code::kPrint);
  view.ShowCmdWindow(5);
  ASSERT_GT(MapLeft(view), 200);
  view.ToggleMailLink(1);
  plat::Application::ProcessPendingEvents();
  EXPECT_NE(view.GetCurrentPalette(), palette_code::kPrint);
  EXPECT_LT(MapLeft(view), 10);
}

}  // namespace
}  // namespace frametest
