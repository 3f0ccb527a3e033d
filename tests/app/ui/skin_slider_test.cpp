// The slider window (geometry, clicks beside the thumb, drags, reports) and
// the skinned trackbar (half-hour steps with a set clock, custom draw).
#include "app/ui/controls/skin_slider.h"

#include <vector>

#include "app/common/registered_messages.h"
#include "platform/sync/local_time.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// Collects the values the slider posts.
class ValueParent : public plat::ctl::Control {
 public:
  std::vector<WPARAM> values;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == VornNetForPC_SliderValue) values.push_back(wParam);
    return Control::WindowProc(msg, wParam, lParam);
  }
};

// 208 pixels wide over 10 to 50 in steps of 1: 5 pixels per step.
class SliderWndTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 60}, 0, 0));
  }
  void TearDown() override {
    slider_.Destroy();
    parent_.Destroy();
    UiTest::TearDown();
  }
  void Make(double value, double step = 1) {
    slider_.SetRange(50, 10, step, value, 1);
    ASSERT_TRUE(slider_.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 208, 24}, parent_.Handle(), 1200));
  }
  int Centre() const { return (slider_.ThumbRect().left + slider_.ThumbRect().right) / 2; }
  void Send(UINT msg, int x, int y = 12) { slider_.SendMessage(msg, MK_LBUTTON, MakeLParam(x, y)); }
  std::vector<WPARAM> Posted() {
    plat::Application::ProcessPendingEvents();
    std::vector<WPARAM> v = std::move(parent_.values);
    parent_.values.clear();
    return v;
  }

  ValueParent parent_;
  CSliderWnd slider_;
};

TEST_F(SliderWndTest, FirstSizingPlacesTheThumbAndLaterOnesDoNot) {
  const struct {
    double value;
    int centre;
  } cases[] = {{50, 204}, {30, 104}, {10, 4}, {49, 199}};
  for (const auto& c : cases) {
    Make(c.value);
    EXPECT_DOUBLE_EQ(slider_.PixelsPerStep(), 5.0);
    EXPECT_EQ(Centre(), c.centre) << c.value;
    EXPECT_EQ(slider_.ThumbRect().top, 6);
    EXPECT_EQ(slider_.ThumbRect().bottom, 18);
    EXPECT_EQ(slider_.LeftTrack().left, 4);
    EXPECT_EQ(slider_.LeftTrack().right, slider_.ThumbRect().left);
    EXPECT_EQ(slider_.RightTrack().right, 205);
    slider_.MoveWindow(RECT{0, 0, 120, 30});
    EXPECT_EQ(Centre(), c.centre) << "after a resize";
    slider_.Destroy();
    slider_.~CSliderWnd();
    new (&slider_) CSliderWnd();
  }
  // A step of 0 counts as 1.
  Make(30, 0);
  EXPECT_DOUBLE_EQ(slider_.PixelsPerStep(), 5.0);
}

TEST_F(SliderWndTest, ClicksBesideTheThumbMoveTwoStepsNotPastTheEnds) {
  Make(30);
  Send(WM_LBUTTONDOWN, 150);
  EXPECT_EQ(Centre(), 114);
  EXPECT_EQ(Posted(), std::vector<WPARAM>{32});
  Send(WM_LBUTTONDOWN, 50);
  EXPECT_EQ(Centre(), 104);
  EXPECT_EQ(Posted(), std::vector<WPARAM>{30});
  Send(WM_LBUTTONDOWN, 150, 2);  // above the groove: nothing
  EXPECT_EQ(Centre(), 104);
  EXPECT_TRUE(Posted().empty());
  for (int i = 0; i < 30; ++i) Send(WM_LBUTTONDOWN, 4);
  EXPECT_EQ(Centre(), 4);
  EXPECT_EQ(Posted().back(), 10u);
}

TEST_F(SliderWndTest, ClickNearTheRightEndStopsThreePixelsInsideAndPostsTheMaximum) {
  Make(49);
  ASSERT_EQ(Centre(), 199);
  Send(WM_LBUTTONDOWN, 204);
  EXPECT_EQ(Centre(), 205);  // 3 pixels inside the right edge
  EXPECT_EQ(Posted(), std::vector<WPARAM>{50});  // 50.2 is limited to the maximum
}

