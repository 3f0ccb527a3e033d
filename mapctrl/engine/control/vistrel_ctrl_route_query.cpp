// The map control's route queries: each asks the route of the active slot
// and gives the member's "no route" answer when the slot holds none of the
// kind it serves.
#include "mapctrl/engine/control/vistrel_ctrl.h"

namespace {

// Passes queries on to the route that SetRouteFileName put in the active slot. Members that serve
// both kinds start from ActiveRouteObject, those for car routes from ActiveCarRoute, which is null
// for a pedestrian slot. The answer for a missing route differs by member: this value, 0, 1 or
// false. In that case most out parameters keep what the caller put in them, so the return value
// has to be looked at first.
constexpr int32_t kNoRouteInfo = 5;

}  // namespace

// The first parameter is ignored, and the answer is 0 whenever a route is present.
int32_t CVistrelCtrl::GetRouteInfo(int16_t, int32_t* cost, int32_t* length, int32_t* minutes) {
  CRouteResultBase* route = ActiveRouteObject();
  if (route == nullptr) return kNoRouteInfo;
  route->GetRouteInfo(cost, length, minutes);
  return 0;
}

int32_t CVistrelCtrl::IsNearRoute(int32_t lon, int32_t lat) {
  CRouteResultBase* route = ActiveRouteObject();
  return route != nullptr ? route->IsNearRoute(lon, lat, CurrentView()) : 0;
}

int32_t CVistrelCtrl::DrawCrossPoint(plat::HandleId dc, RECT* rect, int32_t routeNo, double angle, int32_t simDist,
                                     double dimAngle) {
  CRouteResult* car = ActiveCarRoute();
  const std::shared_ptr<plat::draw::DC> target = DcFromHandle(dc);
  // Bit 0x40 of execMode_ must be set for crossing pictures; DrawJCT tests 0x100 in the same way.
  if (target == nullptr || rect == nullptr || (execMode_ & 0x40) == 0 || car == nullptr) return 0;
  // The route answers 0 for success, which is turned round here: the caller gets 1 when the
  // picture was drawn.
  return car->DrawCrossPoint(*target, *rect, routeNo, angle, simDist, dimAngle) == 0 ? 1 : 0;
}

int32_t CVistrelCtrl::DrawJCT(plat::HandleId dc, RECT* rect, int32_t routeNo, int32_t drawArrow, int32_t simDist) {
  CRouteResult* car = ActiveCarRoute();
  const std::shared_ptr<plat::draw::DC> target = DcFromHandle(dc);
  if (target == nullptr || rect == nullptr || (execMode_ & 0x100) == 0 || car == nullptr) return 0;
  return car->DrawJCT(*target, *rect, routeNo, drawArrow, simDist) == 0 ? 1 : 0;
}

int32_t CVistrelCtrl::DrawRouteGuide(plat::HandleId dc, RECT* rect, int32_t routeNo, int32_t drawArrow,
                                     int32_t simDist) {
  CRouteResult* car = ActiveCarRoute();
  const std::shared_ptr<plat::draw::DC> target = DcFromHandle(dc);
  if (target == nullptr || rect == nullptr || car == nullptr) return 0;
  // No bit of execMode_ is tested here; the whole value goes to the route along with the request.
  return car->DrawRouteGuide(*target, *rect, routeNo, drawArrow, simDist, execMode_) == 0 ? 1 : 0;
}

int32_t CVistrelCtrl::GetRouteSimInfo(int32_t simDist, int32_t findMode, int32_t* lon, int32_t* lat,
                                      int32_t* nextDist, int32_t* nextNo, int32_t* nextType, std::string* nextDesc) {
  const vistrel::RouteSlot& slot = slots_[activeSlot_];
  CRouteResultBase* route = ActiveRouteObject();
  if (route == nullptr) return 0;
  RouteSimInfo info;
  const int r = route->GetSimInfo(simDist, findMode, info);
  // The position is copied whatever r is, so the caller tells the outcome by the return value, not
  // by a changed lon or lat.
  if (lon != nullptr) *lon = info.lon;
  if (lat != nullptr) *lat = info.lat;
  if (slot.kind == vistrel::kRouteCar) {  // the pedestrian route answers the position only
    if (nextDist != nullptr) *nextDist = info.nextCrossDist;
    if (nextNo != nullptr) *nextNo = info.nextCrossNo;
    if (nextType != nullptr) *nextType = info.nextCrossType;
    if (nextDesc != nullptr) *nextDesc = info.nextCrossDesc;
  }
  return r;
}

