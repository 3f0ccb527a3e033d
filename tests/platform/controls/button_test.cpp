// The button control: clicks, capture, keys, checks and owner drawing.
#include "platform/controls/button.h"

#include <QTest>
#include <QWidget>

#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "platform/window/virtual_keys.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

// Drives button controls by window messages and judges them by what they report back: their state
// bits, the WM_COMMAND messages their parent records and the pixels of a rendered image. The
// fixture makes a fresh visible parent for each test, and the buttons are created inside it with
// an id that the parent's messages carry back. OwnerDrawn adds its own records of draw requests
// and WM_ENABLE, so those tests can compare what the button was told with what shows. The focus
// test also needs the top-level window to be active before it moves the focus.
class ButtonTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  }
  // Counts over all the parent has recorded, so expected values add up within a test: a second
  // click on the same id gives 2. The id sits in the low word of wParam and the notification code
  // in the high word, and both must match.
  int Clicks(int id) const {
    int n = 0;
    for (const Seen& s : parent_.Of(WM_COMMAND)) n += LoWord(s.wParam) == id && HiWord(s.wParam) == BN_CLICKED ? 1 : 0;
    return n;
  }
  // x and y are relative to the button itself, not the parent: for a button 80 wide, x = 200 lies
  // outside.
  void Send(ctl::Button& b, UINT msg, UINT flags, int x, int y) { b.SendMessage(msg, flags, MakeLParam(x, y)); }
  ParentWindow parent_;
};

TEST_F(ButtonTest, ReleaseInsideClicksAndFollowsThePointerWhileHeld) {
  ctl::Button b;
  ASSERT_TRUE(b.Create("OK", WS_VISIBLE, RECT{10, 10, 90, 40}, parent_.Handle(), 7));
  Send(b, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  EXPECT_EQ(GetCapture(), b.Handle());
  EXPECT_NE(b.GetState() & BST_PUSHED, 0u);
  // The pointer leaves while the button is still held: the pushed look goes, but the click is only
  // suspended, and moving back in restores it.
  Send(b, WM_MOUSEMOVE, MK_LBUTTON, 200, 5);
  EXPECT_EQ(b.GetState() & BST_PUSHED, 0u);
  Send(b, WM_MOUSEMOVE, MK_LBUTTON, 6, 6);
  EXPECT_NE(b.GetState() & BST_PUSHED, 0u);
  Send(b, WM_LBUTTONUP, 0, 6, 6);
  EXPECT_EQ(Clicks(7), 1);
  EXPECT_EQ(GetCapture(), 0u);
  // Counts commands of every kind, so the press, the moves and the release together told the
  // parent nothing but the click.
  const auto commands = parent_.Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].lParam, static_cast<LPARAM>(b.Handle()));

  // Released outside: no click.
  Send(b, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  Send(b, WM_LBUTTONUP, 0, 200, 5);
  EXPECT_EQ(Clicks(7), 1);
}

TEST_F(ButtonTest, LosingTheCaptureEndsTheClick) {
  ctl::Button b, other;
  ASSERT_TRUE(b.Create("OK", WS_VISIBLE, RECT{10, 10, 90, 40}, parent_.Handle(), 7));
  ASSERT_TRUE(other.Create("X", WS_VISIBLE, RECT{100, 10, 190, 40}, parent_.Handle(), 8));
  Send(b, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
  ReleaseCapture();
  SetCapture(b.Handle());  // taking it back does not resume the click
  EXPECT_EQ(b.GetState() & BST_PUSHED, 0u);
  // The release lies inside the button and the capture is back, so only the ended click can
  // explain a count of 0.
  Send(b, WM_LBUTTONUP, 0, 5, 5);
  EXPECT_EQ(Clicks(7), 0);
  ReleaseCapture();
}

TEST_F(ButtonTest, ClickMessageAndSpaceKeyClick) {
  ctl::Button b;
  ASSERT_TRUE(b.Create("OK", WS_VISIBLE, RECT{10, 10, 90, 40}, parent_.Handle(), 7));
  b.SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(7), 1);
  b.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_NE(b.GetState() & BST_PUSHED, 0u);
  b.SendMessage(WM_KEYUP, VK_SPACE, 1);
  EXPECT_EQ(Clicks(7), 2);

  // A disabled button is not clicked by the message either.
  b.Enable(false);
  b.SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(7), 2);
  // Enabling again brings exactly one more click, 3 in all: the one refused while disabled was
  // dropped, not kept for later.
  b.Enable(true);
  b.SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(7), 3);
}

