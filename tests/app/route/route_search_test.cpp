// The route panes with the real map control against the local test
// service's route CGIs over the synthetic world: points entered by clicks
// on the control, car and walking searches loaded into the control in the
// colours of Contents.ini, the guidance and toll lists, the export through
// the exchange library and its re-import.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/frame/frame_links.h"
#include "app/frame/map_view.h"
#include "app/favorites/local_contents.h"
#include "app/route/route_host.h"
#include "app/ui/menus/menu_dlg.h"
#include "app/route/route_links.h"
#include "app/route/route_name_dlg.h"
#include "app/route/route_summary.h"
#include "app/route/saved_routes.h"
#include "app/route/route_templates.h"
#include "app/route/route_windows.h"
#include "app/route/route_sim_page.h"
#include "app/route/route_guide_popup.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/system_metrics.h"
#include "exchange/parsora.h"
#include "platform/component/registration.h"
#include "platform/controls/list_box.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/service/route_service.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

constexpr COLORREF kCarBase = RGB(0, 0, 255);   // Contents.ini [ROUTECOLOR] Base=0/0/255
constexpr COLORREF kWalkBase = RGB(255, 0, 0);  // [PROUTE_COLOR] (0, 0) = 255/0/0

// The pieces of the main frame the route panes reach: the map view's
// frame with the links that hand map clicks to the panes, and the host.
class Frame : public CMapViewFrame, public CFrameLinks, public CRouteHost {
 public:
  explicit Frame(const CMapServiceTable& services) : services_(services) {}
  CMapView* view = nullptr;
  CRouteWindows* route = nullptr;
  HWND main = 0;
  std::vector<std::string> messages;
  int answer = IDNO;

  // CMapViewFrame.
  int GetOnlineFlag() const override { return 1; }
  void SetNetStatus(int) override {}
  bool IsFrameMinimized() const override { return false; }
  void SelectLayer(int) override {}
  int ShowMessageBox(std::string_view text, unsigned, HWND) override { return ShowMessageBox(text, 0u); }
  COLORREF GetDialogBackground() const override { return 0xC0C0C0; }
  COLORREF GetSplitterColor() const override { return 0x808080; }
  const CMapServiceTable& GetServiceTable() const override { return services_; }
  CFrameLinks& Links() override { return *this; }

  // CFrameLinks: the route's part.
  bool IsRouteVisible() override { return route != nullptr && route->Visible(); }
  bool IsRouteShown() override { return route != nullptr && route->Search()->IsRoutePresent(); }
  bool PrepareAddRoutePoint(int lon, int lat) override { return route->PrepareAddPoint(lon, lat); }
  void RefreshRoutePoints() override { route->RefreshPoints(); }
  bool HasRoutePoints() override { return route->HasPoints(); }
  void SearchRoute() override { route->Decide(); }

  // CRouteHost.
  CVistrel& Map() override { return view->Vistrel(); }
  int OnlineFlag() override { return 1; }
  std::string CheckSessionCode() override { return "0000000"; }
  int ShowMessageBox(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return answer;
  }
  void EndByDoubleLogin() override {}
  HWND MainWindow() override { return main; }
  HWND MapViewWindow() override { return view->Handle(); }
  std::vector<std::pair<int, plat::LocalTime>> trafficRequests;
  void RequestTrafficInfo(int mode, const plat::LocalTime& time) override { trafficRequests.emplace_back(mode, time); }
  // The summary pane, as the program's links drive it.
  void SetStatusLine(std::string_view text) override { route->Palette()->Line(1).SetText(std::string(text).c_str()); }
  void ShowHints() override { route->Palette()->UpdateSummary(0, true); }
  void ShowSearching() override { route->Palette()->UpdateSummary(2, true); }
  void ShowSummary() override { route->Palette()->UpdateSummary(1, false); }
  int favouritesLimit = 0;  // the limit once reached
  int FavouritesLimitReached() override { return favouritesLimit; }
  // The export settings: the route filter and its entries' extensions.
  std::string exportFilter;
  std::string ExportFilter(int, int) override { return exportFilter; }
  std::string ExportExt(int index, int) override { return index == 2 ? ".csv" : ".poix"; }