int32_t CVistrelCtrl::GetNearestRouteInfo(int32_t lon, int32_t lat, int32_t* nearLon, int32_t* nearLat,
                                          double* dist, int32_t* fromStart) {
  CRouteResultBase* route = ActiveRouteObject();
  return route != nullptr ? route->GetNearestInfo(lon, lat, nearLon, nearLat, dist, fromStart) : 0;
}

int32_t CVistrelCtrl::SearchCrossPointByLonlat(int32_t lon, int32_t lat, int32_t* crossNo, int32_t* jctNo) {
  // Works only at a preview factor of exactly 1.0. This exit comes before the two numbers are set
  // to -1, so a caller that reads them regardless presets them, as ApplyCursor does.
  if (crossNo == nullptr || jctNo == nullptr || previewMul_ != 1.0) return 0;
  *crossNo = -1;
  *jctNo = -1;
  CRouteResult* car = ActiveCarRoute();
  return car != nullptr ? car->SearchCrossPoint(lon, lat, CurrentView(), execMode_, crossNo, jctNo) : 0;
}

int32_t CVistrelCtrl::GetRouteTollInfo(int32_t no, std::string* start, std::string* end, int32_t* toll,
                                       int32_t* sectionDist, int32_t* total) {
  CRouteResult* car = ActiveCarRoute();
  return car != nullptr ? car->GetTollInfo(no, start, end, toll, sectionDist, total) : 0;
}

int32_t CVistrelCtrl::GetRouteCutInfo(int32_t mode, int32_t* scale, int32_t width, int32_t height, const char* file) {
  CRouteResultBase* route = ActiveRouteObject();
  // Only the low byte of the route's answer is passed on: 0x105 would come back as 5.
  return route != nullptr ? (route->WriteCutInfo(mode, scale, width, height, file) & 0xFF) : 0;
}

int32_t CVistrelCtrl::GetRouteGuideInfo(int32_t no, int32_t* type, std::string* info, int32_t* lon, int32_t* lat,
                                        int32_t* distance, int32_t* icon) {
  CRouteResultBase* route = ActiveRouteObject();
  // A missing route gives 1 here, where most of the neighbouring queries give 0.
  return route != nullptr ? route->GetGuideInfo(no, type, info, lon, lat, distance, icon) : 1;
}

int32_t CVistrelCtrl::GetSaPaDataSize(int32_t routeNo, int32_t* textSize, int32_t* codeCount) {
  CRouteResult* car = ActiveCarRoute();
  // Here 0 also stands for a slot without a car route, and the two sizes are then not written.
  return car != nullptr ? car->GetSaPaDataSize(routeNo, textSize, codeCount) : 0;
}

int32_t CVistrelCtrl::GetSaPaData(int32_t routeNo, std::string* text, int32_t* codes) {
  CRouteResult* car = ActiveCarRoute();
  return car != nullptr ? car->GetSaPaData(routeNo, text, codes) : 0;
}

bool CVistrelCtrl::GetRouteGuideInformationEx(int32_t routeNo, int32_t execMode, int32_t* type, std::string* info,
                                              std::string* caption, int32_t* icon, int32_t* wndMode) {
  CRouteResult* car = ActiveCarRoute();
  // The execMode used is the caller's parameter, not the control's execMode_ as in DrawRouteGuide.
  // Without a car route the test stops at the null check and gives false.
  return car != nullptr && car->GetGuideInformation(routeNo, execMode, type, info, caption, icon, wndMode);
}
