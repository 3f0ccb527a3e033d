// The map view against the recording stand-in of the control: the
// configuration calls and their order, the values taken from the
// settings, and the layout of the created children.
#include "app/frame/map_view.h"

#include <algorithm>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/common/setting_info.h"
#include "platform/registry/registry.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/fake_vistrel_fixture.h"
#include "tests/support/links/map_view_frame_double.h"

namespace {

using plat::reg::Hive;
using plat::reg::RegKey;

struct Stored {
  const char* cacheSize = "5";
  std::uint32_t bandIndex = 5;
  std::uint32_t firstBoot = 1;
  int online = 1;
};

class MapViewTest : public pntest::FakeVistrelTest {
 protected:
  void TearDown() override {
    if (view_) view_->Destroy();
    parent_.Destroy();
    view_.reset();
    frame_.reset();
    FakeVistrelTest::TearDown();
  }

  // Stores the values in the user hive, loads the settings and creates the
  // view in a 1000 x 700 parent.
  void CreateView(const Stored& v) {
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetString("CacheSize", v.cacheSize));
    ASSERT_TRUE(user.SetString("CachePath", "/cache/"));
    ASSERT_TRUE(user.SetDword("BandIndex", v.bandIndex));
    ASSERT_TRUE(user.SetDword("LayerIndex", 2));
    ASSERT_TRUE(user.SetDword("Longitude", 503000000));
    ASSERT_TRUE(user.SetDword("Latitude", 128000000));
    ASSERT_TRUE(user.SetDword("MapScale", 25000));
    ASSERT_TRUE(user.SetDword("SettingFlag", 0x10047));
    ASSERT_TRUE(user.SetDword("FirstBoot", v.firstBoot));
    settings_ = std::make_unique<CSettingInfo>();
    ASSERT_EQ(settings_->Load(), 1);
    settings_->SetAID("A1");
    frame_ = std::make_unique<linkstest::RecordingMapViewFrame>(settings_->Registry());
    frame_->online = v.online;
    view_ = std::make_unique<CMapView>(*settings_, *frame_);
    // As the frame command does: the control switches layer.
    frame_->selectLayer = [this](int index) { view_->Vistrel().SetLayerFileNum(static_cast<std::int16_t>(index)); };
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 1000, 700}, 0));
    Calls().clear();
    ASSERT_TRUE(view_->Create(parent_.Handle(), RECT{0, 0, 1000, 700}, WS_CHILD | WS_VISIBLE));
  }

  bool Called(const std::string& record) { return std::count(Calls().begin(), Calls().end(), record) == 1; }

  RECT ChildRect(HWND child) {
    const RECT w = plat::Window::FromHandle(child)->GetWindowRect();
    const POINT origin = view_->ClientToScreen(POINT{0, 0});
    return RECT{w.left - origin.x, w.top - origin.y, w.right - origin.x, w.bottom - origin.y};
  }

  std::unique_ptr<CSettingInfo> settings_;
  std::unique_ptr<linkstest::RecordingMapViewFrame> frame_;
  std::unique_ptr<CMapView> view_;
  plat::Window parent_;
};

TEST_F(MapViewTest, CreationConfiguresTheControlInOrder) {
  CreateView(Stored{});
  const std::vector<std::string> expected{
      "W 324,0,1000,700",  // right of the 321-pixel column with the phone-directory tab
      "10 M",
      "101 M S:1",                // the install's secure flag, before any request
      "6 P T:/cache/",
      "11 M",                     // first start
      "5 P L:10485760",           // 5 MB raised to 10 MB
      "28 M S:1",                 // band 5 of 2 gives the last band
      "41 M",
      "23 M T:A1",
      "25 M T:U0001",
      "26 M T: T:10002 T:" + settings_->GetMapSID(),
      "24 M T: T:10004 T:20004",
      "16 M S:2",                 // the stored layer, through the frame
      "8 M L:503000000 L:128000000 D:25000 D:0",
      "4 P L:" + std::to_string(settings_->Registry().Values().settingFlag),  // SettingFlag as loaded
      "94 M L:0",                 // the saved drag mode, in force from the start
      "3 G",
      "82 M L:0 L:1",
      "42 M D:1",                 // the first layout
  };
  EXPECT_EQ(Calls(), expected);
  EXPECT_DOUBLE_EQ(view_->GetZoomScale(), 10000.0);
  EXPECT_DOUBLE_EQ(view_->GetZoomMinScale(), 750.0);
  EXPECT_DOUBLE_EQ(view_->GetZoomMaxScale(), 20000000.0);
  EXPECT_TRUE(frame_->messages.empty());
}

