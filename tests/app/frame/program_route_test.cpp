// The route panes in the program as it runs, online against the local test
// service's route CGIs: points clicked on the map control, the map's double
// click, the panes' clear commands, the simulation, the guide marks on the
// map, the re-login and the folding after a layout.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/map_view.h"
#include "app/route/map_download_dlgs.h"
#include "app/route/route_image_dlgs.h"
#include "app/route/route_image_writer.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_guide_popup.h"
#include "app/route/route_name_dlg.h"
#include "app/route/route_palette.h"
#include "app/route/route_search_page.h"
#include "app/route/route_sim_page.h"
#include "app/route/route_templates.h"
#include "app/route/route_windows.h"
#include "app/route/saved_route_list_dlg.h"
#include "app/route/saved_routes.h"
#include "exchange/parsora.h"
#include "platform/controls/button.h"
#include "platform/controls/control.h"
#include "platform/controls/edit.h"
#include "platform/dialog/dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/sync/sync.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/served_probe.h"
#include "tests/service/map_data_service.h"
#include "tests/service/route_service.h"
#include "tests/service/search_service.h"
#include "tests/support/jpeg_reader.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kRouteToolAction = 2;
constexpr int kAnswerWaitMs = 60000;

class ProgramRouteTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    routes_ = std::make_unique<testservice::RouteService>(service_);
    search_ = std::make_unique<testservice::SearchService>(service_);  // the line after a re-login
  }
  void TearDown() override {
    ProgramTest::TearDown();
    search_.reset();
    routes_.reset();
  }

  // The program online with the route tool open and the map drawn.
  CMainFrame& StartWithRouteTool() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    frame.RunToolButton(kRouteToolAction, 5);
    plat::Application::ProcessPendingEvents();
    EXPECT_NE(Windows(), nullptr);
    control_ = frame.MapView().Vistrel().GetSafeHwnd();
    return frame;
  }
  CRouteWindows* Windows() { return links_.Route().Windows(); }
  CRouteSearchPage& Page() { return *Windows()->Search(); }
  CVistrel& Map() { return app_->MainFrame()->MapView().Vistrel(); }

  // A point of the control's client area, from its centre.
  POINT At(int dx, int dy) const { return FromCentre(control_, dx, dy); }
  // A click and a double click of the control, as the person makes them.
  void Click(POINT p) { ClickWindowAt(control_, p); }
  void DoubleClick(POINT p) { DoubleClickWindowAt(control_, p); }
  // A click in the middle of a control of a pane.
  static void ClickControl(plat::ctl::Control& control) {
    const RECT r = control.GetClientRect();
    const LPARAM at = static_cast<LPARAM>(((r.bottom / 2) << 16) | ((r.right / 2) & 0xFFFF));
    plat::SendMessage(control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    plat::SendMessage(control.Handle(), WM_LBUTTONUP, 0, at);
    plat::Application::ProcessPendingEvents();
  }
  // Three points clicked, the last one a double click: the car route.
  void SearchRouteByClicks() {
    Click(At(-100, -50));
    Click(At(50, 70));
    DoubleClick(At(150, -20));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !Page().IsSearching(); }, kAnswerWaitMs));
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(ShownTexts());
  }
  std::size_t CarRequests() const {
    std::size_t n = 0;
    for (const testservice::RecordedRequest& r : service_.Requests())
      n += r.path == testservice::RouteService::kCarPath;
    return n;
  }

  // The person at the map download along the route: ticks only the kinds
  // of `kinds` ("wide", "road", "city"), chooses the whole route, types the
  // destination, starts the listing and waits for it; OK in the
  // confirmation; waits for the download's end in the progress dialog.
  // Messages are kept in shown_. Empty for any other dialog.
  std::optional<int> RespondAsDownloader(plat::dlg::Dialog& d, const std::string& folder, bool wide, bool road,
                                         bool city) {
    if (auto* options = dynamic_cast<CMapDownloadOptionDlg*>(&d)) {
      const struct {
        int id;
        bool on;
      } checks[] = {{1494, wide}, {1495, road}, {1496, city}, {1406, true}, {1513, false}};
      for (const auto& c : checks) static_cast<plat::ctl::Button*>(d.GetDlgItemControl(c.id))->SetCheck(c.on ? 1 : 0);
      options->FolderEdit().SetWindowText(folder);
      plat::SendMessage(d.Handle(), WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !options->Busy(); }, kAnswerWaitMs));
      return IDCANCEL;  // unless the listing ended it
    }
    if (dynamic_cast<CMapDownloadConfirmDlg*>(&d) != nullptr) return IDOK;
    if (auto* progress = dynamic_cast<CMapDownloadProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, kAnswerWaitMs));
      downloadStatus_ = progress->Status();
      return IDOK;
    }
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
      shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
      return IDOK;
    }
    return std::nullopt;
  }

  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<testservice::SearchService> search_;
  HWND control_ = 0;
  std::string downloadStatus_;
};

