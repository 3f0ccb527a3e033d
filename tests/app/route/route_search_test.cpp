// The route panes with the real map control against the local test
// service's route CGIs over the synthetic world: points entered by clicks
// on the control, car and walking searches loaded into the control in the
// colours of Contents.ini, the guidance and toll lists, the export through
// the exchange library and its re-import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/frame/map_view.h"
#include "app/favorites/store/local_contents.h"
#include "app/route/route_host.h"
#include "app/route/map_download_dlgs.h"
#include "app/route/map_download_job.h"
#include "app/route/route_image_dlgs.h"
#include "platform/controls/up_down.h"
#include "app/common/registered_messages.h"
#include "app/route/route_image_writer.h"
#include "app/ui/controls/icon_painter.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/menus/menu_dlg.h"
#include "app/frame/links/route_links.h"
#include "app/route/route_name_dlg.h"
#include "app/route/route_summary.h"
#include "app/route/saved_routes.h"
#include "app/route/route_templates.h"
#include "app/route/route_windows.h"
#include "app/route/route_sim_page.h"
#include "app/route/route_guide_popup.h"
#include "app/favorites/imports/import_route_list_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/system_metrics.h"
#include "exchange/parsora.h"
#include "platform/component/registration.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/tree_view.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/service/route_service.h"
#include "tests/support/jpeg_reader.h"
#include "tests/support/links/map_view_frame_double.h"
#include "platform/draw/dc.h"
#include "platform/handles/handles.h"
#include "platform/draw/objects.h"
#include <atomic>
#include <set>
#include <chrono>
#include <mutex>
#include <thread>
#include "tests/support/synthetic_world.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

constexpr int kRoomMarginForTest = CFoldingPane::kRoomMargin;
constexpr COLORREF kCarBase = RGB(0, 0, 255);   // Contents.ini [ROUTECOLOR] Base=0/0/255
constexpr COLORREF kWalkBase = RGB(255, 0, 0);  // [PROUTE_COLOR] (0, 0) = 255/0/0

// The pieces of the main frame the route panes reach: the map view's
// frame with the links that hand map clicks to the panes, and the host.
// The frame's links with the route's part as the program has it: the map
// clicks reach the route panes.
class RouteFrameLinks : public linkstest::RecordingFrameLinks {
 public:
  CRouteWindows* route = nullptr;
  bool IsRouteVisible() override { return route != nullptr && route->Visible(); }
  bool IsRouteShown() override { return route != nullptr && route->Search()->IsRoutePresent(); }
  bool PrepareAddRoutePoint(int lon, int lat) override { return route->PrepareAddPoint(lon, lat); }
  void RefreshRoutePoints() override { route->RefreshPoints(); }
  bool RouteWindowsExist() override { return route != nullptr && route->Exist(); }
  void SearchRouteThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) override {
    route->SearchThroughPoints(points, flags);
  }
  bool HasRoutePoints() override { return route->HasPoints(); }
  void SearchRoute() override { route->SearchByMode(); }
};

class Frame : public linkstest::RecordingMapViewFrame, public CRouteHost {
 public:
  explicit Frame(const CMapServiceTable& services) : RecordingMapViewFrame(services) {}
  CMapView* view = nullptr;
  CRouteWindows* route = nullptr;
  HWND main = 0;
  int answer = IDNO;
  RouteFrameLinks routeLinks;

  // CMapViewFrame.
  int ShowMessageBox(std::string_view text, unsigned, HWND) override { return ShowMessageBox(text, 0u); }
  CFrameLinks& Links() override { return routeLinks; }

  // CRouteHost.
  CVistrel& Map() override { return view->Vistrel(); }
  int OnlineFlag() override { return 1; }
  std::string CheckSessionCode() override { return "0000000"; }
  int ShowMessageBox(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return answer;
  }
  void EndByDoubleLogin() override {}
  // As the program: the map view's search along the points.
  int SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) override {
    return view->SearchRouteByPoints(points, flags);
  }
  HWND MainWindow() override { return main; }
  HWND MapViewWindow() override { return view->Handle(); }
  std::vector<std::pair<int, plat::LocalTime>> trafficRequests;
  void RequestTrafficInfo(int mode, const plat::LocalTime& time) override { trafficRequests.emplace_back(mode, time); }
  // The summary pane, as the program's links drive it.
  void SetStatusLine(std::string_view text) override { route->Palette()->Line(1).SetText(std::string(text).c_str()); }
  void ShowHints() override { route->Palette()->UpdateSummary(0, true); }
  void ShowSearching() override { route->Palette()->UpdateSummary(2, true); }
  void ShowSummary() override { route->Palette()->UpdateSummary(1, false); }
  bool printEnabled = false;  // the main frame's print tool button
  void EnablePrintButton(bool enable) override { printEnabled = enable; }
  int favouritesLimit = 0;  // the limit once reached
  int FavouritesLimitReached() override { return favouritesLimit; }
  // The export settings: the route filter and its entries' extensions.
  std::string exportFilter;
  std::string ExportFilter(int, int) override { return exportFilter; }
  std::string ExportExt(int index, int) override { return index == 2 ? ".csv" : ".poix"; }
  // The routes of the last import (the manager's code for a failed read).
  std::vector<tagSREGROUTEDATA> imported;
  long importCode = 0;
  int importClears = 0;
  long ImportRouteCount(int* count) override {
    *count = static_cast<int>(imported.size());
    return 0;
  }
  long ImportRoute(int n, tagSREGROUTEDATA* out) override {
    if (importCode != 0) return importCode;
    *out = imported[static_cast<std::size_t>(n)];
    return 0;
  }
  void ClearImportedRoutes() override { ++importClears; }
  // The import of files chosen in the route palette.
  std::vector<std::vector<std::string>> importedFiles;
  void ImportFiles(const std::vector<std::string>& paths) override { importedFiles.push_back(paths); }
  // The export through an exchange engine of its own; a code set in
  // refuseRecord refuses the route record.
  long refuseRecord = 0;
  ExportCodes ExportRoute(const std::string& name, const tagSROUTECOND& cond, const std::string& path,
                          EFILETYPE kind) override {
    ExportCodes codes;
    codes.record = refuseRecord;
    if (codes.record != 0) return codes;
    tagSREGROUTEDATA route{};
    std::snprintf(route.name, sizeof route.name, "%s", name.c_str());
    route.points[route.pointCount++] = {cond.stx, cond.sty};
    for (int i = 0; i < cond.viaCount; ++i) route.points[route.pointCount++] = {cond.via[i].lon, cond.via[i].lat};
    route.points[route.pointCount++] = {cond.edx, cond.edy};
    CParsora parsora;
    parsora.ClearInfo();
    codes.record = parsora.SetRouteInfo(&route);
    if (codes.record == parsora::kErrNotInit && parsora.Initialize() == 0) codes.record = parsora.SetRouteInfo(&route);
    if (codes.record == 0) codes.file = parsora.ExportFile(path.c_str(), kind, 0, 1);
    parsora.ClearInfo();
    return codes;
  }
  void FavouriteCounts(int* f, int* r, int* p) override { *f = 4, *r = 1, *p = 0; }
  bool IsPrintPanelOpen() override { return false; }
  void RouteMenuCommand(int, int) override {}
  bool RouteExportEnabled() override { return false; }
  void ExportSavedRoutes(HWND, const std::vector<tagSROUTECOND>&, const std::vector<std::string>&) override {}
};

// Draws each genre icon as a square of one colour and notes its code.
class SquarePainter : public CIconPainter {
 public:
  static constexpr COLORREF kColour = RGB(10, 200, 90);
  int DrawIcon(HDC dc, int x, int y, unsigned code, double, double) override {
    codes.push_back(code);
    dc->FillRect(RECT{x - 4, y - 4, x + 4, y + 4}, plat::draw::Brush::Solid(kColour));
    return 1;
  }
  bool Drew(unsigned code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
  std::vector<unsigned> codes;
};

plat::WindowImage Render(HWND hwnd) {
  plat::Application::ProcessPendingEvents();
  plat::WindowImage image;
  plat::RenderWindow(hwnd, &image);
  return image;
}

int Count(const plat::WindowImage& image, COLORREF colour) {
  int n = 0;
  for (COLORREF c : image.pixels) n += c == colour;
  return n;
}

// A child's client rectangle in the client coordinates of the window it lies in.
RECT ClientRectIn(const plat::Window& window, HWND child) {
  const RECT r = plat::ctl::GetWindowRect(child);
  const POINT topLeft = window.ScreenToClient(POINT{r.left, r.top});
  return RECT{topLeft.x + 1, topLeft.y + 1, topLeft.x + (r.right - r.left) - 1, topLeft.y + (r.bottom - r.top) - 1};
}

std::vector<COLORREF> WorldColours();

int CountPixels(HWND hwnd, COLORREF colour) {
  plat::WindowImage image;
  if (!plat::RenderWindow(hwnd, &image)) return 0;
  int n = 0;
  for (COLORREF c : image.pixels) n += c == colour;
  return n;
}

// The colours of the world's map.
std::vector<COLORREF> WorldColours() {
  return {pntest::kWorldLandColor,      pntest::kWorldParkColor,       pntest::kWorldWaterColor,
          pntest::kWorldBackColor,      pntest::kWorldExpresswayColor, pntest::kWorldAdminColors[0],
          pntest::kWorldAdminColors[1], pntest::kWorldAdminColors[2]};
}

// How many of a window's pixels have the colours of the world's map.
int MapPixels(HWND hwnd) {
  plat::WindowImage image;
  if (!plat::RenderWindow(hwnd, &image)) return 0;
  const std::vector<COLORREF> world = WorldColours();
  int n = 0;
  for (COLORREF c : image.pixels) n += std::find(world.begin(), world.end(), c) != world.end();
  return n;
}

// A favourites store of the test's own with the saved-route list over it,
// given to the route search page while it lives.
struct SavedRoutesOfPage {
  SavedRoutesOfPage(CRouteSearchPage& page, const std::string& cacheFolder) : page_(page) {
    owner.cacheFolder = cacheFolder;
    store.SetOwner(&owner);
    list.SetStore(&store);
    list.SetCacheFolder(owner.cacheFolder);
    page_.SetSavedRoutes(&list);
  }
  ~SavedRoutesOfPage() { page_.SetSavedRoutes(nullptr); }
  favtest::FakeOwner owner;
  CLocalContents store;
  CSavedRouteList list;