TEST_F(ButtonTest, AutomaticChecksAndRadioGroups) {
  ctl::Button check, r1, r2, r3, r4;
  ASSERT_TRUE(check.Create("c", WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 0, 80, 20}, parent_.Handle(), 1));
  // WS_GROUP starts a group that runs until the next control with that style: r1 and r2 form one,
  // and r3 begins another.
  ASSERT_TRUE(r1.Create("1", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, RECT{0, 20, 80, 40}, parent_.Handle(), 2));
  ASSERT_TRUE(r2.Create("2", WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{0, 40, 80, 60}, parent_.Handle(), 3));
  ASSERT_TRUE(r3.Create("3", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, RECT{0, 60, 80, 80}, parent_.Handle(), 4));
  check.SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  check.SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  // Checked before the others are clicked, so that a click reaching beyond its own group would
  // show as r3 losing its check.
  r3.SetCheck(BST_CHECKED);
  r1.SendMessage(BM_CLICK, 0, 0);
  r2.SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(r1.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(r2.GetCheck(), BST_CHECKED);
  EXPECT_EQ(r3.GetCheck(), BST_CHECKED);  // another group
  r4.SetCheck(BST_CHECKED);               // no window: nothing happens
}

class OwnerDrawn : public ctl::Button {
 public:
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<bool> enables;  // WM_ENABLE as it came

 protected:
  void DrawItem(const DRAWITEMSTRUCT& dis) override {
    draws.push_back(dis);
    // Disabled is tested before selected, so a button that is both shows grey, not blue.
    const COLORREF face = (dis.itemState & ODS_DISABLED)   ? RGB(128, 128, 128)
                          : (dis.itemState & ODS_SELECTED) ? RGB(0, 0, 255)
                                                           : RGB(0, 255, 0);
    dis.hDC->FillRect(dis.rcItem, draw::Brush::Solid(face));
  }
  void OnEnable(bool enable) override {
    enables.push_back(enable);
    ctl::Button::OnEnable(enable);
  }
};

TEST_F(ButtonTest, OwnerDrawnButtonsAreDrawnThroughTheParentsReflection) {
  OwnerDrawn b;
  ASSERT_TRUE(b.Create("", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 50, 30}, parent_.Handle(), 9));
  WindowImage image;
  ASSERT_TRUE(RenderWindow(parent_.Handle(), &image));
  ASSERT_FALSE(b.draws.empty());
  EXPECT_EQ(b.draws.back().itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(b.draws.back().CtlID, 9u);
  // The item rectangle is in the button's own coordinates: 50 - 10 = 40.
  EXPECT_EQ(b.draws.back().rcItem.right, 40);
  // The image is of the parent, so (20, 20) is the point (10, 10) inside the button.
  EXPECT_EQ(image.Pixel(20, 20), RGB(0, 255, 0));
  // Equal counts show that each DrawItem call came by way of a WM_DRAWITEM to the parent.
  EXPECT_EQ(parent_.Of(WM_DRAWITEM).size(), b.draws.size());

  Send(b, WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
  bool selected = false;
  // Searches all the draws, since the one for the selection need not be the last.
  for (const DRAWITEMSTRUCT& d : b.draws) selected = selected || (d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED));
  EXPECT_TRUE(selected);
  ASSERT_TRUE(RenderWindow(parent_.Handle(), &image));
  EXPECT_EQ(image.Pixel(20, 20), RGB(0, 0, 255));
  b.Enable(false);
  b.Invalidate(false);
  ASSERT_TRUE(RenderWindow(parent_.Handle(), &image));
  EXPECT_NE(b.draws.back().itemState & ODS_DISABLED, 0u);
}