// The frame numbers (zx) of the frame files of a kind under a cache folder.
std::vector<unsigned> FrameColumns(const std::string& cache, char kind) {
  std::vector<unsigned> columns;
  const std::string root = plat::fs::Join(plat::fs::Join(cache, "MapData_P2"), std::string(1, kind) + "00/FRM2");
  std::vector<plat::fs::DirEntry> xs, ys, files;
  if (!plat::fs::ListDirectory(root, xs)) return columns;
  for (const plat::fs::DirEntry& x : xs) {
    if (!plat::fs::ListDirectory(plat::fs::Join(root, x.name), ys)) continue;
    for (const plat::fs::DirEntry& y : ys) {
      if (!plat::fs::ListDirectory(plat::fs::Join(plat::fs::Join(root, x.name), y.name), files)) continue;
      for (const plat::fs::DirEntry& f : files)
        columns.push_back(static_cast<unsigned>(std::strtoul(f.name.substr(0, 4).c_str(), nullptr, 16)));
    }
  }
  return columns;
}

// A double click on the map searches the points being entered; over the
// route on display, and while that route is simulated, it searches nothing:
// the route, its export conditions and the simulation's place stay.
TEST_F(ProgramRouteTest, TheMapsDoubleClickSearchesOnlyThePointsBeingEntered) {
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  ASSERT_EQ(CarRequests(), 1u);
  tagSROUTECOND searched{};
  ASSERT_TRUE(Page().GetSearchedConditions(&searched));

  DoubleClick(At(40, 40));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(CarRequests(), 1u);
  EXPECT_FALSE(Page().IsSearching());
  EXPECT_TRUE(Page().IsRoutePresent());
  tagSROUTECOND kept{};
  EXPECT_TRUE(Page().GetSearchedConditions(&kept));
  EXPECT_EQ(kept.edx, searched.edx);

  CRouteSimPage& sim = *Windows()->SimPage();
  sim.SpeedBox().SetWindowText("60");
  plat::SendMessage(sim.Handle(), WM_COMMAND, MakeWParam(route_sim_ids::kPlay, BN_CLICKED), 0);
  ASSERT_TRUE(sim.IsRunning());
  sim.OnStepTimer();
  const double distance = sim.Simulation().distance;
  ASSERT_GT(distance, 0.0);
  DoubleClick(At(-60, 30));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(CarRequests(), 1u);
  EXPECT_TRUE(sim.IsRunning());
  EXPECT_TRUE(Page().IsRoutePresent());
  // Its step timer may have gone on meanwhile; a new search would have
  // started it again from the start.
  EXPECT_GE(sim.Simulation().distance, distance);
}