 private:
  CRouteSearchPage& page_;
};

// An imported route of `points` points around the world's centre.
tagSREGROUTEDATA ImportedRoute(const char* name, int points, int keep = 0) {
  tagSREGROUTEDATA r{};
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.pointCount = points;
  for (int i = 0; i < points; ++i)
    r.points[i] = {pntest::kWorldCentreLon - 40000 + 30000 * i, pntest::kWorldCentreLat - 20000 + 15000 * i};
  r.keepMode = keep;
  return r;
}

class RouteSearchTest : public servicetest::ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_TRUE(pntest::WriteWorldDefinitions(sandbox_->Path("Bin")));
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("cache")));
    const auto registered = plat::component::RegisterServer(PN_VISTREL_PATH, Hive::CurrentUser);
    ASSERT_TRUE(registered.ok()) << registered.message;
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetString("CachePath", sandbox_->Path("cache") + "/"));
    ASSERT_TRUE(user.SetDword("Longitude", pntest::kWorldCentreLon));
    ASSERT_TRUE(user.SetDword("Latitude", pntest::kWorldCentreLat));
    ASSERT_TRUE(user.SetDword("MapScale", 10000));
    // The map service's identities beside the fixture's.
    std::string ini = sandbox_->ReadFile("Bin/Serverinfo.ini");
    ini.replace(ini.find("[NETINFO]\r\n"), 11, "[NETINFO]\r\nMap_CID=30001\r\nMap_SID=40001\r\n");
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
    BeforeSettings();
    settings_ = std::make_unique<CSettingInfo>();
    ASSERT_EQ(settings_->Load(), 1);
    settings_->SetAID("A1");
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    routes_ = std::make_unique<testservice::RouteService>(service_);

    BeforeMap();
    frame_ = std::make_unique<Frame>(*table_);
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 1200, 700}, 0));
    parent_.Show(true);
    frame_->main = parent_.Handle();
    view_ = std::make_unique<CMapView>(*settings_, *frame_);
    frame_->view = view_.get();
    ASSERT_TRUE(view_->Create(parent_.Handle(), RECT{0, 0, 900, 700}, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(view_->Vistrel().IsCreated()) << view_->Vistrel().LastCreateMessage();
    route_ = std::make_unique<CRouteWindows>(*settings_, *table_, *frame_);
    frame_->route = frame_->routeLinks.route = route_.get();
    ASSERT_TRUE(route_->Open(parent_.Handle(), POINT{900, 0}));
    control_ = view_->Vistrel().GetSafeHwnd();
    SetIconPainter(&painter_);
    // The map is drawn before the person clicks on it.
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return MapPixels(control_) > 10000; }, 60000));
  }
  void TearDown() override {
    SetIconPainter(nullptr);
    route_.reset();
    if (view_) view_->Destroy();
    view_.reset();
    parent_.Destroy();
    frame_.reset();
    routes_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }

  // Before the settings are read, and before the map control is made
  // (services its first draw needs).
  virtual void BeforeSettings() {}
  virtual void BeforeMap() {}

  CRouteSearchPage& Page() { return *route_->Search(); }

  // A click of the control at a client point, as the person makes it.
  void Click(int x, int y) {
    const LPARAM at = static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
    plat::SendMessage(control_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    plat::SendMessage(control_, WM_LBUTTONUP, 0, at);
  }
  void DoubleClick(int x, int y) {
    const LPARAM at = static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
    Click(x, y);
    plat::SendMessage(control_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    plat::SendMessage(control_, WM_LBUTTONUP, 0, at);
  }
  bool WaitForAnswer() {
    return plat::Application::ProcessEventsUntil([&] { return !Page().IsSearching(); }, 60000);
  }
  // Whether the count of the control's pixels of a colour comes to satisfy
  // `done`: the control draws on its own threads, so the count is taken
  // again until it does (a minute at most).
  bool RoutePixelsBecome(COLORREF colour, const std::function<bool(int)>& done) {
    return plat::Application::ProcessEventsUntil([&] { return done(CountPixels(control_, colour)); }, 60000);
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<Frame> frame_;
  plat::Window parent_;
  std::unique_ptr<CMapView> view_;
  std::unique_ptr<CRouteWindows> route_;
  HWND control_ = 0;
  SquarePainter painter_;
};

TEST_F(RouteSearchTest, CarRouteFromClickedPointsIsDrawnListedAndExported) {
  // The page starts folded to its caption row under the conditions pane;
  // the fold button opens it.
  const RECT conditions = route_->Conditions()->GetWindowRect();
  RECT page = Page().GetWindowRect();
  EXPECT_TRUE(Page().IsVisible());
  EXPECT_TRUE(Page().IsFolded());
  EXPECT_EQ(page.top, conditions.bottom);
  EXPECT_GT(page.bottom - page.top, 10);
  EXPECT_LT(page.bottom - page.top, 40);
  Page().ToggleFold(0);
  page = Page().GetWindowRect();
  EXPECT_FALSE(Page().IsFolded());
  EXPECT_GT(page.bottom - page.top, 200);
  EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n == 0; }));
  Click(350, 300);
  Click(500, 420);
  DoubleClick(600, 330);  // the double click searches
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  EXPECT_TRUE(frame_->messages.empty()) << testing::PrintToString(frame_->messages);
  const std::vector<tagSROUTEPOINT> points = Page().RoutePoints();
  ASSERT_EQ(points.size(), 3u);
  // The request sent the clicked points; the route is on the map in Base.
  tagSROUTECOND sent{};
  ASSERT_TRUE(Page().GetSearchedConditions(&sent));
  EXPECT_EQ(sent.stx, points[0].lon);
  EXPECT_EQ(sent.viaCount, 1);
  EXPECT_EQ(sent.edy, points[2].lat);
  EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n > 100; }));

  // Guidance: start, via point, goal as the control reports them; no tolls.
  const std::vector<RouteGuideItem>& guide = Page().GuideItems();
  ASSERT_GE(guide.size(), 3u);
  EXPECT_EQ(guide.front().genre, "1");
  EXPECT_EQ(guide.back().genre, "2");
  int vias = 0;
  for (const RouteGuideItem& item : guide) vias += item.genre == "3";
  EXPECT_EQ(vias, 1);
  for (const RouteGuideItem& item : guide) {
    EXPECT_NE(item.lon, 0);
    EXPECT_EQ(item.subGenre, "99");
  }
  // The car guidance list: one favourite row per entry, drawn with the
  // entry's icon; the toll list's grid row points at its line.
  const CMyBoxListBox& list = Page().GuideList();
  ASSERT_EQ(list.GetCount(), static_cast<int>(guide.size()));
  for (int i = 0; i < list.GetCount(); ++i) {
    const RouteGuideItem& item = guide[static_cast<std::size_t>(i)];
    const tagSMYBOXDATA* record = list.RowRecord(i);
    ASSERT_NE(record, nullptr) << i;
    EXPECT_STREQ(record->title, item.title.c_str());
    EXPECT_STREQ(record->gnrcd, item.genre.c_str());
    EXPECT_STREQ(record->mkid, item.icon.c_str());
    EXPECT_EQ(record->lon, item.lon);
  }
  EXPECT_EQ(Page().TollLines(), std::vector<std::string>{"［ 有料区間なし ］"_sj});
  ASSERT_EQ(Page().TollList().GetCount(), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(Page().TollList().GetItemData(0)), "［ 有料区間なし ］"_sj);
  const plat::WindowImage shown = Render(Page().Handle());
  for (const RouteGuideItem& item : guide) {
    // A point label (2019) carries its number (the genre code) in the top byte.
    unsigned code = static_cast<unsigned>(std::stoi(item.icon));
    if (code == 2019) code |= static_cast<unsigned>(std::stoi(item.genre)) << 24;
    EXPECT_TRUE(painter_.Drew(code)) << item.icon << " " << item.genre;
  }
  EXPECT_GT(Count(shown, SquarePainter::kColour), 0);
  const RECT tolls = ClientRectIn(Page(), Page().TollList().Handle());
  EXPECT_EQ(shown.Pixel(tolls.left + 2, tolls.top + 4), kGridRowEven);  // the first grid row

  // Export to CSV and POIX; the re-import gives the same points (POIX
  // keeps a route's first and last point only, in degrees with six
  // decimals: within 4 ms of arc).
  for (const char* file : {"route", "route.poix"}) {
    const std::string path = sandbox_->Path(std::string("UserData/") + file);
    const std::string ext = std::string(file).ends_with(".poix") ? ".poix" : ".csv";
    ASSERT_EQ(Page().ExportRoute(path, ext), 0) << file;
    CParsora parsora;
    ASSERT_EQ(parsora.Clear(), 0);
    const std::string written = path.ends_with(ext) ? path : path + ext;
    ASSERT_EQ(parsora.AnalysisFile(written.c_str()), 0) << written;
    int valid = 0, seen = 0;
    ASSERT_EQ(parsora.GetRouteInfoNum(&valid, &seen), 0);
    ASSERT_EQ(valid, 1) << written;
    tagSREGROUTEDATA back{};
    ASSERT_EQ(parsora.GetRouteInfo(0, &back), 0);
    EXPECT_STREQ(back.name, "route");
    std::vector<tagSROUTEPOINT> expected = points;
    if (ext == ".poix") expected.erase(expected.begin() + 1);
    ASSERT_EQ(back.pointCount, static_cast<int>(expected.size())) << written;
    const int slack = ext == ".poix" ? 4 : 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(back.points[i].lon, expected[i].lon, slack) << written << " " << i;
      EXPECT_NEAR(back.points[i].lat, expected[i].lat, slack) << written << " " << i;
    }
    parsora.Clear();
  }

  // A route record the exchange library refuses, and a file it cannot
  // write, each with its own message.
  frame_->messages.clear();
  frame_->refuseRecord = parsora::kErrBadArg;
  EXPECT_EQ(Page().ExportRoute(sandbox_->Path("UserData/refused"), ".csv"), parsora::kErrBadArg);
  frame_->refuseRecord = 0;
  const long unwritable = Page().ExportRoute(sandbox_->Path("no such folder/route"), ".csv");
  EXPECT_NE(unwritable, 0);
  const std::vector<std::string> refusals = {
      "ルート情報設定に失敗しました。\r\n["_sj + std::to_string(parsora::kErrBadArg) + "]",
      "ルート情報の出力に失敗しました。\r\n["_sj + std::to_string(unwritable) + "]"};
  EXPECT_EQ(frame_->messages, refusals);

  // The save menu's export: nothing without an enabled route format; else
  // the save dialog with those formats, the chosen type's extension added.
  frame_->messages.clear();
  Page().OnExport(0);
  EXPECT_EQ(frame_->messages,
            std::vector<std::string>{"エクスポート可能なファイルの種別が指定されていません。"_sj});
  frame_->exportFilter = "CSV ファイル (ｶﾝﾏ区切り) (*.csv)|*.csv|"_sj + std::string("POIX ファイル (*.poix;*.poi)|*.poix;*.poi||"_sj);
  plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
    w.ChooseType(1);
    w.SetFolder(sandbox_->Path("UserData"));
    w.TypeFileName("menu");
    w.PressOk();
  });
  Page().OnExport(0);
  plat::dlg::SetFileDialogResponder({});
  EXPECT_TRUE(plat::fs::IsFile(sandbox_->Path("UserData/menu.poix")));
  EXPECT_EQ(frame_->messages.size(), 1u);

  // The route blocks new points; clearing takes it off the map.
  EXPECT_FALSE(Page().PrepareAddPoint(points[0].lon + 500, points[0].lat, false));
  Page().ClearRoute(true);
  EXPECT_FALSE(Page().IsRoutePresent());
  EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n == 0; }));
}

TEST_F(RouteSearchTest, WalkingRouteIsDrawnInItsColourWithTheReportList) {
  route_->Conditions()->OnModeChosen(route_flags::Mode::Walk);
  ASSERT_EQ(Page().Conditions().mode, route_flags::Mode::Walk);
  Click(400, 300);
  Click(470, 360);
  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  EXPECT_TRUE(RoutePixelsBecome(kWalkBase, [](int n) { return n > 50; }));
  EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n == 0; }));
  const std::vector<RouteGuideItem>& guide = Page().GuideItems();
  ASSERT_GE(guide.size(), 2u);
  EXPECT_EQ(guide.front().genre, "1");
  EXPECT_EQ(guide.front().icon, "2019");
  EXPECT_TRUE(guide.front().comment.starts_with("開始地点,"_sj));
  EXPECT_EQ(guide.back().genre, "2");
  EXPECT_TRUE(guide.back().comment.starts_with("目的地点,"_sj));
  EXPECT_TRUE(Page().TollLines().empty());

  // Settings written at closing carry the walking mode.
  route_->Close();
  EXPECT_EQ(settings_->Registry().Values().searchRouteFlag & 0x30000, 0x20000);
}

// Walking guidance in the report list (the program ini shows it with
// PedestrianFlag 2): one row per point with its label icon, the kind in
// the first column and passage, structure and roof beside it, in the
// lists' row colours.
class WalkingListTest : public RouteSearchTest {
 protected:
  void BeforeSettings() override {
    std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");
    const std::size_t at = ini.find("PedestrianFlag=1");
    ASSERT_NE(at, std::string::npos);
    ini[at + 15] = '2';
    ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  }
};

TEST_F(WalkingListTest, ReportListShowsEachPointWithItsIconAndColumns) {
  route_->Conditions()->OnModeChosen(route_flags::Mode::Walk);
  Page().ToggleFold(0);
  Click(400, 300);
  Click(470, 360);
  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  const CReportListCtrl& report = Page().ReportList();
  EXPECT_TRUE(report.IsVisible());
  EXPECT_FALSE(Page().GuideList().IsVisible());
  const std::vector<RouteGuideItem>& guide = Page().GuideItems();
  ASSERT_GE(guide.size(), 2u);
  ASSERT_EQ(report.GetItemCount(), static_cast<int>(guide.size()));
  EXPECT_EQ(report.GetColumnCount(), 4);
  EXPECT_EQ(report.GetColumnTitle(3), "屋根"_sj);
  for (int row = 0; row < report.GetItemCount(); ++row) {
    const RouteGuideItem& item = guide[static_cast<std::size_t>(row)];
    const auto* record = reinterpret_cast<const tagSMYBOXDATA*>(report.GetItemData(row));
    ASSERT_NE(record, nullptr) << row;
    EXPECT_STREQ(record->cmt, item.comment.c_str());
    EXPECT_STREQ(record->mkid, item.icon.c_str());
    // The columns after the kind: the guide text's comma-separated parts.
    const std::string rest = item.comment.substr(item.comment.find(',') + 1);
    EXPECT_EQ(report.GetItemText(row, 1), rest.substr(0, rest.find(','))) << row;
  }
  EXPECT_TRUE(report.GetItemText(0, 0).starts_with("______開始地点"_sj));
  const plat::WindowImage shown = Render(Page().Handle());
  EXPECT_TRUE(painter_.Drew((1u << 24) | 2019u));  // the start's label icon
  EXPECT_TRUE(painter_.Drew((2u << 24) | 2019u));  // the goal's
  const RECT r = ClientRectIn(Page(), report.Handle());
  const int rowHeight = report.GetRowHeight();
  EXPECT_EQ(rowHeight, 16);
  const int firstRow = r.top + report.GetHeaderHeight();
  EXPECT_EQ(shown.Pixel(r.right - 30, firstRow + 6), kGridRowEven);
  EXPECT_EQ(shown.Pixel(r.right - 30, firstRow + rowHeight + 6), kGridRowOdd);
  EXPECT_GT(Count(shown, SquarePainter::kColour), 0);
}

// The three stacked panes start folded. One that unfolds where the map
// leaves no room folds the others by its rules first; a caption click
// (pressed and released at one point) toggles like the fold button.
TEST_F(RouteSearchTest, PanesFoldToMakeRoomOnTheMap) {
  CRouteConditionPage& conditions = *route_->Conditions();
  CRouteSimPage& sim = *route_->SimPage();
  EXPECT_TRUE(conditions.IsFolded());
  EXPECT_TRUE(Page().IsFolded());
  EXPECT_TRUE(sim.IsFolded());
  const int folded = conditions.ClientHeight();
  const int hc = conditions.UnfoldedHeight(), hs = Page().UnfoldedHeight(), hm = sim.UnfoldedHeight();
  ASSERT_GT(hc - 40, folded + hm + kRoomMarginForTest);
  ASSERT_GT(hs - 40, folded + hm + kRoomMarginForTest);
  // The map ends 40 pixels above where the unfolded conditions and route
  // search panes would end.
  const int top = conditions.GetWindowRect().top;
  const RECT view = view_->GetWindowRect();
  view_->Move(RECT{0, 0, view.right - view.left, (top + hc + hs - 40) - view.top});
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(plat::ctl::GetWindowRect(control_).bottom, top + hc + hs - 40);
  const auto press = [](plat::Window& pane, int id) {
    static_cast<plat::ctl::Control*>(static_cast<plat::dlg::Dialog&>(pane).GetDlgItemControl(id))
        ->SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessPendingEvents();
  };
  const auto clickCaption = [](plat::dlg::Dialog& pane, int id, POINT down, POINT up) {
    plat::ctl::Control* caption = pane.GetDlgItemControl(id);
    caption->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>((down.y << 16) | down.x));
    caption->SendMessage(WM_LBUTTONUP, 0, static_cast<LPARAM>((up.y << 16) | up.x));
    plat::Application::ProcessPendingEvents();
  };

  // The route search page fits below the folded conditions.
  press(Page(), route_ids::kFold);
  EXPECT_FALSE(Page().IsFolded());
  EXPECT_EQ(Page().GetDlgItemControl(route_ids::kFold)->GetWindowText(), "▲"_sj);
  // A click that moves between press and release is no click.
  clickCaption(conditions, route_ids::kCondCaption, POINT{5, 5}, POINT{30, 5});
  EXPECT_TRUE(conditions.IsFolded());
  // The conditions unfold: the route search page folds for them.
  clickCaption(conditions, route_ids::kCondCaption, POINT{5, 5}, POINT{5, 5});
  EXPECT_FALSE(conditions.IsFolded());
  EXPECT_TRUE(Page().IsFolded());
  EXPECT_EQ(Page().GetWindowRect().top, conditions.GetWindowRect().bottom);
  // The simulation pane fits below the folded route search page.
  press(sim, route_sim_ids::kFold);
  EXPECT_FALSE(sim.IsFolded());
  // The route search page again: too much for the simulation pane alone,
  // so the conditions fold.
  press(Page(), route_ids::kFold);
  EXPECT_FALSE(Page().IsFolded());
  EXPECT_TRUE(conditions.IsFolded());
  EXPECT_FALSE(sim.IsFolded());
  EXPECT_EQ(sim.GetWindowRect().top, Page().GetWindowRect().bottom);
  // With room, folding "when short of room" leaves it; -1 folds.
  Page().ToggleFold(1);
  EXPECT_FALSE(Page().IsFolded());
  Page().ToggleFold(-1);
  EXPECT_TRUE(Page().IsFolded());
  EXPECT_EQ(Page().GetDlgItemControl(route_ids::kFold)->GetWindowText(), "▼"_sj);
}

