// CRadarWnd: the radar's geometry, range, painting, selection and tool tip.
#include "app/favorites/groups/radar_wnd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/common/geometry.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/ui/controls/icon_painter.h"
#include "platform/draw/font.h"
#include "platform/draw/objects.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace radar {

namespace {

// Turns members' positions into points on a square radar and draws them. The radar namespace holds
// the pure calculations: position to pixel and back, the box to be shown, the scale that fits it,
// and the texts. CRadarWnd keeps the centre, scale, selection and blink state that they work on.
// SetCentreAndRange chooses the centre, then the box, then the scale, in that order, and OnPaint
// and HitTest use the result through the same conversion. Clear zeroes the centre, which keeps
// members off the radar until the range is set again.
constexpr double kMinScale = 1000.0;
constexpr int kAutomaticInset = 30;

// Pixels shrink as the scale grows: 25000 gives 1, 50000 gives 0.5. The scale must not be 0.
double Ratio(double scale) { return 25000.0 / scale; }

}  // namespace

POINT ToWindow(const Geo& position, const Geo& centre, double scale, int cx, int cy) {
  const double r = Ratio(scale);
  // At scale 25000 one pixel is 300 longitude units or 250 latitude units, so 3000 units east give
  // 3000 * 1500 / 450000 = 10 pixels to the right.
  const double dx = static_cast<double>(position.lon - centre.lon) * r * 1500.0 / 450000.0;
  const double dy = static_cast<double>(position.lat - centre.lat) * r * 1200.0 / 300000.0;
  // Latitude grows northwards and window y downwards, hence the subtraction. Fractions are cut
  // towards the centre on both axes.
  return POINT{cx + static_cast<int>(std::trunc(dx)), cy - static_cast<int>(std::trunc(dy))};
}

// The inverse of ToWindow with the same constants; a change to one must be made in the other.
// Because both cut fractions, a round trip can be slightly off.
Geo ToPosition(POINT p, const Geo& centre, double scale, int cx, int cy) {
  const double r = Ratio(scale);
  const double lon = static_cast<double>(p.x - cx) * 450000.0 / (r * 1500.0);
  const double lat = static_cast<double>(p.y - cy) * 300000.0 / (r * 1200.0);
  return Geo{centre.lon + static_cast<std::int32_t>(std::trunc(lon)),
             centre.lat - static_cast<std::int32_t>(std::trunc(lat))};
}

// Cuts the longer side evenly to get a centred square: 300 x 200 loses 50 pixels on the left and
// ends up 200 wide. The automatic range then takes 30 pixels off each edge, 200 becoming 140, so
// that the outermost members are not drawn on the border.
RECT RangeSquare(const RECT& client, bool automatic) {
  RECT r = client;
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width > height) {
    const int cut = (width - height) / 2;
    r.left += cut;
    r.right = r.left + height;
  } else if (height > width) {
    const int cut = (height - width) / 2;
    r.top += cut;
    r.bottom = r.top + width;
  }
  if (automatic) {
    r.left += kAutomaticInset;
    r.top += kAutomaticInset;
    r.right -= kAutomaticInset;
    r.bottom -= kAutomaticInset;
  }
  return r;
}

double ScaleForBox(const Box& box, const RECT& square, double current, const Geo& mapCentre, int cx, int cy) {
  // Measures how many units the square covers at the current scale. The span grows in proportion
  // to the scale, so the needed scale follows by a simple ratio, whatever the current one is.
  const Geo topLeft = ToPosition(POINT{square.left, square.top}, mapCentre, current, cx, cy);
  const Geo bottomRight = ToPosition(POINT{square.right, square.bottom}, mapCentre, current, cx, cy);
  const double lonSpan = static_cast<double>(bottomRight.lon) - topLeft.lon;
  const double latSpan = static_cast<double>(topLeft.lat) - bottomRight.lat;
  double scale = 0.0;
  // The larger of the two scales wins, so the box fits both ways. A 140 pixel square covers 42000
  // longitude units at scale 25000; a box 168000 wide needs 25000 * 168000 / 42000 = 100000.
  if (lonSpan > 0) scale = std::max(scale, current * (static_cast<double>(box.east) - box.west) / lonSpan);
  if (latSpan > 0) scale = std::max(scale, current * (static_cast<double>(box.north) - box.south) / latSpan);
  // A box without extent, as with a lone member at the centre, would give scale 0 and a division
  // by zero in Ratio; the lower limit prevents that.
  return std::max(scale, kMinScale);
}

