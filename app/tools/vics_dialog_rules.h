// The rules of the traffic dialogs, apart from their windows: the chosen
// time of the fetch-by-time dialog (seconds counted from 1970-01-01 00:00
// of the wall clock, as the route conditions count them) and the display
// option word of the display options dialog.
#pragma once

#include <cstdint>

// The time kept inside [earliest, latest].
std::int64_t ClampVicsTime(std::int64_t t, std::int64_t earliest, std::int64_t latest);
// "＜": back to the previous full or half hour, or by 30 minutes on one.
std::int64_t PreviousHalfHour(std::int64_t t);
// "＞": on to the next full or half hour, or by 30 minutes from one.
std::int64_t NextHalfHour(std::int64_t t);
// The slider (0-47, one step a half hour) at position p: same date.
std::int64_t VicsSliderTime(std::int64_t t, int p);
int VicsSliderPosition(std::int64_t t);

// The eight boxes of the display options dialog.
struct VicsDispBoxes {
  bool expressway = false, urban = false, general = false;  // road classes
  bool congested = false, crowded = false, smooth = false;  // levels
  bool events = false;
  bool operator==(const VicsDispBoxes&) const = default;
};
std::int32_t VicsDispWord(const VicsDispBoxes& boxes);
VicsDispBoxes VicsDispBoxesOf(std::int32_t word);
// The word the dialog starts with: every class and level, events on.
inline constexpr std::int32_t kVicsDispDefault = 0x77773;
