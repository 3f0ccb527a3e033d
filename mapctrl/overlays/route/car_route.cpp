// The car route: loading with departure and arrival times, its totals, the
// guide of each link, simulation with the next guide, the guide list, toll
// and service-area queries, the result box and the guide pictures.
#include <algorithm>
#include <cstdio>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/icons/icon_image_store.h"
#include "mapctrl/overlays/route/guide_picture.h"
#include "mapctrl/overlays/route/route_result.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Length of the day in minutes. Departure and arrival are kept as minutes from midnight, 0 to
// 1439, with -1 for not known.
constexpr int kMinutesPerDay = 1440;
// Icon numbers stored with a guide and handed on by GetGuideInfo and DrawIcons. DrawIcons skips
// kinds below 3, so the end point icon reaches callers through the lists but is not painted there.
constexpr int kIconEndPoint = 2019;
constexpr int kIconPicture = 2020;
constexpr int kIconSaPa = 2021;
constexpr int kIconCrossing = 2002;
// Returned by DrawCrossPoint, DrawJCT and DrawRouteGuide when the link has nothing to draw. It has
// to differ from 0, 1 and 5, which come back from DrawCrossing through the same int.
constexpr int kNoGuidePoint = 14;

// The remainder of a negative number is negative in C++, so a day is added and the remainder taken
// again. -30 gives -30, then 1410, which is 23:30 of the day before; 1500 gives 60, which is
// 01:00.
int WrapDay(int32_t minutes) { return ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay; }

bool HasSaPa(const CRouteGuidePoint& g) { return g.SaPaTextWords() > 0 || !g.ServiceCodes().empty(); }
bool HasJct(const CRouteGuidePoint& g) { return g.JctImages().Count() > 0; }
bool HasCrossPictures(const CRouteGuidePoint& g) { return g.Images().Present(CGuideImageSet::kCrossing); }
bool HasBoardPictures(const CRouteGuidePoint& g) { return g.Images().Present(CGuideImageSet::kBoard); }
bool IsCrossing(const CRouteGuidePoint& g) { return g.Kind() == kGuideCrossing; }
// Both the no-toll mark and a zero toll are left out, so the mark is never added up as if it were
// an amount.
bool Counts(uint32_t toll) { return toll != kNoToll && toll != 0; }

// Result of one lookup in GetGuideInformation; kind -1 means nothing found. The lookup fills it by
// position (kind, caption, text, icon, window mode), so the order of the fields must not change.
struct Guide {
  int kind = -1;
  std::string caption, text;
  int icon = 0, windowMode = 0;
};

}  // namespace

// The two times come from args.minutes and the route's duration: basisValue 0 takes the minutes as
// the departure, another value takes them as the arrival. Leaving at 1380 (23:00) with a duration
// of 120 arrives at 1500, wrapped to 60 (01:00). With basis 0 or a route without links both stay
// -1, and DrawInfoBox then draws nothing.
int CRouteResult::LoadFile(const RouteLoadArgs& args) {
  Clear();
  const int status = ReadRouteFile(args.path, args.parallel != 0, cacheDir_, route_);
  if (args.basis != 0 && !route_.links.empty()) {
    const int32_t duration = route_.header.Minutes();
    if (args.basisValue == 0)
      departure_ = WrapDay(args.minutes), arrival_ = WrapDay(args.minutes + duration);
    else
      arrival_ = WrapDay(args.minutes), departure_ = WrapDay(args.minutes - duration);
  }
  // Has to follow ReadRouteFile, since the links come from the route just read. It also runs after
  // a failed read, so the map route follows whatever route_ then holds.
  SetMapRoute(MapLinks());
  return status;
}

// Pointers returned by FindGuide point into route_.guides and do not outlive this call. LoadFile
// starts with it, so times of an earlier route cannot remain when the new one sets none.
void CRouteResult::Clear() {
  CRouteResultBase::Clear();
  route_ = RouteFileContent();  // the guide points take their pictures with them
  departure_ = arrival_ = -1;
}

