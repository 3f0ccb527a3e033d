// Drawing the administrative polygons of a frame.
#include <vector>

#include "mapctrl/engine/frames/admin_polygons.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "platform/draw/dc.h"

int CAdminPolygons::Draw(plat::draw::DC& dc, const RECT& frameRect, const RECT& clipRect, double /*scale*/,
                         double /*reserved*/, int filter, const CLayerInfo* layer) const {
  static const LayerTable kDefaults;
  const int mode = (filter & 0x20) != 0 ? 1 : 0;
  dc.SelectClipRgn(plat::draw::Region::Rect(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom));
  std::vector<POINT> ring;
  for (const AdminPolygon& poly : polygons_) {
    // The colour index has four bits, so the slot runs from 1 to 16 and the default table is read
    // at 0 to 15.
    const int slot = poly.ColorIndex() + 1;
    const COLORREF color =
        ConvColorMode(layer != nullptr ? layer->GetAreaColor(slot) : kDefaults.areaColors[slot - 1], mode);
    const auto oldPen = dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, color));
    const auto oldBrush = dc.SelectBrush(plat::draw::Brush::Solid(color));
    // Start of the current ring within the shared points array. It depends on ringSizes adding up
    // to points.size(), which Load ensures by storing both together.
    std::size_t next = 0;
    for (uint16_t size : poly.ringSizes) {
      ring.clear();
      for (std::size_t i = 0; i < size; ++i) ring.push_back(AdminPointToWindow(poly.points[next + i], frameRect));
      next += size;
      // A ring of no points or one point is passed over, but next has already moved on, so later
      // rings stay aligned.
      if (ring.size() >= 2) dc.Polygon(ring.data(), static_cast<int>(ring.size()));
    }
    // The previous objects go back before the next polygon selects its own, so the device context
    // ends with the pen and brush it came with.
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
  }
  dc.SelectClipRgn(plat::draw::Region());
  return 0;
}
