// The tool-button bars over the fixture skin's tool buttons:
//   0 (4, 4) action 11   1 (40, 4) action 22   2 (76, 4) action 37
//   3 (112, 4) action 37   4 (148, 4) action 38, fix x
// every one 32 x 28.
#include "app/ui/controls/skin_button_bar.h"

#include <cstring>

#include "platform/controls/system_metrics.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class RecordingBar : public CSkinButtonBarEx {
 public:
  std::vector<RECT> invalidated;

 protected:
  void InvalidateOwner(const RECT& r) override {
    invalidated.push_back(r);
    CSkinButtonBarEx::InvalidateOwner(r);
  }
};

// The window the bar paints into.
class BarOwnerWindow : public plat::Window {
 public:
  CSkinButtonBar* bar = nullptr;

 protected:
  void OnPaint(plat::PaintContext& pc) override {
    if (bar != nullptr) bar->Paint(pc.dc, pc.rcPaint);
  }
};

class SkinButtonBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(skin_.LoadSkin(PN_SKIN_FIXTURE_DIR), 0);
    ASSERT_EQ(skin_.toolButtons.size(), 5u);
    ASSERT_TRUE(owner_.Create(0, RECT{0, 0, 240, 40}, WS_POPUP | WS_VISIBLE));
    owner_.bar = &bar_;
    bar_.SetOwner(owner_.Handle());
  }
  void TearDown() override {
    owner_.Destroy();
    UiTest::TearDown();
  }
  int State(int i) const { return skin_.toolButtons[static_cast<std::size_t>(i)]->state; }

  RecordingBar bar_;
  BarOwnerWindow owner_;
};

constexpr RECT kNone{0, 0, 0, 0};

struct Step {
  int kind, x, y;
  int action;       // returned
  RECT reported;    // the out rectangle
  RECT invalidated; // what the bar invalidated itself (kNone: nothing)
  int state0, state1;
};

TEST_F(SkinButtonBarTest, HoverPressAndReleaseSequences) {
  using B = CSkinButtonBar;
  const Step steps[] = {
      // Hover over button 0 (the test takes one pixel more), then a click on it.
      {B::kHoverTest, 36, 32, 11, {4, 4, 37, 33}, kNone, 1, 0},
      {B::kMouseMove, 10, 10, 0, kNone, kNone, 1, 0},  // same button: nothing changes
      {B::kButtonDown, 10, 10, 11, {4, 4, 36, 32}, kNone, 2, 0},
      {B::kMouseMove, 45, 10, 0, kNone, kNone, 2, 0},  // no hover test during a press
      {B::kButtonUp, 10, 10, 11, {4, 4, 36, 32}, kNone, 1, 0},
      // Press, move onto button 1 and release there: no command.
      {B::kButtonDown, 10, 10, 11, {4, 4, 36, 32}, kNone, 2, 0},
      {B::kButtonUp, 45, 10, 0, kNone, {4, 4, 36, 32}, 0, 0},
      // The next move makes button 1 the hover button.
      {B::kMouseMove, 45, 10, 0, {40, 4, 73, 33}, kNone, 0, 1},
      // Back to button 0: button 1 goes back to normal and is invalidated.
      {B::kMouseMove, 5, 5, 0, {4, 4, 37, 33}, {40, 4, 72, 32}, 1, 0},
      // Leaving every button.
      {B::kMouseMove, 200, 36, 0, kNone, {4, 4, 36, 32}, 0, 0},
      {B::kButtonDown, 200, 36, 0, kNone, kNone, 0, 0},  // no hover button
      {B::kButtonUp, 200, 36, 0, kNone, kNone, 0, 0},
      {7, 10, 10, 0, kNone, kNone, 0, 0},  // unknown kind
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    bar_.invalidated.clear();
    RECT r{1, 1, 2, 2};
    EXPECT_EQ(bar_.OnMouseEvent(s.kind, s.x, s.y, &r), s.action);
    EXPECT_TRUE(Same(r, s.reported)) << Show(r);
    if (Same(s.invalidated, kNone)) {
      EXPECT_TRUE(bar_.invalidated.empty());
    } else {
      ASSERT_EQ(bar_.invalidated.size(), 1u);
      EXPECT_TRUE(Same(bar_.invalidated[0], s.invalidated)) << Show(bar_.invalidated[0]);
    }
    EXPECT_EQ(State(0), s.state0);
    EXPECT_EQ(State(1), s.state1);
  }
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 10, 10, nullptr), 0);  // no rectangle: nothing
  EXPECT_EQ(State(0), 0);
}