TEST_F(MapViewTest, StoredValuesChooseTheConfiguration) {
  const struct {
    Stored stored;
    std::vector<const char*> present, absent;
  } cases[] = {
      {{"80", 0, 0, 1}, {"5 P L:52428800", "28 M S:0"}, {"11 M", "13 M S:0"}},
      {{"0", 1, 0, 1}, {"5 P L:31457280", "28 M S:1"}, {}},
      {{"abc", 1, 0, 1}, {"5 P L:31457280"}, {}},
      {{"40", 1, 0, 0}, {"5 P L:41943040", "13 M S:0"}, {}},
  };
  for (const auto& c : cases) {
    TearDown();
    sandbox_.reset();
    sandbox_ = pntest::SandboxFromFixture("install");
    SetUp();
    CreateView(c.stored);
    for (const char* r : c.present) EXPECT_TRUE(Called(r)) << c.stored.cacheSize << ": " << r;
    for (const char* r : c.absent) EXPECT_FALSE(Called(r)) << c.stored.cacheSize << ": " << r;
  }
}

TEST_F(MapViewTest, ColumnShowsAndHidesAroundTheMap) {
  CreateView(Stored{});
  // Hidden at start: the map takes the width up to the zoom bar.
  EXPECT_FALSE(view_->IsCmdWindowShown());
  EXPECT_EQ(view_->GetColumnWidth(), 318);
  const RECT hidden = ChildRect(view_->Vistrel().GetSafeHwnd());
  EXPECT_EQ(hidden.left, 0);
  EXPECT_EQ(hidden.right, 980);
  EXPECT_EQ(ChildRect(view_->ZoomWindow().Handle()).left, 980);

  view_->SetCurrentPalette(1);
  view_->ShowCmdWindow(5);
  EXPECT_TRUE(view_->IsCmdWindowShown());
  const RECT shown = ChildRect(view_->Vistrel().GetSafeHwnd());
  EXPECT_EQ(shown.left, 324);
  EXPECT_EQ(shown.right, 977);
  EXPECT_EQ(ChildRect(view_->CmdWindow().Handle()).right, 318);

  // A resize keeps the column's share: 318 / (318 + 653 + 6) of 1180.
  view_->Move(RECT{0, 0, 1200, 700});
  EXPECT_EQ(ChildRect(view_->CmdWindow().Handle()).right, 384);
  EXPECT_EQ(ChildRect(view_->Vistrel().GetSafeHwnd()).left, 390);

  view_->ShowCmdWindow(0);
  EXPECT_EQ(ChildRect(view_->Vistrel().GetSafeHwnd()).left, 0);
}

// Printing switched the traffic emphasis off with the traffic windows; the
// layout at the end of a drag leaves it off.
TEST_F(MapViewTest, EndOfDragLeavesTheTrafficEmphasisOffWhilePrinting) {
  CreateView(Stored{});
  view_->SetCurrentPalette(3);
  view_->Tools().trafficSuspended = true;
  Calls().clear();
  view_->ShowCmdWindow(5);
  view_->RelayoutColumn(0);
  plat::Application::ProcessPendingEvents();
  for (const std::string& call : Calls()) EXPECT_NE(call, "82 M L:0 L:1");
  view_->Tools().trafficSuspended = false;
  view_->RelayoutColumn(0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(Calls().back(), "82 M L:0 L:1");
}

TEST_F(MapViewTest, SplitterDragMovesTheColumn) {
  CreateView(Stored{});
  view_->SetCurrentPalette(4);
  view_->ShowCmdWindow(5);  // the splitter strip is x = 318 .. 323
  Calls().clear();
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(320, 100));
  view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(500, 100));
  view_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(500, 100));
  EXPECT_EQ(view_->GetColumnWidth(), 497);
  EXPECT_EQ(ChildRect(view_->CmdWindow().Handle()).right, 497);
  EXPECT_EQ(ChildRect(view_->Vistrel().GetSafeHwnd()).left, 503);
  // Traffic emphasis is off while dragging.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"82 M L:0 L:0", "82 M L:0 L:1"}));

  // A press outside the strip starts nothing; the re-layout request ends
  // where the splitter stands.
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(700, 100));
  view_->SendMessage(WM_LBUTTONUP, 0, MakeLParam(700, 100));
  EXPECT_EQ(view_->GetColumnWidth(), 497);
  view_->RelayoutColumn(1);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(view_->GetColumnWidth(), 497);
}

}  // namespace

namespace {

// The last map update the control was asked for, "" when none.
std::string LastUpdate(const std::vector<std::string>& calls) {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->starts_with("8 M ")) return *it;
  return {};
}

TEST_F(MapViewTest, ZoomBarButtonsChangeTheMapScale) {
  CreateView(Stored{});
  CZoomWindow& bar = view_->ZoomWindow();
  EXPECT_EQ(bar.GetDlgCtrlID(), CMapView::kZoomWindowId);
  const struct {
    double from;
    int button;
    const char* scale;
  } cases[] = {
      {7000, CZoomWindow::kUpButtonId, "D:6500 D:0"},
      {7000, CZoomWindow::kDownButtonId, "D:10000 D:0"},
      {750, CZoomWindow::kUpButtonId, "D:750 D:0"},
      {20000000, CZoomWindow::kDownButtonId, "D:2e+07 D:0"},
  };
  for (const auto& c : cases) {
    bar.SetScale(c.from);
    Calls().clear();
    bar.SendMessage(WM_COMMAND, MakeWParam(c.button, 0), 0);
    EXPECT_TRUE(LastUpdate(Calls()).ends_with(c.scale)) << c.from << " " << c.button << ": " << LastUpdate(Calls());
  }
}

