// The ticker: styles, movement by timer ticks, the pause at the margin,
// markers and their pictures, and painting.
#include "app/ui/controls/telop_wnd.h"

#include <climits>
#include <memory>

#include "app/data/telop_marks.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/window/window.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// Tests the scrolling ticker by sending its timer messages by hand, so movement and pauses are
// counted in ticks and no test waits for real time. The fixture owns a parent window and one
// ticker; Make replaces the ticker, and Tick advances it through whichever timer it reports as
// running. The movement tests then compare position, timer and step with worked values, while the
// painting tests render a window and look at its pixels. Marker scanning works on a plain string
// and needs neither window nor fixture.
constexpr COLORREF kBlack = RGB(0, 0, 0);
const std::string kShort = "Sunny";
const std::string kLong(120, 'W');  // wider than any of the test windows

class TelopTest : public UiTest {
 protected:
  // The skin and the marker pictures are in place before any ticker is created; the picture test
  // later loads the strip as a bitmap resource and the close button test compares with a skin
  // colour.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(skin_.LoadSkin(PN_SKIN_FIXTURE_DIR), 0);
    std::string error;
    ASSERT_TRUE(pndata::WriteTelopMarks(plat::fs::RootFolder(plat::fs::Root::Program), &error)) << error;
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 40}, 0, 0));
  }
  // The ticker goes first because it is a child of parent_.
  void TearDown() override {
    telop_.reset();
    parent_.Destroy();
    UiTest::TearDown();
  }
  // A new ticker (the members start as constructed).
  void Make(int width, int kind, const std::string& text) {
    // A fresh object keeps one table row from inheriting the position, pause state or step of the
    // row before. Kind and text are set before Start, so the starting position and the choice of
    // timer can depend on both.
    telop_ = std::make_unique<CTelopWnd>();
    ASSERT_TRUE(telop_->Create(parent_.Handle(), RECT{0, 0, width, 20}));
    telop_->SetTelopKind(kind);
    telop_->SetText(text.c_str());
    telop_->Start();
  }
  void Tick(int n) {
    // The timer number is read again for each message because a tick may switch timers, as when
    // the entry ends and normal scrolling takes over within one call.
    for (int i = 0; i < n; ++i) telop_->SendMessage(WM_TIMER, telop_->RunningTimer(), 0);
  }
  // Looks for text colour in the top 20 rows, columns left up to but not including right. The
  // limit on red keeps white or light grey pixels from counting as text.
  static bool AnyGreen(const plat::WindowImage& image, int right, int left = 0) {
    for (int y = 0; y < 20; ++y) {
      for (int x = left; x < right; ++x) {
        if (GetGValue(image.Pixel(x, y)) > 128 && GetRValue(image.Pixel(x, y)) < 64) return true;
      }
    }
    return false;
  }

  plat::ctl::Control parent_;
  std::unique_ptr<CTelopWnd> telop_ = std::make_unique<CTelopWnd>();
};

struct TickRun {
  const char* what;
  int kind;
  bool longText;
  int ticks;
  int position;
  UINT timer;
  int step;
};

// Positions are the text's left edge. For the long text under preset 1, ticks 1 to 29 leave it at
// 15, tick 30 takes the first step to 12, and two more steps of 3 give 6.
TEST_F(TelopTest, PositionsAfterTimerTicks) {
  const TickRun runs[] = {
      {"no bits: in from the right edge, 2 every tick", 0, false, 10, 300 - 20, 101, 2},
      {"never scroll: stands at the right edge", 0x200, false, 0, 300, 0, 2},
      {"scroll wins over never scroll", 0x300, false, 1, 298, 101, 2},
      {"preset 1, text fits: stands at the margin", 1, false, 0, 15, 0, 3},
      {"preset 1, long text: waits a second at the margin", 1, true, 14, 15, 103, 3},
      {"preset 1, long text: the pause re-arms at the margin", 1, true, 15, 15, 103, 3},
      {"preset 1, long text: moves after the second pause", 1, true, 30, 12, 103, 3},
      {"preset 1, long text: then 3 every tick", 1, true, 32, 6, 103, 3},
      {"slow pace without pause mode", 0x4000, false, 4, 300 - 12, 101, 3},
      {"fast wins over slow", 0x6000, false, 4, 300 - 8, 101, 2},
      {"close button leaves 20 pixels", 0x101, false, 1, 300 - 20 - 2, 101, 2},
  };
  for (const TickRun& r : runs) {
    SCOPED_TRACE(r.what);
    Make(300, r.kind, r.longText ? kLong : kShort);
    Tick(r.ticks);
    EXPECT_EQ(telop_->Position(), r.position);
    EXPECT_EQ(telop_->RunningTimer(), r.timer);
    EXPECT_EQ(telop_->Step(), r.step);
  }
}

