// The control's paint: copies the engine's bitmap to the window, draws the
// overlays and the short-lived marks over it, fires UpdateMap and AnyEvent,
// and asks the engine for the next bitmap when the view or the content
// changed.
//
// The overlays never go onto the engine's bitmap itself: a second paint of
// the same bitmap (a hover change, a blink) starts again from the clean
// map, so translucent boxes and highlights never stack up.
#include <algorithm>
#include <memory>

#include "mapctrl/engine/control/control_input_rules.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "mapctrl/engine/marks/simple_overlays_print.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "mapctrl/overlays/icons/icon_file_reader.h"
#include "platform/component/global_memory.h"
#include "platform/controls/icon.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

constexpr int kRulerBand = 15;
constexpr int kWaypointIcon = 207;  // cursor mode 2, centred on the mouse
constexpr int kFlagIcon = 206;      // cursor mode 3, top-left at (x - 4, y - 32)
constexpr int kTempMarkIcon = 2016;  // temporary icon 2 of type 1

POINT WindowPointOf(int32_t lon, int32_t lat, const OverlayView& view) {
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(lon, lat, view.lon, view.lat, view.client, view.scale, &x, &y);
  return {x, y};
}

bool Has(int32_t bits, int32_t bit) { return (bits & bit) != 0; }

// Paper metrics in SetPaperInfo's order.
PaperInfo PaperOf(const int32_t (&v)[8]) {
  PaperInfo paper;
  paper.physicalWidth = v[0], paper.physicalHeight = v[1];
  paper.offsetX = v[2], paper.offsetY = v[3];
  paper.horzSize = v[4], paper.vertSize = v[5];
  paper.logPixelsX = v[6], paper.logPixelsY = v[7];
  return paper;
}

// The rulers are drawn, and the copy leaves their band free, unless both
// bits are set.
bool RulersShown(int32_t execMode) { return !(Has(execMode, 0x20) && Has(execMode, 0x10000000)); }

void DrawModuleIcon(DC& dc, int id, int left, int top) {
  if (const HICON icon = plat::dlg::LoadResourceIcon(id); icon != 0) plat::ctl::DrawIcon(dc, left, top, icon);
}

}  // namespace

bool CVistrelCtrl::DragPastFirstPaint() const { return dragButtons_ != 0xffff && firstDragPaint_ == 0; }

int CVistrelCtrl::LoadIconStrip() {
  const IconStrip strip = ::LoadIconStrip();
  iconStrip_[0] = strip.colour;
  iconStrip_[1] = strip.mask;
  return strip ? 1 : 0;
}

