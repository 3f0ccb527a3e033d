/*
 * Checks a progress bar's stepping, wrapping and clamping, each stage starting from the position
 * the last one left.
 */
#include "platform/controls/progress.h"

#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

using ProgressTest = ControlsTest;

TEST_F(ProgressTest, StepsThroughTheRangeAndWrapsPastItsEnd) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 50}, 0, 0));
  ctl::Progress bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, RECT{0, 0, 100, 10}, parent.Handle(), 3));
  bar.SendMessage(PBM_SETRANGE, 0, (17 << 16) | 0);
  // The reply is the step being replaced, 10 by default.
  EXPECT_EQ(bar.SendMessage(PBM_SETSTEP, 1, 0), 10);
  for (int i = 0; i < 17; ++i) bar.StepIt();
  EXPECT_EQ(bar.GetPos(), 17);
  EXPECT_EQ(bar.SendMessage(PBM_STEPIT, 0, 0), 17);  // the old position
  // 17 + 1 = 18 overshoots by one, giving 1, not the minimum 0.
  EXPECT_EQ(bar.GetPos(), 1);
  // Beyond the maximum, a set position is clamped, not wrapped.
  bar.SetPos(40);
  EXPECT_EQ(bar.SendMessage(PBM_GETPOS, 0, 0), 17);
}

}  // namespace
}  // namespace plat::testing