TEST_F(TelopTest, PausesAtTheMarginComingFromTheRightAndReentersAfterLeaving) {
  // Pause mode, fast pace, no first wait, always scroll.
  Make(300, 0x3120, kShort);
  EXPECT_EQ(telop_->PauseCounter(), CTelopWnd::kNotPausing);
  // 142 steps of 2 bring the text from 300 to 16.
  Tick(142);
  EXPECT_EQ(telop_->Position(), 16);
  Tick(1);
  EXPECT_EQ(telop_->Position(), 15);  // 14 is past the margin: it stops there
  EXPECT_EQ(telop_->PauseCounter(), 0);
  EXPECT_EQ(telop_->PauseArmed(), 0);
  // Each tick adds 30 to the pause: 33 make 990, and the 34th passes 1000 and moves the text on.
  Tick(33);
  EXPECT_EQ(telop_->Position(), 15);  // 990: still pausing
  Tick(1);
  EXPECT_EQ(telop_->Position(), 13);
  // Once the text is off the left edge it comes back at the right edge,
  // with the pause armed again.
  int previous = telop_->Position();
  // Runs until the position jumps up, which is the re-entry; previous then holds the last place on
  // the left. The cap of 1000 makes a ticker that never returns fail the checks below instead of
  // hanging the test.
  for (int i = 0; i < 1000 && telop_->Position() <= previous; ++i) {
    previous = telop_->Position();
    Tick(1);
  }
  // With a text 40 wide, previous must lie between -44 and -41: wholly off the left edge, but by
  // no more than about one step.
  EXPECT_LT(previous - 2, -(2 + telop_->TextWidth()));
  EXPECT_GE(previous, -(2 + telop_->TextWidth()) - 2);
  EXPECT_EQ(telop_->Position(), 300);
  EXPECT_EQ(telop_->PauseArmed(), 1);
}

TEST_F(TelopTest, EntryRushesInThenScrollsNormally) {
  Make(330, 3, kShort);
  EXPECT_EQ(telop_->RunningTimer(), CTelopWnd::kTimerEntry);
  EXPECT_EQ(telop_->Step(), 10);        // 330 / 33
  EXPECT_EQ(telop_->Position(), 310);   // the close button's 20 pixels are kept
  EXPECT_TRUE(telop_->CloseButton().IsVisible());
  Tick(30);
  EXPECT_EQ(telop_->Position(), 10);
  Tick(1);  // arrived: rest, then the normal movement at the fast pace
  EXPECT_EQ(telop_->RunningTimer(), CTelopWnd::kTimerScroll);
  EXPECT_EQ(telop_->Step(), 2);
  EXPECT_EQ(telop_->Style() & kTelopEntry, 0u);
  // The arriving tick already moves at the normal pace: 10 - 2 = 8, not 10 - 10 = 0.
  EXPECT_EQ(telop_->Position(), 8);
}

TEST_F(TelopTest, ResizingAcrossTheFitLimitStartsAndStopsTheMovement) {
  Make(300, 1, kShort);
  ASSERT_EQ(telop_->RunningTimer(), 0u);
  // The narrowest width at which the text still counts as fitting; one pixel less starts the
  // overflow timer.
  const int fits = telop_->TextWidth() + CTelopWnd::kMargin;
  telop_->MoveWindow(RECT{0, 0, fits - 1, 20});
  EXPECT_EQ(telop_->RunningTimer(), CTelopWnd::kTimerOverflow);
  Tick(30);  // the pause at the margin, then the first step
  EXPECT_EQ(telop_->Position(), 12);
  telop_->MoveWindow(RECT{0, 0, fits, 20});
  EXPECT_EQ(telop_->RunningTimer(), 0u);
  EXPECT_EQ(telop_->Position(), 15);
}