void CVistrelCtrl::DrawDesignText(DC& dc, const RECT& bounds) {
  dc.FillRect(bounds, Brush::Solid(RGB(255, 255, 255)));
  RECT r = bounds;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.DrawText("このコントロールには地図が表示されます。"_sjv, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CVistrelCtrl::OnDraw(plat::PaintContext& pc) {
  if (pc.dc == nullptr) return;
  DC& dc = *pc.dc;
  const RECT client = window_->GetClientRect();
  if (initialised_ == 0 || !userMode_) {
    DrawDesignText(dc, client);
    return;
  }
  if (RectWidth(pc.rcPaint) <= 0 || RectHeight(pc.rcPaint) <= 0) return;
  const double p = previewMul_;
  const int m = p == 1.0 ? 3 : printMode_;
  // A newer bitmap is on its way, with a paint of its own.
  if (plat::HasQueuedMessage(Handle(), VORN_DRAWMAP_DONE)) return;

  ComposeAndCopy(dc, client, p, m);

  // The view against the one last asked of the engine.
  const OffscreenView requested = buffer_.RequestedView();
  const bool centreChanged = centreLon_ != requested.lon || centreLat_ != requested.lat;
  const bool scaleChanged = scale_ != requested.scale;
  const bool viewChanged = centreChanged || scaleChanged;
  if (viewChanged) {
    prevRequested_ = requested;
    FireUpdateMap(centreLon_, centreLat_, scale_);
  }
  if (viewChanged || redraw_ != 0 || reload_ != 0) {
    // The event's handler may have moved the view again: ask for the view as it is now.
    const OffscreenView now{centreLon_, centreLat_, scale_};
    buffer_.SetRequestedView(now);
    drawWanted_ = 1;
    drawChanged_ |= redraw_;
    redraw_ = 0;
    reload_ = 0;
  }
  // While the engine still draws an earlier view, the paint does not wait
  // for it: the request is kept, and the paint that its VORN_DRAWMAP_DONE
  // brings asks for the view as it is then. Views passed over meanwhile
  // (a drag's moves) are never drawn.
  if (drawWanted_ != 0 && !engine_.DrawInProgress()) {
    const OffscreenView now = buffer_.RequestedView();
    // The engine gives a sequence number only to a draw it took: one taken
    // is answered by one VORN_DRAWMAP_DONE; one asked while the threads are
    // paused is not taken and never answered.
    int sequence = -1;
    const int status = engine_.RequestDraw(&dc, &buffer_, mapKind_, displayLevel_, now.lon, now.lat, now.scale * p,
                                           0.0, client, 0xF, drawChanged_, &sequence, noIncrement_, p, m);
    drawWanted_ = 0;
    drawChanged_ = 0;
    if (status == 0 && sequence != -1) {
      drawSequence_ = sequence;
      ++drawsOnTheirWay_;
    }
    // A request the drawing thread could not take is asked again at the next paint.
    reload_ = status != 0 || sequence == -1 ? 1 : 0;
  }

  const int colourMode = (m & 4) != 0 ? 1 : 0;
  if (!DragPastFirstPaint() && !(scaleChanged && !centreChanged)) {
    // The window still shows the bitmap of the view asked before, until the new one comes.
    const OffscreenView shown = viewChanged ? prevRequested_ : OffscreenView{centreLon_, centreLat_, scale_};
    OverlayView at = CurrentView();
    // In a preview the map is drawn at the scale times the multiplier: the
    // marks stand where the map shows their places, at the paper's size.
    at.lon = shown.lon, at.lat = shown.lat, at.scale = shown.scale * p;
    DrawRubberBand(dc, rubber_, marks_, rubberCursor_, at, at.lon, at.lat, colourMode, client, at.scale, 1.0 / p,
                   1.0 / p);
    DrawTempIcons(dc, at);
  }
  if (!DragPastFirstPaint() && !(scaleChanged && !centreChanged)) DrawTempIcon1(dc);
  DrawCursorIcon(dc);
  DrawScreenMarks(dc, client, p, m);
  if (p == 1.0 && RulersShown(execMode_)) {
    DrawLonlatGrid(dc, client, centreLon_, centreLat_, scale_, 1);
  } else if (p != 1.0) {
    dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, RGB(0, 0, 0)));
    const POINT frame[] = {{client.left, client.top},
                           {client.right - 1, client.top},
                           {client.right - 1, client.bottom - 1},
                           {client.left, client.bottom - 1},
                           {client.left, client.top}};
    dc.Polyline(frame, 5);
  }
  if (engine_.DragFlag() == 0) FireAnyEvent(vistrel::PaintEventCode(centreChanged, scaleChanged));
  firstDragPaint_ = 0;
}

void CVistrelCtrl::ComposeAndCopy(DC& target, const RECT& client, double p, int m) {
  const Bitmap engine = engineBitmap_ != 0 ? buffer_.BeginPaint(engineBitmap_) : Bitmap();
  if (!engine) {
    requery_ = 0;
    return;
  }
  const int width = engine.Width(), height = engine.Height();
  {
    std::unique_ptr<DC> source = DC::CreateMemory(&target);
    source->SelectBitmap(engine);
    if (p == 1.0 && RulersShown(execMode_))
      target.BitBlt(kRulerBand, kRulerBand, width, height, *source, kRulerBand, kRulerBand, SRCCOPY);
    else
      target.BitBlt(0, 0, width, height, *source, 0, 0, SRCCOPY);
    source->SelectBitmap(Bitmap::CreateMonochrome(1, 1));
  }
  const OffscreenView drawn = buffer_.DrawnView();
  const OffscreenView requested = buffer_.RequestedView();
  buffer_.EndPaint();  // the drawing thread may take its bitmap back now

  // The overlays go onto the window's pixels, which the map has just
  // covered; where they reach into the rulers' band, the rulers drawn
  // after them cover them.
  if (drawn == OffscreenView{centreLon_, centreLat_, scale_} || p != 1.0) {
    OverlayView view = CurrentView();
    view.scale = (p == 1.0 ? drawn.scale : requested.scale) * p;
    ComposeMapOverlays(target, view, p, m);
  }
  requery_ = 0;
  // The screen marks follow, drawn by the paint over everything else.
}