// A search sends at most twelve points, the twelfth as the goal: entry ends
// there, so that the last point entered is the goal sent.
TEST_F(RouteSearchTest, PointEntryStopsAtTheTwelfthPoint) {
  for (int i = 0; i < 11; ++i) Click(200 + 40 * i, 300 + (i % 2) * 30);
  EXPECT_EQ(Page().PointCount(), 11);
  CVistrel::L lon = 0, lat = 0;
  view_->Vistrel().GetRubberPoint(10, &lon, &lat);
  EXPECT_TRUE(Page().PrepareAddPoint(lon + 1000, lat, true));  // the goal may still come
  EXPECT_TRUE(Page().PrepareAddPoint(lon + 1000, lat, false));
  Click(700, 500);
  ASSERT_EQ(Page().PointCount(), 12);
  view_->Vistrel().GetRubberPoint(11, &lon, &lat);
  EXPECT_FALSE(Page().PrepareAddPoint(lon + 1000, lat, false));
  EXPECT_FALSE(Page().PrepareAddPoint(lon + 1000, lat, true));

  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  tagSROUTECOND sent{};
  ASSERT_TRUE(Page().GetSearchedConditions(&sent)) << testing::PrintToString(frame_->messages);
  EXPECT_EQ(sent.viaCount, 10);
  EXPECT_EQ(sent.edx, lon);
  EXPECT_EQ(sent.edy, lat);
}

// The service refusing the route: the question, and with No the points
// stay for editing.
TEST_F(RouteSearchTest, RefusedRouteAsksAndKeepsThePointsOnNo) {
  routes_->SetCode(0x3018001);
  Click(350, 300);
  Click(500, 420);
  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_FALSE(Page().IsRoutePresent());
  ASSERT_EQ(frame_->messages.size(), 1u);
  EXPECT_EQ(frame_->messages[0],
            std::string("検索に失敗しました。"_sj) + "検索ポイントが近いのでもう一度指定しなおしてください。"_sj +
                "\n探索点をクリアしてもよろしいですか？"_sj);
  EXPECT_EQ(Page().PointCount(), 2);
  EXPECT_TRUE(Page().IsPointEntry());
  tagSROUTECOND sent{};
  EXPECT_FALSE(Page().GetSearchedConditions(&sent));
  EXPECT_EQ(Page().ExportRoute(sandbox_->Path("UserData/none.csv"), ".csv"), parsora::kErrBadArg);
  EXPECT_EQ(frame_->messages.back(), std::string("ルート検索が正しく実行されていません。"_sj));
}

// The traffic option: a route with current traffic asks the main frame for
// the traffic of now; a predicted one for the chosen time, and with the
// shifted times wanted two more requests run 30 minutes before and after.
TEST_F(RouteSearchTest, TrafficRouteRequestsTrafficAndTheShiftedTimes) {
  const struct {
    bool predicted, shifted;
    int mode;
    std::vector<std::string> sent;  // odt and tma of each request
  } cases[] = {
      {false, false, 0, {"odt=b702|"}},
      {true, true, 1, {"odt=b702|tma=202701151230", "odt=8502|tma=202701151200", "odt=8502|tma=202701151300"}},
  };
  // A fixed today keeps the chosen time inside the allowed year.
  plat::SetLocalTimeSource([] { return plat::LocalTime{2027, 1, 10, 9, 0, 0}; });
  struct Restore {
    ~Restore() { plat::SetLocalTimeSource(nullptr); }
  } restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Page().ClearRoute(true);
    service_.ClearRequests();
    frame_->trafficRequests.clear();
    CRouteConditions& cond = Page().Conditions();
    cond.traffic = true;
    cond.predicted = c.predicted;
    cond.alsoShifted = c.shifted;
    cond.chosen = LocalTimeSerial(plat::LocalTime{2027, 1, 15, 12, 30, 0});
    Click(350, 300);
    Click(500, 420);
    Page().DecideOrCancel();
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
    std::vector<std::string> sent;
    for (const testservice::RecordedRequest& r : service_.Requests()) {
      if (!r.path.ends_with("SrchRoute.cgi")) continue;
      const auto key = [&](const std::string& name) {
        const std::size_t at = r.query.find("&" + name + "=");
        return at == std::string::npos ? std::string() : r.query.substr(at + 1, r.query.find('&', at + 1) - at - 1);
      };
      sent.push_back(key("odt") + "|" + key("tma"));
    }
    EXPECT_EQ(sent, c.sent);
    ASSERT_EQ(frame_->trafficRequests.size(), 1u);
    EXPECT_EQ(frame_->trafficRequests[0].first, c.mode);
    if (c.predicted) EXPECT_EQ(frame_->trafficRequests[0].second.hour * 60 + frame_->trafficRequests[0].second.minute, 750);
    tagSROUTECOND last{};
    ASSERT_TRUE(Page().GetSearchedConditions(&last));
    EXPECT_EQ(last.odt, 0xb702);  // the shifted requests leave the base conditions
    EXPECT_EQ(Page().GuideItems().empty(), false);
  }
}

// A searched route saved as a route file and a favourite, shown again from
// its file without a search, and searched again when its file is missing or
// its favourite names a file outside the folder (the answer becomes its new
// file).
// "未来の渋滞予測": the conditions pane's date and time pickers start at now
// + 30 minutes, take the picked date and time within now + 30 minutes ..
// one year on, and the search sends the picked time.
TEST_F(RouteSearchTest, FutureTrafficTimeIsPickedInTheConditionsPane) {
  plat::SetLocalTimeSource([] { return plat::LocalTime{2027, 1, 10, 9, 0, 0}; });
  struct Restore {
    ~Restore() { plat::SetLocalTimeSource(nullptr); }
  } restore;
  CRouteConditionPage& pane = *route_->Conditions();
  pane.ToggleFold(0);
  Page().Conditions().ResetTrafficOption(false);
  pane.ShowConditions();
  plat::ctl::DateTimePicker& date = pane.DatePicker();
  plat::ctl::DateTimePicker& time = pane.TimePicker();
  EXPECT_EQ(date.ShownText(), "2027/01/10");
  EXPECT_EQ(time.ShownText(), "09:30");
  EXPECT_FALSE(date.IsEnabled());
  const auto click = [&](int id) {
    pane.GetDlgItemControl(id)->SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessPendingEvents();
  };
  click(route_ids::kTraffic);
  EXPECT_FALSE(date.IsEnabled());  // "現在の渋滞情報" first
  click(route_ids::kTrafficFuture);
  // The traffic radios and the travel mode radios are groups of their own.
  EXPECT_EQ(static_cast<plat::ctl::Button*>(pane.GetDlgItemControl(route_ids::kCar))->GetCheck(), 1);
  EXPECT_EQ(static_cast<plat::ctl::Button*>(pane.GetDlgItemControl(route_ids::kTrafficNow))->GetCheck(), 0);
  EXPECT_TRUE(date.IsEnabled());
  EXPECT_TRUE(time.IsEnabled());
  // What the pickers tell the pane when the user picks.
  const auto pick = [&](plat::ctl::DateTimePicker& picker, plat::LocalTime t) {
    NMDATETIMECHANGE nm{};
    nm.nmhdr = NMHDR{picker.Handle(), static_cast<UINT_PTR>(picker.GetDlgCtrlID()), DTN_DATETIMECHANGE};
    nm.st = t;
    pane.SendMessage(WM_NOTIFY, static_cast<WPARAM>(picker.GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
  };
  const auto chosen = [&] { return date.ShownText() + " " + time.ShownText(); };
  pick(time, plat::LocalTime{2027, 1, 10, 9, 0, 0});  // before now + 30 minutes
  EXPECT_EQ(chosen(), "2027/01/10 09:30");
  pick(date, plat::LocalTime{2028, 5, 1, 0, 0, 0});  // past one year on
  EXPECT_EQ(chosen(), "2028/01/10 09:00");
  pick(date, plat::LocalTime{2027, 1, 15, 0, 0, 0});
  pick(time, plat::LocalTime{2000, 1, 1, 12, 30, 0});
  EXPECT_EQ(chosen(), "2027/01/15 12:30");
  // Enter, which ends the typing in a picker, and Escape leave the pane.
  pane.SendMessage(WM_COMMAND, IDOK, 0);
  pane.SendMessage(WM_COMMAND, IDCANCEL, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(pane.IsVisible());

  Click(350, 300);
  Click(500, 420);
  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  tagSROUTECOND sent{};
  ASSERT_TRUE(Page().GetSearchedConditions(&sent));
  EXPECT_STREQ(sent.tma, "202701151230");
  ASSERT_EQ(frame_->trafficRequests.size(), 1u);
  EXPECT_EQ(frame_->trafficRequests[0].first, 1);
  EXPECT_EQ(frame_->trafficRequests[0].second.day, 15);
  EXPECT_EQ(frame_->trafficRequests[0].second.hour, 12);
  // After the search the pane (pickers included) is on again.
  EXPECT_TRUE(date.IsEnabled());
}

TEST_F(RouteSearchTest, SavedRouteIsShownFromItsFileOrSearchedAgain) {
  SavedRoutesOfPage routes(Page(), sandbox_->Path("cache"));
  CSavedRouteList& saved = routes.list;

  Click(350, 300);
  Click(500, 420);
  DoubleClick(600, 330);
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  const std::vector<tagSROUTEPOINT> points = Page().RoutePoints();
  EXPECT_TRUE(RouteSaveMenu(Page().CurrentConditions().stx != 0, true)[1].enabled);
  ASSERT_TRUE(Page().SaveShownRoute("ルート1"_sj));
  EXPECT_FALSE(RouteSaveMenu(Page().CurrentConditions().stx != 0, true)[1].enabled);  // saved: not again
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Routes()[0].file, "Route000.dat");
  const std::string file = saved.FilePath(saved.Routes()[0]);
  ASSERT_FALSE(file.empty());

  const auto searches = [&] {
    int n = 0;
    for (const testservice::RecordedRequest& r : service_.Requests()) n += r.path.ends_with("SrchRoute.cgi");
    return n;
  };
  const struct {
    const char* name;
    std::string url;  // the favourite's file name before opening; "" keeps it
    bool removeFile;
    int searches;
    bool damage = false;  // good bytes, then garbage
    bool held = false;    // every name for a kept file taken
  } cases[] = {
      {"stored file", "", false, 0},
      {"file missing", "", true, 1},
      {"file name outside the folder", "../RouteResult/RouteResult.dat", false, 1},
      {"damaged file", "", false, 1, true},
      {"damaged file that cannot be kept aside", "", false, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeFile) ASSERT_TRUE(plat::fs::RemoveFile(saved.FilePath(saved.Routes()[0])));
    std::string damaged;
    if (c.damage) {
      damaged = saved.FilePath(saved.Routes()[0]);
      std::string bytes;
      ASSERT_TRUE(plat::fs::ReadFile(damaged, bytes));
      bytes = bytes.substr(0, 8) + std::string(bytes.size(), '\x5a');
      ASSERT_TRUE(plat::fs::WriteFileAtomic(damaged, bytes));
      for (int n = 1; c.held && n < 1000; ++n)
        ASSERT_TRUE(plat::fs::WriteFileAtomic(damaged + ".damaged" + (n == 1 ? std::string() : std::to_string(n)), "x"));
      frame_->messages.clear();
    }
    if (!c.url.empty()) {
      tagSSAVEDROUTE changed = saved.Routes()[0];
      changed.file = c.url;
      ASSERT_TRUE(saved.UpdateRoute(changed, 1));
    }
    const std::string outside = sandbox_->Path("cache/RouteResult/RouteResult.dat");
    std::string outsideBefore;
    plat::fs::ReadFile(outside, outsideBefore);
    Page().ClearRoute(true);
    EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n == 0; }));
    service_.ClearRequests();
    const tagSSAVEDROUTE route = saved.Routes()[0];
    ASSERT_TRUE(Page().OpenSavedRoute(&route)) << testing::PrintToString(frame_->messages);
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
    EXPECT_EQ(searches(), c.searches);
    EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n > 100; }));
    EXPECT_EQ(Page().routeName, std::string("ルート1"_sj));
    EXPECT_EQ(Page().CurrentConditions().stx, points[0].lon);
    const std::vector<tagSROUTEPOINT> shown = Page().RoutePoints();
    ASSERT_EQ(shown.size(), points.size());
    EXPECT_EQ(shown[2].lat, points[2].lat);
    EXPECT_FALSE(Page().GuideItems().empty());
    // The route has a file in the folder again; nothing outside was touched
    // (the route client's own result aside).
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_TRUE(IsSavedRouteFileName(saved.Routes()[0].file));
    EXPECT_FALSE(saved.FilePath(saved.Routes()[0]).empty());
    if (c.damage) {
      // Told, naming the copy, and kept aside under another name (or, when
      // no name is free, left where it is); the route has a new file.
      const std::string told = "保存されたルートのファイルを読み込めませんでした。\r\n"_sj +
                               (c.held ? "元のファイルはそのまま残してあります。\r\n"_sj + damaged
                                       : "元のファイルは次の名前で残しました。\r\n"_sj + damaged + ".damaged");
      EXPECT_EQ(std::count(frame_->messages.begin(), frame_->messages.end(), told), 1)
          << testing::PrintToString(frame_->messages);
      std::string aside, now;
      EXPECT_TRUE(plat::fs::ReadFile(c.held ? damaged : damaged + ".damaged", aside));
      EXPECT_EQ(aside.substr(8, 4), "ZZZZ");
      if (c.held) EXPECT_NE(saved.FilePath(saved.Routes()[0]), damaged);
      EXPECT_TRUE(plat::fs::ReadFile(saved.FilePath(saved.Routes()[0]), now));
      EXPECT_NE(now, aside);  // the answer's file, the damaged one kept apart
    }
    if (c.searches == 0) {
      std::string outsideAfter;
      plat::fs::ReadFile(outside, outsideAfter);
      EXPECT_EQ(outsideAfter, outsideBefore);
    }
  }

  // A full disk: the route searched again is shown from the answer, and
  // the user is told once, with the path, that its file was not written.
  struct DiskRoom {
    ~DiskRoom() { plat::fs::SetFullDiskForTest(""); }
  } room;
  plat::fs::SetFullDiskForTest(saved.Folder());
  ASSERT_TRUE(plat::fs::RemoveFile(saved.FilePath(saved.Routes()[0])));
  frame_->messages.clear();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round == 2) plat::fs::SetFullDiskForTest("");  // room again: the answer is stored
    Page().ClearRoute(true);
    EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n == 0; }));
    const tagSSAVEDROUTE route = saved.Routes()[0];
    ASSERT_TRUE(Page().OpenSavedRoute(&route)) << testing::PrintToString(frame_->messages);
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_TRUE(Page().IsRoutePresent());
    EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n > 100; }));
  }
  const auto toldUnwritten = std::count_if(frame_->messages.begin(), frame_->messages.end(), [&](const std::string& m) {
    return m.rfind(std::string("ルートを保存できませんでした。\r\n"_sj) + saved.Folder(), 0) == 0;
  });
  EXPECT_EQ(toldUnwritten, 1) << testing::PrintToString(frame_->messages);
  EXPECT_FALSE(saved.FilePath(saved.Routes()[0]).empty());

  // Deleting the saved route on display clears it from the map.
  bool shownDeleted = false;
  ASSERT_TRUE(saved.DeleteRoutes({&saved.Routes()[0]}, Page().CurrentConditions(), &shownDeleted));
  EXPECT_TRUE(shownDeleted);
}

}  // namespace