// Returns 0 with or without a route; an empty route leaves the outputs untouched, so callers set
// them beforehand. Each output may be null.
int CRouteResult::GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) {
  if (route_.links.empty()) return 0;
  if (cost) {
    int32_t toll = 0;
    // Without a total in the header the tolls of the guide points are added up. Stored tolls are
    // in tens: 85 and 120 give 850 + 1200 = 2050.
    if (route_.header.Toll() == kNoToll) {
      for (const auto& g : route_.guides)
        if (Counts(g->Toll())) toll += static_cast<int32_t>(g->Toll()) * 10;
    } else {
      toll = route_.header.Toll() * 10;
    }
    *cost = toll;
  }
  if (length) *length = RouteLength();
  if (minutes) *minutes = route_.header.Minutes();
  return 0;
}

// The first guide in stored order wins when several share a link. A null match accepts any guide
// of the link. The result stays owned by route_.
const CRouteGuidePoint* CRouteResult::FindGuide(int link, bool (*match)(const CRouteGuidePoint&)) const {
  for (const auto& g : route_.guides)
    if (g->LinkIndex() == link && (match == nullptr || match(*g))) return g.get();
  return nullptr;
}

bool CRouteResult::ListsGuidePoint(int i) const {
  // The last link is the destination and does not count. With an empty route the limit is -1, so
  // index 0 is turned away before the links are read.
  if (i >= LinkCount() - 1) return false;
  if ((route_.links[static_cast<std::size_t>(i)].Flags() & kLinkViaPoint) != 0) return true;
  return FindGuide(i, [](const CRouteGuidePoint& g) { return HasJct(g) || IsCrossing(g); }) != nullptr;
}

// Sorts a link into a kind: 0 start, 1 destination, 2 via point, 3 service or parking area, 4
// crossing picture with board, 5 crossing drawing with board, 6 board, 7 crossing or junction
// picture, 8 crossing drawing. In flags, 0x100 admits the pictures and 0x40 the crossing drawings.
// The lists, the icons, the simulation and DrawRouteGuide all rely on these numbers.
bool CRouteResult::GetGuideInformation(int link, int flags, int32_t* kindOut, std::string* textOut,
                                       std::string* captionOut, int32_t* iconOut, int32_t* windowModeOut) {
  // -1 asks for everything: 0x140 is 0x100 and 0x40 together.
  if (flags == -1) flags = 0x140;
  const int count = LinkCount();
  Guide found;
  if (link >= 0 && link < count) {
    if (link == 0) {
      found = Guide{0, "", "開始地点"_sj, kIconEndPoint, 0};
    } else if (link == count - 1) {
      found = Guide{1, "", "目的地点"_sj, kIconEndPoint, 0};
    } else {
      const bool pictures = (flags & 0x100) != 0, crossings = (flags & 0x40) != 0;
      bool matched = false;
      for (const auto& gp : route_.guides) {
        if (gp->LinkIndex() != link) continue;
        const CRouteGuidePoint& g = *gp;
        // A provisional answer: a picture guide on the same link still replaces it in the tests
        // below, but a plain crossing does not, because the fallback after the loop needs kind to
        // be still negative.
        if (found.kind < 0 && (route_.links[static_cast<std::size_t>(link)].Flags() & kLinkViaPoint) != 0)
          found = Guide{2, "", "終了地点"_sj, kIconEndPoint, 0};
        // A guide without text shows the bracketed placeholder of its kind instead of an empty
        // line.
        auto text = [&](const char* empty) {
          const std::string t = g.GetGuideText(true);
          return t.empty() ? std::string(empty) : t;
        };
        // The order of the tests decides the kind, from the most specific to the least. A guide
        // with both crossing pictures and boards must meet the test for kind 4 before those for 6
        // and 7, which it would pass as well.
        if (pictures && HasSaPa(g)) {
          std::string t = g.PointName();
          if (t.empty()) {
            t = "（ＳＡ／ＰＡ）"_sj;
          } else {
            // Both bits may be set, and then both suffixes follow the name, the one for 0x08
            // first.
            if (g.FacilityFlags() & 0x08) t += "ＳＡ"_sj;
            if (g.FacilityFlags() & 0x04) t += "ＰＡ"_sj;
          }
          found = Guide{3, "ＳＡ／ＰＡ情報表示"_sj, t, kIconSaPa, 3};
        } else if (pictures && HasCrossPictures(g) && HasBoardPictures(g)) {
          found = Guide{4, "交差点３Ｄ・方面看板画像表示"_sj, text("（交差点３Ｄ・方面看板）"_sj), kIconPicture, 2};
        } else if (pictures && HasBoardPictures(g) && IsCrossing(g) && crossings) {
          // Without 0x40 in flags this case is passed over and the same guide falls to the next
          // one, which shows the board alone.
          found = Guide{5, "交差点拡大・方面看板画像表示"_sj, text("（交差点・方面看板）"_sj), kIconPicture, 2};
        } else if (pictures && HasBoardPictures(g)) {
          found = Guide{6, "方面看板画像表示"_sj, text("（方面看板）"_sj), kIconPicture, 1};
        } else if (pictures && (HasCrossPictures(g) || HasJct(g))) {
          found = Guide{7, "交差点３Ｄ画像表示"_sj, text("（交差点３Ｄ）"_sj), kIconPicture, 1};
        } else {
          // No picture here, so a later guide of the same link may still supply one.
          continue;
        }
        matched = true;
        break;
      }
      // The crossing drawing comes last, once no guide of the link has offered a picture; a
      // picture therefore wins even when its guide is stored after the crossing.
      if (!matched && found.kind < 0 && crossings)
        if (const CRouteGuidePoint* g = FindGuide(link, IsCrossing)) {
          const std::string t = g->GetGuideText(true);
          found = Guide{8, "交差点拡大表示"_sj, t.empty() ? std::string("（交差点）"_sj) : t, kIconCrossing, 1};
        }
    }
  }
  // The outputs are written on failure too: kind -1, icon 0, window mode 0 and empty strings. Null
  // pointers are skipped, so callers ask just for what they need.
  if (kindOut) *kindOut = found.kind;
  if (iconOut) *iconOut = found.kind < 0 ? 0 : found.icon;
  if (windowModeOut) *windowModeOut = found.windowMode;
  if (textOut) *textOut = found.text;
  if (captionOut) *captionOut = found.caption;
  return found.kind >= 0;
}