// The summary pane's ｸﾘｱ and Escape in the panes take the points off the
// conditions pane's list at once, not at the next map click.
TEST_F(ProgramRouteTest, ClearAndEscapeEmptyTheConditionsPointList) {
  StartWithRouteTool();
  const CMyBoxListBox& list = Windows()->Conditions()->PointList();
  struct Case {
    const char* name;
    std::function<void()> clear;
  } cases[] = {
      {"clear button", [&] { ClickControl(Windows()->Palette()->Button(route_palette_ids::kClear)); }},
      {"Escape in the summary pane", [&] { PressKey(Windows()->Palette()->Handle(), VK_ESCAPE); }},
      {"Escape in the route search page", [&] { PressKey(Page().Handle(), VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(At(-100, 0));
    Click(At(80, 50));
    ASSERT_EQ(list.GetCount(), 2);
    ASSERT_TRUE(Windows()->Palette()->Button(route_palette_ids::kClear).IsEnabled());
    c.clear();
    EXPECT_LE(Map().GetRubberPointNum(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.RowRecord(0), nullptr);
  }
}

// Back in the route search page takes the last point off the map and off
// the conditions pane's list at once.
TEST_F(ProgramRouteTest, BackTakesTheLastPointOffTheList) {
  StartWithRouteTool();
  const CMyBoxListBox& list = Windows()->Conditions()->PointList();
  Click(At(-100, 0));
  Click(At(80, 50));
  ASSERT_EQ(list.GetCount(), 2);
  PressKey(Page().Handle(), VK_BACK);
  EXPECT_EQ(Map().GetRubberPointNum(), 1);
  EXPECT_EQ(list.GetCount(), 1);
}

// The conditions pane lists each point with its label icon: start, via
// point and goal rows each show the program's point label left of the text.
TEST_F(ProgramRouteTest, ThePointListDrawsEachPointsLabel) {
  StartWithRouteTool();
  Click(At(-100, 0));
  Click(At(0, 60));
  Click(At(90, -30));
  CRouteConditionPage& pane = *Windows()->Conditions();
  pane.ToggleFold(0);
  ASSERT_FALSE(pane.IsFolded());
  const CMyBoxListBox& list = pane.PointList();
  ASSERT_EQ(list.GetCount(), 3);
  const char* const genres[] = {"1", "3", "2"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(list.RowRecord(i), nullptr) << i;
    EXPECT_STREQ(list.RowRecord(i)->gnrcd, genres[i]) << i;
    EXPECT_STREQ(list.RowRecord(i)->mkid, "2019") << i;
  }
  // The icon cell of each row holds more colours than the row's fill and
  // text: the drawn label.
  plat::Application::ProcessPendingEvents();
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(list.Handle(), &image));
  const int rowHeight = static_cast<int>(plat::SendMessage(list.Handle(), LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(rowHeight, 0);
  for (int i = 0; i < 3; ++i) {
    std::vector<COLORREF> colours;
    for (int y = i * rowHeight + 2; y < (i + 1) * rowHeight - 2; ++y)
      for (int x = 6; x < 26; ++x) colours.push_back(image.Pixel(x, y));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 3u) << "row " << i;
  }
}

// The vehicle class and the route priority are drop-down lists: a choice
// there is the search's condition; the priority list follows the travel mode.
TEST_F(ProgramRouteTest, TheConditionsAreChosenFromDropDownLists) {
  StartWithRouteTool();
  CRouteConditionPage& pane = *Windows()->Conditions();
  plat::ctl::ComboBox& vehicle = pane.VehicleCombo();
  plat::ctl::ComboBox& priority = pane.PriorityCombo();
  EXPECT_EQ(vehicle.GetStyle() & 0x3, static_cast<std::uint32_t>(CBS_DROPDOWNLIST));
  EXPECT_EQ(priority.GetStyle() & 0x3, static_cast<std::uint32_t>(CBS_DROPDOWNLIST));
  ASSERT_EQ(vehicle.GetCount(), 5);
  ASSERT_EQ(priority.GetCount(), 4);
  vehicle.UserChoose(3);
  priority.UserChoose(2);
  EXPECT_EQ(Page().Conditions().vehicle, 3);
  EXPECT_EQ(Page().Conditions().priority, 2);
  EXPECT_EQ(vehicle.GetLBText(vehicle.GetCurSel()), "大型車"_sj);
  pane.OnModeChosen(route_flags::Mode::Walk);
  ASSERT_EQ(priority.GetCount(), 3);
  EXPECT_EQ(priority.GetLBText(1), "階段を使わない道優先"_sj);
  EXPECT_FALSE(vehicle.IsEnabled());
}

// A click on a guide mark of the route shows its picture in the guide
// pop-up, which takes the focus.
TEST_F(ProgramRouteTest, AClickOnAGuideMarkHandsTheFocusToTheGuidePopup) {
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  CRouteSimPage& sim = *Windows()->SimPage();
  sim.ToggleFold(0);
  ASSERT_FALSE(sim.IsFolded());
  // Crossing pictures on ("交差点表示する").
  auto& crossings = *static_cast<plat::ctl::Button*>(sim.GetDlgItemControl(route_sim_ids::kCrossings));
  if (crossings.GetCheck() != 1) ClickControl(crossings);
  ASSERT_NE(Map().GetExecMode() & 0x40, 0);
  // A place on the route where the map shows a crossing picture's mark,
  // put in the middle of the map: walked along the route in steps of 10 m.
  CVistrel::L cost = 0, length = 0;
  Map().GetRouteInfo(0, &cost, &length, nullptr);
  ASSERT_GT(length, 0);
  POINT mark{-1, -1};
  for (CVistrel::L at = 0; at < length && mark.x < 0; at += 10) {
    CVistrel::L lon = 0, lat = 0, ahead = 0, number = -1, kind = 0;
    std::string text;
    if (Map().GetRouteSimInfo(at, 1, &lon, &lat, &ahead, &number, &kind, &text) != 1) break;
    Map().UpdateMap(lon, lat, -1.0, -1.0);
    CVistrel::L x = 0, y = 0, atLon = 0, atLat = 0, cross = -1, junction = -1;
    Map().CalcLonlatToWindow(lon, lat, &x, &y);
    Map().CalcWindowToLonlat(x, y, &atLon, &atLat);
    if (Map().SearchCrossPointByLonlat(atLon, atLat, &cross, &junction) <= 0) continue;
    CVistrel::L type = 0, icon = 0, mode = 0;
    std::string info, caption;
    if (Map().GetRouteGuideInformationEx(cross != -1 ? cross : junction, Map().GetExecMode(), &type, &info, &caption,
                                         &icon, &mode) != 0 &&
        type == 8)
      mark = POINT{static_cast<int>(x), static_cast<int>(y)};
  }
  ASSERT_GE(mark.x, 0) << "no crossing picture on the route";
  plat::Application::ProcessPendingEvents();
  CRouteGuidePopup& popup = *Windows()->GuidePopup();
  ASSERT_FALSE(popup.IsWindowVisible());
  Click(mark);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_GE(popup.CurrentPoint(), 0);
  const auto focusInPopup = [&] {
    for (HWND at = plat::GetFocus(); at != 0; at = plat::ctl::GetParent(at))
      if (at == popup.Handle()) return true;
    return false;
  };
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(focusInPopup, kAnswerWaitMs));

  // 再編集 drops the route: the pop-up closes with it.
  CRouteConditionPage& pane = *Windows()->Conditions();
  pane.ToggleFold(0);
  ClickControl(*pane.GetDlgItemControl(route_ids::kReEdit));
  EXPECT_FALSE(Page().IsRoutePresent());
  EXPECT_FALSE(popup.IsWindowVisible());
}

// 周辺地図保存 of a car route, city maps along the whole route into a
// chosen folder: the city-map frames around Tokyo are numbered above
// 32,767 (about 40,900 east to west), and every listed block arrives in the
// folder's own cache.
TEST_F(ProgramRouteTest, CityMapsAlongTheRouteArriveInTheChosenFolder) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  const std::string folder = sandbox_->Path("offline");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    return RespondAsDownloader(d, folder, false, false, true).value_or(IDCANCEL);
  });
  links_.DownloadRouteMaps();
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(downloadStatus_, "ダウンロードが完了しました。"_sj);
  for (char kind : {'g', 'h'}) {
    SCOPED_TRACE(kind);
    const std::vector<unsigned> columns = FrameColumns(folder, kind);
    ASSERT_FALSE(columns.empty());
    for (unsigned zx : columns) EXPECT_GT(zx, 32767u);
  }
  EXPECT_TRUE(FrameColumns(folder, 'j').empty());
  // The blocks' temporary folders went with the download's end.
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(folder, "MapData_P2/Temp")));
}