namespace {

// The summary pane's buttons through a route's life: hints and the open
// button only at first; clear with one point, decide with two; while the
// search runs only the decide button (reading "検索中止"); with the route
// shown save and clear; the save menu offers "ﾙｰﾄ保存" until the route is
// saved; the clear button goes back to the start.
TEST_F(RouteSearchTest, SummaryPaneButtonsFollowTheRoute) {
  using namespace route_palette_ids;
  CRoutePalette& palette = *route_->Palette();
  const auto states = [&] {
    std::string s;
    for (const int id : {kDecide, kClear, kOpen, kSave}) s += palette.Button(id).IsEnabled() ? '1' : '0';
    return s;
  };
  const RouteSummaryLines hints = RouteHintLines();
  EXPECT_EQ(palette.Line(0).GetWindowText(), hints.line1);
  EXPECT_EQ(palette.Line(2).GetWindowText(), hints.line3);
  EXPECT_EQ(states(), "0010");

  Click(350, 300);
  EXPECT_EQ(states(), "0110");
  Click(500, 420);
  EXPECT_EQ(states(), "1110");
  palette.Button(kDecide).SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(Page().IsSearching());
  EXPECT_EQ(states(), "1000");
  EXPECT_EQ(palette.Button(kDecide).GetWindowText(), std::string("検索中止"_sj));
  EXPECT_EQ(palette.Line(1).GetWindowText().substr(0, 6), std::string("検索中"_sj));
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  EXPECT_EQ(states(), "1111");
  EXPECT_EQ(palette.Button(kDecide).GetWindowText(), std::string("ﾙｰﾄの決定"_sj));
  EXPECT_EQ(palette.Line(0).GetWindowText().substr(0, 6), std::string("距離："_sj));
  EXPECT_GT(palette.Record().length, 0);

  // The save menu opens below its button; a choice closes it and reaches
  // the panes ("ﾙｰﾄ保存": refused at the favourites limit, else the name
  // dialog with the first free default name).
  SavedRoutesOfPage routes(Page(), sandbox_->Path("cache"));
  CSavedRouteList& saved = routes.list;
  route_->SetSavedRoutes(&saved);
  std::vector<std::pair<int, int>> choices;
  palette.onMenuChoice = [&](int menu, int index) {
    choices.emplace_back(menu, index);
    route_->OnMenuChoice(menu, index);
  };
  const auto saveItemEnabled = [&] {
    palette.Button(kSave).SendMessage(BM_CLICK, 0, 0);
    EXPECT_NE(palette.Menu(), nullptr);
    if (palette.Menu() == nullptr) return false;
    EXPECT_EQ(palette.Menu()->ChoiceButton(1).GetWindowText(), std::string("ﾙｰﾄ保存"_sj));
    return palette.Menu()->ChoiceButton(1).IsEnabled();
  };
  const auto chooseSave = [&] {
    choices.clear();
    EXPECT_TRUE(saveItemEnabled());
    if (palette.Menu() != nullptr) palette.Menu()->ChoiceButton(1).SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessEventsUntil([&] { return !choices.empty(); }, 60000);
    EXPECT_EQ(palette.Menu(), nullptr);
    EXPECT_EQ(choices, (std::vector<std::pair<int, int>>{{1, 1}}));
  };
  frame_->favouritesLimit = 5;
  frame_->messages.clear();
  chooseSave();
  ASSERT_EQ(frame_->messages.size(), 1u);
  EXPECT_TRUE(frame_->messages[0].starts_with("お気に入りのデータが 5件登録されました。"_sj)) << frame_->messages[0];
  EXPECT_EQ(saved.Count(), 0);

  frame_->favouritesLimit = 0;
  std::string proposed;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = static_cast<CRouteNameDlg&>(d);
    proposed = dlg.Edit().GetWindowText();
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    return IDCANCEL;
  });
  chooseSave();
  plat::dlg::SetModalDialogResponder({});
  EXPECT_EQ(proposed, std::string("ルート1"_sj));
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Routes()[0].name, std::string("ルート1"_sj));
  EXPECT_FALSE(saveItemEnabled());  // saved: not again
  palette.CloseMenu();
  Page().SetSavedRoutes(nullptr);

  palette.Button(kClear).SendMessage(BM_CLICK, 0, 0);
  EXPECT_FALSE(Page().IsRoutePresent());
  EXPECT_EQ(states(), "0010");
  EXPECT_EQ(palette.Line(0).GetWindowText(), hints.line1);
  palette.onMenuChoice = nullptr;
}

// The imported route list after an import: one row per imported route with
// its save state; its search runs the car route through the route's points
// (the conditions from the stored settings), and a route kept by its file's
// retention mode cannot be saved from the save menu afterwards. A failed
// read shows the code and no list; the main window is enabled either way.
TEST_F(RouteSearchTest, ImportedRouteListSearchesTheChosenRoute) {
  frame_->imported = {ImportedRoute("kept", 3, 1), ImportedRoute("free", 2, 0)};
  frame_->importCode = 0x1000005;
  int shown = 0;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    ++shown;
    return IDCANCEL;
  });
  parent_.Enable(false);
  route_->ShowImportRouteList();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(frame_->messages, std::vector<std::string>{"ルート情報を正常にインポートできませんでした。[1000005]"_sj});
  EXPECT_TRUE(parent_.IsEnabled());

  frame_->importCode = 0;
  frame_->messages.clear();
  std::vector<std::string> rows;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportRouteListDlg&>(d);
    EXPECT_EQ(dlg.Status().GetWindowText(), "お気に入り 4 件  ﾙｰﾄ 1 件  "_sj);
    for (int i = 0; i < dlg.List().GetItemCount(); ++i) rows.push_back(dlg.List().GetItemText(i, 0) + "/" + dlg.List().GetItemText(i, 1));
    dlg.SearchButton().SendMessage(BM_CLICK, 0, 0);  // the first row, "kept"
    EXPECT_TRUE(Page().IsSearching());
    EXPECT_TRUE(WaitForAnswer());
    dlg.GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    return IDOK;
  });
  parent_.Enable(false);
  route_->ShowImportRouteList();
  plat::dlg::SetModalDialogResponder({});
  EXPECT_EQ(rows, (std::vector<std::string>{"kept/不可"_sj, "free/可"_sj}));
  EXPECT_TRUE(parent_.IsEnabled());
  EXPECT_EQ(frame_->importClears, 1);
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  tagSROUTECOND searched{};
  ASSERT_TRUE(Page().GetSearchedConditions(&searched));
  EXPECT_EQ(searched.stx, frame_->imported[0].points[0].lon);
  EXPECT_EQ(searched.viaCount, 1);
  EXPECT_EQ(searched.edy, frame_->imported[0].points[2].lat);
  EXPECT_EQ(route_->Conditions()->PointList().GetCount(), 3);
  EXPECT_EQ(Page().CurrentConditions().stx, 1);
  EXPECT_EQ(Page().CurrentConditions().sty, 1);
}

// A route through given points (the imported route list's search, by car)
// switches the travel mode as the user's switch does: the guidance shows in
// the car list and the simulation offers the car speeds.
TEST_F(RouteSearchTest, ASearchThroughPointsSwitchesTheListsToItsMode) {
  route_->Conditions()->OnModeChosen(route_flags::Mode::Walk);
  ASSERT_EQ(Page().ListMode(), 2);
  ASSERT_EQ(route_->SimPage()->SpeedBox().GetCount(), 10);
  const tagSREGROUTEDATA imported = ImportedRoute("r", 3);
  std::vector<tagSROUTEPOINT> points;
  for (int i = 0; i < imported.pointCount; ++i) points.push_back({imported.points[i].lon, imported.points[i].lat});
  route_->SearchRouteByPoints(points);
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  EXPECT_EQ(Page().Conditions().mode, route_flags::Mode::Car);
  EXPECT_EQ(Page().ListMode(), 1);
  EXPECT_TRUE(Page().GuideList().IsWindowVisible());
  EXPECT_GT(Page().GuideList().GetCount(), 0);
  EXPECT_FALSE(Page().ReportList().IsWindowVisible());
  EXPECT_EQ(route_->SimPage()->SpeedBox().GetCount(), 18);
}

// Several imported routes chosen at once: "ルート保存" saves each of them
// into the saved routes (the last chosen first), the route search takes
// one route at a time, and a double click on a row searches its route.
TEST_F(RouteSearchTest, ImportedRoutesAreSavedTogetherAndSearchedOneAtATime) {
  SavedRoutesOfPage routes(Page(), sandbox_->Path("cache"));
  CSavedRouteList& saved = routes.list;
  route_->SetSavedRoutes(&saved);
  frame_->imported = {ImportedRoute("east", 2), ImportedRoute("west", 3), ImportedRoute("north", 2)};
  bool saveForTwo = false, searchForTwo = true;
  std::vector<std::string> rows;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportRouteListDlg&>(d);
    plat::ctl::ListView& list = dlg.List();
    const auto notify = [&](UINT code) {
      NMHDR hdr{list.Handle(), static_cast<UINT_PTR>(kRouteList), code};
      dlg.SendMessage(WM_NOTIFY, kRouteList, reinterpret_cast<LPARAM>(&hdr));
    };
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);  // "east" and "north"
    notify(LVN_ITEMCHANGED);
    saveForTwo = dlg.SaveButton().IsEnabled();
    searchForTwo = dlg.SearchButton().IsEnabled();
    notify(NM_DBLCLK);  // a double click that keeps both rows (with Ctrl)
    EXPECT_FALSE(Page().IsSearching());
    dlg.SaveButton().SendMessage(BM_CLICK, 0, 0);
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i, 0) + "/" + list.GetItemText(i, 1));
    // A double click on "west" alone searches it.
    RECT west{};
    EXPECT_TRUE(list.GetItemRect(1, &west));
    const LPARAM at = static_cast<LPARAM>((((west.top + west.bottom) / 2) << 16) | (west.left + 4));
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(Page().IsSearching());
    EXPECT_TRUE(WaitForAnswer());
    dlg.GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    return IDOK;
  });
  route_->ShowImportRouteList();
  plat::dlg::SetModalDialogResponder({});
  route_->SetSavedRoutes(nullptr);

  EXPECT_TRUE(saveForTwo);
  EXPECT_FALSE(searchForTwo);
  EXPECT_EQ(frame_->messages, (std::vector<std::string>{"ルート検索は１件ずつしか実行できません。"_sj,
                                                       "ルート情報を 2 件登録しました。"_sj}));
  EXPECT_EQ(rows, (std::vector<std::string>{"east/済"_sj, "west/可"_sj, "north/済"_sj}));
  ASSERT_TRUE(saved.LoadList());
  std::vector<std::string> names;
  for (const tagSSAVEDROUTE& r : saved.Routes()) names.push_back(r.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"east", "north"}));
  tagSROUTECOND searched{};
  ASSERT_TRUE(Page().GetSearchedConditions(&searched));
  EXPECT_EQ(searched.viaCount, 1);  // "west": three points
}

// The conditions pane: reversing the points and switching the travel mode
// while a route is shown drop the route and keep the points for editing.
TEST_F(RouteSearchTest, ConditionsPaneEditsPointsAndDropsTheShownRoute) {
  Click(350, 300);
  Click(500, 420);
  Click(600, 330);
  CRouteConditionPage& pane = *route_->Conditions();
  EXPECT_EQ(pane.PointList().GetCount(), 3);
  ASSERT_NE(pane.PointList().RowRecord(2), nullptr);
  EXPECT_STREQ(pane.PointList().RowRecord(0)->title, "開始地点"_sj);
  EXPECT_STREQ(pane.PointList().RowRecord(2)->title, "目的地点"_sj);
  const std::vector<tagSROUTEPOINT> before = Page().RoutePoints();
  pane.OnListButton(route_ids::kReverse);
  const std::vector<tagSROUTEPOINT> reversed = Page().RoutePoints();
  ASSERT_EQ(reversed.size(), 3u);
  EXPECT_EQ(reversed[0].lon, before[2].lon);
  EXPECT_EQ(reversed[2].lat, before[0].lat);

  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  EXPECT_EQ(Page().GetSearchedConditions(nullptr), false);
  pane.OnModeChosen(route_flags::Mode::Walk);
  EXPECT_FALSE(Page().IsRoutePresent());
  EXPECT_EQ(Page().RoutePoints().size(), 3u);
  EXPECT_TRUE(Page().IsPointEntry());
  EXPECT_TRUE(RoutePixelsBecome(kCarBase, [](int n) { return n == 0; }));
  EXPECT_EQ(Page().ListMode(), 2);
}

}  // namespace

