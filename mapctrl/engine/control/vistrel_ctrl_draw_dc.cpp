// Drawing a map synchronously into a device context the host gives:
// DrawMapToDC (images, the clipboard, printing), DrawMapToDC2 (printing
// with the printer's metrics) and DrawMapToDC3 (route images). Device
// contexts arrive as ids of the process handle table.
//
// A device of another resolution than the screen (a printer, an image of
// its own dots per inch) gets the map at scale / q with pixel sizes times
// q, q being the whole number of device pixels per screen pixel (integer
// division, at least 1), so that a 600-dpi device is drawn 6 times finer
// than the 96-dpi screen and a device below the screen's resolution is
// drawn as the screen is.
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "mapctrl/engine/control/control_input_rules.h"
#include "mapctrl/engine/marks/simple_overlays_print.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "platform/window/painting_wait.h"
#include "platform/window/window_dc.h"

using plat::draw::DC;

namespace {

bool HasBit(int32_t bits, int32_t bit) { return (bits & bit) != 0; }

}  // namespace

int CVistrelCtrl::DrawMapSyncAside(DC& dc, char kind, int level, int32_t lon, int32_t lat, double scale,
                                   const RECT& rect, double printMul) {
  // Offline the draw reads the cache only and draws here, as does a draw
  // asked for from within the wait of another (a paint, a timer): one
  // synchronous draw at a time uses the engine.
  if (syncDrawing_ || !engine_.NetAccess().IsOnline())
    return engine_.DrawMapSync(dc, kind, level, lon, lat, scale, 0.0, rect, 0x1F, printMode_, printMul);
  syncDrawing_ = true;
  int status = 0;
  std::atomic<bool> finished{false};
  try {
    std::thread worker([&] {
      status = engine_.DrawMapSync(dc, kind, level, lon, lat, scale, 0.0, rect, 0x1F, printMode_, printMul);
      finished = true;
    });
    // The client's time-outs bound the wait; the windows paint meanwhile.
    plat::WaitPainting([&] { return finished.load(); }, std::numeric_limits<unsigned>::max());
    worker.join();
  } catch (const std::system_error&) {
    status = engine_.DrawMapSync(dc, kind, level, lon, lat, scale, 0.0, rect, 0x1F, printMode_, printMul);
  }
  syncDrawing_ = false;
  return status;
}

int32_t CVistrelCtrl::DrawMapToDC(plat::HandleId dc, int32_t lon, int32_t lat, double scale, double angle, int32_t left,
                                  int32_t top, int32_t right, int32_t bottom) {
  return DrawMapToDC2(dc, 0, lon, lat, scale, angle, left, top, right, bottom, 1.0);
}

int32_t CVistrelCtrl::DrawMapToDC2(plat::HandleId drawDc, plat::HandleId printerDc, int32_t lon, int32_t lat,
                                   double scale, double /*angle*/, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, double printMul) {
  const std::shared_ptr<DC> target = DcFromHandle(drawDc);
  if (!target) return 0;
  const std::shared_ptr<DC> printer = DcFromHandle(printerDc);
  const DC& device = printer ? *printer : *target;
  // The screen's metrics: the control window's, else the standard screen's.
  std::unique_ptr<plat::WindowDC> windowDc;
  if (HasWindow()) windowDc = std::make_unique<plat::WindowDC>(Handle());
  std::unique_ptr<DC> standard = DC::CreateMemory();
  const DC& screen = windowDc && *windowDc ? *windowDc->get() : *standard;
  const vistrel::DeviceMultipliers mul =
      vistrel::CalcDeviceMultipliers(device.GetDeviceCaps(LOGPIXELSX), device.GetDeviceCaps(LOGPIXELSY),
                                     screen.GetDeviceCaps(LOGPIXELSX), screen.GetDeviceCaps(LOGPIXELSY), printMul);
  const auto item = engine_.Scales().FindByScale(scale);
  if (!item) return 0;

  const RECT rect{left, top, right, bottom};
  const double s = scale / mul.q;
  DC& dc = *target;
  // A map that could not be drawn (its frame list or the server's list of
  // blocks failed) is told to the caller: a print would come out without it.
  const int mapStatus = DrawMapSyncAside(dc, item->kind, item->level, lon, lat, s, rect, mul.q);
  dc.IntersectClipRect(left, top, right, bottom);

  const OverlayView view{lon, lat, s, rect, item->kind};
  const int grey = (printMode_ & 4) != 0 ? 1 : 0;
  engine_.DrawPhonePositions(dc, view, printMode_, mul.mx, mul.my);
  engine_.DrawImportPoints(dc, view, execMode_, groupFlag_, requery_, grey, mul.mx, mul.my);
  vics_.Draw(dc, view, execMode_, grey, mul.mx, mul.my);
  for (const vistrel::RouteSlot& slot : slots_) {
    if (slot.kind == vistrel::kRoutePedestrian && slot.pedestrian != nullptr) {
      slot.pedestrian->Draw(dc, view, 0, execMode_, grey, mul.mx, mul.my, 0);
      continue;
    }
    if (slot.kind != vistrel::kRouteCar || slot.car == nullptr) continue;
    CRouteResult* routes[3] = {slot.car, parallel1_, parallel2_};  // by box index
    for (int i : {1, 2, 0})
      if (routes[i] != nullptr) routes[i]->Draw(dc, view, 0, execMode_, grey, mul.mx, mul.my, 0);
    // The result boxes in the map rectangle's upper right corner, placed in
    // screen pixels times the multipliers.
    int y = 100;
    for (int i : {1, 0, 2}) {
      if (routes[i] == nullptr) continue;
      RECT box{};
      routes[i]->DrawInfoBox(dc, rect, POINT{10, y}, grey, mul.mx, mul.my, colours_.resultBoxTrans != 0 ? 1 : 0,
                             &box);
      if (box.bottom > box.top) y += static_cast<int>((box.bottom - box.top) / mul.my) + 16;
    }
  }
  DrawRubberBand(dc, rubber_, marks_, rubberCursor_, view, lon, lat, grey, rect, s, mul.mx, mul.my);
  if (HasBit(execMode_, 0x1))
    marks_.DrawCentreMark(dc, (left + right) / 2, (top + bottom) / 2, grey, mul.mx, mul.my);
  if (HasBit(execMode_, 0x2) && scaleBarVisible_ != 0) DrawScaleBar(dc, view, s, mul.mx, mul.my, &rect, nullptr);
  if (HasBit(execMode_, 0x4) && readoutVisible_ != 0) {
    // The scale on paper; a device without paper metrics (an image) shows the map's scale.
    const double paper = CalcPaperScale(lon, lat, scale / mul.mx, PaperInfoOf(device));
    DrawPositionReadout(dc, view, paper > 0 ? paper : scale, mul.mx, mul.my, &rect, nullptr);
  }
  if ((printMode_ & 0x10) != 0) DrawIconInfoOn(dc, view, s, grey, mul.mx, mul.my, &rect);
  dc.SelectClipRgn(plat::draw::Region());
  return mapStatus;
}

