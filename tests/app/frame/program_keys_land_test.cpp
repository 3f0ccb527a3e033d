// Where a key lands after a click, a button or a key, on a real display (a
// private Xvfb managed by openbox): clicks and keys made through the X
// server as a person makes them, the window that has the focus read back.
// A click into a box gives it the keys; a key typed into a box is the
// box's and acts in no other window; a button that takes the selection
// away leaves the keys in sight; a refused tab and a search that found
// nothing leave them in the page's input; Enter in a box ends its typing.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/frame/map_view.h"
#include "app/frame/one_click_bar.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_palette.h"
#include "app/route/route_search_page.h"
#include "app/route/route_sim_page.h"
#include "app/route/route_templates.h"
#include "app/route/route_windows.h"
#include "app/search/address_search_page.h"
#include "app/search/facility_search_page.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/page_controls.h"
#include "app/search/search_palette.h"
#include "app/search/zip_search_page.h"
#include "app/frame/links/setting_links.h"
#include "app/tools/setting_pages.h"
#include "app/frame/links/tool_links.h"
#include "app/tools/tool_windows.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/program_on_screen.h"
#include "tests/service/route_service.h"
#include "tests/service/search_service.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr unsigned kLandsLimitMs = 60000;
constexpr int kLandsSearchTool = 1, kLandsRouteTool = 2, kLandsMeasureTool = 8;

class OnDisplayKeysLandTest : public ProgramOnScreenTest {
 protected:
  void SetUp() override {
    ProgramOnScreenTest::SetUp();
    if (!ready_) return;
    routes_ = std::make_unique<testservice::RouteService>(service_);
    search_ = std::make_unique<testservice::SearchService>(service_);
    search_->UseWorldGenres();
  }
  void TearDown() override {
    ProgramOnScreenTest::TearDown();
    search_.reset();
    routes_.reset();
  }

  // The program started, the main window active on the screen; dialogs
  // are shown from now on.
  CMainFrame& StartOnScreen(bool online) {
    CMainFrame& frame = Start(online);
    EXPECT_EQ(frame.onlineFlag, online ? 1 : 0) << testing::PrintToString(ShownTexts());
    EXPECT_TRUE(Until([&] { return IsActiveOnScreen(frame); })) << "the main window is not the active window";
    plat::dlg::SetModalDialogResponder(nullptr);
    return frame;
  }
  CSearchPalette& OpenSearch(CMainFrame& frame) {
    frame.RunToolButton(kLandsSearchTool, 5);
    plat::Application::ProcessPendingEvents();
    CSearchPalette* palette = links_.Search().Palette();
    EXPECT_NE(palette, nullptr);
    return *palette;
  }

  static bool Until(const std::function<bool()>& done) { return plat::Application::ProcessEventsUntil(done, kLandsLimitMs); }
  static void Type(const std::string& key) { ASSERT_TRUE(TypeOnScreen(key)); }
  static void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Type(key);
  }
  // A click of the left button at a point of a window's client area, made
  // on the screen; the events it makes handled.
  static void ClickOnScreen(HWND hwnd, POINT client) {
    const POINT at = plat::Window::FromHandle(hwnd)->ClientToScreen(client);
    ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                                {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}));
    Settle();
  }
  static void ClickOnScreen(plat::Window& window) {
    const RECT r = window.GetClientRect();
    ClickOnScreen(window.Handle(), POINT{r.right / 2, r.bottom / 2});
  }
  // Gives the X server's events time to arrive and be handled.
  static void Settle() {
    QElapsedTimer t;
    t.start();
    plat::Application::ProcessEventsUntil([&] { return t.elapsed() > 300; }, 2000);
  }
  static std::string FocusName() {
    const HWND focus = plat::GetFocus();
    plat::Window* window = plat::Window::FromHandle(focus);
    if (window == nullptr) return "window " + std::to_string(focus);
    auto* c = plat::ctl::ControlFromHandle(focus);
    return std::string(typeid(*window).name()) + " " + std::to_string(c != nullptr ? c->GetDlgCtrlID() : 0) +
           (window->IsEnabled() ? "" : ", disabled") + (window->IsVisible() ? "" : ", hidden");
  }
  // Whether the keys are in the window (or a window inside it).
  static bool HasKeys(const plat::Window& window) { return searchpage::HoldsFocus(window); }
  static void ExpectKeysIn(const plat::Window& window) {
    EXPECT_TRUE(Until([&] { return HasKeys(window); })) << "the keys are in " << FocusName();
  }
  static plat::ctl::Control& Item(plat::Window& page, int id) {
    plat::ctl::Control* control = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(page, id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
  }
  static void ClickTab(CSearchPalette& palette, int kind) {
    const std::vector<int>& kinds = palette.TabKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] != kind) continue;
      RECT r{};
      ASSERT_TRUE(palette.Tabs().GetItemRect(static_cast<int>(i), &r));
      ClickOnScreen(palette.Tabs().Handle(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      return;
    }
    FAIL() << "no tab of kind " << kind;
  }

  // The route tool open, three points clicked on the map.
  CRouteWindows& ThreeRoutePoints(CMainFrame& frame) {
    frame.RunToolButton(kLandsRouteTool, 5);
    plat::Application::ProcessPendingEvents();
    CRouteWindows* windows = links_.Route().Windows();
    EXPECT_NE(windows, nullptr);
    const RECT r = plat::ctl::GetWindowRect(frame.MapView().Vistrel().GetSafeHwnd());
    const int cx = (r.right - r.left) / 2, cy = (r.bottom - r.top) / 2;
    for (POINT p : {POINT{cx - 100, cy - 50}, POINT{cx + 50, cy + 70}, POINT{cx + 150, cy - 20}}) ClickMap(frame, p);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(RoutePoints(frame), 3);
    return *windows;
  }
  static int RoutePoints(CMainFrame& frame) { return frame.MapView().Vistrel().GetRubberPointNum(); }

  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<testservice::SearchService> search_;
};

