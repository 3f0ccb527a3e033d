// What both route kinds share: drawing the links with the passed part of a
// simulation, the cut arrows and the position marker; the route rectangle,
// hit test, nearest point and the position at a distance along the route.
#include <algorithm>
#include <cmath>

#include "app/common/geometry.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/route/guide_picture.h"
#include "mapctrl/overlays/route/route_result.h"
#include "platform/draw/dc.h"

namespace {

// Bits of execMode. Either of the first two colours the route up to simDistance_, but only
// kDrawSimulation adds the position marker; kDrawCut adds the arrows at the cut distance.
constexpr int kDrawSimulation = 0x80;
constexpr int kDrawSecondMarker = 0x200;
constexpr int kDrawCut = 0x80000;

// Must treat the border as FindBorderArrow does, since DrawCutArrows repeats that function's
// search for the exit point.
bool Inside(POINT p, const RECT& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

void CRouteResultBase::Draw(plat::draw::DC& dc, const OverlayView& view, int highlight, int execMode, int grey,
                            double mx, double my, int32_t cutDistance) {
  const int count = LinkCount();
  if (count == 0) return;
  double passed = (execMode & (kDrawSimulation | kDrawSecondMarker)) != 0 ? simDistance_ : 0;
  const RouteLineColours colours{colours_.line, colours_.toll, colours_.sim};
  // Highlights other than 1 and 2 fall back to 0, the normal width.
  const int lineKind = highlight == 1 || highlight == 2 ? highlight : 0;
  double walked = 0;
  bool cut = false;
  for (int i = 0; i < count; ++i) {
    CRouteLineBase& link = LinkAt(i);
    link.Draw(dc, view, 0, passed, grey, lineKind, mx, colours);
    // Each link is given what is left of the passed distance. With 250 passed and links of 100 m
    // the links get 250, 150, 50 and then -50: two fully passed, one half passed, the rest plain.
    passed -= link.Length();
    if ((execMode & kDrawCut) != 0 && !cut) {
      walked += link.Length();
      // True first for the link that reaches the cut distance; the flag keeps later links from
      // drawing the arrows again. A cut distance beyond the route's end draws none.
      if (walked >= cutDistance) {
        DrawCutArrows(dc, view, cutDistance, grey);
        cut = true;
      }
    }
  }
  // Icons follow all links so that no line covers them, and the position marker comes last, on
  // top.
  DrawIcons(dc, view, execMode, grey, mx, my);
  // The second marker position is never set by the control, so only the
  // simulated position gets a marker.
  if ((execMode & kDrawSimulation) != 0) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(simLon_, simLat_, view.lon, view.lat, view.client, view.scale, &x, &y);
    // A box of 32 by 32 pixels centred on the simulated position.
    DrawPositionMarker(dc, RECT{x - 16, y - 16, x + 16, y + 16}, simHeading_, grey, MarkerColour());
  }
}

void CRouteResultBase::DrawCutArrows(plat::draw::DC& dc, const OverlayView& view, int32_t cutDistance, int grey) {
  int32_t lon = 0, lat = 0;
  int link = 0, shape = 0;
  // link and shape name the last shape point at or before the cut, which tells both walks below
  // where to start.
  if (!GetPositionAtDistance(cutDistance, &lon, &lat, &link, &shape, nullptr, nullptr)) return;
  // The route from the cut point onward and backward, each point with its link.
  std::vector<POINT> ahead{POINT{lon, lat}}, behind{POINT{lon, lat}};
  // Kept in step with the point lists, entry for entry, so that a window point's index also finds
  // its link.
  std::vector<int> aheadLink{link}, behindLink{link};
  for (int i = link; i < LinkCount(); ++i) {
    const std::vector<POINT>& pts = LinkAt(i).Points();
    // In the cut's own link the way ahead starts after the shape point: with shape 3 it takes 4, 5
    // and so on, then the later links from their first point.
    for (std::size_t k = i == link ? static_cast<std::size_t>(shape) + 1 : 0; k < pts.size(); ++k)
      ahead.push_back(pts[k]), aheadLink.push_back(i);
  }
  for (int i = link; i >= 0; --i) {
    const std::vector<POINT>& pts = LinkAt(i).Points();
    // k is decreased before use, so shape + 1 makes shape itself the first point taken: with shape
    // 3 the order is 3, 2, 1, 0, then the earlier links from their ends.
    for (std::size_t k = i == link ? static_cast<std::size_t>(shape) + 1 : pts.size(); k-- > 0;)
      behind.push_back(pts[k]), behindLink.push_back(i);
  }
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<POINT> w = RouteToWindow(pass == 0 ? ahead : behind, view, 0);
    const std::vector<int>& links = pass == 0 ? aheadLink : behindLink;
    POINT tip{}, back{};
    // No arrow on this side when the line stays within the window, or when the cut point itself
    // lies outside.
    if (!FindBorderArrow(w, view.client, &tip, &back)) continue;
    std::size_t out = 1;
    while (out < w.size() && Inside(w[out], view.client)) ++out;
    // The link of the first point outside gives the arrow its colour, so an arrow on a toll link
    // matches that link's line.
    const CRouteLineBase& end = LinkAt(links[std::min(out, links.size() - 1)]);
    // Defaults are settled here because DrawArrow falls back to the ordinary line colour only and
    // would lose the toll default.
    const COLORREF line = colours_.line == kNoRouteColour ? kRouteLineColour : colours_.line;
    const COLORREF toll = colours_.toll == kNoRouteColour ? kRouteTollColour : colours_.toll;
    // At the exit the arrow points out of the window, at the entry into it.
    if (pass == 0)
      CRouteLineBase::DrawArrow(dc, tip, back, grey, end.UsesSecondColour() ? toll : line);
    else
      CRouteLineBase::DrawArrow(dc, back, tip, grey, end.UsesSecondColour() ? toll : line);
  }
}