TEST_F(SliderWndTest, DragsFollowThePointerAndPostEachNewColumnOnce) {
  Make(30);
  Send(WM_LBUTTONDOWN, 104);
  EXPECT_TRUE(slider_.IsDragging());
  EXPECT_TRUE(Posted().empty());
  const struct {
    int x;
    int centre;
    std::vector<WPARAM> posted;
  } moves[] = {
      {0, 4, {10}},      // far left: the minimum
      {0, 4, {}},        // the same column: nothing new
      {57, 57, {20}},    // between two steps: 20.6 truncated
      {57, 57, {}},
      {300, 205, {50}},  // limited to the maximum
  };
  for (const auto& m : moves) {
    Send(WM_MOUSEMOVE, m.x);
    EXPECT_EQ(Centre(), m.centre) << m.x;
    EXPECT_EQ(Posted(), m.posted) << m.x;
  }
  Send(WM_LBUTTONUP, 300);
  EXPECT_FALSE(slider_.IsDragging());
  Send(WM_MOUSEMOVE, 100);  // no longer dragging
  EXPECT_EQ(Centre(), 205);
}

// The keys of the platform's trackbar: a tab stop that wants the arrows;
// the arrows move a step, Page Up and Page Down two, Home and End to the
// ends, each new value posted as a drag posts it.
TEST_F(SliderWndTest, KeysMoveTheThumbAsOnTheTrackbar) {
  Make(30);
  EXPECT_NE(slider_.GetStyle() & WS_TABSTOP, 0u);
  EXPECT_NE(slider_.SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);
  const struct {
    UINT vk;
    int centre;
    std::vector<WPARAM> posted;
  } keys[] = {
      {VK_RIGHT, 109, {31}}, {VK_DOWN, 114, {32}}, {VK_LEFT, 109, {31}}, {VK_UP, 104, {30}},
      {VK_NEXT, 114, {32}},  {VK_PRIOR, 104, {30}}, {VK_END, 205, {50}}, {VK_RIGHT, 205, {}},
      {VK_HOME, 4, {10}},    {VK_LEFT, 4, {}},
  };
  for (const auto& k : keys) {
    slider_.SendMessage(WM_KEYDOWN, k.vk, 1);
    EXPECT_EQ(Centre(), k.centre) << k.vk;
    EXPECT_EQ(Posted(), k.posted) << k.vk;
  }
}

plat::LocalTime g_now;
plat::LocalTime Now() { return g_now; }

class SkinSliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(skin_.LoadSkin(PN_SKIN_FIXTURE_DIR), 0);
    RegisterTestTemplates();
    ASSERT_TRUE(dlg_.Create());
    ASSERT_TRUE(slider_.Create(TBS_AUTOTICKS | WS_VISIBLE, RECT{10, 10, 250, 40}, dlg_.Handle(), 1300));
    slider_.SetRange(0, 47);
    plat::SetLocalTimeSource(Now);
  }
  void TearDown() override {
    plat::SetLocalTimeSource(nullptr);
    slider_.Destroy();
    dlg_.Destroy();
    UiTest::TearDown();
  }
  RecordingDlg dlg_;
  CSkinSliderCtrl slider_;
};

