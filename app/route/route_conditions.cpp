/*
 * Holds the state of a route search and turns it into request structures and a settings word. The
 * mode on show lives in priority and vehicle, while carWord and walkBits keep each mode's choices
 * so that switching back restores them. Times are wall-clock seconds, which makes range checks
 * plain integer comparisons; the conversions at the top serve these checks. Init comes first, and
 * the search conditions are then built from the current fields without changing them.
 */
#include "app/route/route_conditions.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHalfHour = 1800;

// Days since 1970-01-01 of a civil date; months and days outside their
// range roll over as the calendar does.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y += (m - 1) / 12;
  m = (m - 1) % 12 + 1;
  if (m <= 0) {
    m += 12;
    --y;
  }
  // Years are counted from March here, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (d - 1);
}

// Seconds are dropped so that limits and chosen times compare by whole minutes.
std::int64_t NowMinute() {
  plat::LocalTime now = plat::GetLocalTime();
  now.second = 0;
  return LocalTimeSerial(now);
}

}  // namespace

std::int64_t LocalTimeSerial(const plat::LocalTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

plat::LocalTime LocalTimeFromSerial(std::int64_t serial) {
  std::int64_t days = serial / kDay, rest = serial % kDay;
  // Division truncates towards zero, so times before 1970 need a borrow: serial -1 becomes day -1
  // with 86399 seconds, which is 23:59:59.
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index counted from March: 0 is March, 10 is January. The month must be known before the
  // year, which gains one for January and February.
  const std::int64_t mp = (5 * doy + 2) / 153;
  plat::LocalTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// The kept words and the vehicle are filled before SwitchMode, which reads the priority from them.
// It is called without saving, since saving would overwrite a word just taken from flag.
void CRouteConditions::Init(std::uint32_t flag, int carSpeedKmh, int walkSpeedKmh, int pedestrianFlag) {
  using namespace route_flags;
  carWord = flag & ~kWalkPriorityMask;
  walkBits = flag & kWalkPriorityMask;
  carSpeed = carSpeedKmh;
  walkSpeed = walkSpeedKmh;
  walkOffered = pedestrianFlag != 0;
  vehicle = VehicleFromBits(flag);
  smartIc = (flag & kSmartIc) != 0;
  // Walking needs to be offered, its bit set and the car bit clear; every other combination starts
  // in car mode.
  if (!walkOffered || (flag & kModeCar) != 0 || (flag & kModeWalk) == 0)
    SwitchMode(Mode::Car, false);
  else
    SwitchMode(Mode::Walk, false);
  spanChoice = basisChoice = 0;
  alsoShifted = false;
  traffic = predicted = false;
  chosen = NowMinute() + kHalfHour;
}

// The old priority must be saved before it is overwritten, because one field serves both modes.
// The vehicle is left alone, so it survives a spell of walking.
void CRouteConditions::SwitchMode(Mode next, bool saveOld) {
  using namespace route_flags;
  if (next == Mode::Car) {
    if (saveOld) walkBits = WalkPriorityBits(priority);
    mode = Mode::Car;
    priority = CarPriorityFromBits(carWord);
  } else {
    if (saveOld) carWord = CarWordFromChoices(vehicle, priority);
    mode = Mode::Walk;
    priority = WalkPriorityFromBits(walkBits);
  }
}

// On foot, anything but 1 or 2 is kept as 0x6000, so no selection (-1) reads back as priority 0.
void CRouteConditions::OnChoiceChanged() {
  using namespace route_flags;
  if (mode == Mode::Car)
    carWord = CarWordFromChoices(vehicle, priority);
  else
    walkBits = priority == 1 ? 0x2000 : priority == 2 ? 0x4000 : 0x6000;
}

// A word without the car bit means walking here, even if the walking bit is missing too. The kept
// words and smartIc are not touched.
void CRouteConditions::SetConditionFlags(std::uint32_t flags, bool skip) {
  using namespace route_flags;
  if (skip) return;
  mode = (flags & kModeCar) != 0 ? Mode::Car : Mode::Walk;
  priority = mode == Mode::Walk ? WalkPriorityFromGivenFlags(flags) : CarPriorityFromBits(flags);
  vehicle = VehicleFromBits(flags);
  ResetTrafficOption(false);
}

void CRouteConditions::ResetTrafficOption(bool check) {
  traffic = check;
  predicted = false;
  chosen = NowMinute() + kHalfHour;
}

void CRouteConditions::RefreshRange(std::int64_t* min, std::int64_t* max) const {
  const std::int64_t low = NowMinute() + kHalfHour;
  plat::LocalTime t = LocalTimeFromSerial(low);
  t.year += 1;
  // The half hour comes off again after the year is added, so the end is one year from now. At
  // 23:45 the range starts at 00:15 the next day and ends at 23:45 a year later.
  const std::int64_t high = LocalTimeSerial(t) - kHalfHour;
  if (min != nullptr) *min = low;
  if (max != nullptr) *max = high;
}

void CRouteConditions::SetChosenTime(plat::LocalTime t) {
  if (t.year < 1970) t.year = 1971;
  if (t.year > 2038) t.year = 2037;
  t.second = 0;
  std::int64_t min = 0, max = 0;
  RefreshRange(&min, &max);
  // std::clamp needs min not above max, which holds as the range spans almost a year. A past time
  // becomes the earliest allowed minute.
  chosen = std::clamp(LocalTimeSerial(t), min, max);
}

bool CRouteConditions::GetChosenTime(plat::LocalTime* out, bool clamp) {
  bool inRange = true;
  if (clamp) {
    std::int64_t min = 0, max = 0;
    RefreshRange(&min, &max);
    // A time of 10:30 chosen at 10:00 is too early by 10:20: it becomes 10:50 and the answer is
    // false.
    if (chosen < min || chosen > max) {
      chosen = chosen < min ? min : max;
      inRange = false;
    }
  }
  if (out != nullptr) *out = LocalTimeFromSerial(chosen);
  return inRange;
}

std::uint32_t CRouteConditions::PackFlag(bool intersectionView, bool guidanceView) const {
  route_flags::Choices c;
  c.mode = mode;
  c.priority = priority;
  c.vehicle = vehicle;
  c.smartIc = smartIc;
  c.intersectionView = intersectionView;
  c.guidanceView = guidanceView;
  return route_flags::PackFlag(c, carWord, walkBits);
}

namespace {

// Start, via points and goal: the loop stops at the last point or at the
// last point a search can send, which becomes the goal.
void FillPoints(const std::vector<tagSROUTEPOINT>& points, tagSROUTECOND* cond) {
  const int n = static_cast<int>(points.size());
  cond->stx = points[0].lon;
  cond->sty = points[0].lat;
  int i = 1;
  for (; i < n - 1 && i < route_flags::kMaxRoutePoints - 1; ++i) {
    cond->via[i - 1] = points[static_cast<std::size_t>(i)];
    cond->mt[i - 1] = 0;
  }
  cond->viaCount = i - 1;
  cond->edx = points[static_cast<std::size_t>(i)].lon;
  cond->edy = points[static_cast<std::size_t>(i)].lat;
}

}  // namespace

tagSROUTECOND CRouteConditions::CarConditions(const std::vector<tagSROUTEPOINT>& points, int* extraRequests,
                                              int* variant) const {
  // With fewer than two points the zeroed structure goes back, and both output numbers are 0.
  tagSROUTECOND cond{};
  int extra = 0, v = 0;
  if (points.size() >= 2) {
    FillPoints(points, &cond);
    const route_flags::CarPriorityFields p = route_flags::CarPriorityToFields(priority);
    cond.chg = p.chg;
    cond.str = p.str;
    // No selection (-1) or an index out of range is sent as vehicle 1.
    cond.vt = vehicle >= 0 && vehicle < route_flags::kVehicleCount ? vehicle : 1;
    cond.odt = kRouteOptionNormal;
    cond.ost = kRouteOptionSecond;
    std::uint8_t gcf = 0;
    if (traffic && !predicted) {
      gcf = kTrafficCurrent;
      v = 1;
    } else if (traffic) {
      gcf = kTrafficPredicted;
      v = 1;
      extra = alsoShifted ? 2 : 0;
    }
    if (smartIc) gcf |= kTrafficSmartIc;
    if (basisChoice == 1) gcf |= kTrafficArrival;
    cond.gcf = gcf;
    // The time is written as 12 digits, year to minute, for predicted traffic only. It is taken as
    // stored, so a caller that needs it in range calls GetChosenTime with clamp first.
    if ((gcf & kTrafficPredicted) != 0) {
      const plat::LocalTime t = LocalTimeFromSerial(chosen);
      std::snprintf(cond.tma, sizeof cond.tma, "%04d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
    }
    cond.variant = v;
  }
  if (extraRequests != nullptr) *extraRequests = extra;
  if (variant != nullptr) *variant = v;
  return cond;
}

tagSROUTECOND CRouteConditions::WalkConditions(const std::vector<tagSROUTEPOINT>& points) const {
  tagSROUTECOND cond{};
  if (points.size() < 2) return cond;
  FillPoints(points, &cond);
  cond.stt = 0;
  cond.edt = 0;
  cond.otf = 0x60;
  cond.psc = route_flags::WalkPriorityToPsc(priority);
  return cond;
}