namespace {

class ProgramSavedRoutesTest : public favtest::StoreFixture {};

// The program's list: bound to the favourites store and the cache folder
// when the store is read (and loaded from it), then following the folder
// the cache settings move it to.
TEST_F(ProgramSavedRoutesTest, ListFollowsStoreAndFolder) {
  tagSMYBOXADD add{};
  favtest::Set(add.gnrcd, "A1100");
  favtest::Set(add.subgnr, "99");
  favtest::Set(add.title, "kept");
  favtest::Set(add.rtsearch, "stx=1&sty=2&edx=3&edy=4");
  ASSERT_EQ(store_.AddObject(add), 1);
  CRouteLinks links;
  links.BindSavedRoutes(&store_, owner_.cacheFolder);
  CSavedRouteList& saved = links.SavedRoutes();
  EXPECT_EQ(saved.Folder(), plat::fs::Join(owner_.cacheFolder, "RouteResult/SaveData"));
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Routes()[0].name, "kept");
  const std::string moved = sandbox_->Path("moved/RouteResult/SaveData");
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(moved)));  // the map control's route folder
  links.SetSavedRouteFolder(moved);
  EXPECT_EQ(saved.Folder(), moved);
  const std::string result = sandbox_->Path("RouteResult.dat");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(result, "route bytes"));
  tagSROUTECOND car{};
  car.stx = car.sty = 5;
  ASSERT_TRUE(saved.SaveRoute("new", &car, 1, result));
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(moved, "Route000.dat")));
}

}  // namespace

namespace {

// The route simulation pane and the guide pop-up over a car route searched
// from the local test service: steps at the chosen speed, the map centred
// on each step, crossing pictures within their start distance, the closed
// pop-up, pausing, stopping, the goal and the speed box.
class RouteSimulationTest : public RouteSearchTest {
 protected:
  void SetUp() override {
    RouteSearchTest::SetUp();
    if (HasFatalFailure()) return;
    Click(350, 300);
    Click(500, 420);
    DoubleClick(600, 330);
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
    ASSERT_NE(route_->SimPage(), nullptr);
    ASSERT_NE(route_->GuidePopup(), nullptr);
  }
  CRouteSimPage& Sim() { return *route_->SimPage(); }
  CRouteSimulation& State() { return route_->SimPage()->Simulation(); }
  CRouteGuidePopup& Popup() { return *route_->GuidePopup(); }
  CVistrel& Map() { return view_->Vistrel(); }
  std::string Text(int id) { return Sim().GetDlgItemControl(id)->GetWindowText(); }
  bool Enabled(int id) { return Sim().GetDlgItemControl(id)->IsEnabled(); }
  void SetChecks(bool crossings, bool guidance) {
    using namespace route_sim_ids;
    for (auto [id, on] : {std::pair{kCrossings, crossings}, std::pair{kGuidance, guidance}}) {
      auto* box = static_cast<plat::ctl::Button*>(Sim().GetDlgItemControl(id));
      if ((box->GetCheck() == 1) == on) continue;
      box->SetCheck(on ? 1 : 0);
      Sim().OnCheck(id);
    }
  }
  // Whether the pop-up stays shown once it is painted: painting closes a
  // pop-up whose picture the control does not draw.
  bool PopupShown() {
    if (Popup().IsWindowVisible()) {
      plat::WindowImage painted;
      plat::RenderWindow(Popup().Handle(), &painted);
    }
    return Popup().IsWindowVisible();
  }
};

TEST_F(RouteSimulationTest, StepsAlongTheRouteAndCentresTheMap) {
  using namespace route_sim_ids;
  EXPECT_TRUE(Sim().IsFolded());
  EXPECT_EQ(Sim().GetWindowRect().top, Page().GetWindowRect().bottom);
  EXPECT_TRUE(Enabled(kPlay));
  EXPECT_FALSE(Enabled(kStop));
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_EQ(Text(kUnit), "km/h");
  EXPECT_EQ(Sim().SpeedBox().GetCount(), 18);
  // Unfolded, its buttons show over the frame (dark caption pixels).
  Sim().ToggleFold(0);
  ASSERT_FALSE(Sim().IsFolded());
  const plat::WindowImage pane = Render(Sim().Handle());
  const RECT play = ClientRectIn(Sim(), Sim().GetDlgItemControl(kPlay)->Handle());
  int dark = 0;
  for (int y = play.top; y < play.bottom; ++y)
    for (int x = play.left; x < play.right; ++x) dark += GetRValue(pane.Pixel(x, y)) < 100;
  EXPECT_GT(dark, 0);

  Sim().SpeedBox().SetWindowText("60");
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  EXPECT_EQ(Sim().PlayState(), CRouteSimPage::kPlaying);
  EXPECT_EQ(Text(kPlay), "∥"_sj);
  EXPECT_TRUE(Enabled(kStop) && Enabled(kNext) && Enabled(kPrevious));
  EXPECT_NE(Map().GetExecMode() & 0x80, 0);
  EXPECT_DOUBLE_EQ(State().distance, 0.0);

  // 60 km/h: 16.67 m a second; 1 km/h: 0.28 m; the map follows the position.
  for (int i = 0; i < 3; ++i) Sim().OnStepTimer();
  EXPECT_NEAR(State().distance, 50.0, 1e-9);
  Sim().SpeedBox().SetWindowText("1");
  Sim().OnStepTimer();
  EXPECT_NEAR(State().distance, 50.0 + 1000.0 / 3600.0, 1e-9);
  EXPECT_NE(State().lon, 0);
  EXPECT_EQ(Map().GetLongitude(), State().lon);
  EXPECT_EQ(Map().GetLatitude(), State().lat);

  // An empty speed moves nothing; leaving the box while running makes it "1".
  Sim().SpeedBox().SetWindowText("");
  const double before = State().distance;
  Sim().OnStepTimer();
  EXPECT_DOUBLE_EQ(State().distance, before);
  plat::SendMessage(Sim().Handle(), WM_COMMAND, MakeWParam(kSpeed, CBN_KILLFOCUS), 0);
  EXPECT_EQ(Sim().SpeedBox().GetWindowText(), "1");

  // Paused: the steps stand still; playing again goes on.
  Sim().OnPlay();
  EXPECT_EQ(Sim().PlayState(), CRouteSimPage::kPaused);
  EXPECT_EQ(Text(kPlay), "＞ 再生"_sj);
  const double paused = State().distance;
  Sim().OnStepTimer();
  EXPECT_DOUBLE_EQ(State().distance, paused);
  Sim().OnPlay();
  EXPECT_EQ(Sim().PlayState(), CRouteSimPage::kPlaying);

  // What the frame asks before it changes the route or the map.
  EXPECT_TRUE(route_->Simulating());

  // Stop: back to the start of the guidance list, the control's state reset.
  Sim().OnStopButton();
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_EQ(Map().GetExecMode() & 0x80, 0);
  EXPECT_EQ(Sim().PlayState(), CRouteSimPage::kStopped);
  EXPECT_EQ(Page().SelectedGuideIndex(), 0);
  EXPECT_FALSE(Enabled(kStop));
  EXPECT_FALSE(route_->Simulating());
  EXPECT_TRUE(frame_->messages.empty()) << testing::PrintToString(frame_->messages);

  // The frame's stop, and closing the route panes while one runs.
  Sim().OnPlay();
  ASSERT_TRUE(route_->Simulating());
  EXPECT_TRUE(route_->StopSimulation());
  EXPECT_FALSE(route_->Simulating());
  Sim().OnPlay();
  ASSERT_TRUE(route_->Simulating());
  route_->Close();
  EXPECT_EQ(Map().GetExecMode() & 0x80, 0);
  EXPECT_FALSE(route_->Simulating());
  EXPECT_FALSE(route_->StopSimulation());
}

TEST_F(RouteSimulationTest, GuidePopupShowsTheCrossingAheadWithinItsDistance) {
  SetChecks(true, false);
  EXPECT_EQ(Map().GetExecMode() & 0x140, 0x40);
  Sim().SpeedBox().SetWindowText("60");
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  // Paused: the test moves the simulation itself, and no timer step comes
  // between its moves however long they take.
  Sim().OnPlay();
  ASSERT_EQ(Sim().PlayState(), CRouteSimPage::kPaused);

  // The first crossing at least 20 m on from a point of the route, as the
  // control reports it; `at` is its distance from the start.
  CVistrel::L lon = 0, lat = 0, ahead = 0, number = -1, kind = 0, from = 0;
  std::string text;
  for (;;) {
    ASSERT_EQ(Map().GetRouteSimInfo(from, 1, &lon, &lat, &ahead, &number, &kind, &text), 1);
    ASSERT_GE(number, 0) << "no crossing 20 m on from another";
    if (ahead > 20) break;
    from += ahead + 1;
  }
  ASSERT_EQ(kind, 8);
  const CVistrel::L at = from + ahead;
  const int limit = static_cast<int>(ahead) / 2;
  State().crossDistance = limit;

  // Exactly at the start distance: no picture; one metre closer: shown.
  // In the right half of the screen the pop-up keeps its right edge.
  const int screen = plat::ctl::GetSystemMetrics(SM_CXSCREEN);
  Popup().MoveWindow(RECT{screen - 400, 100, screen - 140, 400});
  State().distance = static_cast<double>(at - limit);
  ASSERT_EQ(State().Step(), CRouteSimulation::kMoved);
  EXPECT_FALSE(PopupShown());
  State().distance += 1;
  ASSERT_EQ(State().Step(), CRouteSimulation::kMoved);
  EXPECT_TRUE(PopupShown());  // the control drew the picture
  EXPECT_EQ(Popup().WindowRect().right, screen - 140);
  EXPECT_EQ(Popup().WindowRect().top, 100);
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(Popup().Handle(), &image));
  std::set<COLORREF> colours;
  for (int y = 10; y < image.height / 2; ++y)
    for (int x = 10; x < image.width - 10; ++x) colours.insert(image.Pixel(x, y));
  EXPECT_GT(colours.size(), 3u);
  EXPECT_EQ(Popup().CurrentPoint(), number);
  EXPECT_EQ(Popup().CurrentKind(), 8);
  EXPECT_EQ(Popup().GetWindowText(), "交差点拡大表示"_sj);
  const RECT shown = Popup().WindowRect();
  EXPECT_EQ(shown.right - shown.left, 254);
  EXPECT_EQ(shown.bottom - shown.top, 268);

  // In the left half it keeps its left edge.
  Popup().MoveWindow(RECT{20, 50, 300, 400});
  Popup().ShowGuidePoint(-1, 0);
  EXPECT_EQ(Popup().WindowRect().left, 20);
  EXPECT_EQ(Popup().WindowRect().right, 20 + 254);

  // With guidance pictures only, a crossing opens nothing.
  SetChecks(false, true);
  ASSERT_EQ(State().Step(), CRouteSimulation::kMoved);
  EXPECT_FALSE(PopupShown());
  SetChecks(true, false);
  ASSERT_EQ(State().Step(), CRouteSimulation::kMoved);
  EXPECT_TRUE(PopupShown());

  // Closed by the user: it stays closed until the point is passed.
  Popup().ClosePopup();
  EXPECT_EQ(State().closedPoint, number);
  State().distance += 1;
  ASSERT_EQ(State().Step(), CRouteSimulation::kMoved);
  EXPECT_FALSE(PopupShown());
  State().distance = static_cast<double>(at) + 1;
  State().Step();
  EXPECT_EQ(State().closedPoint, -1);
  Sim().StopSimulation();
  EXPECT_FALSE(Popup().IsWindowVisible());
}

TEST_F(RouteSimulationTest, TheGoalEndsTheSimulationWithItsMessage) {
  const std::vector<RouteGuideItem>& guide = Page().GuideItems();
  ASSERT_GE(guide.size(), 3u);
  CVistrel::L cost = 0, length = 0, minutes = 0;
  Map().GetRouteInfo(0, &cost, &length, &minutes);
  ASSERT_GT(length, 20);

  // The timer reaches the goal.
  Sim().SpeedBox().SetWindowText("60");
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  State().distance = static_cast<double>(length) - 5;
  Sim().OnStepTimer();
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_EQ(frame_->messages, std::vector<std::string>{"シミュレーションを終了しました。"_sj});
  EXPECT_EQ(Page().SelectedGuideIndex(), 0);

  // "＞｜" at the last guide point before the goal ends it too.
  frame_->messages.clear();
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  State().distance = guide[guide.size() - 2].distance;
  Sim().OnNext();
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_EQ(frame_->messages, std::vector<std::string>{"シミュレーションを終了しました。"_sj});
  EXPECT_EQ(Sim().PlayState(), CRouteSimPage::kStopped);
  EXPECT_EQ(Text(route_sim_ids::kPlay), "＞ 再生"_sj);
  EXPECT_EQ(Page().SelectedGuideIndex(), 0);

  // The goal selected: nothing starts. A negative speed is refused.
  frame_->messages.clear();
  Page().SelectGuideIndex(static_cast<int>(guide.size()) - 1);
  Sim().OnPlay();
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_TRUE(frame_->messages.empty());
  Page().SelectGuideIndex(0);
  Sim().SpeedBox().SetWindowText("-5");
  Sim().OnPlay();
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_EQ(frame_->messages, std::vector<std::string>{"ルートシミュレーションを行う速度を指定して下さい。"_sj});
}