 private:
  const CMapServiceTable& services_;
};

int CountPixels(HWND hwnd, COLORREF colour) {
  plat::WindowImage image;
  if (!plat::RenderWindow(hwnd, &image)) return 0;
  int n = 0;
  for (COLORREF c : image.pixels) n += c == colour;
  return n;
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
    settings_ = std::make_unique<CSettingInfo>();
    ASSERT_EQ(settings_->Load(), 1);
    settings_->SetAID("A1");
    table_ = std::make_unique<CMapServiceTable>(settings_->Registry());
    const std::string text = accounts_->ServiceTableText();
    ASSERT_EQ(table_->Load(text.c_str(), text.size()), 1);
    routes_ = std::make_unique<testservice::RouteService>(service_);

    frame_ = std::make_unique<Frame>(*table_);
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 1200, 700}, 0));
    parent_.Show(true);
    frame_->main = parent_.Handle();
    view_ = std::make_unique<CMapView>(*settings_, *frame_);
    frame_->view = view_.get();
    ASSERT_TRUE(view_->Create(parent_.Handle(), RECT{0, 0, 900, 700}, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(view_->Vistrel().IsCreated()) << view_->Vistrel().LastCreateMessage();
    route_ = std::make_unique<CRouteWindows>(*settings_, *table_, *frame_);
    frame_->route = route_.get();
    ASSERT_TRUE(route_->Open(parent_.Handle(), POINT{900, 0}));
    control_ = view_->Vistrel().GetSafeHwnd();
    // The map is drawn before the person clicks on it.
    plat::Application::ProcessEventsUntil([] { return false; }, 300);
  }
  void TearDown() override {
    route_.reset();
    if (view_) view_->Destroy();
    view_.reset();
    parent_.Destroy();
    frame_.reset();
    routes_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }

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
    return plat::Application::ProcessEventsUntil([&] { return !Page().IsSearching(); }, 20000);
  }
  int RoutePixels(COLORREF colour) {
    plat::Application::ProcessEventsUntil([] { return false; }, 300);
    return CountPixels(control_, colour);
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<Frame> frame_;
  plat::Window parent_;
  std::unique_ptr<CMapView> view_;
  std::unique_ptr<CRouteWindows> route_;
  HWND control_ = 0;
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
  EXPECT_EQ(RoutePixels(kCarBase), 0);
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
  EXPECT_GT(RoutePixels(kCarBase), 100);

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
  const auto* list = static_cast<plat::ctl::ListBox*>(Page().GetDlgItemControl(1493));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), static_cast<int>(guide.size()));
  for (int i = 0; i < list->GetCount(); ++i) EXPECT_EQ(list->GetText(i), guide[static_cast<std::size_t>(i)].title);
  EXPECT_EQ(Page().TollLines(), std::vector<std::string>{"［ 有料区間なし ］"_sj});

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

  // The save menu's export: nothing without an enabled route format; else
  // the save dialog with those formats, the chosen type's extension added.
  frame_->messages.clear();
  Page().OnExport(0);
  EXPECT_EQ(frame_->messages,
            std::vector<std::string>{"エクスポート可能なファイルの種別が指定されていません。"_sj});
  frame_->exportFilter = "CSV ファイル (ｶﾝﾏ区切り) (*.csv)|*.csv|"_sj + std::string("POIX ファイル (*.poix;*.poi)|*.poix;*.poi||");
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
  EXPECT_EQ(RoutePixels(kCarBase), 0);
}

