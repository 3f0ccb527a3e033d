// CMapView: laying out the column, the control, the tickers and the zoom
// bar on resize, on showing or hiding the column and at the end of a
// splitter drag (the geometry is in map_view_layout.cpp).
#include "app/frame/map_view.h"

#include "platform/controls/control.h"
#include "platform/draw/dc.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_dc.h"

MapViewState CMapView::LayoutState() const {
  MapViewState s;
  const RECT client = GetClientRect();
  s.clientWidth = client.right;
  s.clientHeight = client.bottom;
  s.columnShown = columnShown_;
  s.columnWidth = columnWidth_;
  s.controlWidth = controlWidth_;
  s.telopShown = telopShown_;
  s.vicsTelopShown = vicsTelopShown_;
  s.iconChangeFromMenu = iconChangeFromMenu_;
  s.palette = palette_;
  s.groupWindowVisible = frame_.Links().IsGroupWindowVisible();
  return s;
}

POINT CMapView::MapCornerBesideColumn() const {
  const RECT control = plat::ctl::GetWindowRect(vistrel_.GetSafeHwnd());
  const POINT origin = ClientToScreen(POINT{0, 0});
  int left = control.left - origin.x;
  if (columnShown_ && cmdWindow_.IsShown() && !iconChangeFromMenu_) {
    left = cmdWindow_.GetWindowRect().right - origin.x + kMapViewSplitterWidth;
  } else {
    // Where the column would stand once a palette opens.
    MapViewState s = LayoutState();
    s.columnShown = true;
    s.iconChangeFromMenu = s.groupWindowVisible = false;
    s.palette = palette_code::kSearch;
    left = SplitterReleasePosition(s, columnWidth_ + 3) + 3;
  }
  return POINT{origin.x + left, control.top};
}

void CMapView::ApplyLayout(const MapViewLayout& layout) {
  if (layout.column && cmdWindow_.Handle() != 0) cmdWindow_.Move(*layout.column);
  if (layout.telop && telop_.Handle() != 0) telop_.Move(*layout.telop);
  if (layout.vicsTelop && vicsTelop_.Handle() != 0) vicsTelop_.Move(*layout.vicsTelop);
  vistrel_.MoveWindow(layout.control);
  controlWidth_ = layout.control.right - layout.control.left;
  if (zoomWindow_.Handle() != 0) zoomWindow_.Move(layout.zoom);
  columnWidth_ = layout.columnWidth;
  columnRightLimit_ = layout.columnRightLimit;
  if (layout.floating) {
    floatingAt_ = *layout.floating;
    int bottom = GetClientRect().bottom;
    if (plat::Window* main = plat::Window::FromHandle(Parent())) {
      bottom = ScreenToClient(main->ClientToScreen(POINT{0, main->GetClientRect().bottom})).y;
    }
    frame_.Links().MoveFloatingTools(*layout.floating, bottom);
  }
}

void CMapView::OnSize(UINT, int cx, int cy) {
  if ((cx == 0 && cy == 0) || frame_.IsFrameMinimized()) return;
  const MapViewLayout layout = LayoutOnResize(LayoutState());
  ApplyLayout(layout);
  if (!PlaceControlForPrint()) vistrel_.SetPreviewMul(1.0);
}

void CMapView::SetControlPreviewMul(double mul) {
  const bool changed = mul != previewMul_;
  previewMul_ = mul;
  vistrel_.SetPreviewMul(mul);
  // The map drawn before was drawn for the other multiplier.
  if (changed) vistrel_.UpdateMap(-1, -1, -1.0, -1.0);
}