TEST_F(SkinButtonBarTest, HoverTakesTheCaptureAndHitTestAnswersFiftyOnAButton) {
  RECT r;
  EXPECT_EQ(bar_.HitTest(50, 20, &r), CSkinButtonBar::kHitButton);
  EXPECT_EQ(plat::GetCapture(), owner_.Handle());
  EXPECT_EQ(bar_.HoverButton(), skin_.toolButtons[1].get());
  EXPECT_EQ(bar_.HitTest(38, 20, &r), CSkinButtonBar::kHitElsewhere);  // between two buttons
  EXPECT_EQ(plat::GetCapture(), static_cast<HWND>(0));
  EXPECT_EQ(bar_.HoverButton(), nullptr);
  // Without an owner the bar finds nothing and ignores presses.
  RecordingBar lone;
  EXPECT_EQ(lone.OnMouseEvent(CSkinButtonBar::kHoverTest, 10, 10, &r), 0);
  EXPECT_EQ(lone.OnMouseEvent(CSkinButtonBar::kButtonDown, 10, 10, &r), 0);
  EXPECT_EQ(lone.IsPressed(), 0);
}

TEST_F(SkinButtonBarTest, FixedButtonsMoveByTheGrowthWhenPaintedAndReported) {
  bar_.SetGrowth(10, 7);
  RECT r;
  // The hover test ignores the growth; the press and the release report the moved rectangle.
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 150, 10, &r), 38);
  EXPECT_TRUE(Same(r, RECT{148, 4, 181, 33})) << Show(r);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonDown, 150, 10, &r), 38);
  EXPECT_TRUE(Same(r, RECT{158, 4, 190, 32})) << Show(r);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonUp, 150, 10, &r), 38);
  EXPECT_TRUE(Same(r, RECT{158, 4, 190, 32})) << Show(r);
  EXPECT_EQ(bar_.genre[0], '\0');  // action 38 carries no genre

  // Painted: button 0 in its normal cell where it stands, button 4 in its
  // hover cell 10 pixels to the right.
  owner_.Invalidate(false);
  const plat::WindowImage image = Render(owner_.Handle());
  EXPECT_EQ(image.Pixel(7, 7), RGB(200, 150, 60));
  EXPECT_EQ(image.Pixel(161, 7), RGB(190, 150, 220));
  EXPECT_NE(image.Pixel(151, 7), RGB(190, 150, 220));
}

TEST_F(SkinButtonBarTest, DisabledButtonKeepsItsCellGivesNoCommandButShowsItsTip) {
  EXPECT_EQ(bar_.SetButtonState(22, 3), 5);  // the number of tool buttons
  ASSERT_EQ(bar_.invalidated.size(), 1u);
  EXPECT_TRUE(Same(bar_.invalidated[0], RECT{40, 4, 72, 32}));
  RECT r;
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 45, 10, &r), 22);
  EXPECT_EQ(State(1), 3);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonDown, 45, 10, &r), 0);
  EXPECT_TRUE(Same(r, kNone));
  EXPECT_EQ(bar_.IsPressed(), 1);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonUp, 45, 10, &r), 0);
  EXPECT_EQ(State(1), 3);
  EXPECT_EQ(bar_.IsPressed(), 0);
  char tip[129];
  EXPECT_EQ(bar_.GetToolTipText(45, 10, tip), 1);
  EXPECT_STREQ(tip, "天気予報を表示します"_sj);
  owner_.Invalidate(false);
  EXPECT_EQ(Render(owner_.Handle()).Pixel(43, 7), RGB(154, 154, 154));

  // Both buttons of action 37 change together.
  EXPECT_EQ(bar_.SetButtonState(37, 3), 5);
  EXPECT_EQ(State(2), 3);
  EXPECT_EQ(State(3), 3);
  EXPECT_EQ(bar_.SetButtonState(37, 0), 5);
  EXPECT_EQ(State(2), 0);
}

TEST_F(SkinButtonBarTest, TooltipsByActionId) {
  const struct {
    int x, y;
    int result;
    const char* text;
  } cases[] = {
      {10, 10, 1, "新規メモを登録します"_sj},
      {41, 31, 1, "天気予報を表示します"_sj},
      {80, 10, 1, "駅を探します"_sj},  // action 37: the button's own tip
      {120, 10, 1, "コンビニを探します"_sj},
      {150, 10, 0, ""},  // action 38 has no tooltip
      {220, 10, 0, ""},  // no button
  };
  for (const auto& c : cases) {
    char buffer[129];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(bar_.GetToolTipText(c.x, c.y, buffer), c.result) << c.x;
    EXPECT_STREQ(buffer, c.text) << c.x;
  }
  tagSSKINTOOLBUTTON plain;
  for (int id : {11, 12, 14, 22, 23, 32, 33, 36, 42, 43, 44, 45, 46}) EXPECT_NE(ToolButtonTip(id, plain), nullptr) << id;
  for (int id : {0, 13, 38, 47}) EXPECT_EQ(ToolButtonTip(id, plain), nullptr) << id;
}

