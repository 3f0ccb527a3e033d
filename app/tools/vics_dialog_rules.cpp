/*
 * Does the arithmetic behind the traffic dialogs: half-hour steps and slider positions on a count
 * of seconds, and the packing of option boxes into one word and back. The functions keep no state.
 * The time functions rest on one floor helper, and the two word functions share the same bit
 * tables, so a changed bit affects both directions.
 */
#include "app/tools/vics_dialog_rules.h"

namespace {

constexpr std::int64_t kHalfHour = 1800, kDay = 86400;

// Rounds down for negative times too, where % gives a negative rest: -10 with step 60 becomes -60,
// not 0.
std::int64_t FloorTo(std::int64_t t, std::int64_t step) {
  const std::int64_t r = t % step;
  return r < 0 ? t - r - step : t - r;
}

// Level bits of each road class: congested, crowded, smooth.
constexpr std::int32_t kExpressway[3] = {0x10000, 0x20000, 0x40000};
// Urban levels own two bits each; both are written, and either is enough when reading.
constexpr std::int32_t kUrban[3] = {0x1010, 0x2020, 0x4040};
constexpr std::int32_t kGeneral[3] = {0x100, 0x200, 0x400};

std::int32_t ClassBits(const std::int32_t (&bits)[3], const VicsDispBoxes& b) {
  return (b.congested ? bits[0] : 0) | (b.crowded ? bits[1] : 0) | (b.smooth ? bits[2] : 0);
}

}  // namespace

std::int64_t ClampVicsTime(std::int64_t t, std::int64_t earliest, std::int64_t latest) {
  if (t < earliest) return earliest;
  if (t > latest) return latest;
  return t;
}

// Seconds are dropped first, so 10:30:20 counts as being on the half hour and gives 10:00, while
// 10:10 also gives 10:00.
std::int64_t PreviousHalfHour(std::int64_t t) {
  const std::int64_t floor = FloorTo(t, 60);
  const std::int64_t half = FloorTo(floor, kHalfHour);
  return half != floor ? half : half - kHalfHour;
}

std::int64_t NextHalfHour(std::int64_t t) { return FloorTo(FloorTo(t, 60), kHalfHour) + kHalfHour; }

std::int64_t VicsSliderTime(std::int64_t t, int p) {
  if (p < 0) p = 0;
  if (p > 47) p = 47;
  return FloorTo(t, kDay) + p * kHalfHour;
}

// Rounds down: 10:45 is position 21, the mark of 10:30.
int VicsSliderPosition(std::int64_t t) { return static_cast<int>((t - FloorTo(t, kDay)) / kHalfHour); }

std::int32_t VicsDispWord(const VicsDispBoxes& b) {
  std::int32_t word = 0;
  if (b.expressway) word |= ClassBits(kExpressway, b);
  if (b.urban) word |= ClassBits(kUrban, b);
  if (b.general) word |= ClassBits(kGeneral, b);
  if (b.events && (b.expressway || b.urban)) word |= 0x2;
  if (b.events && b.general) word |= 0x1;
  return word;
}

VicsDispBoxes VicsDispBoxesOf(std::int32_t word) {
  auto any = [word](const std::int32_t (&bits)[3]) { return (word & (bits[0] | bits[1] | bits[2])) != 0; };
  VicsDispBoxes b;
  b.expressway = any(kExpressway);
  b.urban = any(kUrban);
  b.general = any(kGeneral);
  // Levels are shared by the classes: 0x10200 turns on expressway and general, congested and
  // crowded, and packs again as 0x30300.
  for (int level = 0; level < 3; ++level) {
    const bool on = (b.expressway && (word & kExpressway[level])) || (b.urban && (word & kUrban[level])) ||
                    (b.general && (word & kGeneral[level]));
    (level == 0 ? b.congested : level == 1 ? b.crowded : b.smooth) = on;
  }
  b.events = ((word & 0x2) && (b.expressway || b.urban)) || ((word & 0x1) && b.general);
  return b;
}
