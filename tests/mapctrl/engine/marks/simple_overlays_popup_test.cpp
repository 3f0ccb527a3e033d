// The pop-up text of the point under the mouse, and the pop-up window.
#include "mapctrl/engine/marks/simple_overlays_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/search/dlp_history.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/mapctrl/engine/marks/overlay_blocks.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;
using namespace overlay_test;

namespace {

// Point-list images below 100 exist.
class ImageIds : public IconPictureSource {
 public:
  int DrawBitmapFile(const std::string&, plat::draw::DC&, int, int, int, int, int, double, double) override {
    return 0;
  }
  void DrawPointListImage(plat::draw::DC&, int, int, int, int, double, double) override {}
  bool HasPointListImage(int imageId) const override { return imageId < 100; }
};

// Sets up one source of each kind at separate places in the view, so the mouse position and the
// two text fields decide which source answers.
class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    history_.AddPosition("09012345678", Pos(100, 100).x, Pos(100, 100).y, "20261214101530");
    // Size 40 gives icon B a reach of 20 pixels. Number 20001 is left out of the list, so icon C
    // falls back to the reach of a built-in icon.
    iconList_[20000] = {40, "big.bmp"};
    // The tabs separate name, address, phone and postal code; the pop-up puts the postal code
    // ahead of the address.
    icons_ = IconBlock({-1, -1}, {{{200, 200}, 1, 0, "A\taddr\t03-1\t100-0001"},
                                  {{215, 200}, 2, 20000, "B"},
                                  {{250, 250}, 3, 20001, "C"}});
    // P2 has an image id that ImageIds denies and lies 5 pixels from P1, so their areas overlap.
    points_ = PointBlock({{1, {300, 100}, 5, "P1"}, {2, {305, 100}, 200, "P2"}, {3, {340, 100}, 6, "P3"}});
    src_.view = View();
    src_.phoneHistory = &history_;
    src_.iconInfo = icons_;
    src_.iconList = &iconList_;
    src_.pointList = points_;
    src_.pictures = &pictures_;
  }
  // The pop-up is reached through free functions and outlives the fixture, so it is removed here
  // even when a test stops early.
  void TearDown() override { DeletePopupWindow(); }

  CDLPHistory history_;
  IconListMap iconList_;
  std::vector<uint8_t> icons_, points_;
  ImageIds pictures_;
  PopupSources src_;
};

TEST_F(PopupTest, TextOfThePointUnderTheMouse) {
  // Distances count per axis: (193, 207) is 7 off both ways from icon A and hits. (205, 200) is 5
  // from A and 10 from B, so both match. For points, (303, 100) is near P1 and P2 and takes P1,
  // while (319, 100) is 19 from P1, 14 from P2 and 21 from P3, so only the one without an image is
  // in reach.
  const struct {
    const char* what;
    const char* phone;
    const char* member;
    POINT at;
    std::string text;
  } cases[] = {
      {"phone position", "09012345678", "", {107, 93}, "℡ 09012345678\r\n2026/12/14 10:15:30"_sj},
      {"phone: 8 pixels is too far", "09012345678", "", {108, 100}, ""},
      {"no phone selected", "99999999999", "", {100, 100}, ""},
      {"phone before member text", "09012345678", "M", {100, 100}, "℡ 09012345678\r\n2026/12/14 10:15:30"_sj},
      {"member text anywhere", "", "M&M", {5, 5}, "M&M"},
      {"member text before icons", "", "M", {200, 200}, "M"},
      {"built-in icon within 8", "", "", {193, 207}, "A\r\n〒100-0001\r\naddr\r\n℡03-1"_sj},
      {"downloaded icon within half its size", "", "", {234, 219}, "B"},
      {"both hit: the last wins", "", "", {205, 200}, "B"},
      {"unknown downloaded icon: 8", "", "", {257, 250}, "C"},
      {"unknown downloaded icon: not 9", "", "", {258, 250}, ""},
      {"first point with an image", "", "", {303, 100}, "P1"},
      {"point whose image is missing", "", "", {319, 100}, ""},
      {"point within 16", "", "", {325, 115}, "P3"},
      {"nothing", "", "", {10, 290}, ""},
  };
  for (const auto& c : cases) {
    // Both fields are set for each row, so nothing carries over from the row before.
    src_.phone = c.phone;
    src_.memberText = c.member;
    EXPECT_EQ(FindPopupText(src_, c.at), c.text) << c.what;
  }
  // A bad block is no source of text.
  auto truncated = icons_;
  // One byte less than the size field claims, at a position where the whole block would give a
  // text.
  truncated.pop_back();
  src_.iconInfo = truncated;
  EXPECT_EQ(FindPopupText(src_, POINT{200, 200}), "");
}