// Adds the next guide to what the base class has filled in. Returns 1 even when no guide lies
// ahead; the nextCross fields then stay as the base call left them.
int CRouteResult::GetSimInfo(int32_t distance, int findMode, RouteSimInfo& info) {
  if (!CRouteResultBase::GetSimInfo(distance, findMode, info)) return 0;
  int current = 0;
  int32_t lon = 0, lat = 0;
  GetPositionAtDistance(simDistance_, &lon, &lat, &current, nullptr, nullptr, nullptr);
  // Takes the first match in stored order, so the guides must be stored in the order of their
  // links for it to be the nearest one ahead.
  for (const auto& gp : route_.guides) {
    const CRouteGuidePoint& g = *gp;
    // Guides on the current link are passed over too, since a guide belongs to the start of its
    // link and that point has been reached.
    if (g.LinkIndex() <= current) continue;
    int32_t kind = -1;
    bool take = false;
    // Bit 2 of findMode accepts whatever GetGuideInformation can name, crossings included; bit 1
    // accepts crossings alone and reports them as kind 8.
    if ((findMode & 2) != 0 && GetGuideInformation(g.LinkIndex(), -1, &kind, nullptr, nullptr, nullptr, nullptr))
      take = true;
    else if ((findMode & 1) != 0 && IsCrossing(g))
      take = true, kind = 8;
    if (!take) continue;
    // Distance still to go: a link that starts at 1500 m seen from 1200 m gives 300, and the text
    // begins with "300m".
    info.nextCrossDist = GetDistanceToLink(g.LinkIndex()) - simDistance_;
    info.nextCrossNo = g.LinkIndex();
    info.nextCrossType = kind;
    char head[32];
    std::snprintf(head, sizeof head, "%dm", info.nextCrossDist);
    std::string text = std::string(head) + "先"_sj;
    const std::string name = g.GetCrossingName();
    if (!g.CrossName().empty()) text += " " + name;
    int turnCode = -1;
    const std::string turn = g.GetTurn(&turnCode);
    if (!turn.empty()) text += std::string("を "_sj) + turn;
    info.nextCrossDesc = text;
    break;
  }
  return 1;
}