// While a simulation runs the panes wait for it (conditions, point list,
// guidance list, the palette's buttons, printing); a saved route is not
// opened; the clear key ends it with the route, and a new route starts
// its simulation from the start.
TEST_F(RouteSimulationTest, RunsAloneAndEndsWithItsRoute) {
  using namespace route_sim_ids;
  SavedRoutesOfPage routes(Page(), sandbox_->Path("cache"));
  CSavedRouteList& saved = routes.list;
  ASSERT_TRUE(Page().SaveShownRoute("ルート1"_sj));
  ASSERT_EQ(saved.Count(), 1);

  CRoutePalette& palette = *route_->Palette();
  const auto enabled = [](plat::Window* w) { return w != nullptr && w->IsEnabled(); };
  CRouteConditionPage& conditions = *route_->Conditions();
  Sim().SpeedBox().SetWindowText("60");
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  EXPECT_FALSE(enabled(conditions.GetDlgItemControl(route_ids::kCar)));
  EXPECT_FALSE(enabled(conditions.GetDlgItemControl(route_ids::kTraffic)));
  EXPECT_FALSE(enabled(conditions.GetDlgItemControl(route_ids::kPointList)));
  EXPECT_FALSE(enabled(conditions.GetDlgItemControl(route_ids::kReEdit)));
  EXPECT_FALSE(enabled(Page().GetDlgItemControl(route_ids::kGuideList)));
  for (int id : {route_palette_ids::kDecide, route_palette_ids::kClear, route_palette_ids::kOpen,
                 route_palette_ids::kSave})
    EXPECT_FALSE(palette.Button(id).IsEnabled()) << id;
  EXPECT_FALSE(frame_->printEnabled);
  EXPECT_TRUE(Enabled(kStop));

  // A saved route is not opened during the simulation.
  const tagSSAVEDROUTE route = saved.Routes()[0];
  EXPECT_FALSE(Page().OpenSavedRoute(&route));
  EXPECT_EQ(frame_->messages, std::vector<std::string>{"ルートシミュレーション中は実行できません。"_sj});
  EXPECT_TRUE(Sim().IsRunning());
  EXPECT_TRUE(Page().IsRoutePresent());

  // Stepped on, with a guide picture up; the clear key drops the route and
  // ends the simulation, the control's state and the pop-up with it.
  for (int i = 0; i < 3; ++i) Sim().OnStepTimer();
  ASSERT_GT(State().distance, 0.0);
  Popup().ShowGuidePoint(8, 1);
  ASSERT_TRUE(route_->Clear());
  EXPECT_FALSE(Page().IsRoutePresent());
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_EQ(Map().GetExecMode() & 0x80, 0);
  EXPECT_EQ(Popup().CurrentPoint(), -1);
  EXPECT_FALSE(Popup().IsWindowVisible());
  EXPECT_FALSE(Enabled(kPlay));
  EXPECT_FALSE(Enabled(kStop));
  EXPECT_TRUE(enabled(conditions.GetDlgItemControl(route_ids::kTraffic)));
  EXPECT_TRUE(palette.Button(route_palette_ids::kOpen).IsEnabled());
  const double before = State().distance;
  Sim().OnStepTimer();  // a tick still queued moves nothing
  EXPECT_DOUBLE_EQ(State().distance, before);

  // A new route: its simulation starts at its start.
  Click(350, 300);
  Click(500, 420);
  DoubleClick(600, 330);
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent());
  EXPECT_TRUE(Enabled(kPlay));
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  EXPECT_DOUBLE_EQ(State().distance, 0.0);
  Sim().OnStopButton();
}

// The open menu's "外部ﾃﾞｰﾀから読み込む": a running simulation stops, the
// open dialog lists the route formats, and the chosen file goes to the
// main frame's import, several at once; a folder or a cancelled dialog
// imports nothing.
TEST_F(RouteSimulationTest, ImportFromThePaletteStopsTheSimulationFirst) {
  frame_->exportFilter = "CSV ファイル (ｶﾝﾏ区切り) (*.csv)|*.csv|"_sj + std::string("POIX ファイル (*.poix;*.poi)|*.poix;*.poi||"_sj);
  ASSERT_TRUE(sandbox_->WriteFile("UserData/routes.csv", "x"));
  ASSERT_TRUE(sandbox_->WriteFile("UserData/more.poix", "x"));
  Sim().SpeedBox().SetWindowText("60");
  Sim().OnPlay();
  ASSERT_TRUE(Sim().IsRunning());
  std::vector<std::string> types;
  bool runningInDialog = true;
  std::string choose = "\"routes.csv\" \"more.poix\"";
  plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
    runningInDialog = Sim().IsRunning();
    for (int i = 0; i < 2; ++i) {
      w.SetTypeIndex(i);
      types.push_back(w.TypeText());
    }
    w.SetFolder(sandbox_->Path("UserData"));
    if (choose.empty()) return w.Cancel();
    w.TypeFileName(choose);
    w.PressOk();
  });
  const HWND palette = route_->Palette()->Handle();
  plat::SendMessage(palette, MenuDialog_MenuButton, 0, 1);
  EXPECT_FALSE(runningInDialog);
  EXPECT_FALSE(Sim().IsRunning());
  EXPECT_EQ(types.size(), 2u);
  ASSERT_EQ(frame_->importedFiles.size(), 1u);
  EXPECT_EQ(frame_->importedFiles[0],
            (std::vector<std::string>{sandbox_->Path("UserData/routes.csv"), sandbox_->Path("UserData/more.poix")}));
  choose.clear();
  plat::SendMessage(palette, MenuDialog_MenuButton, 0, 1);
  EXPECT_EQ(frame_->importedFiles.size(), 1u);
  plat::dlg::SetFileDialogResponder({});
}

TEST_F(RouteSimulationTest, SpeedListFollowsTheTravelModeAndKeepsTheOtherSpeed) {
  Sim().SpeedBox().SetWindowText("70");
  Sim().FillSpeedList(2, true);
  EXPECT_EQ(Page().Conditions().carSpeed, 70);
  EXPECT_EQ(Sim().SpeedBox().GetCount(), 10);
  EXPECT_FALSE(Sim().GetDlgItemControl(route_sim_ids::kCrossings)->IsEnabled());
  Sim().SpeedBox().SetWindowText("4");
  Sim().FillSpeedList(1, true);
  EXPECT_EQ(Page().Conditions().walkSpeed, 4);
  EXPECT_EQ(Sim().SpeedBox().GetWindowText(), "70");
  EXPECT_EQ(Sim().SpeedBox().GetCount(), 18);
}

}  // namespace

// ------------------------------------------------------------ phone route images

namespace {

bool Near(uint32_t rgb, COLORREF c, int tolerance) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
  return std::abs(r - GetRValue(c)) <= tolerance && std::abs(g - GetGValue(c)) <= tolerance &&
         std::abs(b - GetBValue(c)) <= tolerance;
}

int CountNear(const pntest::DecodedJpeg& image, const std::vector<COLORREF>& colours, int tolerance) {
  int n = 0;
  for (uint32_t p : image.pixels)
    for (COLORREF c : colours)
      if (Near(p, c, tolerance)) {
        ++n;
        break;
      }
  return n;
}

// The writer's reach in the tests: the real control, and the messages
// recorded; a message may keep the writer waiting as a person reading it.
class ImageHost : public CRouteImageHost {
 public:
  explicit ImageHost(CVistrel& map) : map_(map) {}
  bool DrawMap(int32_t dc, int32_t lon, int32_t lat, double scale, const RECT& r, int32_t distance) override {
    ++draws;
    return map_.DrawMapToDC3(dc, lon, lat, scale, 0.0, r.left, r.top, r.right, r.bottom, distance) == 0;
  }
  void Message(std::string_view text) override {
    if (readingMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(readingMs));
    std::lock_guard lock(mutex_);
    messages.emplace_back(text);
  }
  std::vector<std::string> Messages() {
    std::lock_guard lock(mutex_);
    return messages;
  }
  std::atomic<int> draws{0};
  int readingMs = 0;

 private:
  CVistrel& map_;
  std::mutex mutex_;
  std::vector<std::string> messages;
};

constexpr COLORREF kBackPicture = RGB(0, 128, 255);
constexpr COLORREF kCopyright = RGB(255, 0, 0);
constexpr COLORREF kCompass = RGB(0, 255, 0);

class RouteImagesTest : public RouteSearchTest {
 protected:
  // The map servers of the world, in the control's endpoint table.
  void BeforeMap() override {
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetBinary("ServiceInfo", mapData_->ServiceTableText()));
    // The scale table: city maps "h" at 1:10,000, road maps "i", wide-area "j".
    ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini",
                                    "5000,1,g,1\r\n10000,5001,h,1\r\n25000,10001,i,1\r\n100000,25001,j,3\r\n"));
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder(nullptr);
    RouteSearchTest::TearDown();
    mapData_.reset();
  }

  void SearchCarRoute() {
    Click(350, 300);
    Click(500, 420);
    DoubleClick(600, 330);
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  }

  // The pictures of the program folder's "Image" folder; the masks are
  // black, so the pictures show whole.
  void WritePictures(bool back = true) {
    const std::string folder = sandbox_->Path("Bin/Image");
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    auto write = [&](const char* name, int w, int h, COLORREF colour) {
      auto dc = plat::draw::DC::CreateMemory();
      plat::draw::Bitmap b = plat::draw::Bitmap::CreateDibSection(w, h);
      dc->SelectBitmap(b);
      dc->FillRect(RECT{0, 0, w, h}, plat::draw::Brush::Solid(colour));
      ASSERT_TRUE(b.SaveBmp(plat::fs::Join(folder, name))) << name;
    };
    write("Copyright.bmp", 20, 10, kCopyright);
    write("Copyright_mask.bmp", 20, 10, RGB(0, 0, 0));
    write("Compasses.bmp", 12, 12, kCompass);
    write("Compasses_mask.bmp", 12, 12, RGB(0, 0, 0));
    if (back) write("back-image.bmp", 240, 30, kBackPicture);
  }

  std::string CutList() {
    const std::string folder = sandbox_->Path("cache/RouteCutResult");
    EXPECT_TRUE(plat::fs::MakeDirectories(folder));
    return plat::fs::Join(folder, "RouteCutInfo.dat");
  }

  RouteImageJob Job(const std::string& cutList, std::vector<int32_t> scales) {
    RouteImageJob job;
    job.width = 240;
    job.height = 320;
    job.folder = sandbox_->Path("out/route1");
    job.cutList = cutList;
    job.scales = std::move(scales);
    job.scaleName = "詳細"_sj;
    job.routeName = "ルート1"_sj;
    job.summary.length = 4200;
    job.summary.minutes = 75;
    job.summary.speed = 40;
    std::snprintf(job.summary.vehicle, sizeof job.summary.vehicle, "%s", "普通車"_sj);
    job.binFolder = settings_->GetBinPath();
    return job;
  }

  // Runs the writer while the GUI thread serves its calls of the control.
  RouteImageProgress Run(CRouteImageWriter& writer, const RouteImageJob& job, bool cancel = false) {
    EXPECT_TRUE(writer.Start(job));
    if (cancel) writer.Cancel();
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return writer.Finished(); }, 60000));
    writer.Join();
    return writer.Progress();
  }

  std::unique_ptr<testservice::MapDataService> mapData_;
};

// The route cut by the control at one scale: the overview and one image per
// cut, each a JPEG of the chosen size and resolution; the cut images show
// the world's map with the route, the copyright and the compass pictures.
TEST_F(RouteImagesTest, CarRouteBecomesJpegImagesOfTheMap) {
  SearchCarRoute();
  WritePictures();
  CVistrel& map = view_->Vistrel();
  const std::string cutList = CutList();
  const std::vector<int32_t> scales{10000};
  std::vector<int32_t> argument = CutScaleArgument(scales);
  ASSERT_EQ(map.GetRouteCutInfo(0, argument.data(), 240, 320, cutList), 1);
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(cutList, text));
  const int n = std::atoi(text.c_str());
  ASSERT_GE(n, 2);

  ImageHost host(map);
  CRouteImageWriter writer(host);
  const RouteImageJob job = Job(cutList, scales);
  const RouteImageProgress done = Run(writer, job);
  EXPECT_TRUE(host.Messages().empty()) << testing::PrintToString(host.Messages());
  EXPECT_EQ(done.result, 1);
  EXPECT_EQ(done.current, n);
  EXPECT_EQ(done.total, n);
  EXPECT_EQ(host.draws.load(), n);

  for (int i = 0; i <= n; ++i) {
    pntest::DecodedJpeg image;
    ASSERT_TRUE(pntest::DecodeJpeg(plat::fs::ToNative(RouteImagePath(job.folder, i)), image)) << i;
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 320);
    EXPECT_EQ(image.densityUnit, 1);
    EXPECT_EQ(image.xDensity, 96);
    if (i == 0) {
      // The background picture on top, its bottom-left colour below it,
      // and the summary's text.
      EXPECT_TRUE(Near(image.At(200, 10), kBackPicture, 24));
      EXPECT_TRUE(Near(image.At(200, 300), kBackPicture, 24));
      int text = 0;  // the summary's dark text on the background's colour
      for (int y = 40; y < 300; ++y)
        for (int x = 0; x < 240; ++x) text += !Near(image.At(x, y), kBackPicture, 60);
      EXPECT_GT(text, 300);
      continue;
    }
    const int mapPixels = CountNear(image, WorldColours(), 12);
    EXPECT_GT(mapPixels, 240 * 320 / 2) << i;
    EXPECT_GT(CountNear(image, {kCarBase}, 60), 20) << i;
    EXPECT_TRUE(Near(image.At(238 - 10, 318 - 5), kCopyright, 40)) << i;
    EXPECT_TRUE(Near(image.At(2 + 6, 18 + 6), kCompass, 40)) << i;
  }
  EXPECT_FALSE(plat::fs::Exists(RouteImagePath(job.folder, n + 1)));
}