int32_t CVistrelCtrl::DrawMapToDC3(plat::HandleId hdc, int32_t lon, int32_t lat, double scale, double /*angle*/,
                                   int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t distance) {
  const std::shared_ptr<DC> target = DcFromHandle(hdc);
  if (!target) return 0;
  const RECT rect{left, top, right, bottom};
  DC& dc = *target;
  if (!plat::Application::IsGuiThread()) return DrawRouteImageOffGui(dc, lon, lat, scale, rect, distance);
  const auto item = engine_.Scales().FindByScale(scale);
  if (!item) return 0;
  // A map that could not be drawn whole is told: a route image without it
  // would be written as if it were complete.
  const int mapStatus = DrawMapSyncAside(dc, item->kind, item->level, lon, lat, scale, rect, 1.0);
  DrawRouteImageOverlays(dc, item->kind, lon, lat, scale, rect, distance);
  return mapStatus;
}

// Called from the host's writer thread, the map's frames are fetched and
// drawn on that thread, so that the GUI thread stays free for the user
// (a progress window's 中止 is taken while the map service keeps silent);
// the route and the marks, which are the GUI thread's, are drawn there in
// a short step afterwards. Offline, or while another synchronous draw uses
// the engine, the whole draw runs on the GUI thread as it does there.
int32_t CVistrelCtrl::DrawRouteImageOffGui(DC& dc, int32_t lon, int32_t lat, double scale, const RECT& rect,
                                           int32_t distance) {
  std::optional<tagSSCALEITEM> item;
  bool aside = false;
  int32_t status = 0;
  int mode = 0;
  if (!plat::RunOnGuiThreadAndWait([&] {
        const auto found = engine_.Scales().FindByScale(scale);
        if (!found) return;
        item = *found;
        aside = !syncDrawing_ && engine_.NetAccess().IsOnline();
        if (!aside) {
          status = DrawMapSyncAside(dc, item->kind, item->level, lon, lat, scale, rect, 1.0);
          DrawRouteImageOverlays(dc, item->kind, lon, lat, scale, rect, distance);
          return;
        }
        syncDrawing_ = true;
        mode = printMode_;
      }))
    return kDrawMapIncomplete;
  if (!item || !aside) return status;
  status = engine_.DrawMapSync(dc, item->kind, item->level, lon, lat, scale, 0.0, rect, 0x1F, mode, 1.0);
  if (!plat::RunOnGuiThreadAndWait([&] {
        syncDrawing_ = false;
        DrawRouteImageOverlays(dc, item->kind, lon, lat, scale, rect, distance);
      }))
    return kDrawMapIncomplete;
  return status;
}

void CVistrelCtrl::DrawRouteImageOverlays(DC& dc, char kind, int32_t lon, int32_t lat, double scale, const RECT& rect,
                                          int32_t distance) {
  dc.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
  const OverlayView view{lon, lat, scale, rect, kind};
  const int grey = (printMode_ & 4) != 0 ? 1 : 0;
  engine_.DrawImportPoints(dc, view, execMode_, groupFlag_, requery_, grey, 1.0, 1.0);
  // Each slot's own route only: no parallel routes, no result boxes.
  for (const vistrel::RouteSlot& slot : slots_) {
    if (slot.kind == vistrel::kRouteCar && slot.car != nullptr)
      slot.car->Draw(dc, view, 0, execMode_, grey, 1.0, 1.0, distance);
    else if (slot.kind == vistrel::kRoutePedestrian && slot.pedestrian != nullptr)
      slot.pedestrian->Draw(dc, view, 0, execMode_, grey, 1.0, 1.0, distance);
  }
  DrawRubberBand(dc, rubber_, marks_, rubberCursor_, view, lon, lat, grey, rect, scale, 1.0, 1.0);
  dc.SelectClipRgn(plat::draw::Region());
}