// n below 0 returns the number of entries, n past the end returns -1, otherwise n itself comes
// back with the outputs filled. The list is built anew on each call, so a caller walking all
// entries repeats the whole work every time.
int CRouteResult::GetGuideInfo(int n, int32_t* kind, std::string* text, int32_t* lon, int32_t* lat,
                               int32_t* distance, int32_t* icon) {
  struct Entry {
    int kind, icon;
    std::string text;
    POINT at;
    int32_t distance;
  };
  std::vector<Entry> list;
  const int count = LinkCount();
  for (int i = 0; i < count; ++i) {
    const CRouteLink& l = route_.links[static_cast<std::size_t>(i)];
    // Links without points have no position and drop out, so an entry's index is not a link
    // number.
    if (l.Points().empty()) continue;
    const POINT first = l.Points().front();
    if (i == 0) {
      list.push_back(Entry{0, kIconEndPoint, "開始地点"_sj, first, 0});
    } else if (i == count - 1) {
      // The destination takes the last point of its link and the full route length; the other
      // entries take the first point and the distance to their link.
      list.push_back(Entry{1, kIconEndPoint, "目的地点"_sj, l.Points().back(), RouteLength()});
    } else if ((l.Flags() & kLinkViaPoint) != 0) {
      // Tested before GetGuideInformation, so a via point is listed even if no guide is stored for
      // its link.
      list.push_back(Entry{2, kIconEndPoint, "経由地点"_sj, first, GetDistanceToLink(i)});
    } else {
      int32_t k = -1, ic = 0;
      std::string t;
      if (GetGuideInformation(i, -1, &k, &t, nullptr, &ic, nullptr))
        list.push_back(Entry{k, ic, t, first, GetDistanceToLink(i)});
    }
  }
  if (n < 0) return static_cast<int>(list.size());
  if (n >= static_cast<int>(list.size())) return -1;
  const Entry& e = list[static_cast<std::size_t>(n)];
  if (kind) *kind = e.kind;
  if (text) *text = e.text;
  if (lon) *lon = e.at.x;
  if (lat) *lat = e.at.y;
  if (distance) *distance = e.distance;
  if (icon) *icon = e.icon;
  return n;
}

// n counts just the guides with a toll, not all guides. The count is written even when n is out of
// range and the result is 0, so a caller can pass -1 to learn it first.
int CRouteResult::GetTollInfo(int n, std::string* start, std::string* end, int32_t* toll, int32_t* section,
                              int32_t* count) {
  if (start == nullptr || end == nullptr || toll == nullptr || section == nullptr) return 0;
  start->clear(), end->clear();
  *toll = 0, *section = 0;
  int found = 0;
  for (const auto& g : route_.guides) {
    if (!Counts(g->Toll())) continue;
    if (found == n) {
      *start = g->PointName();
      if (!g->ExitName().empty()) *start += "  " + g->ExitName();
      *toll = static_cast<int32_t>(g->Toll()) * 10;
    }
    ++found;
  }
  if (count) *count = found;
  return n >= 0 && n < found ? 1 : 0;
}

// Called before GetSaPaData to size the buffers. Both search with the same predicate and so
// describe the same guide. The text size is in bytes, two for each word: 40 words give 80.
int CRouteResult::GetSaPaDataSize(int link, int32_t* textSize, int32_t* codeCount) {
  const CRouteGuidePoint* g = FindGuide(link, HasSaPa);
  if (g == nullptr) return 0;
  if (textSize) *textSize = 2 * g->SaPaTextWords();
  if (codeCount) *codeCount = static_cast<int32_t>(g->ServiceCodes().size());
  return 1;
}

int CRouteResult::GetSaPaData(int link, std::string* text, int32_t* codes) {
  const CRouteGuidePoint* g = FindGuide(link, HasSaPa);
  if (g == nullptr) return 0;
  if (text) *text = g->SaPaText();
  // No length is passed in, so codes must have room for the codeCount reported by GetSaPaDataSize.
  if (codes)
    for (std::size_t i = 0; i < g->ServiceCodes().size(); ++i) codes[i] = g->ServiceCodes()[i];
  return 1;
}