TEST_F(MapViewTest, ZoomBarThumbDragsAndTrackClicks) {
  CreateView(Stored{});  // the bar is 700 high: the track runs 45 .. 655
  CZoomWindow& bar = view_->ZoomWindow();
  bar.SetScale(10000);
  const int thumb = bar.ThumbY();
  EXPECT_EQ(thumb, 45 + 11 * 610 / 16);

  // Dragging moves only the bar; the map follows at the release, clamped.
  Calls().clear();
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, thumb + 5));
  EXPECT_TRUE(bar.IsDragging());
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(10, -300));
  EXPECT_DOUBLE_EQ(bar.GetScale(), 20000000);
  EXPECT_EQ(LastUpdate(Calls()), "");
  bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(10, 2000));
  EXPECT_FALSE(bar.IsDragging());
  EXPECT_DOUBLE_EQ(bar.GetScale(), 750);
  EXPECT_TRUE(LastUpdate(Calls()).ends_with("D:750 D:0")) << LastUpdate(Calls());

  // A click on the track moves the thumb 50 pixels towards it (give or take
  // the pixel the scale's rounding costs); the repeat runs only while the
  // thumb is still far from the click.
  bar.SetScale(10000);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, thumb + 60));
  EXPECT_NEAR(bar.ThumbY(), thumb + 50, 1);
  EXPECT_EQ(bar.RepeatTimer(), 0u);
  bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(10, thumb + 60));
  bar.SetScale(10000);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, thumb - 200));
  EXPECT_NEAR(bar.ThumbY(), thumb - 50, 1);
  EXPECT_EQ(bar.RepeatTimer(), CZoomWindow::kRepeatTimerId);
  bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(10, thumb - 200));
  EXPECT_EQ(bar.RepeatTimer(), 0u);
}

TEST_F(MapViewTest, ZoomBarFollowsTheControlsScale) {
  CreateView(Stored{});
  using plat::component::Value;
  ASSERT_EQ(Fire(vistrel_event::kUpdateMap,
                 {Value::Long(503000000), Value::Long(128000000), Value::Double(250000), Value::Double(0)}),
            0);
  EXPECT_DOUBLE_EQ(view_->ZoomWindow().GetScale(), 250000);
  EXPECT_EQ(view_->ZoomWindow().ThumbY(), 45 + 6 * 610 / 16);
}

}  // namespace

namespace {

// The traffic ticker: made on demand in the bottom 22 pixels of the map
// area (right of the column when it is shown), yellow, without its close
// button; the control shrinks above it; switched off, it is destroyed.
TEST_F(MapViewTest, TrafficTickerComesAndGoesAtTheBottom) {
  CreateView(Stored{});
  CTelopWnd& ticker = view_->VicsTelopWindow();
  EXPECT_EQ(ticker.Handle(), 0);
  ASSERT_EQ(view_->ToggleVicsTelop(), 1);
  ASSERT_NE(ticker.Handle(), 0);
  EXPECT_TRUE(view_->IsVicsTelopShown());
  EXPECT_EQ(ticker.GetDlgCtrlID(), CMapView::kVicsTelopId);
  EXPECT_EQ(ticker.GetWindowText(), "VICSTelopWindow");
  const RECT strip = ChildRect(ticker.Handle());
  EXPECT_EQ(strip.left, 0);
  EXPECT_EQ(strip.top, 678);
  EXPECT_EQ(strip.right, 1000);
  EXPECT_EQ(strip.bottom, 700);
  EXPECT_EQ(ChildRect(view_->Vistrel().GetSafeHwnd()).bottom, 678);
  EXPECT_EQ(ticker.TextColor(), 0x00FFFFu);
  EXPECT_EQ(ticker.Style(), 0x5410u);
  EXPECT_FALSE(ticker.CloseButton().IsWindowVisible());
  view_->SetVicsTelopText("2026/12/15 10:30");
  EXPECT_EQ(ticker.Text(), "2026/12/15 10:30");

  ASSERT_EQ(view_->ToggleVicsTelop(), 1);
  EXPECT_EQ(ticker.Handle(), 0);
  EXPECT_FALSE(view_->IsVicsTelopShown());
  EXPECT_EQ(ChildRect(view_->Vistrel().GetSafeHwnd()).bottom, 700);
  view_->SetVicsTelopText("x");  // off: nothing to show it in

  // With the column shown the strip starts right of the splitter.
  view_->SetCurrentPalette(1);
  view_->ShowCmdWindow(5);
  ASSERT_EQ(view_->ToggleVicsTelop(), 1);
  EXPECT_EQ(ChildRect(ticker.Handle()).left, view_->GetColumnWidth() + 6);
  EXPECT_EQ(ChildRect(ticker.Handle()).right, 1000);
}

}  // namespace
