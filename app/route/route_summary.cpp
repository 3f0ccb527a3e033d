/*
 * Turns a route's figures and conditions into the palette's Japanese texts, fills the fixed-size
 * summary record, and works out which buttons and menu items are enabled. The small helpers format
 * distance, time and speed, with a negative value giving dashes, and the public functions combine
 * them. FormatRouteSummary and MakeRouteSummary make the same choice: minutes from the traffic
 * search where there was one, otherwise an estimate from length and speed. No state is kept
 * between calls.
 */
#include "app/route/route_summary.h"

#include <charconv>
#include <cstdio>

#include "app/common/format_text.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

std::string Int(int value) { return std::to_string(value); }

// Two decimals without the locale's decimal mark.
std::string Fixed2(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

// Walking routes stay in metres at any length; otherwise 999 gives "999m" and 1500 gives "1.50km".
std::string DistanceText(const std::string& prefix, int length, bool metresOnly) {
  if (length < 0) return prefix + "--m";
  if (metresOnly || length < 1000) return prefix + Int(length) + "m";
  return prefix + Fixed2(length * 0.001) + "km";
}

std::string MinutesText(int minutes) {
  const std::string prefix = "所要時間：約"_sj;
  if (minutes < 0) return prefix + "--分"_sj;
  if (minutes < 60) return prefix + Int(minutes) + "分"_sj;
  // 135 minutes splits into 2 hours and 15 minutes.
  return prefix + Int(minutes / 60) + "時間"_sj + Int(minutes % 60) + "分"_sj;
}

std::string SpeedText(int speed) {
  return "時速："_sj + (speed >= 0 ? Int(speed) : std::string("--")) + "km/h";
}

// The caller cuts the result to an int, so adding 0.5 rounds to the nearest minute. At 60 km/h,
// 500 m is 0.5 and becomes 1, 1500 m is 1.5 and becomes 2, and 10400 m is 10.4 and stays 10. The
// speed must not be 0, as it is the divisor.
double AdjustedMinutes(int length, int speed) {
  double x = static_cast<double>(length) / (static_cast<double>(speed) * 1000.0) * 60.0;
  if (x <= 0) return 0;
  if (x < 1) return 1;
  return x + 0.5;
}

// N is deduced from the array itself, so the size passed on cannot drift from the field's
// declaration.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  plat::text::CopyToField(field, N, text);
}

}  // namespace

std::string RoutePriorityText(int mode, int priority) {
  if (mode == 1) {
    if (priority == 1) return "階段を使わない道優先"_sj;
    if (priority == 2) return "屋根のある道優先"_sj;
    return "推奨ルート"_sj;
  }
  if (priority == 1) return "有料優先"_sj;
  if (priority == 2) return "一般優先"_sj;
  if (priority == 3) return "直進優先"_sj;
  return "推奨ルート"_sj;
}

std::string RouteVehicleText(int vehicle) {
  switch (vehicle) {
    case 0: return "軽自動車"_sj;
    case 2: return "中型車"_sj;
    case 3: return "大型車"_sj;
    case 4: return "特大車"_sj;
    // Class 1 and any value outside the list end here.
    default: return "普通車"_sj;
  }
}

std::string RouteTrafficText(const RouteSummaryRecord& r) {
  if (r.traffic != 1) return " 渋滞考慮なし"_sj;
  return r.trafficKind == 1 ? " 渋滞考慮(現在)"_sj : " 渋滞考慮(未来)"_sj;
}

int EstimateRouteMinutes(int length, int speed) {
  if (speed <= 0) return 0;
  return static_cast<int>(AdjustedMinutes(length, speed));
}

std::string RouteTimeText(int length, int speed) {
  // Caught before the estimate, which would give 0 and show as zero minutes instead of dashes.
  if (length < 1 || speed < 1) return MinutesText(-1);
  return MinutesText(EstimateRouteMinutes(length, speed));
}