// Finds the guide whose symbol lies under a position. Both outputs start at -1, and both may be
// set when one guide is a crossing and has pictures as well.
int CRouteResult::SearchCrossPoint(int32_t lon, int32_t lat, const OverlayView& view, int execMode, int32_t* crossNo,
                                   int32_t* jctNo) {
  if (crossNo) *crossNo = -1;
  if (jctNo) *jctNo = -1;
  POINT q{};
  // The comparison is made in window pixels, so the hit area keeps its size at every map scale.
  ConvLonlatToWindow(lon, lat, view.lon, view.lat, view.client, view.scale, &q.x, &q.y);
  // Walked backwards: where hit areas overlap, the guide stored last answers.
  for (auto it = route_.guides.rbegin(); it != route_.guides.rend(); ++it) {
    const CRouteGuidePoint& g = **it;
    const int link = g.LinkIndex();
    const bool crossing = (execMode & 0x40) != 0 && IsCrossing(g);
    bool picture = HasJct(g);
    // Junction images count whatever execMode says; the other pictures need 0x100 and may belong
    // to another guide of the same link.
    if (!picture && (execMode & 0x100) != 0)
      picture = FindGuide(link, [](const CRouteGuidePoint& x) {
                  return HasJct(x) || HasCrossPictures(x) || HasBoardPictures(x) || HasSaPa(x);
                }) != nullptr;
    if (!crossing && !picture) continue;
    if (link < 0 || link >= LinkCount() || route_.links[static_cast<std::size_t>(link)].Points().empty()) continue;
    const POINT p = route_.links[static_cast<std::size_t>(link)].Points().front();
    POINT w{};
    ConvLonlatToWindow(p.x, p.y, view.lon, view.lat, view.client, view.scale, &w.x, &w.y);
    // Eight pixels either way with the edges included, a square of 17 by 17 around the link's
    // first point.
    if (q.x < w.x - 8 || q.x > w.x + 8 || q.y < w.y - 8 || q.y > w.y + 8) continue;
    if (crossing && crossNo) *crossNo = link;
    if (picture && jctNo) *jctNo = link;
    return 1;
  }
  return 0;
}