TEST_F(SkinSliderTest, StepHalfHoursNeverPointsBeforeNowNorPastTheEnd) {
  const struct {
    int hour, minute;  // local time
    int from, steps;
    int pos, gotHour, gotMinute;
  } cases[] = {
      {13, 10, 10, 0, 27, 13, 30},
      {13, 0, 10, 0, 26, 13, 0},
      {13, 0, 30, 2, 32, 16, 0},
      {13, 40, 30, -4, 28, 14, 0},
      {13, 0, 46, 5, 47, 23, 30},  // limited to the maximum
      {23, 50, 40, 0, 47, 0, 0},  // the next half-hour is midnight, past the day's end
      // After midnight hour 0 counts as 24: the earliest position (48 to
      // 50) lies past the end, so the control stays at its maximum, while
      // the time given is that of the earliest position: the next day's.
      {0, 0, 0, 0, 47, 0, 0},
      {0, 10, 20, 0, 47, 0, 30},
      {0, 40, 47, 0, 47, 0, 0},
  };
  for (const auto& c : cases) {
    g_now = plat::LocalTime{2024, 5, 1, c.hour, c.minute, 0};
    slider_.SetPos(c.from);
    int hour = -1, minute = -1;
    EXPECT_EQ(slider_.StepHalfHours(&hour, &minute, c.steps), 1);
    EXPECT_EQ(slider_.GetPos(), c.pos) << c.hour << ":" << c.minute;
    EXPECT_EQ(hour, c.gotHour) << c.hour << ":" << c.minute;
    EXPECT_EQ(minute, c.gotMinute) << c.hour << ":" << c.minute;
  }
}

TEST_F(SkinSliderTest, CustomDrawPaintsEverythingAndDotsTheFrameOnlyForFocusAlone) {
  NMCUSTOMDRAW nm{};
  nm.hdr = NMHDR{slider_.Handle(), 1300, NM_CUSTOMDRAW};
  LRESULT answer = 0;
  const struct {
    std::uint32_t stage;
    UINT state;
    LRESULT answer;
    int focus, pressed;
  } stages[] = {
      {CDDS_PREPAINT, CDIS_FOCUS, 0x14, 1, 0},
      {CDDS_PREPAINT, CDIS_FOCUS | CDIS_SELECTED, 0x14, 0, 0},
      {CDDS_PREPAINT, 0, 0x14, 0, 0},
      {CDDS_POSTPAINT, CDIS_SELECTED, CDRF_SKIPDEFAULT, 0, 1},
      {CDDS_POSTPAINT, CDIS_SELECTED | CDIS_FOCUS, CDRF_SKIPDEFAULT, 0, 0},
      {CDDS_ITEMPREPAINT, 0, CDRF_DODEFAULT, 0, 0},
      {CDDS_ITEMPOSTPAINT, 0, CDRF_SKIPDEFAULT, 0, 0},
  };
  for (const auto& s : stages) {
    nm.dwDrawStage = s.stage;
    nm.uItemState = s.state;
    ASSERT_TRUE(plat::ctl::ReflectMessage(dlg_, WM_NOTIFY, 1300, reinterpret_cast<LPARAM>(&nm), &answer));
    EXPECT_EQ(answer, s.answer);
    EXPECT_EQ(slider_.FocusFlag(), s.focus);
    EXPECT_EQ(slider_.PressedFlag(), s.pressed);
  }

  // Through the control's own painting.
  slider_.SetPos(0);
  plat::WindowImage image = Render(slider_.Handle());
  EXPECT_EQ(image.Pixel(2, 0), skin_.dialogBG);  // no focus: no frame
  RECT th{};
  slider_.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
  EXPECT_EQ(image.Pixel(th.left + 4, (th.top + th.bottom) / 2), skin_.buttonFace);
}

TEST_F(SkinSliderTest, TrackBarPagesByClicksAndFollowsDrags) {
  slider_.SendMessage(TBM_SETPAGESIZE, 0, 4);
  slider_.SetPos(20);
  RECT th{};
  slider_.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
  slider_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(th.right + 20, th.top + 2));
  EXPECT_EQ(slider_.GetPos(), 24);
  slider_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, th.top + 2));
  EXPECT_EQ(slider_.GetPos(), 20);
  slider_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(th.left + 3, th.top + 2));
  EXPECT_TRUE(slider_.IsDragging());
  slider_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(1000, th.top + 2));
  EXPECT_EQ(slider_.GetPos(), 47);
  slider_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-50, th.top + 2));
  EXPECT_EQ(slider_.GetPos(), 0);
  slider_.SendMessage(WM_LBUTTONUP, 0, MakeLParam(-50, th.top + 2));
  EXPECT_FALSE(slider_.IsDragging());
  EXPECT_EQ(slider_.SendMessage(TBM_GETNUMTICS, 0, 0), 48);  // 46 inner tics and the two ends
}

}  // namespace
}  // namespace uitest
