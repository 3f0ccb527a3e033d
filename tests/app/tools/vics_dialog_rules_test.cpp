// The traffic dialogs' time steps and display option word.
#include "app/tools/vics_dialog_rules.h"

#include <gtest/gtest.h>

namespace {

// Wall-clock seconds of a day's hour and minute (day 20,000 from 1970).
constexpr std::int64_t At(int hour, int minute, int second = 0) {
  return 20000LL * 86400 + hour * 3600 + minute * 60 + second;
}

TEST(VicsTimeRules, HalfHourStepsSliderAndClamp) {
  struct {
    std::int64_t t, previous, next;
  } steps[] = {
      {At(10, 10), At(10, 0), At(10, 30)},
      {At(10, 30), At(10, 0), At(11, 0)},
      {At(10, 10, 59), At(10, 0), At(10, 30)},
      {At(23, 45), At(23, 30), At(24, 0)},
      {At(0, 0), At(-1, 30), At(0, 30)},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.previous, PreviousHalfHour(s.t)) << s.t;
    EXPECT_EQ(s.next, NextHalfHour(s.t)) << s.t;
  }
  EXPECT_EQ(At(23, 30), VicsSliderTime(At(10, 10, 5), 47));
  EXPECT_EQ(At(0, 0), VicsSliderTime(At(10, 10), 0));
  EXPECT_EQ(At(7, 30), VicsSliderTime(At(10, 10), 15));
  EXPECT_EQ(47, VicsSliderPosition(At(23, 59)));
  EXPECT_EQ(20, VicsSliderPosition(At(10, 10)));
  // Earlier than the earliest allowed time gives the earliest.
  EXPECT_EQ(At(10, 40), ClampVicsTime(PreviousHalfHour(At(10, 40)), At(10, 40), At(12, 0)));
  EXPECT_EQ(At(12, 0), ClampVicsTime(At(12, 30), At(10, 40), At(12, 0)));
  EXPECT_EQ(At(11, 0), ClampVicsTime(At(11, 0), At(10, 40), At(12, 0)));
}

TEST(VicsDispRules, WordAndBoxes) {
  VicsDispBoxes all{true, true, true, true, true, true, true};
  EXPECT_EQ(kVicsDispDefault, VicsDispWord(all));
  EXPECT_EQ(all, VicsDispBoxesOf(kVicsDispDefault));

  VicsDispBoxes noSmooth = all;
  noSmooth.smooth = false;
  const std::int32_t word = VicsDispWord(noSmooth);
  EXPECT_EQ(0, word & (0x40000 | 0x4040 | 0x400));
  EXPECT_EQ(kVicsDispDefault & ~(0x40000 | 0x4040 | 0x400), word);
  EXPECT_EQ(noSmooth, VicsDispBoxesOf(word));

  // Events switched off stay off when the boxes are set again.
  VicsDispBoxes noEvents = all;
  noEvents.events = false;
  EXPECT_EQ(noEvents, VicsDispBoxesOf(VicsDispWord(noEvents)));
  // Events of general roads alone: bit 0x1 only.
  VicsDispBoxes general{false, false, true, true, false, false, true};
  EXPECT_EQ(0x100 | 0x1, VicsDispWord(general));
  EXPECT_EQ(general, VicsDispBoxesOf(0x100 | 0x1));
  // Bit 0x2 without an expressway class does not check the events box.
  EXPECT_FALSE(VicsDispBoxesOf(0x100 | 0x2).events);
}

}  // namespace
