/*
 * Turns durations and whole numbers into display text. DurationSeconds scales a duration by its
 * unit and leaves the cut and the range limits to WholeSeconds; FormatTimeText then splits the
 * resulting count of seconds and words it by style. FormatNumberText stands apart and works on
 * decimal digits alone.
 */
#include "app/common/format_text.h"

#include <cmath>
#include <limits>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// value seconds cut toward zero to an int; out-of-range values are held at
// the ends of the range and a value that is not a number gives 0.
int WholeSeconds(double value) {
  // Tested first because a NaN fails both range comparisons below and would reach the cast, which
  // is undefined for it.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (truncated <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(truncated);
}

int DurationSeconds(double value, int unit) {
  double factor;
  switch (unit) {
    case 1:
      factor = 1.0;
      break;
    case 2:
      factor = 60.0;
      break;
    case 3:
      factor = 3600.0;
      break;
    default:
      return value > 0 ? 1 : 0;
  }
  const int seconds = WholeSeconds(value * factor);
  // 0.4 seconds is cut to 0 but counts as 1, so a short duration does not read as none.
  if (seconds == 0 && value > 0) return 1;
  return seconds;
}

}  // namespace

std::string FormatTimeText(double value, int unit, int style) {
  const int seconds = DurationSeconds(value, unit);
  int hours = seconds / 3600;
  int minutes = (seconds % 3600) / 60;
  const int rest = seconds % 60;

  if (style == 1) {
    if (hours != 0)
      return std::to_string(hours) + "時間"_sj + std::to_string(minutes) + "分"_sj + std::to_string(rest) + "秒"_sj;
    if (minutes != 0) return std::to_string(minutes) + "分"_sj + std::to_string(rest) + "秒"_sj;
    return std::to_string(rest) + "秒"_sj;
  }
  if (style != 2 && style != 3) return {};

  if (rest != 0) ++minutes;  // styles 2 and 3 round up to whole minutes
  if (style == 2) {
    if (hours != 0) return std::to_string(hours * 60 + minutes) + "分"_sj;
    if (minutes != 0) return std::to_string(minutes) + "分"_sj;
    return "0分"_sj;
  }
  // Rounding up can fill the hour: 3599 seconds give 59 minutes and rest 59, so minutes becomes 60
  // and is carried into 1 hour 0 minutes.
  if (minutes >= 60) {
    minutes -= 60;
    ++hours;
  }
  if (hours != 0) return std::to_string(hours) + "時間"_sj + std::to_string(minutes) + "分"_sj;
  if (minutes != 0) return std::to_string(minutes) + "分"_sj;
  return "0分"_sj;
}

std::string FormatNumberText(int value) {
  const std::string text = std::to_string(value);
  const std::size_t start = text[0] == '-' ? 1 : 0;
  const std::size_t digits = text.size() - start;
  // A digit count divisible by three takes a full first group, so no comma leads. -1234567 has 7
  // digits: "-1" is copied, then ",234" and ",567" follow.
  const std::size_t group = digits % 3 == 0 ? 3 : digits % 3;

  std::string out = text.substr(0, start + group);
  for (std::size_t pos = start + group; pos < text.size(); pos += 3) {
    out += ',';
    out.append(text, pos, 3);
  }
  return out;
}
