// CMainFrame: painting the skinned frame, the skin buttons, the map border,
// the communication picture and the switch button.
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/ui/skin/skin_data.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

using plat::draw::Bitmap;
using plat::draw::DC;

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Copies a picture file unscaled to (x, y); true when there is nothing to draw.
bool DrawPicture(DC& dc, const std::string& file, POINT at) {
  if (file.empty()) return true;
  const Bitmap image = Bitmap::LoadBmp(file);
  if (!image) return true;
  const auto source = DC::CreateMemory(&dc);
  if (!source) return false;
  source->SelectBitmap(image);
  return dc.BitBlt(at.x, at.y, image.Width(), image.Height(), *source, 0, 0, SRCCOPY);
}

void FillBar(DC& dc, int left, int top, int right, int bottom, COLORREF color) {
  dc.FillRect(RECT{left, top, right, bottom}, plat::draw::Brush::Solid(color));
}

}  // namespace

int CMainFrame::CommandInUse() const {
  return currentCommand != -1 ? currentCommand : mapView_.GetCurrentPalette();
}

void CMainFrame::OnPaint(plat::PaintContext& pc) {
  if (CustomFrame()) {
    PaintCustomFrame(pc);
  } else {
    PaintStandardFrame(pc);
  }
}

void CMainFrame::FatalDrawingFailure() {
  FatalMemoryFailure(
      "メモリ不足のため正常に描画できません。起動中のアプリケーションをいくつか終了させて、再度実行をお願いします。"_sjv);
}

void CMainFrame::FatalMemoryFailure(std::string_view text) {
  plat::MessageBox(Handle(), text, kProductCaption, MB_OK);
  if (closeState == 0) {
    closeState = 2;
    plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
  }
}

void CMainFrame::PaintCustomFrame(plat::PaintContext& pc) {
  const CSkinData& skin = app_.Skin();
  FrameParts parts;
  if (!FramePartsOfSkin(skin, &parts)) return;
  const RECT client = GetClientRect();
  const FrameGrowth g = Growth();
  // The frame, the accessories and the buttons are composed off screen,
  // then each frame part that needs repainting is copied at once.
  const Bitmap canvas = ComposeFrameBitmap(parts, g, RectWidth(client), RectHeight(client));
  const auto memory = DC::CreateMemory(pc.dc);
  if (!canvas || !memory) {
    FatalDrawingFailure();
    return;
  }
  memory->SelectBitmap(canvas);
  for (const auto& accessory : skin.accessories) {
    DrawPicture(*memory, accessory->image, GrownPosition(accessory->x, accessory->y, accessory->fixX, accessory->fixY, g));
  }
  DrawToolButtons(*memory);
  for (int i = 0; i < 8; ++i) {
    const RECT r = GrownFramePart(i, parts.rects[static_cast<std::size_t>(i)], g);
    if (!Meets(r, pc.rcPaint)) continue;
    if (!pc.dc->BitBlt(r.left, r.top, RectWidth(r), RectHeight(r), *memory, r.left, r.top, SRCCOPY)) {
      FatalDrawingFailure();
      return;
    }
  }
  // The map border, unless the palette column of the command covers it.
  const int cmd = CommandInUse();
  if (skin.mapFrameColor != kSkinColorUnset && cmd != 3 && cmd != 9 && cmd != 34 && plat::IsWindow(mapView_.Handle())) {
    const RECT map = mapView_.GetWindowRect();
    const POINT tl = ScreenToClient(POINT{map.left, map.top});
    const POINT br = ScreenToClient(POINT{map.right, map.bottom});
    const COLORREF c = skin.mapFrameColor;
    FillBar(*pc.dc, br.x, tl.y - 5, br.x + 5, br.y + 5, c);
    FillBar(*pc.dc, tl.x - 5, tl.y - 5, br.x, tl.y, c);
    FillBar(*pc.dc, tl.x - 5, br.y, br.x, br.y + 5, c);
    // Beside the column the bar is left out; the register mode leaves it
    // out only while its panel shows there (its icon placing keeps the
    // column out of the map).
    const bool registPanelShown = mapView_.IsCmdWindowShown() && mapView_.CmdWindow().GetCurrentCode() == 31;
    const bool registering = (mapView_.GetFavoriteMode() & favourite_mode::kRegistering) != 0;
    const bool besideColumn = cmd == 1 || cmd == 3 || cmd == 4 || cmd == 8 || cmd == 9 ||
                              (cmd == 31 && (registPanelShown || !registering));
    if (!besideColumn) FillBar(*pc.dc, tl.x - 5, tl.y, tl.x, br.y, c);
  }
  DrawNetStatusImage(*pc.dc, netStatus);
  DrawStatusImage(*pc.dc, onlineFlag);
}