int CRouteResultBase::GetRouteRect(RECT* rect) {
  // On 0 the caller's rectangle is left as it was.
  if (rect == nullptr || LinkCount() == 0) return 0;
  // The same seeds as in CRouteLineBase::BoundingRect, top being the largest latitude.
  RECT r{0x7FFFFFFF, 0, 0, 0x7FFFFFFF};
  for (int i = 0; i < LinkCount(); ++i)
    for (const POINT& p : LinkAt(i).Points()) {
      r.left = std::min(r.left, p.x);
      r.right = std::max(r.right, p.x);
      r.top = std::max(r.top, p.y);
      r.bottom = std::min(r.bottom, p.y);
    }
  *rect = r;
  return 1;
}

int CRouteResultBase::IsNearRoute(int32_t lon, int32_t lat, const OverlayView& view) {
  for (int i = 0; i < LinkCount(); ++i)
    if (LinkAt(i).IsNear(lon, lat, view)) return 1;
  return 0;
}

int CRouteResultBase::GetNearestInfo(int32_t lon, int32_t lat, int32_t* nearLon, int32_t* nearLat, double* distance,
                                     int32_t* fromStart) {
  // Only fromStart may be null.
  if (nearLon == nullptr || nearLat == nullptr || distance == nullptr || LinkCount() == 0) return 0;
  *distance = 2147483647.0;
  double before = 0, along = 0, nearestBefore = 0;
  for (int i = 0; i < LinkCount(); ++i) {
    // GetNearestPoint returns 1 even without a nearer point, so a drop in *distance is what shows
    // that this link took the lead.
    const double was = *distance;
    double at = 0;
    LinkAt(i).GetNearestPoint(lon, lat, nearLon, nearLat, distance, &at);
    if (*distance < was) along = at, nearestBefore = before;
    // Earlier links count with their stated lengths, only the part within the nearest link is
    // measured. Links of 300 and 200 m and a point 40.7 m into the third give 540, the fraction
    // being cut off.
    before += LinkAt(i).Length();
  }
  if (fromStart != nullptr) *fromStart = static_cast<int32_t>(nearestBefore + along);
  return 1;
}

int32_t CRouteResultBase::GetDistanceToLink(int i) const {
  // The number of links is itself out of range; for the whole route there is RouteLength.
  if (i < 0 || i >= LinkCount()) return -1;
  int32_t sum = 0;
  for (int k = 0; k < i; ++k) sum += LinkAt(k).Length();
  return sum;
}

int32_t CRouteResultBase::RouteLength() const {
  int32_t sum = 0;
  for (int k = 0; k < LinkCount(); ++k) sum += LinkAt(k).Length();
  return sum;
}