// 周辺地図保存 while the map server holds back a block's answer: the windows
// are served and painted meanwhile, 中止 ends the download at once (the
// transfer under way is cancelled), and the save ends there, without the
// options again.
TEST_F(ProgramRouteTest, AHeldBlockLeavesTheWindowsServedAndStopEndsTheDownloadAtOnce) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  const std::string folder = sandbox_->Path("offline");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  ServedProbe probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 60, 40}, WS_POPUP | WS_VISIBLE));
  testservice::HeldAnswer held;
  std::atomic<bool> servedWhileHeld{false};
  testservice::Fault fault = held.Hold();
  // Only the download's blocks: the city map "g" (map number 11), which the
  // map on display, at a larger scale, never asks for.
  fault.meets = [](const testservice::RecordedRequest& r) { return r.query.find("&mpno=11&") != std::string::npos; };
  fault.afterHandler = [&, hold = fault.afterHandler, once = std::make_shared<std::atomic<bool>>(false)] {
    if (!once->exchange(true)) {
      plat::PostMessage(probe.Handle(), ServedProbe::kPoke, 0, 0);
      servedWhileHeld = probe.painted.Wait(20000) == plat::WaitResult::Signalled;
    }
    hold();
  };
  int optionRuns = 0;
  std::chrono::steady_clock::duration stopTook{};
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (dynamic_cast<CMapDownloadOptionDlg*>(&d) != nullptr && ++optionRuns > 1) return IDCANCEL;
    if (dynamic_cast<CMapDownloadConfirmDlg*>(&d) != nullptr)
      service_.SetFault(testservice::kGetMapPath, fault);  // the next block's answer waits
    if (auto* progress = dynamic_cast<CMapDownloadProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, kAnswerWaitMs));
      const auto start = std::chrono::steady_clock::now();
      plat::SendMessage(progress->Handle(), WM_COMMAND, IDCANCEL, 0);  // 中止
      stopTook = std::chrono::steady_clock::now() - start;
      downloadStatus_ = progress->Status();
      return IDCANCEL;
    }
    return RespondAsDownloader(d, folder, false, false, true).value_or(IDCANCEL);
  });
  links_.DownloadRouteMaps();
  held.Release();
  service_.ClearFault(testservice::kGetMapPath);
  EXPECT_TRUE(held.Reached());
  EXPECT_TRUE(servedWhileHeld);
  EXPECT_LT(stopTook, testservice::HeldAnswer::kMaxHold / 2);  // well before the answer would have come
  EXPECT_EQ(downloadStatus_, "ダウンロードを中止しています．．．"_sj);
  EXPECT_EQ(optionRuns, 1);
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(folder, "MapData_P2/Temp")));  // nor after a stop
}

