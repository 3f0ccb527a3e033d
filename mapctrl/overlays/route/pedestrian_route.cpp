// The pedestrian route: loading "PRouteResult.dat", its totals, its guide
// list (start, every link's first point, destination) and the attribute
// icons of its links.
#include <string>
#include <utility>
#include <vector>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/icons/icon_image_store.h"
#include "mapctrl/overlays/route/route_result.h"

namespace {

// AttributeCell compares this with CPRouteLink::Class(), the top four bits of the attribute word.
constexpr int kRunClass = 6;  // a run of links with entry and exit icons

}  // namespace

// Clear() drops the old route first. The SetMapRoute call runs whatever the status: after a failed
// read route_ has no links, except that kRouteNoMemory may leave what was read.
int CPRouteResult::LoadFile(const char* path) {
  Clear();
  const int status = ReadPRouteFile(path, route_);
  SetMapRoute(MapLinks());
  return status;
}

void CPRouteResult::Clear() {
  CRouteResultBase::Clear();
  route_ = PRouteFileContent();
}

// Returns 0 with or without a route. Without links the outputs are not written, so the caller must
// preset them.
int CPRouteResult::GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) {
  if (route_.links.empty()) return 0;
  if (cost) *cost = 0;
  if (length) *length = route_.RouteLength();
  if (minutes) *minutes = 0;
  return 0;
}

// Entries 0 to count - 1 are the links' first points and entry count is the destination, so 3
// links give 4 entries. A negative n asks for that number; without links or past the end the
// result is -1. Null outputs are skipped.
int CPRouteResult::GetGuideInfo(int n, int32_t* kind, std::string* text, int32_t* lon, int32_t* lat,
                                int32_t* distance, int32_t* /*icon*/) {
  const int count = LinkCount();
  if (count == 0) return -1;
  if (n < 0) return count + 1;
  if (n > count) return -1;
  int k = 0;
  // Stays (0, 0) when the link concerned has no points.
  POINT at{};
  int32_t metres = 0;
  if (n == count) {
    k = 1;
    if (!route_.links.back().Points().empty()) at = route_.links.back().Points().back();
    metres = route_.RouteLength();
  } else {
    const CPRouteLink& link = route_.links[static_cast<std::size_t>(n)];
    if (!link.Points().empty()) at = link.Points().front();
    // 0 start, 1 destination, 2 via point, 3 other link; the first link is 0 even if its via flag
    // is set.
    k = n == 0 ? 0 : link.IsViaPoint() ? 2 : 3;
    metres = GetDistanceToLink(n);
  }
  if (kind) *kind = k;
  if (text) {
    // The captions of the link's class, category 2 and category 1 icons.
    text->clear();
    // The start and the destination get an empty text.
    if (n > 0 && n < count && icons_ != nullptr) {
      const CPRouteLink& link = route_.links[static_cast<std::size_t>(n)];
      for (const auto& [key1, key2] : {std::pair{3, link.Class()}, std::pair{2, link.Category2()},
                                       std::pair{1, link.Category1()}}) {
        std::string caption;
        // Skipping missing and empty captions here keeps stray commas out of the list.
        if (!icons_->FindRouteAttribute(key1, key2, &caption, nullptr) || caption.empty()) continue;
        if (!text->empty()) *text += ',';
        *text += caption;
      }
    }
  }
  if (lon) *lon = at.x;
  if (lat) *lat = at.y;
  if (distance) *distance = metres;
  return n;
}

// The caller must have checked icons_, which is used here without a test. Returns -1 when no key
// has a cell.
int CPRouteResult::AttributeCell(int i) const {
  const std::vector<CPRouteLink>& links = route_.links;
  const CPRouteLink& link = links[static_cast<std::size_t>(i)];
  const bool inRun = link.Class() == kRunClass;
  const bool afterRun = i > 0 && links[static_cast<std::size_t>(i - 1)].Class() == kRunClass;
  // Tried in order, first hit wins. For classes 1, 6, 6, 2 link 1 tries (0, 0) first and link 3
  // tries (0, 1) first; link 2 has only its own keys.
  std::vector<std::pair<int, int>> keys;
  if (inRun && !afterRun) keys.emplace_back(0, 0);  // the run starts here
  if (!inRun && afterRun) keys.emplace_back(0, 1);  // the first link after the run
  keys.insert(keys.end(), {{1, link.Category1()}, {2, link.Category2()}, {3, link.Class()}});
  for (const auto& [key1, key2] : keys) {
    int cell = -1;
    if (icons_->FindRouteAttribute(key1, key2, nullptr, &cell) && cell >= 0) return cell;
  }
  return -1;
}

void CPRouteResult::DrawIcons(plat::draw::DC& dc, const OverlayView& view, int /*execMode*/, int grey, double mx,
                              double my) {
  if (icons_ == nullptr) return;
  // The view's rectangle: west, north, east, south.
  RECT area{};
  ConvWindowToLonlat(view.client.left, view.client.top, view.lon, view.lat, view.client, view.scale, 0.0, &area.left,
                     &area.top);
  ConvWindowToLonlat(view.client.right, view.client.bottom, view.lon, view.lat, view.client, view.scale, 0.0,
                     &area.right, &area.bottom);
  // Link 0 is left out: its first point is the route's start.
  for (int i = 1; i < LinkCount(); ++i) {
    const std::vector<POINT>& points = route_.links[static_cast<std::size_t>(i)].Points();
    if (points.empty()) continue;
    const POINT p = points.front();
    // Latitude grows northwards, so bottom is the smaller bound.
    if (p.x < area.left || p.x > area.right || p.y < area.bottom || p.y > area.top) continue;
    const int cell = AttributeCell(i);
    if (cell < 0) continue;
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(p.x, p.y, view.lon, view.lat, view.client, view.scale, &x, &y);
    icons_->DrawRouteAttribute(dc, x, y, cell, grey, mx, my);
  }
}