TEST_F(PopupTest, WindowFollowsTheTextUnderTheMouse) {
  plat::Window control;
  ASSERT_TRUE(control.Create(0, RECT{100, 100, 500, 400}, WS_VISIBLE));
  // 7 pixels from A and 22 from B, so only A is in reach.
  UpdatePopupWindow(control.Handle(), POINT{193, 200}, src_);
  const HWND first = PopupWindowHandle();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(PopupWindowText(), "A\r\n〒100-0001\r\naddr\r\n℡03-1"_sj);
  const POINT screen = control.ClientToScreen(POINT{193, 200});
  const RECT placed = plat::Window::FromHandle(first)->GetWindowRect();
  EXPECT_EQ(placed.left, screen.x + 10);
  EXPECT_EQ(placed.top, screen.y + 10);

  // Still 21 pixels from B, just outside its reach of 20.
  UpdatePopupWindow(control.Handle(), POINT{194, 201}, src_);  // same text: same window
  EXPECT_EQ(PopupWindowHandle(), first);
  UpdatePopupWindow(control.Handle(), POINT{230, 200}, src_);  // another icon: a new window
  EXPECT_NE(PopupWindowHandle(), 0u);
  EXPECT_NE(PopupWindowHandle(), first);
  // The old window is destroyed, not hidden or reused.
  EXPECT_FALSE(plat::IsWindow(first));
  EXPECT_EQ(PopupWindowText(), "B");
  UpdatePopupWindow(control.Handle(), POINT{10, 290}, src_);  // off every point
  EXPECT_EQ(PopupWindowHandle(), 0u);
  EXPECT_EQ(PopupWindowText(), "");

  src_.previewMul = 2.0;  // not on screen: nothing changes
  // This position gave a text above, so only the preview factor keeps the pop-up away.
  UpdatePopupWindow(control.Handle(), POINT{200, 200}, src_);
  EXPECT_EQ(PopupWindowHandle(), 0u);
}

TEST_F(PopupTest, WindowSizesItselfToItsTextAndShowsAnAmpersandOnce) {
  plat::Window control;
  ASSERT_TRUE(control.Create(0, RECT{100, 100, 500, 400}, WS_VISIBLE));
  // Member text needs no point under the mouse, so any position opens the pop-up.
  src_.memberText = "A&B";
  UpdatePopupWindow(control.Handle(), POINT{50, 50}, src_);
  const HWND popup = PopupWindowHandle();
  ASSERT_NE(popup, 0u);
  plat::WindowImage image;
  for (int i = 0; i < 3; ++i) {  // it grows on its first paint and paints again
    plat::Application::ProcessPendingEvents();
    ASSERT_TRUE(plat::RenderWindow(popup, &image));
  }
  auto dc = plat::draw::DC::CreateMemory();
  plat::draw::FontSpec spec;
  // The measured width and height match only if this is the font the pop-up draws with.
  spec.height = 12;
  spec.face = "ＭＳ ゴシック"_sj;
  dc->SelectFont(plat::draw::Font::Create(spec));
  const plat::draw::Size text = dc->GetTextExtent("A&B");
  // The window is exactly as large as the text, without a margin. If the ampersand were taken as a
  // shortcut mark, the width would be that of "AB".
  EXPECT_EQ(image.width, text.cx);
  EXPECT_GT(image.width, dc->GetTextExtent("AB").cx);
  EXPECT_EQ(image.height, text.cy);
  EXPECT_EQ(image.Pixel(image.width - 1, image.height - 1), RGB(255, 255, 150));

  EXPECT_EQ(DeletePopupWindow(), 0);
  EXPECT_EQ(PopupWindowHandle(), 0u);
  EXPECT_FALSE(plat::IsWindow(popup));
  // Deleting when no pop-up exists is allowed and gives 0 as well.
  EXPECT_EQ(DeletePopupWindow(), 0);
}

}  // namespace
