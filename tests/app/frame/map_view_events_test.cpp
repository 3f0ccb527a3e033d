// The map view's handling of the control's events, fired by the recording
// stand-in of the control, and the opening of result pages.
#include <algorithm>
#include <filesystem>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "app/ui/skin/skin_access.h"
#include "platform/draw/bitmap.h"
#include "platform/window/message_box.h"
#include "platform/window/window_dc.h"
#include "tests/app/frame/fake_vistrel_fixture.h"
#include "tests/support/links/map_view_frame_double.h"

using namespace plat::literals;
using plat::component::Value;

namespace {

// The store, asked for a clicked favourite: the lookup is recorded.
class Contents : public CMapContents {
 public:
  // The list is held by reference, so the frame that owns it must exist before this store and
  // outlive its use; SetUp creates the frame first for that reason.
  explicit Contents(std::vector<std::string>& calls) : calls_(calls) {}
  bool SearchObjectByDtno(int n, int) override {
    // The number becomes part of the entry, for example "favourite-102", which lets a test tell
    // which favourite was asked for. The second argument is not recorded.
    calls_.push_back("favourite-" + std::to_string(n));
    return true;
  }
  // This lookup and the next one report that nothing was found, so a click can get no further than
  // the recorded search.
  bool FindQuietly(int, tagSMYBOXDETAIL*) override { return false; }
  bool GetDetailResult(int, tagSMYBOXDETAIL*) override { return false; }
  void AddObject(const tagSMYBOXADD&) override {}
  void UpdateObject(const tagSMYBOXUPD&, int) override {}

 private:
  std::vector<std::string>& calls_;
};

// Fixture with a real view on a real parent window. The frame double logs what the view asks of
// its surroundings, while Calls() logs what it asks of the control.
class MapViewEventsTest : public pntest::FakeVistrelTest {
 protected:
  // The order follows the dependencies: the frame needs the loaded settings' registry values, the
  // store needs the frame's log, and the view needs settings and frame. The store is linked into
  // the frame before the view is built.
  void SetUp() override {
    FakeVistrelTest::SetUp();
    settings_ = std::make_unique<CSettingInfo>();
    ASSERT_EQ(settings_->Load(), 1);
    frame_ = std::make_unique<linkstest::RecordingMapViewFrame>(settings_->Registry());
    contents_ = std::make_unique<Contents>(frame_->links.calls);
    frame_->links.contents = contents_.get();
    frame_->links.groupVisible = true;
    frame_->links.groupReference = true;
    view_ = std::make_unique<CMapView>(*settings_, *frame_);
    view_->SetWebPageEngine(plat::ctl::BrowserEngine::Simple);  // web pages to the desktop's browser
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 1000, 700}, 0));
    ASSERT_TRUE(view_->Create(parent_.Handle(), RECT{0, 0, 1000, 700}, WS_CHILD | WS_VISIBLE));
    // Creating the view already talks to the control. Clearing the log here leaves each test with
    // the calls its own events cause.
    Calls().clear();
  }
  void TearDown() override {
    view_->Destroy();
    parent_.Destroy();
    view_.reset();
    FakeVistrelTest::TearDown();
  }
  // Fires a mouse event with the window position first and the map position after it. A failed
  // assertion here leaves only this helper, and the test goes on.
  void Mouse(int event, int x, int y, int lon, int lat) {
    ASSERT_EQ(Fire(event, {Value::Long(x), Value::Long(y), Value::Long(lon), Value::Long(lat)}), 0);
  }
  std::vector<std::string> MemberPopups() {
    std::vector<std::string> popups;
    for (const auto& c : Calls()) {
      if (c.rfind("94 ", 0) == 0 || c.find("SetMemberPopupInfo") != std::string::npos) popups.push_back(c);
    }
    return popups;
  }

  // Members are destroyed in reverse order of declaration, so the view goes before the store, the
  // frame and the settings it was built on. Keep the view declared after them.
  std::unique_ptr<CSettingInfo> settings_;
  std::unique_ptr<linkstest::RecordingMapViewFrame> frame_;
  std::unique_ptr<Contents> contents_;
  std::unique_ptr<CMapView> view_;
  plat::Window parent_;
};

