// The map control's route slots: loading and dropping routes, their
// colours, the active slot, the route rectangle and the frame lists along
// a route.
#include <new>

#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "platform/window/message_loop.h"

namespace {

// Binds route objects to two slots, one of them active, and hands them the control's colours,
// cache folder and stores. A slot only points at a route: baseRoute_ and pedestrian_ are members,
// while the two parallel routes are allocated on first load and deleted by ClearRouteFile.
// SetRouteFileName fills the active slot, and later calls reach the route through
// ActiveRouteObject or ActiveCarRoute. Colours are merged into colours_ first, where
// kNoRouteColour means "leave the stored one", and are then pushed to the loaded objects. Frame
// requests start with BeginRouteMapCall and go on with the call object it fills.
COLORREF Keep(COLORREF stored, COLORREF given) { return given == kNoRouteColour ? stored : given; }

// A map kind given as its number (letter - 'a', as GetMapType answers) or
// as the letter itself.
char KindOf(int16_t mapType) {
  // Both 2 and 'c' (99) give 'c'. Negative numbers and those outside 0 to 25 and 'a' to 'z', such
  // as 26, give '\0'.
  if (mapType >= 'a' && mapType <= 'z') return static_cast<char>(mapType);
  return mapType >= 0 && mapType < 26 ? static_cast<char>('a' + mapType) : '\0';
}

}  // namespace

// The pointer is borrowed from the slot; it is null for a slot that ClearRouteFile has reset, so
// callers test it.
CRouteResultBase* CVistrelCtrl::ActiveRouteObject() {
  const vistrel::RouteSlot& slot = slots_[activeSlot_];
  if (slot.kind == vistrel::kRouteCar) return slot.car;
  if (slot.kind == vistrel::kRoutePedestrian) return slot.pedestrian;
  return nullptr;
}

CRouteResult* CVistrelCtrl::ActiveCarRoute() {
  const vistrel::RouteSlot& slot = slots_[activeSlot_];
  return slot.kind == vistrel::kRouteCar ? slot.car : nullptr;
}

// Only slots 0 and 1 exist; another index leaves the active slot as it is.
void CVistrelCtrl::ActiveRoute(int32_t index) {
  // The other members index slots_ with activeSlot_ unchecked, so nothing but 0 or 1 may be stored
  // here.
  if (index == 0 || index == 1) activeSlot_ = index;
}

int32_t CVistrelCtrl::SetRouteFileName(const char* file, int32_t mode, int32_t flag, int32_t minutes, int32_t basis) {
  if (rubber_.type == 1 && rubber_.style != 0) rubber_.style = 1;
  vistrel::RouteSlot& slot = slots_[activeSlot_];
  const vistrel::RouteColourSet& c = colours_;
  int32_t result = 0;
  if (mode == 1) {
    slot.kind = vistrel::kRouteCar;
    // The slot gets baseRoute_ for flags 2 and 3 as well, so queries on the active slot go to the
    // base route, not to a parallel one. Both slots may point at this same object.
    slot.car = &baseRoute_;
    if (flag == 0 || flag == 1) {
      baseRoute_.SetCacheDir(cacheDir_);
      baseRoute_.SetIconStore(&app_.IconStore());
      baseRoute_.SetSymbols(&engine_.Symbols());
      baseRoute_.SetColours(RouteColours{c.base, c.baseToll, c.simPath, c.boxBaseEdge, c.boxBaseBk});
      result = baseRoute_.LoadFile(RouteLoadArgs{file, 0, flag, minutes, basis});
    } else if (flag == 2 || flag == 3) {
      // A reference to the member pointer, so that the object allocated below is kept in the
      // control and reused by the next load with the same flag.
      CRouteResult*& route = flag == 2 ? parallel1_ : parallel2_;
      if (route == nullptr) {
        route = new (std::nothrow) CRouteResult;
        if (route == nullptr) return 1;
        route->SetCacheDir(cacheDir_);
        // Initalize gives the worker info only to baseRoute_ and pedestrian_, so a parallel route
        // gets its own when it is created.
        route->SetWorkerInfo(app_.Services(), &engine_.NetAccess(), &engine_.CacheIndex(), &engine_.Scales());
        route->SetIconStore(&app_.IconStore());
      }
      // Repeated for a reused object, which would otherwise keep the folder of its first load.
      route->SetCacheDir(cacheDir_);
      route->SetColours(flag == 2 ? RouteColours{c.parallel1, c.parallel1Toll, kNoRouteColour, c.boxParallel1Edge,
                                                 c.boxParallel1Bk}
                                  : RouteColours{c.parallel2, c.parallel2Toll, kNoRouteColour, c.boxParallel2Edge,
                                                 c.boxParallel2Bk});
      // The caller's flag has done its work in choosing the object; parallel routes load with 1
      // and 1 where the base route passes 0 and the flag.
      result = route->LoadFile(RouteLoadArgs{file, 1, 1, minutes, basis});
    } else {
      return 0;
    }
  } else if (mode == 2) {
    // A pedestrian load uses the file name alone; flag, minutes and basis have no effect in this
    // mode.
    slot.kind = vistrel::kRoutePedestrian;
    slot.pedestrian = &pedestrian_;
    pedestrian_.SetCacheDir(cacheDir_);
    pedestrian_.SetIconStore(&app_.IconStore());
    pedestrian_.SetColours(RouteColours{c.base, c.baseToll, c.simPath, kNoRouteColour, kNoRouteColour});
    result = pedestrian_.LoadFile(file);
  }
  // Reached after a failed load too, so the map is redrawn whatever the result.
  if (HasWindow()) {
    redraw_ = 1;
    InvalidateControl();
  }
  return result;
}

