// Drawing one map record through its drawing style.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/engine/definitions/draw_style.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/frames/frame_record.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::draw::DC;

namespace {

// Turns one binary map record into drawing calls on a device context. DrawFrameRecord drops a
// record that is not meant for the level or has no usable definition, then sets up a single
// CDrawStyle from the record's group. Only after that does it walk the elements the reader yields,
// so they all share that style. Each element's cell coordinates pass through CellMapper into
// window pixels and are tested against the clip rectangle before the element is drawn.
constexpr uint8_t kGroupShortLine = 0x08, kGroupLine = 0x10, kGroupArea = 0x18, kGroupAreaWide = 0x20, kGroupAreaHidden = 0x30;
constexpr uint8_t kGroupNumbered = 0x60;
constexpr std::string_view kMapFace = "ＭＳ ゴシック"_sjv;

// Truncates toward zero, holding far-off values at a bound instead of overflowing.
int32_t Trunc(double v) { return std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9)); }
// edge + trunc(offset), held inside the 32-bit range.
int32_t At(int32_t edge, double offset) {
  // The sum is formed in 64 bits, because a 32-bit edge plus an offset of up to 1e9 could overflow
  // before the clamp saw it.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{edge} + Trunc(offset), INT32_MIN, INT32_MAX));
}

// Cell units to window pixels.
struct CellMapper {
  double ox, oy, gw, gh;
  RECT frame;
  POINT operator()(const POINT& p) const {
    // Cell y grows upward and window y downward, hence gh - oy - p.y. With a 1020 grid, origin
    // (255, 255), point (100, 100) and a frame from 0 to 510 both ways, x is 355 / 1020 * 510 =
    // 177 and y is 665 / 1020 * 510 = 332 after truncation.
    return {At(frame.left, (ox + p.x) / gw * (double(frame.right) - frame.left)),
            At(frame.top, (gh - oy - p.y) / gh * (double(frame.bottom) - frame.top))};
  }
};

// Whether the points' box, grown by one pixel, meets the clip rectangle.
bool Meets(const POINT* pts, int count, const RECT& clip) {
  RECT box{};
  CDrawStyle::GetPointsBounds(pts, count, &box);
  // The extra pixel keeps a flat box, such as that of a horizontal line lying on the clip's top
  // edge, from failing the strict comparisons.
  return box.left - 1 < clip.right && box.right + 1 > clip.left && box.top - 1 < clip.bottom &&
         box.bottom + 1 > clip.top;
}

bool Inside(const POINT& p, const RECT& clip) {
  return p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom;
}

const tagSDRAWINFO* Lookup(const LayerTable* layer, char kind, int32_t type, uint8_t code) {
  const tagSDRAWINFO* def = layer != nullptr ? layer->Find(kind, type, code) : nullptr;
  // A definition whose code is 0 counts as missing, so callers only have to test for null.
  return def != nullptr && def->code != 0 ? def : nullptr;
}

// The outline of an area with hidden edges: the runs of edges between the
// left-out ones, starting after the first left-out edge. pts holds n + 1
// points (the last a copy of the first); edge k joins vertex k - 1 to k.
void DrawOutline(CDrawStyle& style, const POINT* pts, int n, const uint8_t* hidden, int hiddenCount) {
  // Indexed by edge number, 1 to n; index 0 stays unused.
  std::vector<bool> left(static_cast<std::size_t>(n) + 1, false);
  int first = 0;
  for (int i = 0; i < hiddenCount; ++i) {
    const int k = hidden[i];
    if (k < 1 || k > n) continue;
    left[static_cast<std::size_t>(k)] = true;
    if (first == 0 || k < first) first = k;
  }
  // No valid hidden edge was listed, so the closed ring goes out as one polyline.
  if (first == 0) {
    style.DrawPolyline(pts, n + 1);
    return;
  }
  auto pass = [&](int from, int to) {  // edges from..to
    int start = 0;
    // Runs one step past `to` so that a run still open at the end gets drawn. The test k <= to
    // comes first and keeps that extra step from indexing past `left`.
    for (int k = from; k <= to + 1; ++k) {
      const bool drawn = k <= to && !left[static_cast<std::size_t>(k)];
      if (drawn && start == 0) start = k;
      if (!drawn && start != 0) {
        // Edges start..k-1 span the points start-1..k-1, which is k - start + 1 points. With n = 5
        // and edges 2 and 4 hidden, the passes draw edge 3, then edge 5, then edge 1.
        style.DrawPolyline(pts + start - 1, k - start + 1);
        start = 0;
      }
    }
  };
  pass(first + 1, n);
  pass(1, first - 1);
}

}  // namespace