namespace {

// The box centred on the centre with the given half spans.
Box Centred(const Geo& centre, std::int64_t halfLon, std::int64_t halfLat) {
  // The sums are made in 64 bits and limited here, because centre plus half span can exceed the
  // 32-bit coordinates.
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return Box{clamp(centre.lon - halfLon), clamp(centre.lon + halfLon), clamp(centre.lat + halfLat),
             clamp(centre.lat - halfLat)};
}

}  // namespace

// Takes the greatest distance from the centre on each axis as the half span, so the centre stays
// in the middle. Members 300 east and 500 west give a half span of 500, a box 1000 wide. Unknown
// positions are left out, and an empty list gives a box without extent.
Box AutomaticBox(const Geo& centre, const CMemberPosList& members) {
  std::int64_t halfLon = 0, halfLat = 0;
  tagSGROUPOBJECT r{};
  for (int i = 0; i < members.GetCount(); ++i) {
    if (!members.GetAt(i, &r) || !Known(r)) continue;
    halfLon = std::max<std::int64_t>(halfLon, std::llabs(static_cast<std::int64_t>(r.lon) - centre.lon));
    halfLat = std::max<std::int64_t>(halfLat, std::llabs(static_cast<std::int64_t>(r.lat) - centre.lat));
  }
  return Centred(centre, halfLon, halfLat);
}

Box RadiusBox(const Geo& centre, double radius) {
  if (radius == 0) radius = 1000.0;
  // The length of 1000 units differs between longitude and latitude, so each is measured at the
  // centre itself. If 1000 units come to 25 metres, a radius of 500 gives 500 / 25 * 1000 = 20000
  // units.
  const double d1 = Points2Dist(centre.lon, centre.lat, centre.lon - 1000, centre.lat);
  const double d2 = Points2Dist(centre.lon, centre.lat, centre.lon, centre.lat - 1000);
  const auto half = [radius](double metresPer1000) {
    return metresPer1000 > 0 ? static_cast<std::int64_t>(std::trunc(radius / metresPer1000 * 1000.0)) : 0;
  };
  return Centred(centre, half(d1), half(d2));
}

std::string DistanceText(double metres, int limit) {
  char text[48];
  // With a limit of 1000, 850 gives "850m" and 1500 gives "1.5km". The limit itself still counts
  // as metres: "1000m".
  if (metres <= limit) {
    std::snprintf(text, sizeof text, "%dm", static_cast<int>(metres));
    return text;
  }
  char* end = std::to_chars(text, text + 40, metres * 0.001, std::chars_format::fixed, 1).ptr;
  // Three bytes, so the terminating zero is copied along; the number may fill 40 of the 48 bytes,
  // which leaves room for it.
  std::memcpy(end, "km", 3);
  return text;
}

std::string TimeText(const char* stamp) {
  int f[6] = {};
  // Fields that cannot be read stay 0, so a null or cut-off stamp still gives a complete text with
  // zeros. Leading zeros disappear: "05" is shown as 5.
  if (stamp != nullptr) std::sscanf(stamp, "%4d-%2d-%2d-%2d-%2d-%2d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  static const std::string units[6] = {"年"_sj, "月"_sj, "日"_sj, "時"_sj, "分"_sj, "秒"_sj};
  std::string text;
  for (int i = 0; i < 6; ++i) text += std::to_string(f[i]) + units[i];
  return text;
}

// The distance is measured from the radar's centre, which is the user's own position or the map's
// centre depending on the settings.
std::string TipText(const tagSGROUPOBJECT& member, const Geo& centre) {
  const double metres = Points2Dist(centre.lon, centre.lat, member.lon, member.lat);
  return std::string(member.name) + " (" + DistanceText(metres, 1000) + ")\r\n" + TimeText(member.time) + "\r\n" +
         member.cmt;
}

}  // namespace radar

