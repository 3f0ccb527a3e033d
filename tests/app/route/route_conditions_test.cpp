// The route search conditions: SearchRouteFlag to the panes' choices and
// back, the fields a search sends, the chosen time's range, the colours.
#include "app/route/route_conditions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/common/contents_info.h"

namespace {

using route_flags::Mode;

// The clock all these tests see. The leap day tests the step of one year, and the 42 seconds show
// whether times are cut to whole minutes.
plat::LocalTime FixedNow() { return plat::LocalTime{2024, 2, 29, 10, 15, 42}; }

// The time source is shared by the whole process, so it is installed for each test and removed
// again afterwards.
class RouteConditionsTest : public testing::Test {
 protected:
  void SetUp() override { plat::SetLocalTimeSource(&FixedNow); }
  void TearDown() override { plat::SetLocalTimeSource(nullptr); }
};

// Builds an expected time in the serial form used by the conditions, with the seconds at 0.
std::int64_t At(int y, int mo, int d, int h, int mi) { return LocalTimeSerial(plat::LocalTime{y, mo, d, h, mi, 0}); }

// Decodes one settings word per row. For a car, priority comes from the bits 0x1 and 0x4: both
// give 0, 0x1 alone 1, neither 2 and 0x4 alone 3. For walking, 0x2000 and 0x4000 together give 0,
// 0x2000 alone 1 and 0x4000 alone 2. The vehicle bits run upward from 0x100 for vehicle 0, so
// 0x800 is vehicle 3.
TEST_F(RouteConditionsTest, ChoicesFromTheSettingsWord) {
  struct Case {
    std::uint32_t flag;
    // With 0 walking is not offered, and a word that asks for it falls back to the car with the
    // car's own priority bits.
    int pedestrianFlag;
    Mode mode;
    int priority, vehicle;
    bool smartIc;
  } cases[] = {
      {route_flags::kDefaultFlag, 2, Mode::Car, 0, 1, false},  // 0x16267: car, recommended, 普通車
      {0x20000 | 0x2000 | 0x800, 2, Mode::Walk, 1, 3, false},  // walking, no stairs, 大型車 kept
      {0x20000 | 0x4000, 2, Mode::Walk, 2, 1, false},          // roofed; no vehicle bit → 普通車
      {0x20000 | 0x6000 | 0x40000, 2, Mode::Walk, 0, 1, true},
      {0x20000 | 0x6000, 0, Mode::Car, 2, 1, false},           // walking not offered: car, 一般優先
      {0x10000 | 0x1 | 0x100 | 0x1000, 2, Mode::Car, 1, 0, false},  // lowest vehicle bit wins
      {0x10000 | 0x4, 2, Mode::Car, 3, 1, false},
      {0x30000, 2, Mode::Car, 2, 1, false},                    // both modes: car
  };
  for (const Case& c : cases) {
    CRouteConditions cond;
    cond.Init(c.flag, 60, 3, c.pedestrianFlag);
    EXPECT_EQ(cond.mode, c.mode) << std::hex << c.flag;
    EXPECT_EQ(cond.priority, c.priority) << std::hex << c.flag;
    EXPECT_EQ(cond.vehicle, c.vehicle) << std::hex << c.flag;
    EXPECT_EQ(cond.smartIc, c.smartIc) << std::hex << c.flag;
  }
}

// What the pane shows at closing is what it shows at the next start.
TEST_F(RouteConditionsTest, SavedWordRestoresTheChoices) {
  struct Case {
    Mode mode;
    int priority, vehicle;
    bool smartIc, crossings, guidance;
    std::uint32_t word;
  } cases[] = {
      {Mode::Car, 0, 1, false, false, false, 0x10000 | 0x5 | 0x200},
      {Mode::Car, 3, 4, true, true, true, 0x10000 | 0x4 | 0x1000 | 0x40000 | 0x20 | 0x40},
      {Mode::Car, 2, 0, false, false, true, 0x10000 | 0x100 | 0x40},
  };
  for (const Case& c : cases) {
    CRouteConditions cond;
    // Starts from an empty word, so the bits packed below come from the fields set here and not
    // from an earlier word.
    cond.Init(0, 60, 3, 2);
    cond.mode = c.mode;
    cond.priority = c.priority;
    cond.vehicle = c.vehicle;
    cond.smartIc = c.smartIc;
    const std::uint32_t word = cond.PackFlag(c.crossings, c.guidance);
    // The word also carries the walking choice, even in car mode, so the walking bits are added to
    // the expected value.
    EXPECT_EQ(word, c.word | cond.walkBits);
    CRouteConditions again;
    again.Init(word, 60, 3, 2);
    EXPECT_EQ(again.mode, c.mode);
    EXPECT_EQ(again.priority, c.priority);
    EXPECT_EQ(again.vehicle, c.vehicle);
    EXPECT_EQ(again.smartIc, c.smartIc);
  }
}

// Switching to walking and back keeps each mode's choices, and the word
// written in walking mode carries the car choices for the next start.
TEST_F(RouteConditionsTest, ModeSwitchKeepsTheOtherModesChoices) {
  CRouteConditions cond;
  // Holds choices for both modes at once: 0x4 is car priority 3, 0x800 is vehicle 3, and 0x6000 is
  // walking priority 0.
  cond.Init(0x10000 | 0x4 | 0x800 | 0x6000, 60, 3, 2);
  ASSERT_EQ(cond.priority, 3);
  ASSERT_EQ(cond.vehicle, 3);
  cond.SwitchMode(Mode::Walk, true);
  EXPECT_EQ(cond.priority, 0);  // walking bits 0x6000
  cond.priority = 2;
  // The priority was written directly to the field; this call carries it into the walking bits,
  // where 2 becomes 0x4000.
  cond.OnChoiceChanged();
  EXPECT_EQ(cond.walkBits, 0x4000u);
  const std::uint32_t word = cond.PackFlag(false, false);
  // The mode bit and the walking bits are the new ones, while 0x800 and 0x4 are the car choices
  // from the first word.
  EXPECT_EQ(word, 0x20000u | 0x4000 | 0x800 | 0x4);
  cond.SwitchMode(Mode::Car, true);
  EXPECT_EQ(cond.priority, 3);
  EXPECT_EQ(cond.vehicle, 3);

  // Reads the word into a fresh object, as at the next start. The car priority must return from
  // the word alone, since this object has never been in car mode.
  CRouteConditions next;
  next.Init(word, 60, 3, 2);
  EXPECT_EQ(next.mode, Mode::Walk);
  EXPECT_EQ(next.priority, 2);
  next.SwitchMode(Mode::Car, true);
  EXPECT_EQ(next.priority, 3);
}

TEST_F(RouteConditionsTest, GivenFlagsSetModePriorityAndVehicle) {
  // The bit 0x10000 selects the car; without it the result is walking, even when no walking mode
  // bit is given.
  struct Case {
    std::uint32_t flags;
    Mode mode;
    int priority, vehicle;
  } cases[] = {
      {0x10000 | 0x1, Mode::Car, 1, 1},
      {0x2000 | 0x4000, Mode::Walk, 0, 1},
      {0x4000 | 0x400, Mode::Walk, 2, 2},
      {0, Mode::Walk, 0, 1},  // neither walking bit: recommended
  };
  for (const Case& c : cases) {
    CRouteConditions cond;
    cond.Init(route_flags::kDefaultFlag, 60, 3, 2);
    // Set beforehand, so the check below proves that applying the flags switches it off.
    cond.traffic = true;
    cond.SetConditionFlags(c.flags, false);
    EXPECT_EQ(cond.mode, c.mode);
    EXPECT_EQ(cond.priority, c.priority);
    EXPECT_EQ(cond.vehicle, c.vehicle);
    EXPECT_FALSE(cond.traffic);
  }
  CRouteConditions skipped;
  skipped.Init(route_flags::kDefaultFlag, 60, 3, 2);
  // With the second argument true the flags are ignored: 0x4000 would have chosen walking, yet the
  // car stays.
  skipped.SetConditionFlags(0x4000, true);
  EXPECT_EQ(skipped.mode, Mode::Car);
}

TEST_F(RouteConditionsTest, CarSearchFields) {
  const std::vector<tagSROUTEPOINT> points = {{100, 200}, {110, 210}, {120, 220}};
  // Priority sets chg and str as a pair: 0 gives 1 and 1, 1 gives 1 and 0, 2 gives 0 and 0, 3
  // gives 0 and 1. In gcf, traffic alone is 0x40, traffic with prediction is 0x10 instead, and the
  // smart interchange adds 0x01, so the third row has 0x11. The variant is 1 in the rows with
  // traffic.
  struct Case {
    int priority;
    std::int32_t chg, str;
    bool traffic, predicted, smartIc;
    std::uint8_t gcf;
    int variant;
  } cases[] = {
      {0, 1, 1, false, false, false, 0x00, 0}, {1, 1, 0, true, false, false, 0x40, 1},
      {2, 0, 0, true, true, true, 0x11, 1},    {3, 0, 1, false, false, true, 0x01, 0},
      {-1, 0, 0, false, false, false, 0x00, 0},
  };
  for (const Case& c : cases) {
    CRouteConditions cond;
    cond.Init(route_flags::kDefaultFlag, 60, 3, 2);
    cond.priority = c.priority;
    cond.traffic = c.traffic;
    cond.predicted = c.predicted;
    cond.smartIc = c.smartIc;
    cond.vehicle = -1;
    // Both start at -1, a value the call is not expected to leave, so the checks show that they
    // were really written.
    int extra = -1, variant = -1;
    const tagSROUTECOND r = cond.CarConditions(points, &extra, &variant);
    EXPECT_EQ(r.chg, c.chg);
    EXPECT_EQ(r.str, c.str);
    EXPECT_EQ(r.gcf, c.gcf);
    EXPECT_EQ(r.variant, c.variant);
    EXPECT_EQ(variant, c.variant);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(r.vt, 1);  // no vehicle choice: 普通車
    EXPECT_EQ(r.odt, 0xB702);
    EXPECT_EQ(r.ost, 0xE010);
    // The time is sent only with prediction: 10:15 plus 30 minutes gives 1045 after the date.
    // Otherwise the field stays empty.
    EXPECT_STREQ(r.tma, c.predicted ? "202402291045" : "");  // now + 30 minutes
    // The first and last points become start and goal, so of three points only the middle one is a
    // via point.
    EXPECT_EQ(r.viaCount, 1);
    EXPECT_EQ(r.via[0].lon, 110);
    EXPECT_EQ(r.edx, 120);
  }
}

TEST_F(RouteConditionsTest, WalkSearchFields) {
  CRouteConditions cond;
  cond.Init(0x20000 | 0x2000, 60, 3, 2);
  const std::vector<tagSROUTEPOINT> points = {{100, 200}, {120, 220}};
  // The value sent is twice the priority plus 1, and a missing choice of -1 is sent like priority
  // 0.
  for (auto [priority, psc] : {std::pair{0, 1}, {1, 3}, {2, 5}, {-1, 1}}) {
    cond.priority = priority;
    const tagSROUTECOND r = cond.WalkConditions(points);
    EXPECT_EQ(r.psc, psc);
    EXPECT_EQ(r.otf, 0x60);
    EXPECT_EQ(r.viaCount, 0);
    EXPECT_EQ(r.stx, 100);
    EXPECT_EQ(r.edy, 220);
    EXPECT_EQ(r.gcf, 0);
  }
}

// Twelve points: the start, ten via points and the twelfth as the goal.
TEST_F(RouteConditionsTest, TwelvePointsSendTenViaPointsAndTheGoal) {
  std::vector<tagSROUTEPOINT> points;
  // Each point carries its index in its coordinates, so via[9] must be point 10 with 1010 and the
  // goal point 11 with 1011.
  for (int i = 0; i < 12; ++i) points.push_back({1000 + i, 2000 + i});
  CRouteConditions cond;
  cond.Init(route_flags::kDefaultFlag, 60, 3, 2);
  // Both extra outputs may be null when the caller does not need them.
  const tagSROUTECOND r = cond.CarConditions(points, nullptr, nullptr);
  EXPECT_EQ(r.viaCount, 10);
  EXPECT_EQ(r.via[9].lon, 1010);
  EXPECT_EQ(r.edx, 1011);
  EXPECT_EQ(r.edy, 2011);
}

TEST_F(RouteConditionsTest, ChosenTimeStaysWithinHalfAnHourToOneYear) {
  CRouteConditions cond;
  cond.Init(route_flags::kDefaultFlag, 60, 3, 2);
  // A fresh object starts at the lower limit, half an hour from now, with the seconds dropped.
  EXPECT_EQ(cond.chosen, At(2024, 2, 29, 10, 45));
  std::int64_t min = 0, max = 0;
  cond.RefreshRange(&min, &max);
  EXPECT_EQ(min, At(2024, 2, 29, 10, 45));
  EXPECT_EQ(max, At(2025, 3, 1, 10, 15));  // 29 February one year on is 1 March
  // Too late a time is pulled back to the upper limit. The next call, only five minutes ahead, is
  // raised to the lower one, and a time inside the range loses just its seconds.
  cond.SetChosenTime({2026, 5, 1, 8, 0, 0});
  EXPECT_EQ(cond.chosen, max);
  cond.SetChosenTime({2024, 2, 29, 10, 20, 0});
  EXPECT_EQ(cond.chosen, min);
  cond.SetChosenTime({2024, 6, 3, 9, 5, 33});
  EXPECT_EQ(cond.chosen, At(2024, 6, 3, 9, 5));
  // A time that has fallen behind is moved only on request.
  cond.chosen = At(2024, 2, 29, 10, 0);
  plat::LocalTime out;
  // The result tells whether the time was still usable as it stood. Without the request to adjust,
  // the old 10:00 is returned as it is; with it, both the output and the stored time move to 10:45
  // and the result is false.
  EXPECT_TRUE(cond.GetChosenTime(&out, false));
  EXPECT_EQ(out.minute, 0);
  EXPECT_FALSE(cond.GetChosenTime(&out, true));
  EXPECT_EQ(out.minute, 45);
  EXPECT_EQ(cond.chosen, min);
}

// The fields get different numbers, so a colour placed at the wrong position shows. Position 2
// belongs to a field this test leaves unset and gives -1, and position 7 holds the transparency
// switch among the colours.
TEST(RouteColours, CarAndWalkingArgumentsFromContents) {
  CContentsInfo contents;
  contents.crSimPath = 1;
  contents.crBase = 2;
  contents.crParallel2Toll = 7;
  contents.bResultBoxTrans = 0;
  contents.crBoxParallel2Edge = 13;
  contents.crBoxParallel2Bk = 14;
  const route_flags::RouteColours car = route_flags::CarRouteColours(contents);
  EXPECT_EQ(car[0], 1);
  EXPECT_EQ(car[1], 2);
  EXPECT_EQ(car[2], -1);
  EXPECT_EQ(car[6], 7);
  EXPECT_EQ(car[7], 0);
  EXPECT_EQ(car[12], 13);
  EXPECT_EQ(car[13], 14);
  // Without pedestrian colour rows every argument is 0.
  const route_flags::RouteColours walk = route_flags::WalkRouteColours(contents);
  for (std::int32_t c : walk) EXPECT_EQ(c, 0);
}

}  // namespace