// An honoured marker becomes three blanks, so the text keeps its length and the indexes stay
// valid. Pictures 0 and 6 are refused. Of 33 markers the first 32 are taken, the last of them at
// 31 * 3 = 93, and the 33rd stays as text.
TEST(TelopMarkerTest, ScanHonoursOnlyWholeMarkersUpToTheLimit) {
  std::string many;
  for (int i = 0; i < 33; ++i) many += "#01";
  const struct {
    std::string text;
    std::string shown;
    std::vector<std::pair<int, int>> markers;  // index, picture
  } cases[] = {
      {"#03rain", "   rain", {{0, 3}}},
      {"x#01#05", "x      ", {{1, 1}, {4, 5}}},  // back to back
      {"abc#0", "abc#0", {}},                    // no digit inside the text
      {"abc#", "abc#", {}},
      {"#0", "#0", {}},
      {"#0x1", "#0x1", {}},
      {"#00", "#00", {}},
      {"#06", "#06", {}},
      {"##01", "#   ", {{1, 1}}},
      {many, std::string(96, ' ') + "#01", {}},
  };
  for (const auto& c : cases) {
    // The scan rewrites its argument, so it gets a copy.
    std::string text = c.text;
    const std::vector<TelopMarker> found = ScanTelopMarkers(text);
    EXPECT_EQ(text, c.shown) << c.text;
    if (c.text == many) {
      EXPECT_EQ(found.size(), 32u);
      EXPECT_EQ(found.back().index, 93);
      continue;
    }
    ASSERT_EQ(found.size(), c.markers.size()) << c.text;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].index, c.markers[i].first) << c.text;
      EXPECT_EQ(found[i].picture, c.markers[i].second) << c.text;
    }
  }
}

TEST_F(TelopTest, MarkerPictureIsDrawnOverItsBlanksAndLineBreaksBecomeBlanks) {
  Make(300, 0x210, "#03 ok");  // at the margin, standing
  EXPECT_EQ(telop_->Markers().size(), 1u);
  const plat::draw::Bitmap strip = plat::dlg::LoadResourceBitmap(CTelopWnd::kMarksBitmap);
  ASSERT_TRUE(strip);
  const int x = 15 + 1 * telop_->TextWidth() / 6;  // (index 0 - marker 0 + 1) * width / length
  const plat::WindowImage image = Render(telop_->Handle());
  int same = 0;
  for (int py = 0; py < 12; ++py) {
    // The strip holds cells 16 pixels wide counted from picture 1, so picture 3 starts at column
    // (3 - 1) * 16 = 32.
    for (int px = 0; px < 16; ++px) same += image.Pixel(x + px, py) == strip.GetPixel(32 + px, py) ? 1 : 0;
  }
  EXPECT_EQ(same, 12 * 16);  // picture 3, cell by cell

  // Carriage return and line feed each become a blank, hence two between the letters.
  telop_->SetText("a\r\nb");
  EXPECT_EQ(telop_->Text(), "a  b");
  telop_->SetText(nullptr);
  EXPECT_EQ(telop_->Text(), "");
}

TEST_F(TelopTest, NothingIsPaintedBeforeATextAndAfterClearTheTickerIsBlack) {
  ASSERT_TRUE(telop_->Create(parent_.Handle(), RECT{0, 0, 300, 20}));
  telop_->SetTelopKind(0x210);
  telop_->SetText("");
  telop_->Start();
  plat::WindowImage image = Render(telop_->Handle());
  EXPECT_FALSE(AnyGreen(image, 300));
  EXPECT_EQ(image.Pixel(100, 10), kBlack);

  telop_->SetText("Sunny and warm");
  telop_->Start();
  EXPECT_TRUE(AnyGreen(Render(telop_->Handle()), 300));
  telop_->ClearText();
  EXPECT_EQ(telop_->Position(), INT_MAX);
  image = Render(telop_->Handle());
  EXPECT_FALSE(AnyGreen(image, 300));
  EXPECT_EQ(image.Pixel(20, 5), kBlack);
}

TEST_F(TelopTest, CloseButtonKeepsItsCornerAndReportsTheClose) {
  int closes = 0;
  Make(300, 2, kLong);
  telop_->SetCloseHandler([&closes] { ++closes; });
  EXPECT_TRUE(telop_->CloseButton().IsVisible());
  Tick(40);  // moving under the button's corner
  // Rendering the parent takes in the ticker and its button together, so text running under the
  // last 20 pixels would show up as green there.
  const plat::WindowImage image = Render(parent_.Handle());
  EXPECT_TRUE(AnyGreen(image, 280));
  EXPECT_FALSE(AnyGreen(image, 300, 280));
  EXPECT_EQ(image.Pixel(284, 4), skin_.buttonFace);
  telop_->CloseButton().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  telop_->CloseButton().SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_EQ(closes, 1);

  telop_->SetTelopKind(0x100);  // no close button
  telop_->Start();
  EXPECT_FALSE(telop_->CloseButton().IsVisible());
}

}  // namespace
}  // namespace uitest