namespace {

constexpr COLORREF kBackground = RGB(32, 32, 32);
constexpr COLORREF kGrid = RGB(0, 150, 100);
constexpr COLORREF kAxes = RGB(0, 255, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kGridStep = 30;
constexpr unsigned kBlinkMs = 750;
// The centre the radar starts with.
constexpr radar::Geo kStartCentre{522324674, 155156984};

bool Meets(const RECT& a, const RECT& b) {
  // Rectangles that merely touch do not meet, as right and bottom edges lie outside.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT BoxAround(POINT p, int half) { return RECT{p.x - half, p.y - half, p.x + half, p.y + half}; }

}  // namespace

CRadarWnd::CRadarWnd(CRadarHost& host) : host_(host) { ClearSelection(); }

CRadarWnd::~CRadarWnd() {
  if (Handle() != 0) {
    if (blinkTimer_ != 0) KillTimer(blinkTimer_);
    Destroy();
  }
}

bool CRadarWnd::CreateRadar(HWND parent, const RECT& rect, int id) {
  // On failure the window stays without a handle, which the destructor and Clear check before they
  // use it.
  if (!CreateEx(0, "RadarWindow", WS_CHILD | WS_VISIBLE, rect, parent, id)) return false;
  legend_ = "500m";
  centre_ = kStartCentre;
  return true;
}

void CRadarWnd::CentreOf(int* cx, int* cy) const {
  const RECT c = GetClientRect();
  *cx = (c.left + c.right) / 2;
  *cy = (c.top + c.bottom) / 2;
}

// Painting and hit testing share this conversion of centre and scale, so a mark is hit where it is
// drawn.
POINT CRadarWnd::PointOf(const radar::Geo& position) const {
  int cx = 0, cy = 0;
  CentreOf(&cx, &cy);
  return radar::ToWindow(position, centre_, scale_, cx, cy);
}

void CRadarWnd::ClearSelection() {
  std::memset(&selected_, 0, sizeof selected_);
  // Zero is a possible number for a coordinate, so an empty selection is marked with -1 in both.
  selected_.lat = selected_.lon = -1;
}

// Drops the centre and the selection and stops the blinking, but does not touch the member list
// itself.
void CRadarWnd::Clear() {
  centre_ = radar::Geo{};
  if (blinkTimer_ != 0 && Handle() != 0) KillTimer(blinkTimer_);
  blinkTimer_ = 0;
  ClearSelection();
  if (Handle() != 0) Invalidate(true);
}

void CRadarWnd::SetGroupId(const char* id) {
  fav::CopyTextBytes(groupId_, sizeof groupId_ - 1, id != nullptr ? id : "");
  members_.SetGroupId(groupId_);
}

int CRadarWnd::RequestPositions(const char* groupId) { return members_.RequestPositions(host_.Groups(), groupId); }

// Call it after the list is filled: both the own position and the automatic box are taken from it.
void CRadarWnd::SetCentreAndRange(bool ownCentre, bool automatic, double radius) {
  const radar::Geo mapCentre = host_.MapCentre();
  if (!ownCentre) {
    centre_ = mapCentre;
  } else {
    const std::string user = host_.LoggedInUserId();
    tagSGROUPOBJECT r{};
    for (int i = 0; i < members_.GetCount(); ++i) {
      // An own record with an unknown position falls back to the map's centre. If the user is not
      // in the list at all, centre_ keeps its former value, so the page switches to the map's
      // centre in that case.
      if (!members_.GetAt(i, &r) || user != r.uqid) continue;
      centre_ = radar::Known(r) ? radar::Geo{r.lon, r.lat} : mapCentre;
      break;
    }
  }
  box_ = automatic ? radar::AutomaticBox(centre_, members_) : radar::RadiusBox(centre_, radius);

  int cx = 0, cy = 0;
  CentreOf(&cx, &cy);
  const RECT square = radar::RangeSquare(GetClientRect(), automatic);
  // scale_ goes in as the measure for the square and comes out as the new scale; the legend below
  // must be worked out after it.
  scale_ = radar::ScaleForBox(box_, square, scale_, mapCentre, cx, cy);

  const radar::Geo top = radar::ToPosition(POINT{0, 0}, centre_, scale_, cx, cy);
  // The legend tells what 60 pixels stand for, the width OnPaint reserves for the bar. It is
  // measured down the window, along latitude.
  const radar::Geo down = radar::ToPosition(POINT{0, 60}, centre_, scale_, cx, cy);
  legend_ = radar::DistanceText(std::trunc(Points2Dist(top.lon, top.lat, down.lon, down.lat)), 1000);
  Invalidate(true);
}

void CRadarWnd::StartBlink() {
  // The test of blinkTimer_ keeps a running timer from being set again, which would restart its
  // period.
  if (HasSelection() && blinkTimer_ == 0 && SetTimer(kRadarBlinkTimer, kBlinkMs)) blinkTimer_ = kRadarBlinkTimer;
  Invalidate(true);
}

bool CRadarWnd::GetSelectedPosition(int* lon, int* lat) const {
  if (!HasSelection()) return false;
  if (lon != nullptr) *lon = selected_.lon;
  if (lat != nullptr) *lat = selected_.lat;
  return true;
}

int CRadarWnd::HitTest(POINT client, tagSGROUPOBJECT* out) const {
  tagSGROUPOBJECT r{};
  // Searched from the end because OnPaint draws from the start: where marks overlap, the one on
  // top is found first.
  for (int i = members_.GetCount() - 1; i >= 0; --i) {
    if (!members_.GetAt(i, &r) || !radar::Known(r)) continue;
    const POINT p = PointOf(radar::Geo{r.lon, r.lat});
    // The hit area is 16 x 16 pixels; a member at (100, 100) is hit from 92 to 107 on each axis.
    const RECT box = BoxAround(p, 8);
    if (client.x >= box.left && client.x < box.right && client.y >= box.top && client.y < box.bottom) {
      if (out != nullptr) *out = r;
      return i;
    }
  }
  return -1;
}

void CRadarWnd::RepaintSelected() {
  if (!radar::Known(selected_)) return;
  // Wider than the hit area and equal to the box OnPaint tests against the update area, so a blink
  // step repaints the whole mark.
  const RECT box = BoxAround(PointOf(radar::Geo{selected_.lon, selected_.lat}), 16);
  InvalidateRect(&box, true);
}

void CRadarWnd::OnLButtonDown(UINT, POINT pt) {
  // The old selection's place is invalidated before selected_ changes, as RepaintSelected works
  // from it. Otherwise a member caught in its hidden phase would stay invisible.
  if (HasSelection()) {
    blinkHidden_ = 1;
    RepaintSelected();
  }
  if (blinkTimer_ != 0) KillTimer(blinkTimer_);
  blinkTimer_ = 0;
  tagSGROUPOBJECT hit{};
  // A click on empty space removes the selection and turns the map button off; a hit starts a new
  // blink period for that member.
  if (HitTest(pt, &hit) < 0) {
    ClearSelection();
    host_.EnableMapButton(false);
    return;
  }
  selected_ = hit;
  if (SetTimer(kRadarBlinkTimer, kBlinkMs)) blinkTimer_ = kRadarBlinkTimer;
  host_.EnableMapButton(true);
}

void CRadarWnd::OnLButtonDblClk(UINT, POINT pt) {
  tagSGROUPOBJECT hit{};
  if (HitTest(pt, &hit) < 0) return;
  // The map is moved first, so that the fetch MemberDoubleClicked may start ends in a radar
  // centred on the new place.
  host_.CentreMap(radar::Geo{hit.lon, hit.lat});
  host_.MemberDoubleClicked();
}

void CRadarWnd::OnTimer(UINT_PTR id) {
  if (id != kRadarBlinkTimer) return;
  // The selection can vanish while the timer runs; the timer then ends itself at its next tick.
  if (!HasSelection()) {
    KillTimer(kRadarBlinkTimer);
    blinkTimer_ = 0;
    return;
  }
  blinkHidden_ = blinkHidden_ != 0 ? 0 : 1;
  RepaintSelected();
}

void CRadarWnd::UpdateTip(POINT client) {
  tagSGROUPOBJECT hit{};
  const int index = HitTest(client, &hit);
  std::string text;
  if (index >= 0) text = radar::TipText(hit, centre_);
  // The tip is set again when the member or its text has changed, not at each mouse move. The text
  // is compared too, since a new fetch can put another member at the same index.
  if (index != tipIndex_ || text != tip_) {
    tipIndex_ = index;
    tip_ = text;
    SetToolTipText(tip_);
  }
}

LRESULT CRadarWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
    // The halves of lParam are signed: 0xFFFB is -5, a point left of the window, and would become
    // 65531 without the cast to short.
    UpdateTip(POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)});
  }
  if (msg == WM_ERASEBKGND) return 1;  // the paint fills the whole background
  return Control::WindowProc(msg, wParam, lParam);
}