// 周辺地図保存 while the maps' list is gathered (the map server holds back
// the sizes of the listed blocks): the person clicked ダウンロード, so the
// button that took the keyboard went grey with the rest of the options;
// Escape typed into the dialog's window cancels the dialog all the same,
// and the gathering stops with it.
TEST_F(ProgramRouteTest, EscapeCancelsTheOptionsWhileTheMapsListIsGathered) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  const std::string folder = sandbox_->Path("offline");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  testservice::HeldAnswer held;
  service_.SetFault(testservice::kRectMapSizePath, held.Hold());
  int optionRuns = 0, confirmRuns = 0;
  bool busyAtTheKey = false, okGreyAtTheKey = false;
  std::string status;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (dynamic_cast<CMapDownloadConfirmDlg*>(&d) != nullptr) {
      ++confirmRuns;
      return IDCANCEL;
    }
    auto* options = dynamic_cast<CMapDownloadOptionDlg*>(&d);
    if (options == nullptr || ++optionRuns > 1) return IDCANCEL;
    const struct {
      int id;
      bool on;
    } checks[] = {{1494, false}, {1495, false}, {1496, true}, {1406, true}, {1513, false}};
    for (const auto& c : checks) static_cast<plat::ctl::Button*>(d.GetDlgItemControl(c.id))->SetCheck(c.on ? 1 : 0);
    options->FolderEdit().SetWindowText(folder);
    QWidget* top = plat::WidgetOf(d.Handle())->window();
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top, kAnswerWaitMs));
    // A click of ダウンロード where the window system delivers it.
    plat::ctl::Control* ok = d.GetDlgItemControl(IDOK);
    const RECT r = ok->GetClientRect();
    const POINT screen = ok->ClientToScreen(POINT{r.right / 2, r.bottom / 2});
    const QPoint origin = top->mapToGlobal(QPoint(0, 0));
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, QPoint(screen.x - origin.x(), screen.y - origin.y()));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, kAnswerWaitMs));
    busyAtTheKey = options->Busy();
    okGreyAtTheKey = !ok->IsEnabled();
    QTest::keyClick(top->windowHandle(), Qt::Key_Escape);
    plat::Application::ProcessPendingEvents();
    status = d.GetDlgItemControl(1260)->GetWindowText();
    return IDOK;  // the key went nowhere: the dialog stands as if the list had come
  });
  links_.DownloadRouteMaps();
  held.Release();
  service_.ClearFault(testservice::kRectMapSizePath);
  EXPECT_TRUE(busyAtTheKey);
  EXPECT_TRUE(okGreyAtTheKey);
  EXPECT_EQ(status, "処理を中止しています．．．"_sj);
  EXPECT_EQ(optionRuns, 1);
  EXPECT_EQ(confirmRuns, 0);
}