void CMainFrame::PaintStandardFrame(plat::PaintContext& pc) {
  const CSkinData& skin = app_.Skin();
  RECT map{0, 0, 0, 0};
  if (plat::IsWindow(mapView_.Handle())) {
    const RECT m = mapView_.GetWindowRect();
    const POINT tl = ScreenToClient(POINT{m.left, m.top});
    map = RECT{tl.x, tl.y, tl.x + RectWidth(m), tl.y + RectHeight(m)};
    const RECT& p = pc.rcPaint;
    if (p.left >= map.left && p.top >= map.top && p.right <= map.right && p.bottom <= map.bottom) return;
  }
  // The system draws caption and border outside the client area, so the
  // skin's areas are drawn at their positions in client coordinates.
  const FrameGrowth g = Growth();
  const auto background = plat::draw::Brush::Solid(skin.dialogBG);
  for (int i = 0; i < static_cast<int>(skin.frameParts.size()) && i < 8; ++i) {
    const RECT r = GrownFramePart(i, skin.frameParts[static_cast<std::size_t>(i)], g);
    if (Meets(r, pc.rcPaint)) pc.dc->FillRect(r, background);
  }
  DrawToolButtons(*pc.dc);
  if (skin.mapFrameColor != kSkinColorUnset && CommandInUse() != 3 && RectWidth(map) > 0) {
    FillBar(*pc.dc, map.left - 3, map.bottom, map.right + 3, map.bottom + 3, skin.dialogShadow);
    FillBar(*pc.dc, map.right, map.top - 3, map.right + 3, map.bottom, skin.dialogShadow);
    FillBar(*pc.dc, map.left - 3, map.top - 3, map.right, map.top, skin.dialogHilight);
    FillBar(*pc.dc, map.left - 3, map.top, map.left, map.bottom, skin.dialogHilight);
  }
  DrawNetStatusImage(*pc.dc, netStatus);
  DrawStatusImage(*pc.dc, onlineFlag);
}

void CMainFrame::DrawToolButtons(DC& dc) {
  const FrameGrowth g = Growth();
  for (const auto& button : app_.Skin().buttons) {
    const Bitmap strip = Bitmap::LoadBmp(button->image);
    if (!strip) continue;
    const auto source = DC::CreateMemory(&dc);
    if (!source) continue;
    source->SelectBitmap(strip);
    const POINT p = GrownPosition(button->x, button->y, button->fixX, button->fixY, g);
    // The strip's cells lie side by side; the cell index is the state.
    dc.BitBlt(p.x, p.y, button->width, button->height, *source, button->state * button->width, 0, SRCCOPY);
  }
}

bool CMainFrame::DrawNetStatusImage(DC& dc, int status) {
  const CSkinData& skin = app_.Skin();
  const std::string* file = status == 0   ? &skin.statusOnlineImage
                            : status == 1 ? &skin.statusOfflineImage
                            : status == 2 ? &skin.statusAccessImage
                                          : nullptr;
  if (file == nullptr) return true;
  return DrawPicture(dc, *file, GrownPosition(skin.statusX, skin.statusY, skin.statusFixX, skin.statusFixY, Growth()));
}

bool CMainFrame::DrawStatusImage(DC& dc, int state) {
  const CSkinData& skin = app_.Skin();
  const std::string& file = state == 1 ? skin.switchOnImage : skin.switchOffImage;
  return DrawPicture(dc, file, GrownPosition(skin.switchX, skin.switchY, skin.switchFixX, skin.switchFixY, Growth()));
}