int32_t CVistrelCtrl::ClearRouteFile() {
  // The slots are emptied before the routes go, so neither keeps a pointer to a cleared route.
  // activeSlot_ stays as it is.
  slots_[0] = vistrel::RouteSlot();
  slots_[1] = vistrel::RouteSlot();
  pedestrian_.Clear();
  baseRoute_.Clear();
  // Box 0 goes with the base route, boxes 1 and 2 with the parallel ones. An empty rectangle never
  // counts as under the mouse in OnViewMouseMove.
  infoBoxes_[0] = RECT{};
  CRouteResult** parallels[2] = {&parallel1_, &parallel2_};
  for (int i = 0; i < 2; ++i) {
    if (*parallels[i] == nullptr) continue;
    (*parallels[i])->Clear();
    delete *parallels[i];
    *parallels[i] = nullptr;
    infoBoxes_[i + 1] = RECT{};
  }
  if (HasWindow()) InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::SetRouteColor(const vistrel::RouteColourSet& in) {
  vistrel::RouteColourSet& c = colours_;
  c.simPath = Keep(c.simPath, in.simPath);
  c.base = Keep(c.base, in.base);
  c.baseToll = Keep(c.baseToll, in.baseToll);
  c.parallel1 = Keep(c.parallel1, in.parallel1);
  c.parallel1Toll = Keep(c.parallel1Toll, in.parallel1Toll);
  c.parallel2 = Keep(c.parallel2, in.parallel2);
  c.parallel2Toll = Keep(c.parallel2Toll, in.parallel2Toll);
  // Taken as given: this value has no "leave as it is" marker like the colours.
  c.resultBoxTrans = in.resultBoxTrans;
  c.boxBaseEdge = Keep(c.boxBaseEdge, in.boxBaseEdge);
  c.boxBaseBk = Keep(c.boxBaseBk, in.boxBaseBk);
  c.boxParallel1Edge = Keep(c.boxParallel1Edge, in.boxParallel1Edge);
  c.boxParallel1Bk = Keep(c.boxParallel1Bk, in.boxParallel1Bk);
  c.boxParallel2Edge = Keep(c.boxParallel2Edge, in.boxParallel2Edge);
  c.boxParallel2Bk = Keep(c.boxParallel2Bk, in.boxParallel2Bk);
  const vistrel::RouteSlot& slot = slots_[activeSlot_];
  // Only routes of the active slot's kind are recoloured now; the other kind picks up colours_ at
  // its next SetRouteFileName.
  if (slot.kind == vistrel::kRouteCar) {
    baseRoute_.SetColours(RouteColours{c.base, c.baseToll, c.simPath, c.boxBaseEdge, c.boxBaseBk});
    if (parallel1_ != nullptr)
      parallel1_->SetColours(
          RouteColours{c.parallel1, c.parallel1Toll, kNoRouteColour, c.boxParallel1Edge, c.boxParallel1Bk});
    if (parallel2_ != nullptr)
      parallel2_->SetColours(
          RouteColours{c.parallel2, c.parallel2Toll, kNoRouteColour, c.boxParallel2Edge, c.boxParallel2Bk});
  } else if (slot.kind == vistrel::kRoutePedestrian) {
    pedestrian_.SetColours(RouteColours{c.base, c.baseToll, c.simPath, kNoRouteColour, kNoRouteColour});
  }
  return 0;
}

int32_t CVistrelCtrl::GetRouteRect(RECT* rect) {
  if (rect == nullptr) return 0;
  // A nonzero answer from the route wins; with no route or an answer of 0, the box of the rubber
  // line is tried, which needs at least two points.
  if (CRouteResultBase* route = ActiveRouteObject())
    if (const int r = route->GetRouteRect(rect); r != 0) return r;
  if (rubber_.type == -1 || rubber_.points.size() < 2) return 0;
  RECT box{rubber_.points[0].x, rubber_.points[0].y, rubber_.points[0].x, rubber_.points[0].y};
  for (const POINT& p : rubber_.points) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    // The points are longitude and latitude, so top is the largest y, unlike in a window
    // rectangle: (10, 20) and (30, 5) give left 10, top 20, right 30, bottom 5.
    box.top = std::max(box.top, p.y);
    box.bottom = std::min(box.bottom, p.y);
  }
  *rect = box;
  return 1;
}