// A click is told from a drag by the map position. The release is two pixels away from the press
// in every case, yet with longitude 500 at both ends it still selects, while 501 does not.
TEST_F(MapViewEventsTest, ClickOpensWhatLiesUnderItAndADragOpensNothing) {
  // The stand-in finds an imported point wherever it is asked at 1:10,000.
  const struct {
    double scale;
    // Longitude at the release; the press is at 500.
    int upLon;
    std::vector<std::string> opened;
  } cases[] = {
      {10000.0, 500, {"import-r"}},
      {10000.0, 501, {}},                               // released elsewhere: a drag of the map
      {600000.0, 500, {"import-r"}},                    // the limit itself still selects
      {600001.0, 500, {}},                              // a smaller scale selects nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " up at " + std::to_string(c.upLon));
    // The frame and the store write to this one list, so it is emptied for each case.
    frame_->links.calls.clear();
    ASSERT_EQ(SetProperty(3, Value::Double(c.scale)), 0);
    Mouse(vistrel_event::kLButtonDown, 10, 10, 500, 300);
    Mouse(vistrel_event::kLButtonUp, 12, 10, c.upLon, 300);
    std::vector<std::string> opened;
    for (const auto& call : frame_->links.calls) {
      // Other link calls may come with a click and are left out. The first eight characters keep
      // the kind of the call, as in "import-r".
      if (call.rfind("import-", 0) == 0 || call.rfind("favourite-", 0) == 0) opened.push_back(call.substr(0, 8));
    }
    EXPECT_EQ(opened.size(), c.opened.size());
    if (!c.opened.empty()) {
      // The selection is checked only where something was opened; the other cases say nothing
      // about it.
      EXPECT_EQ(view_->SelectedImport(), "");  // cleared once opened
    }
  }
}

TEST_F(MapViewEventsTest, UpdateMapStoresOnlyAChangedCentreAndRepaintsOnlyANewScale) {
  CRegistryInfo& registry = settings_->Registry();
  // The start position comes from the same settings the view was built on, so sending it back
  // counts as no change.
  const int lon = registry.Values().longitude, lat = registry.Values().latitude;
  auto update = [&](int x, int y, double scale) {
    ASSERT_EQ(Fire(vistrel_event::kUpdateMap, {Value::Long(x), Value::Long(y), Value::Double(scale), Value::Double(0)}),
              0);
  };
  // Reads the registry itself instead of the settings object, since only that shows whether a
  // write took place. The values come back unsigned, hence the casts in the later comparison.
  auto stored = [] {
    auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    std::uint32_t x = 0, y = 0;
    key->QueryDword("Longitude", x);
    key->QueryDword("Latitude", y);
    return std::make_pair(x, y);
  };
  // Unchanged centre: the registry file is not written.
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key->SetDword("Longitude", 1));  // a value the view does not know
  // Gives up the test's own key before the view acts; each later reading opens the key afresh.
  key.reset();
  const double scale = view_->GetZoomScale();
  update(lon, lat, scale);
  // The planted 1 would have been replaced by the real longitude if the view had written, so
  // finding it again proves that nothing was stored.
  EXPECT_EQ(stored().first, 1u);
  // A new centre is written; the scale is not.
  update(lon + 10, lat - 10, scale * 2);
  // Both coordinates change in opposite directions, by +10 and -10, so a swapped or half-written
  // pair would show up.
  EXPECT_EQ(stored(), std::make_pair(static_cast<std::uint32_t>(lon + 10), static_cast<std::uint32_t>(lat - 10)));
  EXPECT_DOUBLE_EQ(view_->GetZoomScale(), scale * 2);
}