// A button enabled or disabled while its parent is disabled is told so
// (WM_ENABLE, as its own state changes) and shows its new face; enabling or
// disabling the parent tells it nothing.
TEST_F(ButtonTest, AButtonChangedUnderADisabledParentShowsItsNewFace) {
  OwnerDrawn b;
  ASSERT_TRUE(b.Create("", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 50, 30}, parent_.Handle(), 9));
  const auto face = [&] {
    WindowImage image;
    // A failed rendering gives CLR_INVALID, which equals none of the expected faces, so it fails
    // the comparison.
    return RenderWindow(parent_.Handle(), &image) ? image.Pixel(20, 20) : CLR_INVALID;
  };
  ASSERT_EQ(face(), RGB(0, 255, 0));
  parent_.Enable(false);
  b.Enable(false);
  EXPECT_EQ(face(), RGB(128, 128, 128));
  parent_.Enable(true);
  EXPECT_EQ(face(), RGB(128, 128, 128));
  parent_.Enable(false);
  b.Enable(true);
  // Green although the parent is still disabled: the drawn state follows the button's own flag,
  // not the parent's.
  EXPECT_EQ(face(), RGB(0, 255, 0));
  parent_.Enable(true);
  EXPECT_EQ(face(), RGB(0, 255, 0));
  // Four changes of the parent and two of the button leave just the button's two.
  EXPECT_EQ(b.enables, (std::vector<bool>{false, true}));
}

// The focus mark of a small push button shows over its text as over its
// face (a fold button's "▼" fills most of it): dots over the text are
// drawn in the face's colours turned round, not lost in the text's black.
TEST_F(ButtonTest, AFocusedButtonsMarkShowsOverItsText) {
  using namespace plat::literals;
  ctl::Button b;
  ASSERT_TRUE(b.Create("▼"_sj, WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 30, 26}, parent_.Handle(), 7));
  ctl::Button other;
  ASSERT_TRUE(other.Create("OK", WS_VISIBLE | WS_TABSTOP, RECT{10, 50, 90, 80}, parent_.Handle(), 8));
  QWidget* top = WidgetOf(parent_.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  // Focus goes elsewhere first, so the plain image is taken without the mark.
  other.SetFocus();
  WindowImage plain, focused;
  ASSERT_TRUE(RenderWindow(b.Handle(), &plain));
  b.SetFocus();
  ASSERT_NE(b.GetState() & BST_FOCUS, 0u);
  ASSERT_TRUE(RenderWindow(b.Handle(), &focused));
  ASSERT_EQ(plain.pixels.size(), focused.pixels.size());
  // (The text is smoothed: nearly black counts as dark.)
  const auto dark = [](COLORREF c) { return GetRValue(c) < 0x40 && GetGValue(c) < 0x40 && GetBValue(c) < 0x40; };
  int overText = 0, overFace = 0;
  for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
    // Both images show the same button at the same size, so the pixels that differ are taken as
    // the mark's.
    if (plain.pixels[i] == focused.pixels[i]) continue;
    // Sorted by the plain image: a light pixel there was face, a dark one text. A text pixel
    // counts only if it turned light, so one going from 0x00 to 0x20 in each channel is dark in
    // both and adds to neither count.
    if (!dark(plain.pixels[i])) ++overFace;
    else if (!dark(focused.pixels[i])) ++overText;
  }
  EXPECT_GT(overFace, 0);
  EXPECT_GT(overText, 0) << "no dot of the mark shows over the text";
}

}  // namespace
}  // namespace plat::testing