// The red, green and blue of a decoded JPEG's pixel (0xRRGGBB).
int Red(std::uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
int Green(std::uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
int Blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// Whether a decoded pixel is within tolerance of a colour in every channel.
bool Near(std::uint32_t rgb, COLORREF colour, int tolerance) {
  return std::abs(Red(rgb) - GetRValue(colour)) <= tolerance && std::abs(Green(rgb) - GetGValue(colour)) <= tolerance &&
         std::abs(Blue(rgb) - GetBValue(colour)) <= tolerance;
}

// 携帯用ルート画像 of a car route, after a monochrome print left the map's
// print mode grey: with the pictures of the installed program the run says
// nothing; the overview carries its heading band, each map page the map in
// colour with the compass and the attribution; the print mode comes back.
TEST_F(ProgramRouteTest, PhoneRouteImagesComeInColourWithTheInstalledPictures) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  Map().SetPrintMode(3 | 4);  // as a monochrome print sets it
  const std::string folder = sandbox_->Path("phone");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  bool finished = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      settings->FolderEdit().SetWindowText(folder);
      settings->NameEdit().SetWindowText("route");
      plat::SendMessage(d.Handle(), WM_COMMAND, IDOK, 0);
      return IDCANCEL;  // unless the run ended it
    }
    if (dynamic_cast<CRouteMapConfirmDlg*>(&d) != nullptr) return IDOK;
    if (auto* progress = dynamic_cast<CRouteMapProgressDlg*>(&d)) {
      finished = plat::Application::ProcessEventsUntil([&] { return progress->Done(); }, kAnswerWaitMs);
      return -2;
    }
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
    return IDOK;
  });
  links_.Route().RouteMenuCommand(1, 0);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(Map().PrintMode(), 3 | 4);

  const std::string target = plat::fs::Join(folder, "route");
  pntest::DecodedJpeg overview;
  ASSERT_TRUE(pntest::DecodeJpeg(plat::fs::ToNative(RouteImagePath(target, 0)), overview));
  EXPECT_TRUE(Near(overview.At(overview.width - 10, 4), RGB(40, 90, 170), 30));  // the heading band
  pntest::DecodedJpeg page;
  ASSERT_TRUE(pntest::DecodeJpeg(plat::fs::ToNative(RouteImagePath(target, 1)), page));
  int coloured = 0;  // pixels far from every grey
  for (std::uint32_t p : page.pixels) {
    const int r = Red(p), g = Green(p), b = Blue(p);
    coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40;
  }
  EXPECT_GT(coloured, page.width * page.height / 20);
  EXPECT_TRUE(Near(page.At(2 + 11, 18 + 6), RGB(220, 40, 40), 40));  // the compass's north needle
}

