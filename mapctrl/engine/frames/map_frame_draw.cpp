// Drawing a map frame: its sub-blocks from the farthest to the one nearest
// the window centre, each with its background and records, or the
// administrative polygons of an administrative frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mapctrl/engine/definitions/draw_style.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/frames/frame_record.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "platform/draw/dc.h"

namespace {

constexpr int64_t kGrid = 1020, kCell = 255;

struct Cell {
  int slot;
  RECT rect;
  double distance;
};

// Whether the record filter lets a record of that group through.
bool Passes(uint8_t group, int filter) {
  switch (group) {
    case 0x08:
    case 0x10: return (filter & 0x01) != 0;
    case 0x18:
    case 0x20:
    case 0x30: return (filter & (0x02 | 0x10)) != 0;
    case 0x38:
    case 0x40:
    case 0x48:
    case 0x50: return (filter & 0x04) != 0;
    case 0x58:
    case 0x60:
    case 0x68: return (filter & 0x08) != 0;
    default: return true;  // drawn as nothing
  }
}

// The cell's window rectangle on the 1,020-unit grid; row 0 is the south row.
RECT CellRect(const RECT& frame, int column, int row) {
  const int64_t w = int64_t{frame.right} - frame.left, h = int64_t{frame.bottom} - frame.top;
  auto cut = [](int64_t edge, int64_t size, int64_t units) {
    return static_cast<int32_t>(std::clamp<int64_t>(edge + size * units / kGrid, INT32_MIN, INT32_MAX));
  };
  return {cut(frame.left, w, column * kCell), cut(frame.top, h, kGrid - (row + 1) * kCell),
          cut(frame.left, w, (column + 1) * kCell), cut(frame.top, h, kGrid - row * kCell)};
}

double CentreDistance(const RECT& a, const RECT& b) {
  const double dx = std::fabs(double((int64_t{a.left} + a.right) >> 1) - double((int64_t{b.left} + b.right) >> 1));
  const double dy = std::fabs(double((int64_t{a.top} + a.bottom) >> 1) - double((int64_t{b.top} + b.bottom) >> 1));
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

int CMapFrame::Draw(plat::draw::DC& dc, char kind, int level, const RECT& frameRect, const RECT& clientRect,
                    double scale, double reserved, int filter, double multiplier) const {
  if (zx_ == 0 || zy_ == 0) return 0;
  if (IsAdmin()) {
    polygons_.Draw(dc, frameRect, clientRect, scale, reserved, filter, layer_);
  } else if (hasTable_) {
    DrawBlocks(dc, kind, level, frameRect, clientRect, scale, reserved, filter, multiplier);
  }
  return 0;
}

void CMapFrame::DrawBlocks(plat::draw::DC& dc, char kind, int level, const RECT& frameRect, const RECT& clientRect,
                           double scale, double reserved, int filter, double multiplier) const {
  static const auto kNoLayer = std::make_shared<const LayerTable>();
  const std::shared_ptr<const LayerTable> layer = layer_ != nullptr ? layer_->Snapshot() : kNoLayer;
  const int mode = (filter & 0x20) != 0 ? 1 : 0;

  std::vector<Cell> cells;
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    if (lists_[slot].data.empty() && table_[slot].background == 0) continue;
    const RECT rect = CellRect(frameRect, slot % 4, slot / 4);
    cells.push_back({slot, rect, CentreDistance(clientRect, rect)});
  }
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.distance < b.distance; });
  // What the DC may draw into (a band of the view, say): a cell whose
  // clip misses it is not walked. Each cell selects a clip of its own, so a
  // clip selected before counts for nothing.
  dc.SelectClipRgn(plat::draw::Region());
  RECT box{};
  if (!dc.GetClipBox(box)) return;

  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {  // the nearest cell last, on top
    const RECT& r = it->rect;
    RECT clip = clientRect;
    if ((filter & 0x01) != 0)
      clip = {std::max(r.left, clientRect.left), std::max(r.top, clientRect.top), std::min(r.right, clientRect.right),
              std::min(r.bottom, clientRect.bottom)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) continue;  // nothing of it can show
    if (clip.left >= box.right || box.left >= clip.right || clip.top >= box.bottom || box.top >= clip.bottom) continue;
    dc.SelectClipRgn(plat::draw::Region::Rect(clip.left, clip.top, clip.right, clip.bottom));

    const FrameBlockEntry& entry = table_[it->slot];
    if ((filter & 0x10) != 0) {
      const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
      CDrawStyle style;
      if (entry.background != 0) {
        const tagSDRAWINFO* def = layer->Find(kind, kDrawArea, entry.background);
        if (def != nullptr && def->code != 0) {
          style.SetFillStyle(&dc, def->area.pattern, ConvColorMode(def->area.fillColor, mode),
                             ConvColorMode(def->area.hatchBackColor, mode), 0, 0, 0, 0);
          style.FillPolygon(corners, 4);
        }
      } else if (!((kind == 'g' || kind == 'h') && (filter & 0x80) != 0)) {
        const COLORREF back = (filter & 0x40) != 0 ? RGB(255, 255, 255) : ConvColorMode(layer->backColor, mode);
        style.SetFillStyle(&dc, 0, back, back, 0, 0, 0, 0);
        style.FillPolygon(corners, 4);
      }
    }

    const FrameRecordList& list = lists_[it->slot];
    const POINT origin{(it->slot % 4) * int32_t{kCell}, (it->slot / 4) * int32_t{kCell}};
    for (uint32_t offset : list.records) {
      const uint8_t* record = list.data.data() + offset;
      if (!Passes(record[1] & 0xF8, filter)) continue;
      DrawFrameRecord(record, list.data.size() - offset, dc, kind, level, origin, POINT{1020, 1020}, frameRect, clip,
                      scale, reserved, filter, multiplier, layer.get(), symbols_);
    }
    dc.SelectClipRgn(plat::draw::Region());
  }
}
