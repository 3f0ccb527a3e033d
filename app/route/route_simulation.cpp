/*
 * Moves a simulated position along the route held by the map control. Start checks the settings
 * and takes a first step, Advance adds one period's distance, and both rely on Step, which clamps
 * the distance, asks the map for the position and next guide point, recentres the map and updates
 * the pop-up. Step clears the running flag through Stop at the goal or on a failed position query,
 * so callers must check its result.
 */
#include "app/route/route_simulation.h"

#include <algorithm>

#include "app/mapif/route_map.h"
#include "app/route/route_guide_popup.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {
constexpr int kCrossingPicture = 8;
}  // namespace

bool CRouteSimulation::Start(double from) {
  if (running != 0) Stop();
  const char* refusal = nullptr;
  if (speed < 0) {
    refusal = "ルートシミュレーションを行う速度を指定して下さい。"_sj;
  } else if (crossDistance <= 0) {
    refusal = "交差点拡大図の表示開始位置を指定して下さい。"_sj;
  } else if (jctDistance <= 0) {
    refusal = "ＪＣＴ画像の表示開始位置を指定して下さい。"_sj;
  }
  if (refusal != nullptr) {
    if (showMessage) showMessage(refusal);
    running = 0;
    return false;
  }
  running = 1;
  closedPoint = -1;
  distance = from;
  // Starting at the route's end gives kGoal, so Start returns true although Stop has already
  // cleared running.
  if (Step() == kFailed) {
    running = 0;
    return false;
  }
  return true;
}

void CRouteSimulation::Stop() {
  running = 0;
  HidePopup();
}

double CRouteSimulation::StepMetres(int kmh) const {
  // Milliseconds times km/h over 3600 gives metres: 1000 ms at 60 km/h is about 16.7 m.
  const double metres = static_cast<double>(periodMs) * kmh / 3600.0;
  return metres <= 0.0 && kmh != 0 ? 1.0 : metres;
}

int CRouteSimulation::Advance(int kmh) {
  if (running == 0) return 0;
  distance += StepMetres(kmh);
  return Step();
}

void CRouteSimulation::HidePopup() {
  if (popup_ != nullptr && popup_->Handle() != 0 && popup_->IsWindowVisible()) popup_->ShowWindow(false);
}

int CRouteSimulation::Step() {
  if (map_ == nullptr) return kFailed;
  CRouteMap::L cost = 0, length = 0, minutes = 0;
  map_->GetRouteInfo(0, &cost, &length, &minutes);
  if (length <= 0) return kFailed;
  distance = std::clamp(distance, 0.0, static_cast<double>(length));

  CRouteMap::L simLon = 0, simLat = 0, nextDist = 0, nextNo = -1, nextKind = 0;
  std::string text;
  if (map_->GetRouteSimInfo(static_cast<CRouteMap::L>(distance), findMode, &simLon, &simLat, &nextDist, &nextNo,
                            &nextKind, &text) == 0) {
    Stop();
    return kFailed;
  }
  lon = static_cast<int>(simLon);
  lat = static_cast<int>(simLat);
  // A zero in either coordinate counts as no position, and the map stays put.
  if (lon != 0 && lat != 0) map_->UpdateMap(lon, lat, -1.0, -1.0);
  if (distance >= static_cast<double>(length)) {
    Stop();
    return kGoal;
  }
  if (closedPoint >= 0 && nextNo != closedPoint) closedPoint = -1;
  const bool crossings = (findMode & 1) != 0, guidance = (findMode & 2) != 0;
  if ((!crossings && !guidance) || nextNo < 0 || nextNo == closedPoint) {
    HidePopup();
    return kMoved;
  }
  // Both bounds are strict: with crossDistance 3000, a crossing 2999 m ahead shows and one at 3000
  // m does not.
  const bool crossingDue = crossings && nextKind == kCrossingPicture && nextDist > 0 && nextDist < crossDistance;
  const bool guidanceDue = guidance && nextKind != kCrossingPicture && nextDist > 0 && nextDist < jctDistance;
  if (popup_ == nullptr || popup_->Handle() == 0) return kMoved;
  if (crossingDue || guidanceDue) {
    popup_->ShowGuidePoint(static_cast<int>(nextKind), static_cast<int>(nextNo));
  } else {
    popup_->ShowGuidePoint(0, 0);
    HidePopup();
  }
  return kMoved;
}