double CRouteResultBase::GetHeadingAt(int link, int k) const {
  // The segment from point k to the next distinct point of the route; at
  // the route's end, from the previous distinct point.
  std::vector<POINT> all;
  std::size_t at = 0;
  for (int i = 0; i < LinkCount(); ++i) {
    const std::vector<POINT>& pts = LinkAt(i).Points();
    // Turns the link's point number into an index in the joined list. Joining lets the search run
    // past the link's end, where a neighbour may repeat the same point.
    if (i == link) at = all.size() + static_cast<std::size_t>(k);
    all.insert(all.end(), pts.begin(), pts.end());
  }
  // A point number beyond the joined list gives heading 0.
  if (at >= all.size()) return 0;
  POINT from = all[at], to = all[at];
  for (std::size_t n = at + 1; n < all.size(); ++n)
    if (all[n].x != from.x || all[n].y != from.y) {
      to = all[n];
      break;
    }
  // Nothing distinct follows, so from moves back instead. to stays at the point, which keeps the
  // direction that of travel.
  if (to.x == from.x && to.y == from.y) {
    for (std::size_t n = at; n-- > 0;)
      if (all[n].x != to.x || all[n].y != to.y) {
        from = all[n];
        break;
      }
  }
  if (to.x == from.x && to.y == from.y) return 0;
  const int bearing = GetAngle(from.x, from.y, to.x, to.y);
  // % keeps the sign in C++, hence the added 360: bearing 0 gives -90 and then 270.
  const int turned = ((bearing - 90) % 360 + 360) % 360;
  // The result runs from 1 to 360 and is never 0 here: bearing 90 gives 360, bearing 0 gives 90,
  // bearing 180 gives 270.
  return 360 - turned;
}

int CRouteResultBase::GetPositionAtDistance(int32_t distance, int32_t* lon, int32_t* lat, int* linkOut,
                                            int* shapeOut, double* fromLinkOut, double* heading) {
  const int count = LinkCount();
  if (count == 0 || lon == nullptr || lat == nullptr) return 0;
  double before = 0;
  for (int i = 0; i < count; ++i) {
    CRouteLineBase& link = LinkAt(i);
    const bool last = i == count - 1;
    // A distance exactly at a link's end belongs to the next link. With links of 100 and 80 m, 100
    // is the start of the second, while 180 and more stay at the end of the second because it is
    // the last.
    if (distance >= before + link.Length() && !last) {
      before += link.Length();
      continue;
    }
    const std::vector<POINT>& pts = link.Points();
    // No position can be given on a link without points; the outputs are not written.
    if (pts.empty()) return 0;
    // A negative distance counts as the start of the route.
    double fromLink = std::max(0.0, distance - before);
    int k = 0;
    POINT p = pts.front();
    if (last && distance >= before + link.Length()) {
      // The last point has no successor, so GetHeadingAt looks back from it for the direction.
      k = static_cast<int>(pts.size()) - 1;
      p = pts.back();
    } else if (fromLink > 0 && link.GetCumulativeLengths()) {
      const std::vector<double>& cum = link.Cumulative();
      const double scaled = fromLink;
      while (k + 1 < static_cast<int>(pts.size()) && cum[static_cast<std::size_t>(k) + 1] <= scaled) ++k;
      // k is now the last point at or before the distance. For entries 0, 60, 100 and 70 m into
      // the link, k is 1 and t is 10/40 = 0.25. If the measured line is shorter than the stated
      // length, k can reach the last point, which is then the position.
      if (k + 1 < static_cast<int>(pts.size())) {
        const double span = cum[static_cast<std::size_t>(k) + 1] - cum[static_cast<std::size_t>(k)];
        const double t = span > 0 ? (scaled - cum[static_cast<std::size_t>(k)]) / span : 0;
        const POINT a = pts[static_cast<std::size_t>(k)], b = pts[static_cast<std::size_t>(k) + 1];
        p = POINT{static_cast<int32_t>(std::lround(a.x + (static_cast<double>(b.x) - a.x) * t)),
                  static_cast<int32_t>(std::lround(a.y + (static_cast<double>(b.y) - a.y) * t))};
      } else {
        p = pts.back();
      }
    }
    *lon = p.x, *lat = p.y;
    if (linkOut) *linkOut = i;
    if (shapeOut) *shapeOut = k;
    if (fromLinkOut) *fromLinkOut = fromLink;
    if (heading) *heading = GetHeadingAt(i, k);
    return 1;
  }
  return 0;
}

int CRouteResultBase::GetSimInfo(int32_t distance, int /*findMode*/, RouteSimInfo& info) {
  info = RouteSimInfo{};
  // Set before the early returns, so a failed call also leaves -1 in both.
  info.nextCrossDist = info.nextCrossNo = -1;
  if (LinkCount() == 0) return 0;
  // A simulation running past the end stays at the end.
  distance = std::clamp(distance, 0, RouteLength());
  double heading = 0;
  const int found = GetPositionAtDistance(distance, &info.lon, &info.lat, nullptr, nullptr, nullptr, &heading);
  if (!found) return 0;
  // Stored only after a position was found, so a failed call keeps the previous one. Draw takes
  // the passed distance, marker place and heading from these fields.
  simDistance_ = distance;
  simLon_ = info.lon, simLat_ = info.lat;
  simHeading_ = heading;
  return 1;
}