// The route map members are called from a download thread and run there:
// the route, its target and its client are the GUI thread's, so a short
// step there picks them and takes the route's frame call, whose requests
// then run on the calling thread while the windows go on.
CVistrelCtrl::RouteMapStep CVistrelCtrl::BeginRouteMapCall(bool clearStop, CRouteResultBase::MapCall& call) {
  RouteMapStep step = RouteMapStep::NoRoute;
  // The lambda writes to this frame's variables by reference, which holds because the caller waits
  // for it. Without a run on the GUI thread, call is left unfilled.
  if (!plat::RunOnGuiThreadAndWait([&] {
        CRouteResultBase* route = ActiveRouteObject();
        if (route == nullptr) return;
        // Clears a stop left by GetNearRouteMapList with a null list. GetMapData passes false, so
        // it leaves such a stop standing.
        if (clearStop) route->SetStopFlag(0);
        route->SetMapTarget(routeMapTarget_, routeMapLimit_);
        call = route->BeginMapCall();
        step = RouteMapStep::Ready;
      }))
    return RouteMapStep::NoGuiThread;
  return step;
}

int32_t CVistrelCtrl::GetNearRouteMapList(int16_t mapType, int16_t onlyStartEnd, std::vector<int32_t>* list) {
  // A null list is the request to stop. It answers 1 only if the step ran and found no route,
  // otherwise 0.
  if (list == nullptr) {
    bool haveRoute = false;
    const bool ran = plat::RunOnGuiThreadAndWait([&] {
      if (CRouteResultBase* route = ActiveRouteObject()) {
        haveRoute = true;
        route->SetStopFlag(1);  // a list request under way ends early
      }
    });
    return ran && !haveRoute ? 1 : 0;
  }
  CRouteResultBase::MapCall call;
  // With no route the answer is 1, as on success, but the list is untouched; without the GUI step
  // it is 0.
  if (const RouteMapStep step = BeginRouteMapCall(true, call); step != RouteMapStep::Ready)
    return step == RouteMapStep::NoRoute ? 1 : 0;
  if (call.ListFrames(KindOf(mapType), onlyStartEnd) != 0) return 0;
  std::vector<int32_t> entries;
  if (call.GetMapList(entries) != 0) return 0;
  // Appended after the caller's entries, and only once both calls have succeeded, so a failure
  // leaves the list unchanged.
  list->insert(list->end(), entries.begin(), entries.end());
  return 1;
}

// Only stores the values; BeginRouteMapCall passes them to the route at the start of each call. A
// limit of -1 becomes 4294967295.
int32_t CVistrelCtrl::SetRouteMapTarget(const char* folder, int32_t limit) {
  routeMapTarget_ = folder != nullptr ? folder : "";
  routeMapLimit_ = static_cast<uint32_t>(limit);
  return 0;
}

// Answers 1 on success and also when there is no route, in which case size and path are not
// written. Frame 40900 arrives as -24636, and the cast to uint16_t restores it.
int32_t CVistrelCtrl::GetMapData(int16_t mapType, int16_t zx, int16_t zy, int16_t block, int32_t* size,
                                 std::string* path) {
  CRouteResultBase::MapCall call;
  if (const RouteMapStep step = BeginRouteMapCall(false, call); step != RouteMapStep::Ready)
    return step == RouteMapStep::NoRoute ? 1 : 0;
  uint32_t bytes = 0;
  std::string saved;
  // Frame numbers are unsigned 16-bit: the dispatch interface carries them
  // as shorts, so a city-map frame (about 40,900 in Japan) arrives negative.
  if (call.GetMapData(KindOf(mapType), static_cast<uint16_t>(zx), static_cast<uint16_t>(zy), block, &bytes, &saved) !=
      0)
    return 0;
  if (size != nullptr) *size = static_cast<int32_t>(bytes);
  if (path != nullptr) *path = saved;
  return 1;
}