void CRadarWnd::DrawLegend(plat::draw::DC& dc, const RECT& client) {
  const int left = client.right - 80, top = client.bottom - 35;
  const int right = left + kLegendWidth, bottom = top + kLegendHeight;
  plat::draw::FontSpec spec;
  spec.height = 10;
  spec.weight = 500;
  spec.face = "ＭＳ ゴシック"_sj;
  const plat::draw::Font font = plat::draw::Font::Create(spec);
  const plat::draw::Font oldFont = dc.SelectFont(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kWhite);
  dc.TextOut(left, top, "0");
  const plat::draw::Size extent = dc.GetTextExtent(legend_);
  // The distance text is centred on the right end of the bar, so half its width is taken off.
  dc.TextOut(right - extent.cx / 2, top, legend_);
  const int textHeight = std::max(extent.cy, dc.GetTextExtent("0").cy);

  const plat::draw::Pen pen = plat::draw::Pen::Create(PS_SOLID, 1, kWhite);
  const plat::draw::Pen oldPen = dc.SelectPen(pen);
  const int barTop = top + textHeight + 3, line = top + textHeight + 10;
  const POINT bar[4] = {{left, barTop}, {left, bottom}, {right, bottom}, {right, barTop - 1}};
  dc.Polyline(bar, 4);
  dc.MoveTo(left, line);
  dc.LineTo(right, line);
  dc.MoveTo(left + kLegendWidth / 2, line);
  dc.LineTo(left + kLegendWidth / 2, bottom);
  // The old pen and font go back before the local ones are released at the end of the function.
  dc.SelectPen(oldPen);
  dc.SelectFont(oldFont);
}