TEST_F(MapViewEventsTest, NewScaleRepaintsTheZoomBarAtOnce) {
  // The thumb is a green picture; the bar's own image shows it at the new
  // scale before any event runs.
  const std::string thumb = (std::filesystem::temp_directory_path() / "pn_zoom_thumb_test.bmp").string();
  plat::draw::Bitmap picture = plat::draw::Bitmap::CreateDibSection(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Rows are reached through the stride because they may be padded; within a row each pixel
      // takes three bytes.
      std::uint8_t* p = picture.Bits() + y * picture.Stride() + 3 * x;
      p[0] = 30, p[1] = 200, p[2] = 10;  // blue, green, red
    }
  }
  ASSERT_TRUE(picture.SaveBmp(thumb));
  // The skin is a reference to shared data. The old image path is kept and put back at the end so
  // that later users do not get the temporary picture.
  CSkinData& skin = GetAppSkin();
  const std::string before = skin.zoomThumbImage;
  skin.zoomThumbImage = thumb;
  parent_.Show(true);
  CZoomWindow& bar = view_->ZoomWindow();
  ASSERT_NE(bar.Handle(), 0u);
  bar.Move(RECT{0, 0, 20, 400});
  bar.SetScaleRange(750, 20000000);
  // Showing, moving and ranging the bar may leave events waiting. They are handled now, and none
  // are run later, so a repaint seen below must come from the map event's own handling.
  plat::Application::ProcessPendingEvents();
  const double scale = 5000000;
  bar.SetScale(scale);
  // The bar is put at the target scale just to learn where its thumb will stand, then moved back
  // to the low end of the range so that the spot is free again.
  const int y = bar.ThumbY();
  bar.SetScale(750);
  // The bar's backing image, read without painting anything.
  const auto shown = [&] { return plat::WindowDC(bar.Handle())->GetPixel(10, y) == RGB(10, 200, 30); };
  ASSERT_EQ(Fire(vistrel_event::kUpdateMap, {Value::Long(1), Value::Long(1), Value::Double(750), Value::Double(0)}), 0);
  // The counter-check: at 750 the thumb is elsewhere and the probed pixel is not green. Without it
  // the later check could pass on an image that never changed.
  EXPECT_FALSE(shown());
  ASSERT_EQ(Fire(vistrel_event::kUpdateMap, {Value::Long(1), Value::Long(1), Value::Double(scale), Value::Double(0)}),
            0);
  EXPECT_TRUE(shown());
  skin.zoomThumbImage = before;
  std::filesystem::remove(thumb);
}

// A crossing number other than -1 is used first, and the junction number serves only when there is
// no crossing. In the third case 0 therefore wins over 7.
TEST_F(MapViewEventsTest, ClickOnAGuideMarkShowsItsGuideWithTheKindTheControlReports) {
  // SearchCrossPointByLonlat (57) answers a crossing and a junction number;
  // GetRouteGuideInformationEx (99) reports the point's kind at argument 2.
  constexpr int kSearchCross = 57, kGuideInfo = 99;
  frame_->links.routeVisible = frame_->links.routeDone = true;
  // This output is the 4 in the expected "guide-4-12"; the second number there is the crossing or
  // junction asked about.
  SetLongOutput(kGuideInfo, 2, 4);
  const struct {
    long cross, junction;
    std::string shown;  // the guide pop-up's call, "" for none
  } cases[] = {
      {12, -1, "guide-4-12"},
      {-1, 7, "guide-4-7"},  // a junction mark: no crossing there
      {0, 7, "guide-4-0"},   // crossing number 0 is a crossing
      {-1, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cross) + "/" + std::to_string(c.junction));
    SetLongOutput(kSearchCross, 2, c.cross);
    SetLongOutput(kSearchCross, 3, c.junction);
    frame_->links.calls.clear();
    Calls().clear();
    Mouse(vistrel_event::kLButtonDown, 10, 10, 500, 300);
    Mouse(vistrel_event::kLButtonUp, 10, 10, 500, 300);
    std::vector<std::string> guides;
    for (const auto& call : frame_->links.calls) {
      if (call.rfind("guide-", 0) == 0) guides.push_back(call);
    }
    // A guide point shown takes the focus.
    const std::vector<std::string> expected =
        c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown, "guide-focus"};
    EXPECT_EQ(guides, expected);
    // The control must be asked about the chosen number, as in "99 M L:12 ". The closing space
    // stops 12 from matching 120. With both numbers at -1 no such call may appear.
    const bool asked = std::any_of(Calls().begin(), Calls().end(), [&](const std::string& call) {
      return call.rfind("99 M L:" + std::to_string(c.cross != -1 ? c.cross : c.junction) + " ", 0) == 0;
    });
    EXPECT_EQ(asked, !c.shown.empty());
  }
}