TEST_F(RouteSearchTest, WalkingRouteIsDrawnInItsColourWithTheReportList) {
  route_->Conditions()->OnModeChosen(route_flags::Mode::Walk);
  ASSERT_EQ(Page().Conditions().mode, route_flags::Mode::Walk);
  Click(400, 300);
  Click(470, 360);
  Page().DecideOrCancel();
  ASSERT_TRUE(WaitForAnswer());
  ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
  EXPECT_GT(RoutePixels(kWalkBase), 50);
  EXPECT_EQ(RoutePixels(kCarBase), 0);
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
TEST_F(RouteSearchTest, SavedRouteIsShownFromItsFileOrSearchedAgain) {
  favtest::FakeOwner owner;
  owner.cacheFolder = sandbox_->Path("cache");
  CLocalContents store;
  store.SetOwner(&owner);
  CSavedRouteList saved;
  saved.SetStore(&store);
  saved.SetCacheFolder(owner.cacheFolder);
  Page().SetSavedRoutes(&saved);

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
  } cases[] = {
      {"stored file", "", false, 0},
      {"file missing", "", true, 1},
      {"file name outside the folder", "../RouteResult/RouteResult.dat", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeFile) ASSERT_TRUE(plat::fs::RemoveFile(saved.FilePath(saved.Routes()[0])));
    if (!c.url.empty()) {
      tagSSAVEDROUTE changed = saved.Routes()[0];
      changed.file = c.url;
      ASSERT_TRUE(saved.UpdateRoute(changed, 1));
    }
    const std::string outside = sandbox_->Path("cache/RouteResult/RouteResult.dat");
    std::string outsideBefore;
    plat::fs::ReadFile(outside, outsideBefore);
    Page().ClearRoute(true);
    EXPECT_EQ(RoutePixels(kCarBase), 0);
    service_.ClearRequests();
    const tagSSAVEDROUTE route = saved.Routes()[0];
    ASSERT_TRUE(Page().OpenSavedRoute(&route)) << testing::PrintToString(frame_->messages);
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(frame_->messages);
    EXPECT_EQ(searches(), c.searches);
    EXPECT_GT(RoutePixels(kCarBase), 100);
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
    if (c.searches == 0) {
      std::string outsideAfter;
      plat::fs::ReadFile(outside, outsideAfter);
      EXPECT_EQ(outsideAfter, outsideBefore);
    }
  }

  // Deleting the saved route on display clears it from the map.
  bool shownDeleted = false;
  ASSERT_TRUE(saved.DeleteRoutes({&saved.Routes()[0]}, Page().CurrentConditions(), &shownDeleted));
  EXPECT_TRUE(shownDeleted);
  Page().SetSavedRoutes(nullptr);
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
  favtest::FakeOwner owner;
  owner.cacheFolder = sandbox_->Path("cache");
  CLocalContents store;
  store.SetOwner(&owner);
  CSavedRouteList saved;
  saved.SetStore(&store);
  saved.SetCacheFolder(owner.cacheFolder);
  route_->SetSavedRoutes(&saved);
  Page().SetSavedRoutes(&saved);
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
    plat::Application::ProcessEventsUntil([&] { return !choices.empty(); }, 2000);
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

// The conditions pane: reversing the points and switching the travel mode
// while a route is shown drop the route and keep the points for editing.
TEST_F(RouteSearchTest, ConditionsPaneEditsPointsAndDropsTheShownRoute) {
  Click(350, 300);
  Click(500, 420);
  Click(600, 330);
  CRouteConditionPage& pane = *route_->Conditions();
  EXPECT_EQ(pane.PointList().GetCount(), 3);
  EXPECT_EQ(pane.PointList().GetText(0), std::string("開始地点"_sj));
  EXPECT_EQ(pane.PointList().GetText(2), std::string("目的地点"_sj));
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
  EXPECT_EQ(RoutePixels(kCarBase), 0);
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
  bool PopupShown() {
    plat::Application::ProcessEventsUntil([] { return false; }, 100);  // painting closes a pop-up without a picture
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