TEST_F(SkinButtonBarTest, ReleaseHandsOverGenreAndTipAndCollectionFindsTheGenreButtons) {
  RECT r;
  bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 120, 10, &r);
  bar_.OnMouseEvent(CSkinButtonBar::kButtonDown, 120, 10, &r);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonUp, 120, 10, &r), 37);
  EXPECT_STREQ(bar_.genre, "02000");
  EXPECT_STREQ(bar_.subGenre, "02020");
  EXPECT_EQ(bar_.tip, "コンビニを探します"_sj);
  // A release that gives no command clears the codes.
  bar_.OnMouseEvent(CSkinButtonBar::kButtonDown, 120, 10, &r);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonUp, 10, 10, &r), 0);
  EXPECT_STREQ(bar_.genre, "");

  EXPECT_EQ(bar_.CollectButtons(37), 2);
  char genre[6], sub[6];
  EXPECT_EQ(bar_.GetCollectedGenre(0, genre, sub), 1);
  EXPECT_STREQ(genre, "01000");
  EXPECT_STREQ(sub, "01010");
  EXPECT_EQ(bar_.GetCollectedGenre(1, genre, sub), 1);
  EXPECT_STREQ(genre, "02000");
  EXPECT_EQ(bar_.GetCollectedGenre(2, genre, sub), 0);  // an empty slot
  EXPECT_EQ(bar_.GetCollectedGenre(5, genre, sub), 0);  // not below the number of tool buttons
  EXPECT_EQ(bar_.GetCollectedGenre(-1, genre, sub), 0);
  EXPECT_EQ(bar_.GetCollectedGenre(0, nullptr, sub), 0);
  EXPECT_EQ(bar_.CollectButtons(99), 0);
  EXPECT_EQ(bar_.GetCollectedGenre(0, genre, sub), 0);
  bar_.CollectButtons(37);
  bar_.FreeCollected();
  EXPECT_EQ(bar_.GetCollectedGenre(0, genre, sub), 0);
}

TEST_F(SkinButtonBarTest, WindowSizeCoversTheButtonsAndTheFrame) {
  int w = 0, h = 0;
  bar_.CalcWindowSize(&w, &h);
  EXPECT_EQ(w, 180 + 2 * plat::ctl::GetSystemMetrics(SM_CXSIZEFRAME) + 5);
  EXPECT_EQ(h, 32 + plat::ctl::GetSystemMetrics(SM_CYSMCAPTION) + 2 * plat::ctl::GetSystemMetrics(SM_CYSIZEFRAME) + 5);
}

// A skin change while a button is hovered and pressed and the genre buttons
// are collected: the bar lets go of the old skin's records, even when the
// old skin object is gone.
TEST_F(SkinButtonBarTest, SkinChangeDropsTheRecordsTheBarHolds) {
  auto first = std::make_unique<CSkinData>();
  ASSERT_EQ(first->LoadSkin(PN_SKIN_FIXTURE_DIR), 0);
  SetAppSkin(first.get());
  RECT r;
  bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 80, 10, &r);
  bar_.OnMouseEvent(CSkinButtonBar::kButtonDown, 80, 10, &r);
  ASSERT_EQ(bar_.CollectButtons(37), 2);

  SetAppSkin(&skin_);
  first.reset();
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kButtonUp, 80, 10, &r), 0);  // the press belonged to the old skin
  EXPECT_EQ(bar_.HoverButton(), nullptr);
  char genre[6], sub[6];
  EXPECT_EQ(bar_.GetCollectedGenre(0, genre, sub), 0);
  EXPECT_EQ(State(2), 0);

  // A reload of the live skin object counts as a change too.
  bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 80, 10, &r);
  ASSERT_EQ(bar_.HoverButton(), skin_.toolButtons[2].get());
  ASSERT_EQ(skin_.LoadSkin(PN_SKIN_FIXTURE_DIR), 0);
  EXPECT_EQ(bar_.HoverButton(), nullptr);
  EXPECT_EQ(bar_.OnMouseEvent(CSkinButtonBar::kHoverTest, 80, 10, &r), 37);
  EXPECT_EQ(State(2), 1);
}

TEST(SkinFramePartTest, PartsNeverComputedAreEmpty) {
  CSkinData skin;
  for (int part : {-1, 0, 7, 8}) {
    const RECT r = skin.GetFramePartRect(part);
    EXPECT_TRUE(Same(r, kNone)) << part;
  }
  skin.frameParts.push_back(RECT{0, 0, 10, 20});
  EXPECT_TRUE(Same(skin.GetFramePartRect(0), RECT{0, 0, 10, 20}));
  EXPECT_TRUE(Same(skin.GetFramePartRect(1), kNone));
}

}  // namespace
}  // namespace uitest
