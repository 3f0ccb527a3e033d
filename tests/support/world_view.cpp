// Drawing a view of the synthetic world from loaded frames.
#include "tests/support/world_view.h"

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "platform/draw/dc.h"

namespace pntest {

// Turns the client rectangle's corners into a geographic rectangle, lists the frames that cover
// it, and builds and loads each one. Frames that come out empty or fail to load are left out, and
// a failed list leaves no entries, so FrameCount tells how many can be drawn.
WorldViewFrames::WorldViewFrames(const WorldView& view, const WorldOptions& options) : view_(view) {
  RECT geo{};
  ConvWindowToLonlat(view.client.left, view.client.top, view.lon, view.lat, view.client, view.scale, 0.0, &geo.left,
                     &geo.top);
  ConvWindowToLonlat(view.client.right, view.client.bottom, view.lon, view.lat, view.client, view.scale, 0.0,
                     &geo.right, &geo.bottom);
  int count = 0;
  std::vector<tagSFRAMEREQ> list;
  if (MakeViewFrameList(view.kind, geo, count, list) != 0) return;
  for (int i = 0; i < count; ++i) {
    const tagSFRAMEREQ& req = list[static_cast<std::size_t>(i)];
    if (req.blockMask == 0) continue;
    const std::string image = BuildWorldFrame(req.kind, req.zx, req.zy, options);
    if (image.empty()) continue;
    Entry e{std::make_unique<CMapFrame>(), nullptr, {}};
    if (e.frame->LoadImage(image, req.zx, req.zy) != 0) continue;
    const std::string admin = BuildWorldAdminFrame(req.kind, req.zx, req.zy, options);
    if (!admin.empty()) {
      e.admin = std::make_unique<CMapFrame>();
      e.admin->LoadImage(admin, req.zx, req.zy);
    }
    RECT frame{};
    GetFrameRect(req.kind, req.zx, req.zy, &frame);
    // The window rectangle is worked out once, from the view given here, so another position or
    // scale needs a new object.
    ConvLonlatToWindow(frame.left, frame.top, view.lon, view.lat, view.client, view.scale, &e.window.left,
                       &e.window.top);
    ConvLonlatToWindow(frame.right, frame.bottom, view.lon, view.lat, view.client, view.scale, &e.window.right,
                       &e.window.bottom);
    entries_.push_back(std::move(e));
  }
}

// Paints in passes over all frames, so that the order holds across frame borders too. A null layer
// gives a white background.
void WorldViewFrames::Draw(plat::draw::DC& dc, const CLayerInfo* layer, const CSymbolSet* symbols) {
  const bool grey = (view_.mode & 4) != 0;
  COLORREF back = RGB(255, 255, 255);
  if ((view_.mode & 1) != 0 && layer != nullptr) back = ConvColorMode(layer->GetBackColor(), grey ? 1 : 0);
  dc.FillRect(view_.client, plat::draw::Brush::Solid(back));
  // Mode 3 gives 0x80, and mode 4 gives 0x20 + 0x40 = 0x60. These bits don't overlap 0x13 or 0x0C
  // below, so adding them works like an or.
  const int m = (grey ? 0x20 : 0) + ((view_.mode & 1) != 0 ? 0 : 0x40) + ((view_.mode & 2) != 0 ? 0x80 : 0);
  // Layer and symbols are set anew on each call, so one object can be drawn with day and night
  // definitions in turn.
  for (Entry& e : entries_) {
    e.frame->SetLayerInfo(layer);
    e.frame->SetSymbolSet(symbols);
    if ((view_.mode & 2) != 0 && e.admin) {
      e.admin->SetLayerInfo(layer);
      e.admin->Draw(dc, view_.kind, view_.level, e.window, view_.client, view_.scale, 0.0, grey ? 0x20 : 0, 1.0);
    }
  }
  // This pass must finish for all frames before the next begins; otherwise a neighbour's areas
  // could cover a label that reaches across the border.
  for (const Entry& e : entries_)
    e.frame->Draw(dc, view_.kind, view_.level, e.window, view_.client, view_.scale, 0.0, m + 0x13, 1.0);
  for (const Entry& e : entries_)
    e.frame->Draw(dc, view_.kind, view_.level, e.window, view_.client, view_.scale, 0.0, m + 0x0C, 1.0);
}

}  // namespace pntest