// The settings dialog's create: the control cuts the route at the chosen
// row's scale, the confirmation shows the count, the images are written
// into the folder named after the route, and the map's view and mode come
// back; the settings are kept. Running it again over the same name asks,
// and No leaves the old images.
TEST_F(RouteImagesTest, SettingsDialogCutsWritesAndRestoresTheMap) {
  SearchCarRoute();
  WritePictures();
  CVistrel& map = view_->Vistrel();
  const int32_t lon = map.GetLongitude(), lat = map.GetLatitude();
  const double scale = map.GetScale();
  const CVistrel::L mode = map.GetExecMode();
  const std::string folder = sandbox_->Path("phone");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  std::vector<std::string> said;
  RouteImageContext context;
  context.map = &map;
  context.settings = settings_.get();
  context.summary.length = 4200;
  context.message = [&](std::string_view text, unsigned) {
    said.emplace_back(text);
    return IDNO;
  };
  std::string count;
  int progressRuns = 0;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      EXPECT_EQ(settings->NameEdit().GetWindowText(), "ルート1"_sj);
      settings->FolderEdit().SetWindowText(folder);
      plat::SendMessage(settings->Handle(), WM_COMMAND, IDOK, 0);
      return IDCANCEL;  // unless the create ended it
    }
    if (dynamic_cast<CRouteMapConfirmDlg*>(&d) != nullptr) {
      count = d.GetDlgItemControl(1746)->GetWindowText();
      return IDOK;
    }
    if (auto* progress = dynamic_cast<CRouteMapProgressDlg*>(&d)) {
      ++progressRuns;
      plat::Application::ProcessEventsUntil([&] { return progress->Done(); }, 60000);
    }
    return -2;
  });
  EXPECT_EQ(RunRouteImages(parent_.Handle(), context), IDOK);
  EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
  EXPECT_EQ(progressRuns, 1);
  const std::string target = plat::fs::SafeChild(folder, "ルート1"_sj);
  const int n = std::atoi(count.c_str());
  ASSERT_GE(n, 1) << count;
  for (int i = 0; i <= n; ++i) {
    pntest::DecodedJpeg image;
    ASSERT_TRUE(pntest::DecodeJpeg(plat::fs::ToNative(RouteImagePath(target, i)), image)) << i;
    EXPECT_EQ(image.width, 240);  // the first terminal size of Contents.ini
    EXPECT_EQ(image.height, 320);
  }
  EXPECT_EQ(map.GetLongitude(), lon);
  EXPECT_EQ(map.GetLatitude(), lat);
  EXPECT_EQ(map.GetScale(), scale);
  EXPECT_EQ(map.GetExecMode(), mode);
  RouteMapSetting stored;
  ASSERT_EQ(settings_->Registry().ReadRouteMapSetting(stored), 1);
  EXPECT_EQ(stored.path, folder);
  EXPECT_EQ(stored.type, 0);

  // The same name again: the question, No, and the images stay.
  const std::int64_t before = plat::fs::FileSize(RouteImagePath(target, 1));
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      settings->NameEdit().SetWindowText("ルート1"_sj);
      plat::SendMessage(settings->Handle(), WM_COMMAND, IDOK, 0);
      return IDCANCEL;
    }
    if (dynamic_cast<CRouteMapProgressDlg*>(&d) != nullptr) ++progressRuns;
    return IDOK;
  });
  EXPECT_EQ(RunRouteImages(parent_.Handle(), context), IDCANCEL);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].starts_with("出力先に同じ名前のルート名が存在します。"_sj));
  EXPECT_EQ(progressRuns, 1);
  EXPECT_EQ(plat::fs::FileSize(RouteImagePath(target, 1)), before);
  EXPECT_EQ(map.GetExecMode(), mode);
}

// The free size's width and height have spin buttons: they step the number
// within the installed range, the dialog hears each step as typing, and they
// are usable only while the free size is chosen.
TEST_F(RouteImagesTest, TheFreeSizeSpinsStepTheSizeWithinItsRange) {
  RouteImageContext context;
  context.map = &view_->Vistrel();
  context.settings = settings_.get();
  context.message = [](std::string_view, unsigned) { return IDOK; };
  bool seen = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d);
    if (settings == nullptr) return IDCANCEL;
    seen = true;
    auto* width = dynamic_cast<plat::ctl::UpDown*>(d.GetDlgItemControl(1754));
    auto* height = dynamic_cast<plat::ctl::UpDown*>(d.GetDlgItemControl(1755));
    EXPECT_TRUE(width != nullptr && height != nullptr);
    if (width == nullptr || height == nullptr) return IDCANCEL;
    EXPECT_EQ(width->GetBuddy(), settings->WidthEdit().Handle());
    EXPECT_EQ(height->GetBuddy(), settings->HeightEdit().Handle());
    EXPECT_EQ(width->RangeMin(), 120);  // the installed Contents.ini
    EXPECT_EQ(width->RangeMax(), 480);
    EXPECT_EQ(height->RangeMax(), 640);
    EXPECT_FALSE(width->IsEnabled());  // the terminal size is chosen at first
    EXPECT_FALSE(height->IsEnabled());
    d.GetDlgItemControl(1750)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(width->IsEnabled());
    EXPECT_TRUE(height->IsEnabled());
    settings->WidthEdit().SetWindowText("479");
    width->Step(1);
    EXPECT_EQ(settings->WidthEdit().GetWindowText(), "480");
    width->Step(1);
    EXPECT_EQ(settings->WidthEdit().GetWindowText(), "480");
    EXPECT_TRUE(settings->OkEnabled());
    // Below the range the size is refused by 画像作成 being grey; a step up
    // from there brings it back into the range.
    settings->HeightEdit().SetWindowText("99");
    EXPECT_FALSE(settings->OkEnabled());
    height->Step(1);
    EXPECT_EQ(settings->HeightEdit().GetWindowText(), "100");
    EXPECT_TRUE(settings->OkEnabled());
    d.GetDlgItemControl(1749)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_FALSE(width->IsEnabled());
    return IDCANCEL;
  });
  EXPECT_EQ(RunRouteImages(parent_.Handle(), context), IDCANCEL);
  EXPECT_TRUE(seen);
}

// Before any export the folder offered is the person's documents folder as
// the desktop names it, not one made up from the home folder.
TEST_F(RouteImagesTest, TheFirstExportOffersTheDocumentsFolder) {
  RouteImageContext context;
  context.map = &view_->Vistrel();
  context.settings = settings_.get();
  context.message = [](std::string_view, unsigned) { return IDOK; };
  std::string offered;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) offered = settings->FolderEdit().GetWindowText();
    return IDCANCEL;
  });
  EXPECT_EQ(RunRouteImages(parent_.Handle(), context), IDCANCEL);
  const std::string documents = plat::fs::RootFolder(plat::fs::Root::Documents);
  ASSERT_NE(documents, plat::fs::Join(std::getenv("HOME"), "Documents/"));  // the sandbox tells them apart
  EXPECT_EQ(plat::fs::WithSlash(offered), documents);
}

// Stored choices that the installed Contents.ini no longer offers (a
// terminal size row and a scale row past its lists): the dialog shows the
// lists' first rows, and 画像作成 makes the images at those.
TEST_F(RouteImagesTest, StoredRowsPastTheListsShowTheFirstRows) {
  SearchCarRoute();
  WritePictures();
  CVistrel& map = view_->Vistrel();
  RouteMapSetting stale;
  stale.size = 7;
  stale.detailCutMode = 9;
  stale.width = 240;
  stale.height = 320;
  stale.path = sandbox_->Path("phone");
  ASSERT_TRUE(plat::fs::MakeDirectories(stale.path));
  ASSERT_TRUE(settings_->Registry().SaveRouteMapSetting(stale));
  std::vector<std::string> said;
  RouteImageContext context;
  context.map = &map;
  context.settings = settings_.get();
  context.summary.length = 4200;
  context.message = [&](std::string_view text, unsigned) {
    said.emplace_back(text);
    return IDOK;
  };
  int sizeRow = -1, scaleRow = -1;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      sizeRow = settings->SizeList().GetCurSel();
      scaleRow = settings->ScaleList().GetCurSel();
      plat::SendMessage(settings->Handle(), WM_COMMAND, IDOK, 0);
      return IDCANCEL;  // unless the create ended it
    }
    if (auto* progress = dynamic_cast<CRouteMapProgressDlg*>(&d))
      plat::Application::ProcessEventsUntil([&] { return progress->Done(); }, 60000);
    return dynamic_cast<CRouteMapConfirmDlg*>(&d) != nullptr ? IDOK : -2;
  });
  EXPECT_EQ(RunRouteImages(parent_.Handle(), context), IDOK);
  EXPECT_EQ(sizeRow, 0);
  EXPECT_EQ(scaleRow, 0);
  EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
  pntest::DecodedJpeg image;
  ASSERT_TRUE(pntest::DecodeJpeg(plat::fs::ToNative(RouteImagePath(plat::fs::SafeChild(stale.path, "ルート1"_sj), 0)), image));
  EXPECT_EQ(image.width, 240);  // the first terminal size of Contents.ini
}

// The first dialog for a pedestrian route (no pedestrian scale stored yet)
// shows the size the car routes' dialog left, and ｷｬﾝｾﾙ changes no setting.
TEST_F(RouteImagesTest, TheFirstWalkingDialogKeepsTheSharedSizeAndCancelChangesNothing) {
  RouteMapSetting car;
  car.size = 1;
  car.type = 1;
  car.width = 300;
  car.height = 400;
  car.detailCutMode = 0;
  car.path = sandbox_->Path("phone");
  ASSERT_TRUE(settings_->Registry().SaveRouteMapSetting(car));
  RouteImageContext context;
  context.map = &view_->Vistrel();
  context.settings = settings_.get();
  context.summary.mode = 1;  // a pedestrian route
  context.message = [](std::string_view, unsigned) { return IDOK; };
  int sizeRow = -1;
  bool freeSize = false;
  std::string width;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      sizeRow = settings->SizeList().GetCurSel();
      freeSize = settings->FreeSizeRadio().GetCheck() == 1;
      width = settings->WidthEdit().GetWindowText();
      settings->WidthEdit().SetWindowText("350");  // typed, then cancelled
      settings->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    return IDCANCEL;
  });
  EXPECT_EQ(RunRouteImages(parent_.Handle(), context), IDCANCEL);
  EXPECT_EQ(sizeRow, 1);
  EXPECT_TRUE(freeSize);
  EXPECT_EQ(width, "300");
  RouteMapSetting stored;
  stored.kind = 0;
  ASSERT_EQ(settings_->Registry().ReadRouteMapSetting(stored), 1);
  EXPECT_EQ(stored.size, 1);
  EXPECT_EQ(stored.type, 1);
  EXPECT_EQ(stored.width, 300);
  RouteMapSetting walking;
  walking.kind = 1;
  EXPECT_EQ(settings_->Registry().ReadRouteMapSetting(walking), 0) << "the cancel stored a pedestrian scale";
}

// Cut lists the writer must cope with: none at all is a whole run of one
// overview; a cut whose scale index lies outside the chosen table is
// refused and said; a cancel stops before the next cut.
TEST_F(RouteImagesTest, ZeroCutsForeignScaleAndCancel) {
  SearchCarRoute();
  WritePictures();
  CVistrel& map = view_->Vistrel();
  const int32_t lon = map.GetLongitude(), lat = map.GetLatitude();
  char rows[160];
  std::snprintf(rows, sizeof rows, "%-10d\r\n%d,%d,%d,0\r\n%d,%d,%d,100\r\n%d,%d,%d,200\r\n", 3, 0, lon, lat, 0,
                lon + 300, lat, 0, lon + 600, lat);
  char foreign[120];
  std::snprintf(foreign, sizeof foreign, "%-10d\r\n%d,%d,%d,0\r\n", 1, 16, lon, lat);
  const struct {
    const char* name;
    std::string list;
    bool cancel;
    int result;
    int lastFile;  // the last image number written
    bool refused;
  } cases[] = {
      {"zero cuts", "0         \r\n", false, 1, 0, false},
      {"foreign scale", foreign, false, 0, 0, true},
      {"cancel", rows, true, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cutList = CutList();
    ASSERT_TRUE(plat::fs::WriteFileAtomic(cutList, c.list));
    RouteImageJob job = Job(cutList, {10000});
    job.folder = sandbox_->Path(std::string("out/") + c.name);
    ImageHost host(map);
    CRouteImageWriter writer(host);
    const RouteImageProgress done = Run(writer, job, c.cancel);
    EXPECT_EQ(done.result, c.result);
    EXPECT_EQ(done.current, done.total);
    EXPECT_TRUE(plat::fs::IsFile(RouteImagePath(job.folder, 0)));
    if (c.lastFile == 0) {
      EXPECT_FALSE(plat::fs::Exists(RouteImagePath(job.folder, 1)));
    }
    EXPECT_FALSE(plat::fs::Exists(RouteImagePath(job.folder, c.lastFile + 1)));
    const std::vector<std::string> said = host.Messages();
    if (c.refused) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].starts_with("ルート画像の解析に失敗しました。"_sj));
    } else {
      EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
    }
  }
}

// The progress dialog ends when the writer has ended and was joined: a
// zero-cut run during which a message keeps the writer waiting still ends
// as a success; the stop button ends a run as cancelled, also while the
// writer is busy with the control.
TEST_F(RouteImagesTest, ProgressDialogEndsAfterTheWriter) {
  SearchCarRoute();
  WritePictures(false);  // no background picture: the writer says so
  CVistrel& map = view_->Vistrel();
  const std::string cutList = CutList();
  ASSERT_TRUE(plat::fs::WriteFileAtomic(cutList, "0         \r\n"));
  ImageHost host(map);
  host.readingMs = 600;  // longer than a tick of the dialog
  bool ended = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = static_cast<CRouteMapProgressDlg&>(d);
    ended = plat::Application::ProcessEventsUntil([&] { return dlg.Done(); }, 60000);
    return -2;
  });
  {
    CRouteMapProgressDlg dlg(parent_.Handle(), host, Job(cutList, {10000}));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ended);
    EXPECT_EQ(host.Messages().size(), 1u);
  }

  // Stop while the cuts are being drawn.
  const std::vector<int32_t> scales{10000};
  std::vector<int32_t> argument = CutScaleArgument(scales);
  ASSERT_EQ(map.GetRouteCutInfo(0, argument.data(), 240, 320, cutList), 1);
  ImageHost busy(map);
  const RouteImageJob job = Job(cutList, scales);
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = static_cast<CRouteMapProgressDlg&>(d);
    plat::Application::ProcessEventsUntil([&] { return busy.draws.load() > 0; }, 60000);
    plat::SendMessage(dlg.Handle(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg.Cancelling());
    ended = plat::Application::ProcessEventsUntil([&] { return dlg.Done(); }, 60000);
    return -2;
  });
  CRouteMapProgressDlg dlg(parent_.Handle(), busy, job);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(plat::fs::IsFile(RouteImagePath(job.folder, 0)));
}

}  // namespace

// ------------------------------------------------------ map download along a route