// A click into a box of the latitude/longitude page gives that box the
// keys, whichever box the typing filled last; Enter then shows the place
// typed.
TEST_F(OnDisplayKeysLandTest, AClickIntoALatLonBoxGivesItTheKeys) {
  CMainFrame& frame = StartOnScreen(true);
  CSearchPalette& palette = OpenSearch(frame);
  ClickTab(palette, kPageLatLon);
  CLatLonSearchPage& page = *palette.LatLonPage();
  const auto box = [&](int f) -> plat::ctl::Control& { return Item(page, latlon_ids::kBoxes[f]); };
  ExpectKeysIn(box(CLatLonSearchPage::kLonDeg));
  Keys({"1", "3", "9", "4", "1", "4", "2", "3", "3"});
  ASSERT_TRUE(Until([&] { return box(CLatLonSearchPage::kLonHund).GetWindowText() == "33"; }));
  const struct {
    const char* name;
    int field;
    std::vector<std::string> keys;
    std::string text;
  } rows[] = {
      {"latitude seconds", CLatLonSearchPage::kLatSec, {"3", "3"}, "33"},
      {"longitude degrees", CLatLonSearchPage::kLonDeg, {"1", "4", "0"}, "140"},
      {"latitude degrees", CLatLonSearchPage::kLatDeg, {"3", "5"}, "35"},
      {"latitude minutes", CLatLonSearchPage::kLatMin, {"4"}, "4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> before;
    for (int f = 0; f < CLatLonSearchPage::kFieldCount; ++f) before.push_back(box(f).GetWindowText());
    ClickOnScreen(box(row.field));
    ExpectKeysIn(box(row.field));
    Keys({"End", "BackSpace", "BackSpace", "BackSpace"});
    Keys(row.keys);
    EXPECT_TRUE(Until([&] { return box(row.field).GetWindowText() == row.text; }))
        << "the box holds \"" << box(row.field).GetWindowText() << "\"";
    for (int f = 0; f < CLatLonSearchPage::kFieldCount; ++f)
      if (f != row.field) EXPECT_EQ(box(f).GetWindowText(), before[static_cast<std::size_t>(f)]) << "box " << f;
  }
  // Enter shows the place typed and gives the keys to the main window, as
  // the other pages' map display does: the next key edits no box.
  CVistrel& map = frame.MapView().Vistrel();
  const long lon = map.GetLongitude();
  Type("Return");
  ASSERT_TRUE(Until([&] { return map.GetLongitude() != lon; })) << "Enter did not show the place";
  EXPECT_TRUE(Until([&] { return !HasKeys(page); })) << "the keys stayed in " << FocusName();
  std::vector<std::string> shown;
  for (int f = 0; f < CLatLonSearchPage::kFieldCount; ++f) shown.push_back(box(f).GetWindowText());
  Type("BackSpace");
  Settle();
  for (int f = 0; f < CLatLonSearchPage::kFieldCount; ++f)
    EXPECT_EQ(box(f).GetWindowText(), shown[static_cast<std::size_t>(f)]) << "box " << f;
}

// A key typed into a box of a palette is the box's: Backspace and Delete
// edit its text and take no route point off the map, Escape leaves the
// points too; with the map holding the keys Backspace takes the last one.
TEST_F(OnDisplayKeysLandTest, AKeyTypedIntoABoxActsInNoOtherWindow) {
  CMainFrame& frame = StartOnScreen(true);
  ThreeRoutePoints(frame);
  CSearchPalette& palette = OpenSearch(frame);
  ASSERT_EQ(RoutePoints(frame), 3);
  const struct {
    const char* name;
    std::function<plat::ctl::Control&()> box;  // the box, given the keys
    std::vector<std::string> keys;
    std::string text;  // the box's text afterwards
  } rows[] = {
      {"zip code, Backspace",
       [&]() -> plat::ctl::Control& {
         ClickTab(palette, kPageZip);
         return Item(*palette.ZipPage(), zip_ids::kEntry);
       },
       {"1", "2", "3", "BackSpace"}, "12"},
      {"zip code, Home and Delete", [&]() -> plat::ctl::Control& { return Item(*palette.ZipPage(), zip_ids::kEntry); },
       {"Home", "Delete"}, "2"},
      {"address by name, Backspace",
       [&]() -> plat::ctl::Control& {
         ClickTab(palette, kPageAddress);
         ClickControl(palette.AddressPage()->ModeRadio(0));
         return Item(*palette.AddressPage(), address_ids::kKeywordCombo);
       },
       {"a", "b", "BackSpace"}, "a"},
      {"MapCode, Backspace",
       [&]() -> plat::ctl::Control& {
         ClickTab(palette, kPageMapCode);
         return Item(*palette.MapCodePage(), mapcode_ids::kEntry);
       },
       {"4", "5", "BackSpace"}, "4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    plat::ctl::Control& box = row.box();
    const int points = RoutePoints(frame);
    ASSERT_GT(points, 0);
    ExpectKeysIn(box);
    Keys(row.keys);
    EXPECT_TRUE(Until([&] { return box.GetWindowText() == row.text; })) << "the box holds \"" << box.GetWindowText() << "\"";
    Settle();
    EXPECT_EQ(RoutePoints(frame), points) << "a key typed into the box took a route point";
    EXPECT_TRUE(HasKeys(box)) << FocusName();
  }
  {
    SCOPED_TRACE("Escape in the zip code box");
    ClickTab(palette, kPageZip);
    ExpectKeysIn(Item(*palette.ZipPage(), zip_ids::kEntry));
    const int points = RoutePoints(frame);
    ASSERT_GT(points, 0);
    Type("Escape");
    Settle();
    EXPECT_EQ(RoutePoints(frame), points) << "Escape in the box cleared the route";
  }
  {
    SCOPED_TRACE("Backspace with the map holding the keys");
    plat::Window* map = plat::Window::FromHandle(frame.MapView().Vistrel().GetSafeHwnd());
    map->SetFocus();
    ASSERT_TRUE(Until([&] { return HasKeys(*map); })) << FocusName();
    const int points = RoutePoints(frame);
    ASSERT_GT(points, 0);
    Type("BackSpace");
    EXPECT_TRUE(Until([&] { return RoutePoints(frame) == points - 1; })) << RoutePoints(frame);
  }
}

// 1件削除 in the route conditions pane with the last point chosen leaves no
// selection: the point list keeps the keys, and a key typed then reaches
// no control folded out of sight (the simulation's speed).
TEST_F(OnDisplayKeysLandTest, TheKeysStayInTheListAfterAPointIsDeleted) {
  CMainFrame& frame = StartOnScreen(true);
  CRouteWindows& windows = ThreeRoutePoints(frame);
  CRouteConditionPage& conditions = *windows.Conditions();
  CRouteSimPage& sim = *windows.SimPage();
  if (conditions.IsFolded()) conditions.ToggleFold(0);
  ASSERT_TRUE(Until([&] { return !conditions.IsFolded(); }));
  ASSERT_TRUE(sim.IsFolded());
  const std::string speed = sim.SpeedBox().GetWindowText();
  ASSERT_FALSE(speed.empty());
  auto& list = const_cast<CMyBoxListBox&>(conditions.PointList());
  ASSERT_EQ(list.GetCount(), 3);
  for (const char* row : {"the last point", "the point left last"}) {
    SCOPED_TRACE(row);
    const int points = RoutePoints(frame);
    const int last = list.GetCount() - 1;
    int y = 0;
    for (int i = list.GetTopIndex(); i < last; ++i) y += list.GetItemHeightAt(i);
    ClickOnScreen(list.Handle(), POINT{list.GetClientRect().right / 2, y + list.GetItemHeightAt(last) / 2});
    ASSERT_EQ(list.GetCurSel(), list.GetCount() - 1);
    ClickOnScreen(Item(conditions, route_ids::kDelete));
    ASSERT_TRUE(Until([&] { return RoutePoints(frame) == points - 1; }));
    ExpectKeysIn(list);
    Keys({"BackSpace", "7"});
    Settle();
    EXPECT_EQ(sim.SpeedBox().GetWindowText(), speed);
    EXPECT_EQ(RoutePoints(frame), points - 1);
  }
}

// A keyword search of the facility page that finds no genre leaves the
// keys in the keyword box, enabled again.
TEST_F(OnDisplayKeysLandTest, AFacilitySearchThatFoundNothingLeavesTheKeysInTheKeyword) {
  CMainFrame& frame = StartOnScreen(true);
  CSearchPalette& palette = OpenSearch(frame);
  ClickTab(palette, kPageFacility);
  CFacilitySearchPage& facility = *palette.FacilityPage();
  ClickControl(Item(facility, facility_ids::kSkinNameRadio));
  plat::ctl::Control& keyword = Item(facility, facility_ids::kKeywordCombo);
  ExpectKeysIn(keyword);
  Keys({"z", "q", "Return"});
  ASSERT_TRUE(Until([&] { return facility.IsBusy() == 0 && !facility.GetView().lines.empty(); }));
  ASSERT_TRUE(keyword.IsEnabled());
  ExpectKeysIn(keyword);
  const std::string before = keyword.GetWindowText();
  Type("x");
  EXPECT_TRUE(Until([&] { return keyword.GetWindowText() != before; })) << before;
}

// Offline, a click on a tab that needs the service shows its message and
// puts the page shown back: the keys go back to that page's input.
TEST_F(OnDisplayKeysLandTest, ARefusedTabLeavesTheKeysInThePageShown) {
  CMainFrame& frame = StartOnScreen(false);
  CSearchPalette& palette = OpenSearch(frame);
  ClickTab(palette, kPageMapCode);
  ASSERT_EQ(palette.CurrentKind(), kPageMapCode);
  plat::ctl::Control& entry = Item(*palette.MapCodePage(), mapcode_ids::kEntry);
  ExpectKeysIn(entry);
  for (int refused : {kPageZip, kPageFacility}) {
    SCOPED_TRACE(refused);
    MessageAnswers answers;
    ClickTab(palette, refused);
    ASSERT_TRUE(Until([&] { return answers.Answered().size() == 1 && CMessageDlg::TopOpenDialog() == 0; }));
    answers.Stop();
    ASSERT_EQ(palette.CurrentKind(), kPageMapCode);
    ExpectKeysIn(entry);
    const std::string before = entry.GetWindowText();
    Type("7");
    EXPECT_TRUE(Until([&] { return entry.GetWindowText() != before; })) << before;
  }
}

// Enter in the measuring panel's speed box takes the speed typed as
// leaving the box does: the time is worked out again at once.
TEST_F(OnDisplayKeysLandTest, EnterInTheMeasuringSpeedTakesTheSpeed) {
  CMainFrame& frame = StartOnScreen(true);
  frame.RunToolButton(kLandsMeasureTool, 5);
  plat::Application::ProcessPendingEvents();
  CToolLinks& tools = links_.Tools();
  ASSERT_TRUE(tools.IsMeasureVisible());
  // Distances (and their times), not areas.
  if ((tools.Measure().MeasureFlag() & 4) != 0) {
    auto* bar = dynamic_cast<CMeasureBar*>(tools.MeasureBarWindow());
    ASSERT_NE(bar, nullptr);
    ClickControl(*bar->GetDlgItemControl(tool_ids::kModeButton));
  }
  ASSERT_EQ(tools.Measure().MeasureFlag() & 4, 0);
  ASSERT_TRUE(tools.AddMeasurePoint(pntest::kWorldCentreLon, pntest::kWorldCentreLat, false));
  ASSERT_TRUE(tools.AddMeasurePoint(pntest::kWorldCentreLon + 20000, pntest::kWorldCentreLat + 10000, false));
  plat::Application::ProcessPendingEvents();
  auto* panel = dynamic_cast<CMeasurePanelWindow*>(tools.MeasureDetailWindow());
  ASSERT_NE(panel, nullptr);
  panel->ShowWindow(true);
  ASSERT_TRUE(Until([&] { return panel->IsVisible(); }));
  ASSERT_TRUE(tools.Measure().IsTimeTextShown());
  ASSERT_EQ(tools.Measure().TimeText().find("(45km/h)"), std::string::npos) << tools.Measure().TimeText();
  ClickOnScreen(panel->Speed());
  ExpectKeysIn(panel->Speed());
  Keys({"End", "BackSpace", "BackSpace", "BackSpace", "4", "5", "Return"});
  EXPECT_TRUE(Until([&] { return tools.Measure().TimeText().find("(45km/h)") != std::string::npos; }))
      << tools.Measure().TimeText();
  EXPECT_TRUE(panel->IsVisible());
  ExpectKeysIn(panel->Speed());
}

// The route's panes stand one under another in the map's column: Tab runs
// from the conditions' point list out through the summary pane (ﾙｰﾄを開く▼,
// ×) and the other shown panes' fold buttons, and comes back, so every pane
// opens by the keyboard.
TEST_F(OnDisplayKeysLandTest, TabRunsThroughEveryRoutePane) {
  CMainFrame& frame = StartOnScreen(true);
  CRouteWindows& windows = ThreeRoutePoints(frame);
  CRouteConditionPage& conditions = *windows.Conditions();
  if (conditions.IsFolded()) conditions.ToggleFold(0);
  ASSERT_TRUE(Until([&] { return !conditions.IsFolded(); }));
  const HWND start = conditions.PointList().Handle();
  plat::Window::FromHandle(start)->SetFocus();
  ASSERT_TRUE(Until([&] { return plat::GetFocus() == start; }));
  std::vector<HWND> walk;
  for (int i = 0; i < 60; ++i) {
    const HWND before = plat::GetFocus();
    Type("Tab");
    if (!Until([&] { return plat::GetFocus() != before && plat::GetFocus() != 0; })) break;
    walk.push_back(plat::GetFocus());
    if (walk.back() == start) break;
  }
  ASSERT_FALSE(walk.empty());
  EXPECT_EQ(walk.back(), start) << "Tab did not come back to the point list";
  const auto reached = [&](HWND h) { return std::find(walk.begin(), walk.end(), h) != walk.end(); };
  CRoutePalette& summary = *windows.Palette();
  for (int id : {route_palette_ids::kOpen, IDCANCEL}) EXPECT_TRUE(reached(summary.GetDlgItem(id))) << "summary pane control " << id;
  // Each pane's fold button (▲/▼), by which a folded pane opens.
  for (plat::dlg::Dialog* pane : {static_cast<plat::dlg::Dialog*>(windows.Search()),
                                  static_cast<plat::dlg::Dialog*>(windows.SimPage())}) {
    const HWND fold = pane->GetDlgItem(route_ids::kFold);
    ASSERT_NE(fold, 0u);
    if (plat::Window::FromHandle(fold)->IsVisible()) EXPECT_TRUE(reached(fold)) << "a pane's fold button";
  }
}


// A palette that comes into the column by its frame button, in the place
// of the one before or into the column shown again, takes the keys: the
// search palette in its page's input, the others in a control of theirs
// in sight. A key typed then never reaches the palette gone nor the map.
TEST_F(OnDisplayKeysLandTest, APaletteShownInTheColumnTakesTheKeys) {
  constexpr int kSettingsTool = 4, kFavouritesTool = 9;
  CMainFrame& frame = StartOnScreen(true);
  const struct {
    const char* name;
    int tool;
  } steps[] = {
      {"search into the hidden column", kLandsSearchTool},
      {"favourites over search", kFavouritesTool},
      {"search over favourites", kLandsSearchTool},
      {"settings over search", kSettingsTool},
      {"favourites over settings", kFavouritesTool},
      {"settings over favourites", kSettingsTool},
      {"search over settings", kLandsSearchTool},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ClickOnScreen(frame.Handle(), FrameButtonCentre(frame, step.tool));
    ASSERT_EQ(frame.MapView().GetCurrentPalette(), step.tool);
    plat::Window* palette = links_.PaletteWindow(step.tool);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(Until([&] { return palette->IsVisible(); }));
    plat::Window* keys = palette;
    if (step.tool == kLandsSearchTool) {
      CSearchPalette& search = *links_.Search().Palette();
      keys = search.Page(search.CurrentKind());
      ASSERT_NE(keys, nullptr);
    }
    ExpectKeysIn(*keys);
    plat::Window* focus = plat::Window::FromHandle(plat::GetFocus());
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->IsVisible() && focus->IsEnabled()) << FocusName();
    EXPECT_TRUE(IsActiveOnScreen(frame));
  }
}

// The one-click bar shown by its display setting (the check box typed at
// by Space) and dragged by its background takes no keys: the main window
// stays the active one and the check box keeps the keys, so a second
// Space hides the bar again.
TEST_F(OnDisplayKeysLandTest, TheOneClickBarShownOrDraggedTakesNoKeys) {
  constexpr int kSettingsTool = 4;
  CMainFrame& frame = StartOnScreen(true);
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  frame.RunToolButton(kSettingsTool, 5);
  plat::Application::ProcessPendingEvents();
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  for (int tab = 0; tab < settings->Tabs().GetItemCount() && !settings->Display().IsVisible(); ++tab) {
    RECT r{};
    ASSERT_TRUE(settings->Tabs().GetItemRect(tab, &r));
    ClickOnScreen(settings->Tabs().Handle(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  ASSERT_TRUE(settings->Display().IsVisible());
  plat::ctl::Button& box = settings->Display().Check(setting_ids::kOneClick);
  ClickOnScreen(box);
  if (box.GetCheck() == 1) ClickOnScreen(box);
  ASSERT_EQ(box.GetCheck(), 0);
  ASSERT_TRUE(Until([&] { return !bar->IsWindowVisible(); }));
  ExpectKeysIn(box);
  const auto keysStay = [&] {
    Settle();
    EXPECT_TRUE(IsActiveOnScreen(frame)) << "the main window is not the active window";
    ExpectKeysIn(box);
  };
  Type("space");
  ASSERT_TRUE(Until([&] { return box.GetCheck() == 1 && bar->IsWindowVisible(); }));
  keysStay();
  Type("space");
  EXPECT_TRUE(Until([&] { return box.GetCheck() == 0 && !bar->IsWindowVisible(); })) << "the second Space was lost";

  Type("space");
  ASSERT_TRUE(Until([&] { return box.GetCheck() == 1 && bar->IsWindowVisible(); }));
  Settle();
  // A point of the bar's picture off its buttons, by which it is dragged.
  const RECT client = bar->GetClientRect(), place = bar->WindowRect();
  std::optional<POINT> background;
  for (int y = 2; y < client.bottom && !background; y += 3)
    for (int x = 2; x < client.right && !background; x += 3) {
      RECT hit{};
      const POINT screen = bar->ClientToScreen(POINT{x, y});
      if (bar->Buttons().HitTest(x, y, &hit) != CSkinButtonBar::kHitButton &&
          bar->GetWindowRgn().Contains(screen.x - place.left, screen.y - place.top))
        background = screen;
    }
  ASSERT_TRUE(background.has_value());
  const std::string name = pntest::DisplayEnvironment::Name();
  const std::string x = std::to_string(background->x), y = std::to_string(background->y);
  ASSERT_TRUE(pntest::Xdotool(name, {"mousemove", x, y, "mousedown", "1"}));
  Settle();
  ASSERT_TRUE(pntest::Xdotool(name, {"mousemove", std::to_string(background->x + 40), std::to_string(background->y + 30)}));
  Settle();
  ASSERT_TRUE(pntest::Xdotool(name, {"mouseup", "1"}));
  EXPECT_TRUE(Until([&] { return bar->WindowRect().left != place.left; })) << "the bar was not dragged";
  keysStay();
  Type("space");
  EXPECT_TRUE(Until([&] { return box.GetCheck() == 0 && !bar->IsWindowVisible(); })) << "the Space after the drag was lost";
}

}  // namespace
}  // namespace frametest