void CVistrelCtrl::ComposeMapOverlays(DC& dc, const OverlayView& view, double p, int m) {
  const int grey = (m & 4) != 0 ? 1 : 0;
  const double k = 1.0 / p;
  engine_.DrawImportPoints(dc, view, execMode_, groupFlag_, requery_, grey, k, k);
  vics_.Draw(dc, view, execMode_, grey, k, k);
  const int hot = hotBox_;
  auto highlight = [hot](int box) { return hot < 0 ? 0 : (hot == box ? 2 : 1); };
  for (const vistrel::RouteSlot& slot : slots_) {
    if (slot.kind == vistrel::kRoutePedestrian && slot.pedestrian != nullptr) {
      slot.pedestrian->Draw(dc, view, highlight(0), execMode_, grey, k, k, 0);
      continue;
    }
    if (slot.kind != vistrel::kRouteCar || slot.car == nullptr) continue;
    // Parallel routes first, the base route over them, the hovered route last.
    CRouteResult* routes[3] = {slot.car, parallel1_, parallel2_};  // by box index
    for (int box : {1, 2})
      if (routes[box] != nullptr && hot != box) routes[box]->Draw(dc, view, highlight(box), execMode_, grey, k, k, 0);
    routes[0]->Draw(dc, view, highlight(0), execMode_, grey, k, k, 0);
    if ((hot == 1 || hot == 2) && routes[hot] != nullptr) routes[hot]->Draw(dc, view, 2, execMode_, grey, k, k, 0);
    // Result boxes: parallel route 1, the base route, parallel route 2, one
    // below the other, placed in screen pixels (times 1 / p in a preview).
    int y = 100;
    for (int box : {1, 0, 2}) {
      if (routes[box] == nullptr) continue;
      const int translucent = colours_.resultBoxTrans != 0 && hot != box ? 1 : 0;
      RECT r{};
      routes[box]->DrawInfoBox(dc, view.client, POINT{10, y}, grey, k, k, translucent, &r);
      infoBoxes_[box] = r;
      if (r.bottom > r.top) y += static_cast<int>((r.bottom - r.top) * p) + 16;
    }
  }
  engine_.DrawPhonePositions(dc, view, m, k, k);
}

void CVistrelCtrl::DrawScreenMarks(DC& dc, const RECT& client, double p, int m) {
  const int colourMode = (m & 4) != 0 ? 1 : 0;
  if (Has(execMode_, 0x1) && !Has(execMode_, 0x80)) {
    const POINT c = vistrel::ClientCentre(client);
    marks_.DrawCentreMark(dc, c.x, c.y, colourMode, 1.0 / p, 1.0 / p);
  }
  if (DragPastFirstPaint()) return;
  OverlayView view = CurrentView();
  if (Has(execMode_, 0x2) && scaleBarVisible_ != 0) {
    // In a preview the bar is the paper's, scaled by 1 / p over the map
    // drawn at the scale times p: it measures what the paper's measures.
    OverlayView bar = view;
    bar.scale *= p;
    OverlayBox box;
    DrawScaleBar(dc, bar, 0.0, 1.0 / p, 1.0 / p, nullptr, &box);
    scaleBarArea_ = box.area;
  }
  if (Has(execMode_, 0x4) && readoutVisible_ != 0) {
    double scale = scale_;
    if (!(p > 0.9 && p < 1.1)) {
      const double printed = CalcPrintScale(dc);
      if (printed > 0) scale = printed;  // without a printer: the view's own scale
    }
    OverlayBox box;
    DrawPositionReadout(dc, view, scale, 1.0 / p, 1.0 / p, nullptr, &box);
    readoutArea_ = box.area;
  }
  if (p == 1.0) {
    const OffscreenView drawn = buffer_.DrawnView();
    DrawIconInfoOn(dc, view, drawn.scale > 0 ? drawn.scale : scale_, colourMode, 1.0, 1.0, nullptr);
  } else if ((m & 0x10) != 0) {
    DrawIconInfoOn(dc, view, buffer_.RequestedView().scale * p, colourMode, 1.0 / p, 1.0 / p, nullptr);
  }
}

double CVistrelCtrl::CalcPrintScale(const DC& screen) {
  const uint64_t setup = plat::print::PrinterSetupVersion();
  if (!printer_.known || printer_.setup != setup) {
    printer_ = PrinterFacts{};
    printer_.known = true;
    printer_.setup = setup;
    printer_.available = plat::print::DefaultPrinterAvailable();
    if (printer_.available && !StoredPaper().Complete()) {
      // Only then is the printer's page made: its metrics stand in.
      const auto printer = plat::print::Printer::CreateDefault();
      printer_.available = printer != nullptr;
      if (printer) {
        const PaperInfo own = PaperInfoOf(printer->Dc());
        const int32_t metrics[8] = {own.physicalWidth, own.physicalHeight, own.offsetX,   own.offsetY,
                                    own.horzSize,      own.vertSize,       own.logPixelsX, own.logPixelsY};
        std::copy(std::begin(metrics), std::end(metrics), printer_.metrics);
      }
    }
  }
  if (!printer_.available) return -1.0;
  PaperInfo paper = StoredPaper();
  if (!paper.Complete()) paper = PaperOf(printer_.metrics);
  return ::CalcPrintScale(CurrentView(), paper, screen);
}

