/*
 * Keeps a list of clicked points and turns it into the texts and rows that the windows show.
 * AddPoint and RemoveLastPoint change the points and then call Recompute, which rebuilds the
 * results; changes of unit or speed go through it too. The distance is a running total adjusted
 * point by point, while the area is worked out afresh from the whole list. The first point makes
 * the measurement active, and finishing or clearing ends that. A finished measurement stays on
 * show but takes no further points until ClearPoints has emptied it.
 */
#include "app/tools/measure_panel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/common/format_text.h"
#include "app/common/geometry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

std::string Format(const char* format, auto... values) {
  // Room for 127 characters and the terminator; snprintf cuts off the rest.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

constexpr int32_t kRubberFlag = 0x640002;
constexpr int32_t kAreaRubberColour = 0xFF0000;
constexpr int32_t kDistanceRubberColour = 0x00FF00;
constexpr int32_t kNoColour = static_cast<int32_t>(0xFFFFFFFF);
constexpr size_t kMaxSpeedDigits = 5;

// A section shorter than a metre but not empty counts as one metre.
double SectionLength(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double d = Points2Dist(lon1, lat1, lon2, lat2);
  return d > 0 && d < 1 ? 1.0 : d;
}

// The speed combo holds at most 5 characters: a longer number shows its last 5.
std::string SpeedTextOf(int speed) {
  // For example, 123456 is shown as 23456.
  std::string text = std::to_string(speed);
  return text.size() > kMaxSpeedDigits ? text.substr(text.size() - kMaxSpeedDigits) : text;
}

// Empty text passes as well; Recompute then reads it as 0 and raises it to 1.
bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

CMeasurePanel::CMeasurePanel(CMeasureHost& host) : host_(host) {}

// A set bit selects unit 0, a clear one unit 1. A flag of 5 therefore means metres, hours and
// area.
void CMeasurePanel::Open(int measureFlag, int measureSpeed) {
  distanceUnit_ = (measureFlag & 1) ? 0 : 1;
  timeUnit_ = (measureFlag & 2) ? 0 : 1;
  speed_ = measureSpeed;
  speedText_ = SpeedTextOf(measureSpeed);
  mode_ = (measureFlag & 4) ? kArea : kDistance;
  columns_ = mode_ == kArea ? std::vector<std::string>{"区間"_sj, "距離"_sj}
                            : std::vector<std::string>{"区間"_sj, "距離"_sj, "時間："_sj};
  ShowPrompt();
}

// The inverse of Open for its three bits: a flag of 5 read there comes back as 5. Higher bits are
// not kept.
int CMeasurePanel::MeasureFlag() const {
  return (distanceUnit_ == 0 ? 1 : 0) | (timeUnit_ == 0 ? 2 : 0) | (mode_ == kArea ? 4 : 0);
}

std::string CMeasurePanel::Prompt() const {
  return mode_ == kArea ? "範囲を選択して下さい"_sj : "区間を選択して下さい"_sj;
}
std::string CMeasurePanel::ModeCaption() const { return mode_ == kArea ? "面積"_sj : "距離"_sj; }
std::string CMeasurePanel::UnitLabel() const { return mode_ == kArea ? "面積 ："_sj : "距離 ："_sj; }

void CMeasurePanel::ShowPrompt() {
  barText_ = Prompt();
  timeText_.clear();
  timeShown_ = false;
}

bool CMeasurePanel::AddPoint(int32_t lon, int32_t lat, bool forced) {
  // The 100th point is refused unless forced. Forcing lifts this limit only, not the check for an
  // active measurement below.
  if (points_.size() >= kMaxPoints && !forced) return false;
  if (points_.empty()) {
    // The first point starts the measurement: the old rubber band is ended before one for the
    // current mode begins.
    host_.EndRubber(0, kNoColour);
    if (mode_ == kArea)
      host_.BeginRubber(2, kRubberFlag, kAreaRubberColour);
    else
      host_.BeginRubber(1, kRubberFlag, kDistanceRubberColour);
    active_ = true;
  }
  // After FinishMeasure the points are still there but active_ is off, so a further click is
  // refused.
  if (!active_) return false;
  if (!points_.empty() && mode_ == kDistance) {
    const Point& last = points_.back();
    // Each section is cut to whole metres before it is added, so the total equals the sum of the
    // metre cells in the list. Sections of 10.9 and 20.7 give 30, not 31.
    total_ += std::trunc(SectionLength(last.lon, last.lat, lon, lat));
  }
  points_.push_back({lon, lat});
  Recompute(-1);
  return true;
}

// Taking away the only point leaves the measurement active with an empty list; the next AddPoint
// then starts a new rubber band.
void CMeasurePanel::RemoveLastPoint() {
  if (!active_) return;
  host_.CancelRubberPoint();
  if (!points_.empty()) {
    const Point removed = points_.back();
    points_.pop_back();
    if (mode_ == kDistance) {
      if (points_.size() < 2)
        total_ = 0.0;
      else  // what AddPoint counted for the section, so no fraction drifts in
        total_ -= std::trunc(SectionLength(points_.back().lon, points_.back().lat, removed.lon, removed.lat));
    }
    // A triangle has three rows, the closing side included, but two points have one section, so
    // going from three points to two drops two rows.
    const size_t drop = mode_ == kArea && points_.size() == 2 ? 2 : 1;
    for (size_t i = 0; i < drop && !rows_.empty(); ++i) rows_.pop_back();
    // A negative area means no result. Recompute works out an area only from three points up, and
    // would otherwise take the old value for a current one.
    if (mode_ == kArea && (points_.size() == 1 || points_.size() == 2)) area_ = -1.0;
  }
  Recompute(-1);
  // Recompute leaves the bar text alone when it has no result, so the prompt must be put back
  // here.
  if (points_.size() <= 1) ShowPrompt();
}

void CMeasurePanel::ClearPoints() {
  total_ = 0.0;
  area_ = -1.0;
  points_.clear();
  active_ = false;
  host_.EndRubber(0, kNoColour);
  rows_.clear();
  ShowPrompt();
  host_.SetCursorMode(1);
  host_.FocusMainWindow();
}

// Too few points discard the whole measurement, not just the attempt to finish. On success the
// points stay, so later changes of unit or speed still update the finished result.
bool CMeasurePanel::FinishMeasure() {
  if (mode_ == kArea && points_.size() < 3) {
    host_.ShowMessageBox("範囲設定のために計測地点を3点以上設定して下さい。"_sj, MB_OK);
    ClearPoints();
    return false;
  }
  if (mode_ == kDistance && points_.size() < 2) {
    host_.ShowMessageBox("距離設定のために計測地点を2点以上設定して下さい。"_sj, MB_OK);
    ClearPoints();
    return false;
  }
  Recompute(-1);
  host_.SetCursorMode(0);
  active_ = false;
  return true;
}

void CMeasurePanel::SetMode(Mode mode) {
  if (mode == mode_) return;
  // The mode must change before ClearPoints, which writes the prompt of the current mode. Choosing
  // the same mode again returns above and keeps the points.
  mode_ = mode;
  if (mode_ == kDistance)
    columns_ = {"区間"_sj, "距離"_sj, "時間："_sj};
  else
    columns_ = {"区間"_sj, "距離"_sj};
  ClearPoints();
}

void CMeasurePanel::ToggleMode() { SetMode(mode_ == kArea ? kDistance : kArea); }

void CMeasurePanel::SetUnits(int distanceUnit, int timeUnit) {
  // Compared before the members are overwritten, or a change could not be seen.
  const bool changed = distanceUnit != distanceUnit_ || timeUnit != timeUnit_;
  distanceUnit_ = distanceUnit;
  timeUnit_ = timeUnit;
  if (changed) Recompute(-1);
}

// Keeps the first five digits, unlike SpeedTextOf, which keeps the last five: 6a0 becomes 60 and
// 1234567 becomes 12345. Nothing is recomputed while typing.
void CMeasurePanel::TypeSpeed(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9' && digits.size() < kMaxSpeedDigits) digits += c;
  speedText_ = digits;
}

void CMeasurePanel::ChooseSpeed(int speed) {
  speedText_ = SpeedTextOf(speed);
  // Recompute takes over the speed only in distance mode with at least two points; until then the
  // choice is held in speedText_ alone.
  Recompute(speed);
}

// An emptied field gets the last used speed back. A number equal to that speed causes no
// recomputation.
void CMeasurePanel::LeaveSpeed() {
  if (speedText_.empty()) {
    speedText_ = SpeedTextOf(speed_);
    return;
  }
  if (AllDigits(speedText_) && std::atoi(speedText_.c_str()) != speed_) Recompute(-1);
}

std::string CMeasurePanel::DistanceCell(double metres) const {
  // 1234.5 metres show as 1234 m, cut and not rounded, or as 1.23 km.
  return distanceUnit_ == 0 ? Format("%d m", static_cast<int>(metres)) : Format("%.2lf km", metres * 0.001);
}

// Divides by speed_, which Recompute has raised to at least 1 before calling. At 30 km/h, 1500
// metres give 3 minutes or 0.05 hours.
std::string CMeasurePanel::TimeCell(double metres) const {
  const double perHour = speed_ * 1000.0;
  return timeUnit_ == 0 ? FormatTimeText(metres * 60 / perHour, 2, 2) : FormatTimeText(metres / perHour, 3, 3);
}

void CMeasurePanel::Recompute(int speed) {
  std::string result, time;
  if (mode_ == kArea) {
    if (points_.size() > 2) {
      const auto lon0 = static_cast<uint32_t>(points_[0].lon), lat0 = static_cast<uint32_t>(points_[0].lat);
      // Both ratios are taken once, over a step of 1000 from the first point, and serve for the
      // whole polygon.
      const double lonRatio = LonRatio(lon0, lat0, lon0 + 1000, lat0 + 1000);
      const double latRatio = LatRatio(lon0, lat0, lon0 + 1000, lat0 + 1000);
      std::vector<uint32_t> lons, lats;
      for (const Point& p : points_) {
        lons.push_back(static_cast<uint32_t>(p.lon));
        lats.push_back(static_cast<uint32_t>(p.lat));
      }
      area_ = PolyDime(lons.data(), lats.data(), static_cast<int>(points_.size()), lonRatio, latRatio);
    }
    if (area_ >= 0) {
      result = distanceUnit_ == 0 ? Format("面積:%.2lf㎡"_sj, area_) : Format("面積:%.2lfk㎡"_sj, area_ * 1e-6);
      rows_.clear();
      const size_t n = points_.size();
      // From three points up the polygon is closed: four points give four sections, the last
      // leading back to the first through the modulo below.
      const size_t sections = n > 2 ? n : n - 1;
      for (size_t i = 0; i < sections; ++i) {
        const Point& a = points_[i];
        const Point& b = points_[(i + 1) % n];
        rows_.push_back({Format("%d", static_cast<int>(i + 1)), DistanceCell(Points2Dist(a.lon, a.lat, b.lon, b.lat))});
      }
    }
  } else if (points_.size() > 1) {
    result = distanceUnit_ == 0 ? Format("距離:%dm"_sj, static_cast<int>(total_)) : Format("距離:%.2lfkm"_sj, total_ * 0.001);
    if (speed < 0) {
      // Rejected text returns early, leaving the bar, the time and the rows as they were.
      if (!AllDigits(speedText_)) {
        host_.ShowMessageBox("時速は1以上の整数で入力してください。"_sj, MB_OK);
        host_.FocusSpeed();
        return;
      }
      speed = std::atoi(speedText_.c_str());
    }
    if (speed < 1) {
      speed = 1;
      speedText_ = "1";
    }
    // Must be set before the TimeCell calls below, which read it.
    speed_ = speed;
    time = "所要: "_sj + TimeCell(total_) + Format(" (%dkm/h)", speed_);
    rows_.clear();
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
      const Point& a = points_[i];
      const Point& b = points_[i + 1];
      const double d = SectionLength(a.lon, a.lat, b.lon, b.lat);
      rows_.push_back({Format("%d", static_cast<int>(i + 1)), DistanceCell(d), TimeCell(d)});
    }
  }
  // Without a result, as after a single point, the bar keeps its text. An area has no time text,
  // which hides the time label.
  if (!result.empty()) {
    barText_ = result;
    timeText_ = time;
    timeShown_ = !time.empty();
  }
}