bool CMapView::PlaceControlForPrint() {
  PrintPage page;
  if (palette_ == palette_code::kPrint && columnShown_ && frame_.Links().GetPrintPage(page)) {
    int dpiX = 96, dpiY = 96;
    if (plat::WindowDC dc(Handle()); dc) {
      dpiX = dc->GetDeviceCaps(LOGPIXELSX);
      dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    }
    const PrintPreviewLayout preview = PlacePrintPreview(PrintPreviewArea(LayoutState(), columnWidth_), page, dpiX, dpiY);
    if (preview.page.right > preview.page.left && preview.page.bottom > preview.page.top) {
      preview_ = preview;
      previewPage_ = std::move(page);
      // A page whose margins, title and comment leave the map no room is
      // shown without the map.
      const bool room = preview_.map.right > preview_.map.left && preview_.map.bottom > preview_.map.top;
      vistrel_.ShowWindow(room);
      if (room) {
        vistrel_.MoveWindow(preview_.map);
        SetControlPreviewMul(preview_.previewMul);
        frame_.Links().KeepPreviewMul(preview_.previewMul);
      }
      PlacePrintAttribution(room);
      Invalidate();
      return true;
    }
  }
  if (preview_.page.right > preview_.page.left) Invalidate();
  preview_ = PrintPreviewLayout{};
  PlacePrintAttribution(false);
  vistrel_.ShowWindow(true);
  if (previewMul_ != 1.0) SetControlPreviewMul(1.0);
  return false;
}

void CMapView::ShowCmdWindow(int nShow) {
  if (nShow == 5) {
    // The column stays hidden while a favourite is placed by an icon change
    // or a position exchange.
    if (palette_ == 31 && (iconChangeFromMenu_ || positionExchange_)) return;
    // The group window stands where the column would, while no palette asks for it.
    if (!columnShown_ && palette_ == palette_code::kNone && frame_.Links().IsGroupWindowVisible()) return;
    columnShown_ = true;
    const bool cameBack = !cmdWindow_.IsShown();
    cmdWindow_.Show(true);
    EndSplitterDrag(POINT{columnWidth_ + 3, 0});
    // A palette takes the keys once it is in sight: a page cannot take them
    // while the column or the palette is hidden, and the keys left in the
    // palette it replaced would go to a hidden window.
    if (cameBack || palette_ != keysPalette_) GivePaletteTheKeys();
    return;
  }
  if (nShow != 0) return;
  columnShown_ = false;
  keysPalette_ = -1;
  cmdWindow_.Show(false);
  telop_.Show(telopShown_);
  ApplyLayout(LayoutWithoutColumn(LayoutState()));
  PlaceControlForPrint();
  if (plat::Window* main = plat::Window::FromHandle(Parent())) main->SetFocus();
  vistrel_.SetFocus();
}

// The search palette gives the keys to its page's main input; another
// palette (a dialog) to the control of it that last had them, else to its
// first. A code without a palette of the column (the own-position
// publishing, a synchronisation) leaves the keys where they are.
void CMapView::GivePaletteTheKeys() {
  keysPalette_ = palette_;
  if (palette_ == palette_code::kSearch) {
    frame_.Links().FocusSearchPageEntry(-1);
    return;
  }
  plat::Window* palette = cmdWindow_.GetCurrentWindow();
  if (cmdWindow_.GetCurrentCode() != palette_ || palette == nullptr || palette->Handle() == 0 || !palette->IsVisible())
    return;
  palette->SetFocus();
}

void CMapView::RelayoutColumn(int flag) {
  relayoutFlag_ = flag;
  dragging_ = true;
  plat::PostMessage(Handle(), WM_LBUTTONUP, 0, MakeLParam(columnWidth_ + 3, 0));
}

void CMapView::EndSplitterDrag(POINT p) {
  const MapViewState state = LayoutState();
  const int position = SplitterReleasePosition(state, p.x);
  CFrameLinks& links = frame_.Links();
  if (iconChangeFromMenu_) {
    links.FocusIconDialog();
  } else if (!columnShown_ && state.groupWindowVisible) {
    links.FocusGroupWindow();
  }
  DrawSplitterLine(-1);
  dragLine_ = -1;
  if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  dragging_ = false;
  // The traffic emphasis stays off while printing has hidden the traffic windows.
  if (!tools_.trafficSuspended) vistrel_.SetVicsDispInfo(0, 1);
  ApplyLayout(LayoutAfterDrag(state, position));
  PlaceControlForPrint();
  Invalidate();
  // A relayout asked for by the print panel repaints the frame around the map too.
  if (relayoutFlag_ != 0) {
    if (plat::Window* main = plat::Window::FromHandle(Parent())) main->Invalidate();
  }
}