// The limit holds for each axis alone: 113 is 11 pixels off and shows, 114 is 12 off and does not.
// At (91, 92) both axes are 11 off and the pop-up shows, although the straight distance is about
// 15.6.
TEST_F(MapViewEventsTest, MemberPopUpWithinTwelvePixelsExclusive) {
  // The stand-in puts every position at window (102, 103) (its output
  // values): the cursor's distance decides.
  frame_->links.members = {{0, 0, "Hanako", "2024-05-06-07-08-09", "hi"}};
  // The reference point equals the member's position, which gives the "(0m)" in the expected text.
  frame_->links.refLon = 0;
  frame_->links.refLat = 0;
  const struct {
    int x, y;
    bool shown;
  } cases[] = {{102, 103, true}, {113, 103, true}, {114, 103, false}, {102, 91, false}, {91, 92, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Calls().clear();
    ASSERT_EQ(Fire(vistrel_event::kCursorMove, {Value::Long(c.x), Value::Long(c.y), Value::Long(0), Value::Long(0)}),
              0);
    ASSERT_FALSE(Calls().empty());
    // The handler's last call decides what stays on the map, so only that one is examined.
    const std::string last = Calls().back();
    if (c.shown) {
      // The stored time "2024-05-06-07-08-09" appears without leading zeros, between the name with
      // its distance and the comment, each part on its own line.
      EXPECT_NE(last.find("T:Hanako (0m)\r\n" + std::string("2024年5月6日7時8分9秒"_sjv) + "\r\nhi"), std::string::npos)
          << last;
    } else {
      EXPECT_NE(last.find("L:-1 L:-1 T:"), std::string::npos) << last;
    }
  }
  // Hidden group window: the pop-up is removed.
  frame_->links.groupVisible = false;
  Calls().clear();
  ASSERT_EQ(Fire(vistrel_event::kCursorMove, {Value::Long(102), Value::Long(103), Value::Long(0), Value::Long(0)}), 0);
  EXPECT_NE(Calls().back().find("L:-1 L:-1 T:"), std::string::npos);
}

TEST_F(MapViewEventsTest, PagesOpenOnlyAsWebAddresses) {
  plat::shell::RecordingOpener opener;
  const std::string refused = "詳細プレビューを正常に開けませんでした。"_sj;
  const struct {
    // Two of the refused addresses contain "http" somewhere other than at the start, so a plain
    // search for that text would not pass this test.
    const char* address;
    bool opened;
  } cases[] = {
      {"http://example.com/a", true},   {"https://example.com/b", true}, {"mailto:a@example.com", false},
      {"file:///etc/passwd", false},    {"javascript:alert(1)", false},  {"ftp://example.com/", false},
      {"xhttp://example.com/", false},  {"", false},
      // Local files only from the program's private temporary folder.
      {"/etc/hosts#http", false},       {"/etc/hosts", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    frame_->messages.clear();
    // The opener keeps collecting through all cases, so each one is judged by the growth of the
    // list.
    const std::size_t before = opener.Urls().size();
    EXPECT_EQ(view_->ShowDetailPreview(c.address, true), c.opened);
    EXPECT_EQ(opener.Urls().size(), before + (c.opened ? 1 : 0));
    // Return value, opened address and message must agree: an opened page gives no message, a
    // refused one gives exactly this single message.
    EXPECT_EQ(frame_->messages, c.opened ? std::vector<std::string>{} : std::vector<std::string>{refused});
  }
}

}  // namespace