void CRouteResult::DrawInfoBox(plat::draw::DC& dc, const RECT& window, POINT offset, int colourMode, double mx,
                               double my, int translucent, RECT* rect) {
  // Emptied first, so a caller sees an empty rectangle when no box is drawn.
  if (rect) *rect = RECT{};
  if (route_.links.empty() || departure_ < 0 || arrival_ < 0) return;
  int32_t toll = 0, length = 0, minutes = 0;
  GetRouteInfo(&toll, &length, &minutes);
  char buf[256];
  std::string text;
  std::snprintf(buf, sizeof buf, "出発時刻　%02d:%02d\n"_sj, departure_ / 60, departure_ % 60);
  text += buf;
  std::snprintf(buf, sizeof buf, "到着時刻　%02d:%02d\n"_sj, arrival_ / 60, arrival_ % 60);
  text += buf;
  if (minutes >= 60)
    std::snprintf(buf, sizeof buf, "所要時間　%d時間%d分\n"_sj, minutes / 60, minutes % 60);
  else
    std::snprintf(buf, sizeof buf, "所要時間　%d分\n"_sj, minutes);
  text += buf;
  if (length >= 1000) {
    // Kilometres with two decimals, formatted from integers: the same under every locale.
    const int hundredths = (length + 5) / 10;
    // 12345 m gives (12345 + 5) / 10 = 1235 hundredths and prints 12.35km. %02d keeps the zero in
    // 12.05.
    std::snprintf(buf, sizeof buf, "距離　　　%d.%02dkm\n"_sj, hundredths / 100, hundredths % 100);
  } else {
    std::snprintf(buf, sizeof buf, "距離　　　%dm\n"_sj, length);
  }
  text += buf;
  std::snprintf(buf, sizeof buf, "有料料金　%d円"_sj, toll);
  text += buf;
  const int grey = colourMode;
  plat::draw::FontSpec spec;
  spec.height = static_cast<int32_t>(12 * mx);
  spec.face = "ＭＳ ゴシック"_sj;
  const plat::draw::Font oldFont = dc.SelectFont(plat::draw::Font::Create(spec));
  RECT extent{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing. The font must already be selected, as the box is sized
  // from this extent.
  dc.DrawText(text, extent, DT_CALCRECT | DT_LEFT | DT_NOPREFIX);
  // The text starts 16 units in from the left and 8 from the top, so the added 40 and 16 leave 24
  // on the right and 8 below.
  const int w = extent.right - extent.left + static_cast<int>(40 * mx);
  const int h = extent.bottom - extent.top + static_cast<int>(16 * my);
  // The offsets count from the window's right edge and top, in pixels of
  // the screen (times the multipliers on another device).
  const int right = window.right - static_cast<int>(offset.x * mx);
  const int top = window.top + static_cast<int>(offset.y * my);
  // The right edge is fixed and the box grows to the left: a right edge at 790 and a width of 200
  // put the left edge at 590.
  const RECT box{right - w, top, right, top + h};
  const COLORREF edge = colours_.boxEdge == kNoRouteColour ? 0x000000 : colours_.boxEdge;
  const COLORREF back = colours_.boxBack == kNoRouteColour ? 0x808080 : colours_.boxBack;
  // Draws the box shifted by dx, dy, so one routine serves the screen (0, 0) and a bitmap whose
  // origin is the box's corner. It draws with the font already selected in the target.
  auto paint = [&](plat::draw::DC& target, int dx, int dy) {
    const plat::draw::Pen oldPen = target.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, ConvColorMode(edge, grey)));
    const plat::draw::Brush oldBrush = target.SelectBrush(plat::draw::Brush::Solid(ConvColorMode(back, grey)));
    target.RoundRect(box.left - dx, box.top - dy, box.right - dx, box.bottom - dy, static_cast<int>(15 * mx),
                     static_cast<int>(15 * my));
    target.SelectPen(oldPen);
    target.SelectBrush(oldBrush);
    target.SetTextColor(ConvColorMode(0xFFFFFF, grey));
    target.SetBkMode(TRANSPARENT);
    RECT inside{box.left - dx + static_cast<int>(16 * mx), box.top - dy + static_cast<int>(8 * my), box.right - dx,
                box.bottom - dy};
    target.DrawText(text, inside, DT_LEFT | DT_NOPREFIX);
  };
  if (translucent != 0) {
    // Drawn on white and combined with the map by AND: the map shows through.
    std::unique_ptr<plat::draw::DC> mem = plat::draw::DC::CreateMemory(&dc);
    const plat::draw::Bitmap bmp = plat::draw::Bitmap::CreateDibSection(w, h);
    if (mem && bmp) {
      mem->SelectBitmap(bmp);
      mem->FillRect(RECT{0, 0, w, h}, plat::draw::Brush::Solid(0xFFFFFF));
      // A selected font belongs to one DC, so the memory DC needs its own; otherwise the text
      // would not match the measured size.
      mem->SelectFont(plat::draw::Font::Create(spec));
      paint(*mem, box.left, box.top);
      // AND with white leaves a pixel of the map as it was, so the corners outside the rounded box
      // do not show.
      dc.BitBlt(box.left, box.top, w, h, *mem, 0, 0, SRCAND);
    }
  } else {
    paint(dc, 0, 0);
  }
  dc.SelectFont(oldFont);
  if (rect) *rect = box;
}

int CRouteResult::DrawCrossPoint(plat::draw::DC& dc, const RECT& rect, int link, double angle, int32_t simDistance,
                                 double tilt) {
  if (route_.links.empty() || route_.guides.empty()) return kNoGuidePoint;
  const CRouteGuidePoint* g = FindGuide(link, IsCrossing);
  if (g == nullptr) return kNoGuidePoint;
  // A negative simDistance means no simulation; -1 is passed on and the drawing leaves out the
  // distance band.
  const int32_t distance = simDistance < 0 ? -1 : GetDistanceToLink(link) - simDistance;
  return DrawCrossing(dc, rect, *g, angle, distance, tilt, 0, symbols_);
}