void DrawAreaShadow(DC& dc, int count, const POINT* points, COLORREF color, int colorMode, double multiplier) {
  if (points == nullptr || count < 1) return;
  // Each channel is darkened by 20 and held at 0 before the colour mode is applied, so 200 becomes
  // 180 and 10 becomes 0.
  const COLORREF shadow = ConvColorMode(
      RGB(std::max(GetRValue(color) - 20, 0), std::max(GetGValue(color) - 20, 0), std::max(GetBValue(color) - 20, 0)),
      colorMode);
  const int32_t offset = Trunc(3.0 * multiplier);
  // Shifts a copy, because the caller still fills and outlines the area with the original points.
  std::vector<POINT> moved(points, points + count);
  for (POINT& p : moved) p = {p.x + offset, p.y + offset};
  const auto oldPen = dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, shadow));
  const auto oldBrush = dc.SelectBrush(plat::draw::Brush::Solid(shadow));
  dc.Polygon(moved.data(), count);
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
}

int DrawFrameRecord(const uint8_t* record, std::size_t available, DC& dc, char kind, int level, POINT cellOrigin,
                    POINT gridSize, const RECT& frameRect, const RECT& clipRect, double /*scale*/,
                    double /*reserved*/, int filter, double multiplier, const LayerTable* layer,
                    const CSymbolSet* symbols) {
  RecordReader reader(record, available);
  // Bit level - 1 of the mask stands for a level: level 3 tests 0x04. The range check comes first
  // so that the shift count is never negative.
  if (!reader.Valid() || level < 1 || level > 5 || (reader.LevelMask() & (1 << (level - 1))) == 0) return 0;
  // CellMapper divides by both grid sizes.
  if (gridSize.x <= 0 || gridSize.y <= 0) return 0;
  const int mode = (filter & 0x20) != 0 ? 1 : 0;
  auto conv = [mode](COLORREF c) { return ConvColorMode(c, mode); };
  const uint8_t group = reader.Group();
  if (group == 0x28 || group == kGroupAreaHidden || group == 0x48 || group == 0x50 || group > 0x68) return 0;  // no elements
  const bool lines = group == kGroupShortLine || group == kGroupLine;
  const bool areas = group == kGroupArea || group == kGroupAreaWide || group == kGroupAreaHidden;
  const tagSDRAWINFO* def =
      Lookup(layer, kind, lines ? kDrawLine : areas ? kDrawArea : kDrawText, reader.Code());
  // The numbered group may go on with a null def, as its style below is built from constants
  // alone.
  if (def == nullptr && group != kGroupNumbered) return 0;  // no definition: nothing of it is drawn

  CDrawStyle style;
  if (lines) {
    const auto& l = def->line;
    style.SetLineStyle(&dc, l.coreDouble, l.casingDouble, l.coreStyle, l.casingStyle, l.coreWidth, l.casingWidth,
                       conv(l.coreColor), conv(l.casingColor));
  } else if (areas) {
    const auto& a = def->area;
    style.SetFillStyle(&dc, a.pattern, conv(a.fillColor), conv(a.hatchBackColor), 0, 0, 0, 0);
    style.SetLineStyle(&dc, 0, 0, 0, 0, a.outlineWidth, a.outlineWidth, conv(a.outlineColor), conv(a.outlineColor));
  } else if (group == kGroupNumbered) {
    const COLORREF white = conv(RGB(255, 255, 255));
    style.SetTextStyle(&dc, 0, kMapFace, 10, 0, 0, 0, 0, white, white, white, white, multiplier);
  } else {
    const auto& t = def->label;
    // The low bits 1, 2 and 4 of fontFlags are passed as separate arguments; the upper 16 bits
    // travel together in one.
    style.SetTextStyle(&dc, t.decoration, t.face, t.size, t.fontFlags & ~0xFFFF, t.fontFlags & 1, t.fontFlags & 2,
                       t.fontFlags & 4, conv(t.textColor), conv(t.boxColor), conv(t.frameColor), conv(t.haloColor),
                       multiplier);
  }

  const CellMapper map{double(cellOrigin.x), double(cellOrigin.y), double(gridSize.x), double(gridSize.y), frameRect};
  // An area also stores a closing point at index n, so its count must stay below kShapeBufferSize.
  POINT win[kShapeBufferSize];
  RecordElement e;
  while (reader.Next(e)) {
    if (e.type == ElementType::Line || e.type == ElementType::Area) {
      const int n = e.count;
      if (n < 2) continue;
      for (int i = 0; i < n; ++i) win[i] = map(e.points[i]);
      if (e.type == ElementType::Line) {
        if (Meets(win, n, clipRect)) style.DrawPolyline(win, n);
        continue;
      }
      win[n] = win[0];
      if (!Meets(win, n + 1, clipRect)) continue;
      // Drawn before the fill, so that the area covers all of its shadow but the shifted rim. The
      // fill colour is passed unconverted because DrawAreaShadow applies the mode itself.
      if ((filter & 0x10) != 0 && def->area.shadow != 0)
        DrawAreaShadow(dc, n, win, def->area.fillColor, mode, multiplier);
      if (def->area.fillMode != 0) {
        style.FillPolygonMultiply(win, n, clipRect);
      } else {
        style.FillPolygon(win, n);
      }
      if (e.hidden != nullptr) {
        DrawOutline(style, win, n, e.hidden, e.hiddenCount);
      } else if (e.outline) {
        style.DrawPolyline(win, n + 1);
      }
      continue;
    }
    const POINT p = map(e.at);
    // Only the anchor point decides: a label or symbol anchored outside the clip is skipped even
    // if part of it would reach inside.
    if (!Inside(p, clipRect)) continue;
    plat::draw::Size size{};
    switch (e.type) {
      case ElementType::Label:
        style.DrawLabel(e.horizontal, e.centred ? 1 : 0, e.text, p.x, p.y, false, {}, false, nullptr);
        break;
      case ElementType::Symbol:
        if (symbols != nullptr) symbols->DrawSymbol(dc, e.id, p.x, p.y, mode, multiplier);
        break;
      case ElementType::Numbered: {
        if (symbols != nullptr) symbols->DrawSymbol(dc, e.id, p.x, p.y, mode, multiplier);
        // Shifts the number left by its digit count to sit over the symbol. For 42 at multiplier 2
        // the text starts 10 pixels left of the anchor and 8 below it.
        const int d = e.number < 10 ? -3 : e.number < 100 ? -5 : -8;
        style.DrawLabel(true, 0, std::to_string(e.number), p.x + Trunc(multiplier * d), p.y + Trunc(4 * multiplier),
                        false, {}, false, nullptr);
        break;
      }
      default:
        // The symbol comes before its label because this call is handed `size`, which DrawLabel
        // then receives.
        if (symbols != nullptr) symbols->DrawSymbol(dc, e.id, p.x, p.y, mode, multiplier, &size);
        // The label can stop at a lower level than its symbol: with labelLevel 3, level 4 shows
        // the symbol alone.
        if (level <= e.labelLevel) style.DrawLabel(e.horizontal, e.placement, e.text, p.x, p.y, true, size, false, nullptr);
        break;
    }
  }
  return 0;
}