// 携帯用ルート画像 with the map service stopped: the map cannot be drawn,
// so no map page is written and the run is told as a failure (not as the
// disk's), and the settings dialog stays. The route stays on the map while
// the run uses it, though the failed map request switched the program
// offline; the offline switch clears it once the run has ended.
TEST_F(ProgramRouteTest, PhoneRouteImagesWithoutTheMapAreAToldFailure) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
  CMainFrame& frame = StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  const std::string folder = sandbox_->Path("phone");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  bool finished = false, routeKeptDuringTheRun = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      settings->FolderEdit().SetWindowText(folder);
      settings->NameEdit().SetWindowText("route");
      plat::SendMessage(d.Handle(), WM_COMMAND, IDOK, 0);
      return IDCANCEL;
    }
    if (dynamic_cast<CRouteMapConfirmDlg*>(&d) != nullptr) {
      service_.Stop();  // the route is cut: the service goes as the images are made
      return IDOK;
    }
    if (auto* progress = dynamic_cast<CRouteMapProgressDlg*>(&d)) {
      finished = plat::Application::ProcessEventsUntil([&] { return progress->Done(); }, kAnswerWaitMs);
      plat::Application::ProcessPendingEvents();
      routeKeptDuringTheRun = links_.Route().RouteShown();
      return -2;
    }
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
    return IDOK;
  });
  links_.Route().RouteMenuCommand(1, 0);
  EXPECT_TRUE(finished);
  const std::vector<std::string> told = ShownTexts();
  EXPECT_NE(std::find(told.begin(), told.end(),
                      "ルート画像を出力できません。地図を取得できませんでした。ネットワークの接続状況をご確認下さい。"_sj),
            told.end())
      << testing::PrintToString(told);
  const std::string target = plat::fs::Join(folder, "route");
  EXPECT_FALSE(plat::fs::IsFile(RouteImagePath(target, 1))) << "a map page without its map was written";
  EXPECT_TRUE(routeKeptDuringTheRun);
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_FALSE(links_.Route().RouteShown()) << "the offline switch's clearing was lost";
}

// A saved route on display is exported with its own points, whatever was
// searched and cleared before it was opened.
TEST_F(ProgramRouteTest, ASavedRouteOnDisplayExportsItsOwnPoints) {
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  const std::vector<tagSROUTEPOINT> savedPoints = Page().RoutePoints();
  ASSERT_TRUE(Page().SaveShownRoute("ルート1"_sj));
  CSavedRouteList& saved = *Page().SavedRoutes();
  ASSERT_EQ(saved.Count(), 1);
  Page().ClearRoute(true);

  // Another route searched and cleared, then the saved one opened.
  Click(At(-150, 80));
  DoubleClick(At(120, 90));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !Page().IsSearching(); }, kAnswerWaitMs));
  ASSERT_TRUE(Page().IsRoutePresent());
  ASSERT_NE(Page().RoutePoints().front().lon, savedPoints.front().lon);
  Page().ClearRoute(true);
  const tagSSAVEDROUTE route = saved.Routes()[0];
  ASSERT_TRUE(Page().OpenSavedRoute(&route)) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(Page().IsRoutePresent());

  const std::string file = sandbox_->Path("UserData/saved.csv");
  ASSERT_EQ(Page().ExportRoute(file, ".csv"), 0) << testing::PrintToString(ShownTexts());
  CParsora parsora;
  ASSERT_EQ(parsora.Clear(), 0);
  ASSERT_EQ(parsora.AnalysisFile(file.c_str()), 0);
  tagSREGROUTEDATA back{};
  ASSERT_EQ(parsora.GetRouteInfo(0, &back), 0);
  EXPECT_STREQ(back.name, "ルート1"_sj);
  ASSERT_EQ(back.pointCount, static_cast<int>(savedPoints.size()));
  for (std::size_t i = 0; i < savedPoints.size(); ++i) {
    EXPECT_EQ(back.points[i].lon, savedPoints[i].lon) << i;
    EXPECT_EQ(back.points[i].lat, savedPoints[i].lat) << i;
  }
  parsora.Clear();
}