void CRadarWnd::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  const RECT& update = pc.rcPaint;
  dc.FillRect(client, plat::draw::Brush::Solid(kBackground));
  int cx = 0, cy = 0;
  CentreOf(&cx, &cy);

  const plat::draw::Pen grid = plat::draw::Pen::Create(PS_SOLID, 1, kGrid);
  const plat::draw::Pen oldPen = dc.SelectPen(grid);
  // Lines run outwards from the centre in steps of 30 pixels until both axes have left the window.
  // In a window of 200 x 200 the third step draws at 10 and 190; the fourth, at -20 and 220, ends
  // the loop.
  for (int k = 1;; ++k) {
    const int d = kGridStep * k;
    const bool anyX = cx - d >= client.left || cx + d < client.right;
    const bool anyY = cy - d >= client.top || cy + d < client.bottom;
    if (!anyX && !anyY) break;
    for (const int x : {cx - d, cx + d}) {
      if (x < client.left || x >= client.right || x < update.left || x >= update.right) continue;
      dc.MoveTo(x, client.top);
      dc.LineTo(x, client.bottom);
    }
    for (const int y : {cy - d, cy + d}) {
      if (y < client.top || y >= client.bottom || y < update.top || y >= update.bottom) continue;
      dc.MoveTo(client.left, y);
      dc.LineTo(client.right, y);
    }
  }

  const plat::draw::Pen axes = plat::draw::Pen::Create(PS_SOLID, 1, kAxes);
  dc.SelectPen(axes);
  dc.MoveTo(cx, client.top);
  dc.LineTo(cx, client.bottom);
  dc.MoveTo(client.left, cy);
  dc.LineTo(client.right, cy);
  // The empty brush leaves the circles unfilled, so the grid and axes already drawn stay visible
  // through them.
  const plat::draw::Brush oldBrush = dc.SelectBrush(plat::draw::Brush::Null());
  for (const int radius : {30, 60, 90}) {
    // The radii rise, so once one does not fit the width the larger ones cannot either.
    if (cx - radius < client.left) break;
    dc.Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
  }
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);

  if (client.right - client.left > 39) {
    const RECT legend{client.right - 80, client.bottom - 35, client.right - 20, client.bottom - 10};
    if (Meets(legend, update)) DrawLegend(dc, client);
  }

  // A zero coordinate in the centre is the state Clear leaves behind; marks drawn against it would
  // land in the wrong places.
  if (members_.GetCount() == 0 || centre_.lon == 0 || centre_.lat == 0) return;
  const std::string user = host_.LoggedInUserId();
  CIconPainter& painter = GetIconPainter();
  tagSGROUPOBJECT r{};
  for (int i = 0; i < members_.GetCount(); ++i) {
    if (!members_.GetAt(i, &r) || !radar::Known(r)) continue;
    // In the hidden phase the selected member is skipped, found by its id rather than its index.
    if (blinkHidden_ != 0 && HasSelection() && std::strcmp(r.uqid, selected_.uqid) == 0) continue;
    const POINT p = radar::ToWindow(radar::Geo{r.lon, r.lat}, centre_, scale_, cx, cy);
    if (!Meets(BoxAround(p, 16), update)) continue;
    // Cell 0 is kept for the user; the others take cells 1 to 7 by list index, so index 7 uses
    // cell 1 again.
    const int cell = user == r.uqid ? 0 : (i % 7) + 1;
    painter.DrawSprite(&dc, kRadarMemberSheet, cell, p.x - 8, p.y - 8);
  }
}