namespace {

int CountFiles(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return 0;
  int n = 0;
  for (const plat::fs::DirEntry& e : entries)
    n += e.isDirectory ? CountFiles(plat::fs::Join(folder, e.name)) : 1;
  return n;
}

// The frame files of one map kind in a cache folder.
int KindFiles(const std::string& cache, char kind) {
  const std::string data = plat::fs::Join(cache, "MapData_P2");
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(data, entries)) return 0;
  int n = 0;
  for (const plat::fs::DirEntry& e : entries)
    if (e.isDirectory && !e.name.empty() && e.name[0] == kind) n += CountFiles(plat::fs::Join(data, e.name));
  return n;
}

// The job's post target; it can act inside the delivery of the first
// progress message.
class DownloadTarget : public servicetest::MessageWindow {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = MessageWindow::WindowProc(msg, wParam, lParam);
    if (msg == VornNetForPC_MapDownloading && onFirstProgress) std::exchange(onFirstProgress, nullptr)();
    return result;
  }
  std::function<void()> onFirstProgress;
};

class RouteDownloadTest : public RouteImagesTest {
 protected:
  void SetUp() override {
    RouteImagesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(target_.Create(0, RECT{0, 0, 10, 10}, 0));
  }
  void TearDown() override {
    target_.Destroy();
    RouteImagesTest::TearDown();
  }
  // Waits for the job's message; meanwhile the map's cache folder is
  // looked at again and again (cacheDirs).
  bool WaitFor(unsigned msg, std::size_t count = 1) {
    return plat::Application::ProcessEventsUntil(
        [&] {
          cacheDirs.insert(view_->Vistrel().GetCacheDir());
          return target_.Of(msg).size() >= count;
        },
        60000);
  }
  DownloadTarget target_;
  std::set<std::string> cacheDirs;
};

// Into a chosen folder: the listing judges against that folder (empty, so
// every block is missing), the blocks land in its own cache, and the map
// keeps its cache folder and drawing; into the map's own cache: the blocks
// are counted by the map's cache, and a second listing finds nothing left.
TEST_F(RouteDownloadTest, FillsTheChosenFolderOrTheCacheWhileTheMapKeepsItsOwn) {
  SearchCarRoute();
  CVistrel& map = view_->Vistrel();
  const std::string cacheDir = map.GetCacheDir();
  CMapDownloadJob job(map);
  job.SetPostTarget(target_.Handle());

  const std::string chosen = sandbox_->Path("offline");
  ASSERT_TRUE(plat::fs::MakeDirectories(chosen));
  job.SetDestination(chosen);
  ASSERT_TRUE(job.StartList(false, true, false, true));
  ASSERT_TRUE(WaitFor(VornNetForPC_CreateMapList));
  EXPECT_EQ(target_.Of(VornNetForPC_CreateMapList)[0].wParam, 1u);
  ASSERT_GT(job.Files(CMapDownloadJob::kRoad).size(), 0u);
  EXPECT_TRUE(job.Files(CMapDownloadJob::kWide).empty());
  for (const tagSROUTEMAPFILE& f : job.Files(CMapDownloadJob::kRoad)) EXPECT_EQ(f.kind, 'i');
  EXPECT_GT(job.TotalSize(), 0u);
  EXPECT_EQ(map.GetCacheDir(), cacheDir);

  ASSERT_TRUE(job.StartDownload());
  ASSERT_TRUE(WaitFor(VornNetForPC_MapDownloadDone));
  EXPECT_EQ(target_.Of(VornNetForPC_MapDownloadDone)[0].wParam, 1u);
  EXPECT_EQ(static_cast<std::size_t>(job.FilesDone()), job.FileCount());
  EXPECT_EQ(target_.Of(VornNetForPC_MapDownloading).size(), job.FileCount());
  EXPECT_GT(KindFiles(chosen, 'i'), 0);
  EXPECT_EQ(map.GetCacheDir(), cacheDir);
  // Nothing went into the map's cache (its view at 1:10,000 shows city maps).
  EXPECT_EQ(KindFiles(cacheDir, 'i'), 0);
  // The map still draws from its own cache.
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return MapPixels(control_) > 10000; }, 60000));
  // A second listing against the filled folder finds nothing missing.
  ASSERT_TRUE(job.StartList(false, true, false, true));
  ASSERT_TRUE(WaitFor(VornNetForPC_CreateMapList, 2));
  EXPECT_EQ(target_.Of(VornNetForPC_CreateMapList)[1].wParam, 1u);
  EXPECT_EQ(job.FileCount(), 0u);

  // The map's own cache as the destination.
  job.SetDestination("");
  ASSERT_TRUE(job.StartList(true, false, false, true));
  ASSERT_TRUE(WaitFor(VornNetForPC_CreateMapList, 3));
  ASSERT_GT(job.FileCount(), 0u);
  ASSERT_TRUE(job.StartDownload());
  ASSERT_TRUE(WaitFor(VornNetForPC_MapDownloadDone, 2));
  EXPECT_EQ(target_.Of(VornNetForPC_MapDownloadDone)[1].wParam, 1u);
  EXPECT_GT(KindFiles(cacheDir, 'j'), 0);
  EXPECT_EQ(KindFiles(chosen, 'j'), 0);
  ASSERT_TRUE(job.StartList(true, false, false, true));
  ASSERT_TRUE(WaitFor(VornNetForPC_CreateMapList, 4));
  EXPECT_EQ(job.FileCount(), 0u);
  // The map's cache folder never changed while the workers ran.
  EXPECT_EQ(cacheDirs, std::set<std::string>{cacheDir});
}

// A chosen folder that is not made yet: its drive's free space is measured
// through its nearest parent, the listing goes on, and the download makes
// the folder, as the user asked.
TEST_F(RouteDownloadTest, AFolderNotMadeYetIsMeasuredByItsDriveAndMade) {
  SearchCarRoute();
  CMapDownloadJob job(view_->Vistrel());
  job.SetPostTarget(target_.Handle());
  const std::string chosen = plat::fs::Join(sandbox_->Path("offline"), "new/maps");
  ASSERT_FALSE(plat::fs::Exists(chosen));
  EXPECT_TRUE(job.FreeLimit(chosen).known);
  job.SetDestination(chosen);
  ASSERT_TRUE(job.StartList(false, true, false, true));
  ASSERT_TRUE(WaitFor(VornNetForPC_CreateMapList));
  EXPECT_EQ(target_.Of(VornNetForPC_CreateMapList)[0].wParam, 1u);
  ASSERT_GT(job.FileCount(), 0u);
  ASSERT_TRUE(job.StartDownload());
  ASSERT_TRUE(WaitFor(VornNetForPC_MapDownloadDone));
  EXPECT_EQ(target_.Of(VornNetForPC_MapDownloadDone)[0].wParam, 1u);
  EXPECT_GT(KindFiles(chosen, 'i'), 0);
}

// A stop in the middle of the download returns at once (the GUI thread
// serves the worker's control calls while it waits), posts no end message,
// and leaves the rest undone.
TEST_F(RouteDownloadTest, StopMidwayEndsTheDownload) {
  SearchCarRoute();
  CVistrel& map = view_->Vistrel();
  CMapDownloadJob job(map);
  job.SetPostTarget(target_.Handle());
  job.SetDestination(sandbox_->Path("offline"));
  ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("offline")));
  ASSERT_TRUE(job.StartList(false, true, true, true));
  ASSERT_TRUE(WaitFor(VornNetForPC_CreateMapList));
  ASSERT_GE(job.FileCount(), 3u);
  // The stop comes with the first progress message. The worker's map calls
  // run on the GUI thread, so its next one waits until the stop serves it,
  // and files are left whatever the machine's load. (Stopped after a wait
  // for the message instead, the GUI thread may serve every call left
  // before the wait looks at the messages: the job ends by itself and says
  // so before the stop.)
  bool stopped = false;
  target_.onFirstProgress = [&] {
    job.Stop(true);
    stopped = true;
  };
  ASSERT_TRUE(job.StartDownload());
  ASSERT_TRUE(WaitFor(VornNetForPC_MapDownloading));
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(job.Running());
  EXPECT_LT(static_cast<std::size_t>(job.FilesDone()), job.FileCount());
  plat::Application::ProcessPendingEvents();  // what the joined worker posted
  EXPECT_TRUE(target_.Of(VornNetForPC_MapDownloadDone).empty());
  EXPECT_EQ(map.GetCacheDir(), sandbox_->Path("cache") + "/");

  // A server that gives no block: the files not fetched before are
  // skipped, and the end says that not all maps came.
  service_.SetFault(testservice::kGetMapPath, testservice::Fault{.status = 500});
  ASSERT_TRUE(job.StartDownload());
  ASSERT_TRUE(WaitFor(VornNetForPC_MapDownloadDone));
  EXPECT_EQ(target_.Of(VornNetForPC_MapDownloadDone)[0].wParam, 0u);
  EXPECT_LT(static_cast<std::size_t>(job.FilesDone()), job.FileCount());
}

// The labels, check boxes and radio buttons of the route outputs' dialogs
// stand on the skin's dialog ground, as the dialog around them does.
TEST_F(RouteDownloadTest, TheDialogsLabelsStandOnTheSkinsGround) {
  CVistrel& map = view_->Vistrel();
  CMapDownloadJob job(map);
  const auto message = [](std::string_view, unsigned) { return IDOK; };
  MapDownloadContext download{&map, settings_.get(), &job, [] { return true; }, message};
  RouteImageContext images;
  images.map = &map;
  images.settings = settings_.get();
  images.message = message;
  CMapDownloadOptionDlg options(parent_.Handle(), download);
  CRouteMapSettingDlg imageSettings(parent_.Handle(), images);
  const struct {
    const char* name;
    plat::dlg::Dialog* dialog;
    int control;
  } cases[] = {{"city maps", &options, 1496}, {"whole route", &options, 1406}, {"all images", &imageSettings, 1407}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dialog->Handle() == 0) ASSERT_TRUE(c.dialog->Create());
    const HWND control = c.dialog->GetDlgItem(c.control);
    ASSERT_NE(control, 0u);
    plat::Application::ProcessPendingEvents();
    plat::WindowImage image;
    ASSERT_TRUE(plat::RenderWindow(control, &image));
    EXPECT_EQ(image.Pixel(image.width - 2, image.height / 2), GetAppSkin().dialogBG);
  }
}

// A destination the maps cannot go to (a relative name, a file, a folder
// below a file, a place where nothing can be made) is refused at OK with a
// message naming it: nothing is kept as the next default, nothing listed.
TEST_F(RouteDownloadTest, ADestinationThatCannotTakeTheMapsIsRefusedAtOnce) {
  CVistrel& map = view_->Vistrel();
  CMapDownloadJob job(map);
  std::vector<std::string> told;
  const auto message = [&](std::string_view text, unsigned) {
    told.emplace_back(text);
    return IDOK;
  };
  MapDownloadContext download{&map, settings_.get(), &job, [] { return true; }, message};
  const std::string file = sandbox_->Path("afile");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(file, "x"));
  const std::string before = settings_->GetRouteDLDir();
  for (const std::string& folder : {std::string("dlrel"), file, file + "/sub", std::string("/proc/pelmaro_dl/new")}) {
    SCOPED_TRACE(folder);
    told.clear();
    CMapDownloadOptionDlg options(parent_.Handle(), download);
    ASSERT_TRUE(options.Create());
    options.FolderEdit().SetWindowText(folder);
    options.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(options.Busy());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(folder), std::string::npos) << told[0];
    EXPECT_EQ(settings_->GetRouteDLDir(), before);
  }
  // A folder to be made in a writable one passes the check.
  EXPECT_EQ(RefusedDownloadFolder(sandbox_->Path("new/maps")), "");
  EXPECT_EQ(RefusedDownloadFolder(sandbox_->Path("cache")), "");
}

// The size checks before a download, over a destination drive of a given
// free space: the 50 MB limit, the room of another folder (free space less
// the reserve, none below it), the question before old maps are dropped.
TEST_F(RouteDownloadTest, SizeChecksAndRoom) {
  CMapDownloadJob job(view_->Vistrel());
  uint64_t free = 0;
  job.driveSpace = [&](const std::string&) { return DriveSpace{true, free, 4096}; };
  EXPECT_EQ(CMapDownloadJob::DownloadSeconds(0), 0);
  EXPECT_EQ(CMapDownloadJob::DownloadSeconds(1), 1);
  EXPECT_EQ(CMapDownloadJob::DownloadSeconds(8000), 1);
  EXPECT_EQ(CMapDownloadJob::DownloadSeconds(8999), 1);
  EXPECT_EQ(CMapDownloadJob::DownloadSeconds(9000), 2);
  EXPECT_EQ(CMapDownloadConfirmDlg::SizeText(1), "1 KB");
  EXPECT_EQ(CMapDownloadConfirmDlg::SizeText(8000), "7 KB");
  EXPECT_EQ(CMapDownloadConfirmDlg::SizeText(8999), "8 KB");
  const struct {
    uint64_t free;
    bool known;
    uint32_t room;
  } rooms[] = {
      {100u << 20, true, kRouteDownloadRoomCap},
      {kRouteDownloadMax, true, kRouteDownloadMax - kRouteDownloadReserve},
      {kRouteDownloadReserve + 10, true, 10},
      {kRouteDownloadReserve, true, 0},
      {4096, true, 0},  // below the reserve: no room, never a wrapped-around size
  };
  for (const auto& r : rooms) {
    free = r.free;
    const CMapDownloadJob::Room room = job.FreeLimit("/any");
    EXPECT_EQ(room.known, r.known) << r.free;
    EXPECT_EQ(room.bytes, r.room) << r.free;
  }
  // The checks: 52,428,800 bytes pass the limit, one more does not; a
  // total at the room is too large, one that eats into the used part asks.
  using V = CMapDownloadJob::SizeVerdict;
  const struct {
    uint64_t total, room, used;
    V verdict;
  } checks[] = {
      {kRouteDownloadMax, 60u << 20, 0, V::Fits},
      {kRouteDownloadMax + 1, 60u << 20, 0, V::OverLimit},
      {1000, 0, 0, V::TooLarge},  // a drive below the reserve
      {5000, 5000, 0, V::TooLarge},
      {3000, 5000, 2500, V::AskToDrop},
      {2000, 5000, 2500, V::Fits},
      {2000, 5000, 6000, V::Fits},  // more in use than the room: no question
  };
  for (const auto& c : checks)
    EXPECT_EQ(CMapDownloadJob::JudgeSizes(c.total, c.room, c.used), c.verdict) << c.total << " " << c.room;
}

}  // namespace