RouteSummaryLines FormatRouteSummary(const RouteSummaryRecord& r, int carSpeed, int walkSpeed, int remaining) {
  const bool walk = r.mode == 1;
  // A remaining distance of 0 still counts as given and shows as "0m"; a negative one selects the
  // record's length.
  const bool left = remaining >= 0;
  const std::string distance =
      DistanceText(left ? "残り："_sj : "距離："_sj, left ? remaining : r.length, walk);
  std::string condition = "検索条件："_sj + RoutePriorityText(r.mode, r.priority);
  std::string time, speed, toll, vehicle;
  if (walk) {
    // The time covers the whole route, even when the distance shown is the remaining one.
    time = RouteTimeText(r.length, walkSpeed);
    speed = SpeedText(walkSpeed);
    toll = "料金：--円"_sj;
    vehicle = "徒歩"_sj;
  } else {
    if (r.traffic == 1) {
      time = MinutesText(r.minutes);
      speed = SpeedText(-1);
    } else {
      time = RouteTimeText(r.length, carSpeed);
      speed = SpeedText(carSpeed);
    }
    condition += RouteTrafficText(r);
    toll = "料金："_sj + FormatNumberText(r.toll) + "円"_sj;
    vehicle = RouteVehicleText(r.vehicle);
  }
  return {distance + "  " + toll + " " + vehicle, time + "  " + speed, condition};
}

RouteSummaryLines RouteHintLines() {
  return {"地図上で左クリック…         地点登録"_sj, "地図上で右押しながら…       地図移動"_sj,
          "地図上で左ダブルクリック…   ﾙｰﾄの決定"_sj};
}

tagSROUTESUMMARY MakeRouteSummary(const RouteSummaryRecord& r, int length, int toll, int routeMinutes, int carSpeed,
                                  int walkSpeed) {
  // Value-initialised, so the traffic text stays empty for a walking route.
  tagSROUTESUMMARY out{};
  out.mode = r.mode;
  out.length = length;
  out.toll = toll;
  int speed = carSpeed;
  if (r.mode == 1) {
    Put(out.priority, RoutePriorityText(1, r.priority));
    Put(out.vehicle, "徒歩"_sj);
    speed = walkSpeed;
  } else {
    Put(out.priority, RoutePriorityText(0, r.priority));
    Put(out.vehicle, RouteVehicleText(r.vehicle));
    Put(out.traffic, RouteTrafficText(r));
  }
  if (r.mode == 1 || r.traffic != 1) {
    out.speed = speed;
    // The estimate gives 0 for a speed of 0; -1 marks the time as unknown instead.
    out.minutes = speed > 0 ? EstimateRouteMinutes(length, speed) : -1;
  } else {
    out.speed = -1;
    out.minutes = routeMinutes;
  }
  return out;
}

RoutePaletteButtons RoutePaletteButtonStates(int pointCount, bool routePresent, bool enable, bool online) {
  RoutePaletteButtons b;
  // A search needs a start and a goal, hence at least two points.
  b.decide = pointCount > 1 && online && enable;
  b.clear = (pointCount > 0 || routePresent) && enable;
  b.open = enable;
  b.save = enable && routePresent;
  return b;
}

std::vector<RouteMenuItem> RouteOpenMenu(int savedRoutes, bool carMode) {
  // CRouteWindows::OnMenuChoice acts on the position in this list, so a reordering here has to be
  // matched there. The same holds for the save menu.
  return {{"ﾙｰﾄ一覧"_sj, savedRoutes > 0}, {"外部ﾃﾞｰﾀから読み込む"_sj, carMode}};
}

std::vector<RouteMenuItem> RouteSaveMenu(bool savedOrImported, bool carMode) {
  return {{"携帯端末用のﾙｰﾄ画像作成"_sj, true},
          {"ﾙｰﾄ保存"_sj, !savedOrImported},
          {"外部ﾃﾞｰﾀへ書き出す"_sj, carMode},
          {"周辺地図保存"_sj, true}};
}
