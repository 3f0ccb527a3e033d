// The facility page's result icons drawn by the real map control: the page
// hands its icon block to the control of a map view, and the rendered map
// shows an icon at each result's position and nothing changed elsewhere.
#include <gtest/gtest.h>

#include "app/common/registry_key.h"
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "app/search/facility_search_page.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/component/registration.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/window_image.h"
#include "tests/app/search/page_fixture.h"
#include "tests/support/links/map_view_frame_double.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace servicetest {
namespace {

// Adds a real map view to the search page fixture. The page still talks to the fixture's host, and
// forwardIcons passes the icon block from there to the control, so a search result travels the
// whole way to the rendered picture.
class ResultIconsOnMapTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the setup would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    // Answers message boxes at once with OK, so that none can hold up the test waiting for a user.
    plat::SetMessageBoxResponder([](const plat::MessageBoxRequest&) { return IDOK; });
    ASSERT_TRUE(pntest::WriteWorldDefinitions(sandbox_->Path("Bin")));
    // The control's numbered pictures (the icon strip among them), as an
    // installation puts them into the program folder.
    std::string error;
    ASSERT_TRUE(vistrel::tools::WriteControlResources(plat::fs::FromNative(sandbox_->Path("Bin")), &error)) << error;
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("cache")));
    // The control has to be registered before the view is created below, because the view creates
    // it through that registration. The current user's hive is enough.
    const auto registered = plat::component::RegisterServer(PN_VISTREL_PATH, Hive::CurrentUser);
    ASSERT_TRUE(registered.ok()) << registered.message;
    // These values must be in the registry before mapSettings_.Load() reads them; they give the
    // map its cache folder, start position and scale.
    RegKey user = *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(user.SetString("CachePath", sandbox_->Path("cache") + "/"));
    ASSERT_TRUE(user.SetDword("Longitude", pntest::kWorldCentreLon));
    ASSERT_TRUE(user.SetDword("Latitude", pntest::kWorldCentreLat));
    ASSERT_TRUE(user.SetDword("MapScale", 10000));
    ASSERT_EQ(1, mapSettings_.Load());
    frame_ = std::make_unique<linkstest::RecordingMapViewFrame>(mapSettings_.Registry());
    frame_->online = 0;
    view_ = std::make_unique<CMapView>(mapSettings_, *frame_);
    ASSERT_TRUE(mapParent_.Create(0, RECT{0, 0, 800, 600}, 0));
    ASSERT_TRUE(view_->Create(mapParent_.Handle(), RECT{0, 0, 800, 600}, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(view_->Vistrel().IsCreated()) << view_->Vistrel().LastCreateMessage();
    // The callback captures this and uses view_, so it must not outlive the view; TearDown clears
    // it first for that reason.
    host_.forwardIcons = [this](HGLOBAL block) { view_->Vistrel().SetIconInfo(static_cast<std::int32_t>(block)); };
  }
  void TearDown() override {
    host_.forwardIcons = nullptr;
    // The view can be null here when an ASSERT in SetUp stopped before it was made. It is
    // destroyed before its parent window, and the base fixture goes last.
    if (view_) view_->Destroy();
    view_.reset();
    mapParent_.Destroy();
    plat::SetMessageBoxResponder(nullptr);
    SearchPageTest::TearDown();
  }
  // The control's picture once two renders a moment apart agree.
  plat::WindowImage SteadyImage() {
    // Drawing goes on while messages are pumped, so one render may catch a half-drawn map. Up to
    // 50 rounds of 100 ms are tried, about five seconds; after that the test is marked failed and
    // the last picture is still returned.
    plat::WindowImage last;
    EXPECT_TRUE(plat::RenderWindow(view_->Vistrel().GetSafeHwnd(), &last));
    for (int i = 0; i < 50; ++i) {
      PumpFor(100);
      plat::WindowImage now;
      EXPECT_TRUE(plat::RenderWindow(view_->Vistrel().GetSafeHwnd(), &now));
      if (now.pixels == last.pixels) return now;
      last = std::move(now);
    }
    ADD_FAILURE() << "the map did not settle";
    return last;
  }

  // Members are destroyed in reverse order. The view is built from the settings and the frame, so
  // it has to stay declared after both.
  CSettingInfo mapSettings_;
  std::unique_ptr<linkstest::RecordingMapViewFrame> frame_;
  plat::Window mapParent_;
  std::unique_ptr<CMapView> view_;
};