// The re-login with the route tool open switches the conditions' traffic
// option off, in the conditions and on its check box.
TEST_F(ProgramRouteTest, TheReloginSwitchesTheRouteTrafficOptionOff) {
  CMainFrame& frame = StartWithRouteTool();
  CRouteConditionPage& pane = *Windows()->Conditions();
  pane.ToggleFold(0);
  auto& traffic = *static_cast<plat::ctl::Button*>(pane.GetDlgItemControl(route_ids::kTraffic));
  ClickControl(traffic);
  ASSERT_TRUE(Page().Conditions().traffic);
  ASSERT_EQ(traffic.GetCheck(), 1);

  frame.Relogin();
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_NE(Windows(), nullptr);
  ASSERT_EQ(Windows()->Conditions(), &pane);
  EXPECT_FALSE(Page().Conditions().traffic);
  EXPECT_EQ(traffic.GetCheck(), 0);
}

// The saved-route list runs over the main window it blocks: the main window
// is disabled while the list is open, so that no click on the map hides
// the list under it.
TEST_F(ProgramRouteTest, TheSavedRouteListHoldsTheMainWindow) {
  CMainFrame& frame = StartWithRouteTool();
  ASSERT_NE(Windows(), nullptr);
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  std::optional<bool> frameEnabled;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* name = dynamic_cast<CRouteNameDlg*>(&d)) {
      name->GetDlgItemControl(kRouteNameEdit)->SetWindowText("r1");
      name->SendMessage(WM_COMMAND, IDOK, 0);
      return IDOK;
    }
    if (dynamic_cast<CSavedRouteListDlg*>(&d) != nullptr) {
      frameEnabled = frame.IsEnabled();
      return IDCANCEL;
    }
    return IDOK;
  });
  Windows()->OnMenuChoice(1, 1);  // ﾙｰﾄ保存
  Windows()->OnMenuChoice(0, 0);  // ﾙｰﾄ一覧
  ASSERT_TRUE(frameEnabled.has_value()) << "the list did not open: " << testing::PrintToString(ShownTexts());
  EXPECT_FALSE(*frameEnabled) << "the main window stayed usable under the list";
  EXPECT_TRUE(frame.IsEnabled());
}

// ルート表示 in the saved-route list while an unsaved route is shown asks
// whether to save it (はい / いいえ / ｷｬﾝｾﾙ); Escape in that real question, and
// its close box, back out: the list stays and the unsaved route stays on
// the map.
TEST_F(ProgramRouteTest, EscapeInTheSaveQuestionKeepsTheUnsavedRoute) {
  StartWithRouteTool();
  ASSERT_NO_FATAL_FAILURE(SearchRouteByClicks());
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* name = dynamic_cast<CRouteNameDlg*>(&d)) {
      name->GetDlgItemControl(kRouteNameEdit)->SetWindowText("r1");
      name->SendMessage(WM_COMMAND, IDOK, 0);
      return IDOK;
    }
    return IDOK;
  });
  Windows()->OnMenuChoice(1, 1);  // ﾙｰﾄ保存: the list has a route
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Escape");
    Page().SetCurrentConditions(tagSROUTECOND{});  // the route shown is a searched one
    std::vector<std::string> asked;
    bool listStayed = false;
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      if (auto* list = dynamic_cast<CSavedRouteListDlg*>(&d)) {
        list->List().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->SendMessage(WM_COMMAND, IDOK, 0);  // ルート表示
        listStayed = plat::IsWindow(d.Handle()) && d.IsWindowVisible();
        return IDCANCEL;
      }
      if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
        asked.push_back(box->Line(0));
        if (closeBox) {
          plat::PostMessage(d.Handle(), WM_CLOSE, 0, 0);
        } else {
          QWidget* top = plat::WidgetOf(d.Handle())->window();
          top->activateWindow();
          EXPECT_TRUE(QTest::qWaitForWindowActive(top, kAnswerWaitMs));
          QTest::keyClick(top->windowHandle(), Qt::Key_Escape);
        }
        plat::Application::ProcessPendingEvents();
        return IDNO;  // unless the key or the close box ended it
      }
      return IDCANCEL;
    });
    Windows()->OnMenuChoice(0, 0);  // ﾙｰﾄ一覧
    EXPECT_EQ(asked, std::vector<std::string>{"表示中のルートを保存しますか？"_sj});
    EXPECT_TRUE(listStayed);
    EXPECT_TRUE(Page().IsRoutePresent());
    EXPECT_EQ(Page().CurrentConditions().stx, 0) << "the saved route replaced the unsaved one";
  }
}

}  // namespace
}  // namespace frametest