int CRouteResult::DrawJCT(plat::draw::DC& dc, const RECT& rect, int link, int drawArrow, int32_t simDistance) {
  if (route_.links.empty() || route_.guides.empty()) return kNoGuidePoint;
  const CRouteGuidePoint* g = FindGuide(link, HasJct);
  if (g == nullptr) return kNoGuidePoint;
  const int32_t distance = simDistance < 0 ? -1 : GetDistanceToLink(link) - simDistance;
  return DrawJctPictures(dc, rect, *g, drawArrow != 0, distance, 0);
}

// The first guide on the link that has something to show decides the result. Junction images are
// drawn at once, whatever execMode says.
int CRouteResult::DrawRouteGuide(plat::draw::DC& dc, const RECT& rect, int link, int drawArrow, int32_t simDistance,
                                 int execMode) {
  if (route_.links.empty() || route_.guides.empty()) return kNoGuidePoint;
  const int32_t distance = simDistance < 0 ? -1 : GetDistanceToLink(link) - simDistance;
  const int colourMode = 0;
  for (const auto& gp : route_.guides) {
    const CRouteGuidePoint& g = *gp;
    if (g.LinkIndex() != link) continue;
    if (HasJct(g)) return DrawJctPictures(dc, rect, g, drawArrow != 0, distance, colourMode);
    int32_t kind = -1, mode = 0;
    if (!GetGuideInformation(link, execMode, &kind, nullptr, nullptr, nullptr, &mode)) continue;
    RECT upper = rect, lower = rect;
    if (mode == 2) {
      // The upper half loses 30 pixels to the title band and the lower half 30 to the distance
      // band. Without the distance band the split moves down by 15 to keep the pictures equal: in
      // a height of 400 it lies at 215, leaving 185 for each.
      const int middle = (rect.top + rect.bottom) / 2 + (distance < 0 ? 15 : 0);
      upper.bottom = middle;
      lower.top = middle;
    }
    bool drawn = false;
    switch (kind) {
      case 4:
        drawn = DrawGuidePicture(dc, upper, g, 1, drawArrow != 0, distance, colourMode, 1) != 0;
        // The call stands before "|| drawn" so that the lower half is drawn even when the upper
        // one succeeded.
        drawn = DrawGuidePicture(dc, lower, g, 2, drawArrow != 0, distance, colourMode, 2) != 0 || drawn;
        break;
      case 5:
        // DrawCrossing reports success with 0, while DrawGuidePicture reports it with a value
        // other than 0. The distance is -1 here because the lower half carries the band.
        drawn = DrawCrossing(dc, upper, g, -1, -1, 0, colourMode, symbols_) == 0;
        drawn = DrawGuidePicture(dc, lower, g, 2, drawArrow != 0, distance, colourMode, 2) != 0 || drawn;
        break;
      case 6:
        drawn = DrawGuidePicture(dc, rect, g, 2, drawArrow != 0, distance, colourMode, 0) != 0;
        break;
      case 7:
        drawn = DrawGuidePicture(dc, rect, g, 1, drawArrow != 0, distance, colourMode, 0) != 0;
        break;
      case 8:
        return DrawCrossPoint(dc, rect, link, -1, simDistance, 0);
      // Start, destination, via point and service area have no picture, so they end in
      // kNoGuidePoint.
      default:
        break;
    }
    return drawn ? 0 : kNoGuidePoint;
  }
  return kNoGuidePoint;
}

void CRouteResult::DrawIcons(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx,
                             double my) {
  if (icons_ == nullptr) return;
  for (int i = 0; i < LinkCount(); ++i) {
    int32_t kind = -1, icon = 0;
    // Kinds 0 to 2 are the start, destination and via points, which get no icon here.
    if (!GetGuideInformation(i, execMode, &kind, nullptr, nullptr, &icon, nullptr) || kind < 3) continue;
    const std::vector<POINT>& points = route_.links[static_cast<std::size_t>(i)].Points();
    if (points.empty()) continue;
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(points.front().x, points.front().y, view.lon, view.lat, view.client, view.scale, &x, &y);
    icons_->DrawGenreIcon(dc, x, y, icon, grey, mx, my);
  }
}