TEST_F(ResultIconsOnMapTest, FacilityResultsShowAsIconsAtTheirPositions) {
  CFacilitySearchPage& page = *palette_->FacilityPage();
  page.SetMode(0);
  page.SetKeyword("ラーメン"_sj);
  page.OnSearchButton();
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  int child = -1;
  // Headings are skipped because they are no genre to open. The -1 set before the loop remains if
  // nothing matches, and the ASSERT then stops before it is used as an index.
  for (std::size_t i = 0; i < page.MatchedTree().Items().size(); ++i)
    if (!page.MatchedTree().Items()[i].heading && page.MatchedTree().Items()[i].text == "ラーメン"_sj)
      child = static_cast<int>(i);
  ASSERT_GE(child, 0);
  page.ToggleGenre(CFacilitySearchPage::kMatchedTree, child);
  // Opening the genre starts a second search in the background, so the results may be read only
  // once the page is idle again.
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  ASSERT_EQ(50u, page.Results().size());
  ASSERT_TRUE(host_.icons.has_value());

  CVistrel& control = view_->Vistrel();
  // Centring on the first result puts at least one icon square wholly inside the window, which the
  // inside count below relies on.
  control.UpdateMap(page.Results()[0].longitude, page.Results()[0].latitude, 10000.0, 0.0);
  const plat::WindowImage withIcons = SteadyImage();
  // Must come before SetIconInfo(0), which takes the icons off the control again.
  EXPECT_NE("", control.GetIconString(page.Results()[0].longitude, page.Results()[0].latitude));
  control.SetIconInfo(0);
  const plat::WindowImage without = SteadyImage();
  // Pixels are compared at equal coordinates, so the two pictures must have the same size.
  ASSERT_EQ(withIcons.width, without.width);
  ASSERT_EQ(withIcons.height, without.height);

  // Each result's square on the window; the ones wholly inside must show their icon.
  const int half = kIconCellSize / 2;
  std::vector<RECT> boxes;
  int inside = 0;
  for (const tagSPOIDATA& r : page.Results()) {
    std::int32_t x = 0, y = 0;
    control.CalcLonlatToWindow(r.longitude, r.latitude, &x, &y);
    const RECT box{static_cast<int>(x) - half, static_cast<int>(y) - half, static_cast<int>(x) + half,
                   static_cast<int>(y) + half};
    // Squares cut by the window edge are stored too, before the skip below; the visible part of
    // such an icon would otherwise count as a stray change.
    boxes.push_back(box);
    // Right and bottom are exclusive, so a square that ends exactly at the width or height still
    // lies inside.
    if (box.left < 0 || box.top < 0 || box.right > withIcons.width || box.bottom > withIcons.height) continue;
    ++inside;
    int changed = 0;
    for (int py = box.top; py < box.bottom; ++py)
      for (int px = box.left; px < box.right; ++px) changed += withIcons.Pixel(px, py) != without.Pixel(px, py);
    // An icon need not change its whole square, since parts may be transparent or match the map;
    // more than 16 differing pixels count as drawn.
    EXPECT_GT(changed, 16) << r.name << " at " << x << "," << y;
  }
  EXPECT_GE(inside, 1);
  // Outside the squares the map is untouched.
  int stray = 0;
  for (int py = 0; py < withIcons.height; ++py)
    for (int px = 0; px < withIcons.width; ++px) {
      if (withIcons.Pixel(px, py) == without.Pixel(px, py)) continue;
      bool inBox = false;
      // The squares are half-open here as in the loop above, so a pixel on the right or bottom
      // edge is already outside.
      for (const RECT& b : boxes) inBox |= px >= b.left && px < b.right && py >= b.top && py < b.bottom;
      stray += !inBox;
    }
  EXPECT_EQ(0, stray);
}

}  // namespace
}  // namespace servicetest