PaperInfo CVistrelCtrl::StoredPaper() const { return PaperOf(paper_); }

int CVistrelCtrl::DrawIconInfoOn(DC& dc, const OverlayView& view, double scale, int colourMode, double xm, double ym,
                                 const RECT* rect) {
  const std::string_view iconBytes = vistrel::BulkBlockBytes(iconInfo_);
  const std::string_view listBytes = vistrel::BulkBlockBytes(pointList_);
  if (iconBytes.empty() && listBytes.empty()) return 0;
  const IconStrip strip{iconStrip_[0], iconStrip_[1]};
  IconInfoInputs in;
  // The control's own copy: a downloaded icon that fails is cleared in it for good.
  auto* icons = iconBytes.empty() ? nullptr : static_cast<uint8_t*>(plat::GlobalLock(iconInfo_));
  if (icons != nullptr) in.iconInfo = std::span<uint8_t>(icons, iconBytes.size());
  in.pointList = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(listBytes.data()), listBytes.size());
  in.iconList = &iconList_;
  in.pictures = &pictures_;
  in.strip = &strip;
  in.blinkCounter = blinkCount_;
  in.blinkLon = blinkLon_, in.blinkLat = blinkLat_;
  in.previewMul = previewMul_;
  bool stopBlink = false;
  ::DrawIconInfo(dc, view, scale, colourMode, xm, ym, rect, in, &stopBlink);
  if (icons != nullptr) plat::GlobalUnlock(iconInfo_);
  if (stopBlink && HasWindow()) window_->KillTimer(vistrel::kBlinkTimer);
  return 0;
}

void CVistrelCtrl::DrawTempIcons(DC& dc, const OverlayView& view) {
  const CIconImageStore& store = app_.IconStore();
  // A preview shows the icons at the paper's size, as the other marks.
  const double k = 1.0 / previewMul_;
  if (tempIcon3_.type == 1 && tempIcon3_.addOn >= 0) {
    const POINT p = WindowPointOf(tempIcon3_.lon, tempIcon3_.lat, view);
    store.DrawPointListImage(dc, p.x, p.y, tempIcon3_.addOn, 0, k, k);
  }
  const POINT p = WindowPointOf(tempIcon2_.lon, tempIcon2_.lat, view);
  if (tempIcon2_.type == 1) store.DrawGenreIcon(dc, p.x, p.y, kTempMarkIcon, 0, k, k);
  // Type 2: the icon file's large picture centred on its point (a file
  // that no longer exists or holds no icon draws nothing).
  if (tempIcon2_.type == 2 && !tempIcon2_.file.empty()) {
    if (const auto icon = iconset::PickIconImage(iconset::ReadIconImages(tempIcon2_.file), 32)) {
      const auto scaled = [k](int n) { return static_cast<int>(n * k); };
      const int left = p.x - scaled(icon->width / 2), top = p.y - scaled(icon->height / 2);
      for (int y = 0; y < icon->height; ++y) {
        for (int x = 0; x < icon->width; ++x) {
          const uint32_t argb = icon->At(x, y);
          if ((argb >> 24) < 0x80) continue;
          const RECT cell{left + scaled(x), top + scaled(y), left + scaled(x + 1), top + scaled(y + 1)};
          if (cell.right > cell.left && cell.bottom > cell.top)
            dc.FillRect(cell, Brush::Solid(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)));
        }
      }
    }
  }
}

void CVistrelCtrl::DrawTempIcon1(DC& dc) {
  if (tempIcon1_.type == 0) return;
  OverlayView view = CurrentView();
  view.scale *= previewMul_;
  const POINT p = WindowPointOf(tempIcon1_.lon, tempIcon1_.lat, view);
  app_.IconStore().DrawGenreIcon(dc, p.x, p.y, tempIcon1_.type, 0, 1.0 / previewMul_, 1.0 / previewMul_);
}

void CVistrelCtrl::DrawCursorIcon(DC& dc) {
  const unsigned mode = cursorMode_ & 0xFFFF;
  if (lastCursor_.x < 0 && lastCursor_.y < 0) return;
  const POINT m = lastCursor_;
  if (mode == 2) DrawModuleIcon(dc, kWaypointIcon, m.x - 16, m.y - 16);
  if (mode == 3) DrawModuleIcon(dc, kFlagIcon, m.x - 4, m.y - 32);
  if (mode == 4) app_.IconStore().DrawGenreIcon(dc, m.x, m.y, static_cast<int>(cursorMode_ >> 16), 0, 1.0, 1.0);
}
