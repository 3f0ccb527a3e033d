// Input of the map control: the mouse move (hover areas, result boxes, the
// rubber line, cursor-attached icons, the pop-up, traffic text, grab
// drag), the cursor decision and ChangeCursor.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "mapctrl/engine/control/control_input_rules.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/marks/simple_overlays_popup.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_dispids.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"

namespace ev = vistrel::event;

namespace {

bool Inside(const RECT& r, POINT p) { return r.right > r.left && r.bottom > r.top && PointInRect(r, p); }

// A module cursor; where the program's resources lack it, the standard
// shape closest to it, so that the mouse never loses its cursor.
HCURSOR ModuleCursor(int id, unsigned standard) {
  const HCURSOR c = plat::dlg::LoadResourceCursor(id);
  return c != 0 ? c : plat::LoadStandardCursor(standard);
}

}  // namespace

void CVistrelCtrl::OnViewMouseMove(UINT flags, POINT pt) {
  lastMouse_ = pt;
  if (static_cast<int32_t>(flags) != dragButtons_) EndDrag();
  const POINT at = LonAt(pt);
  FireMouseEvent(ev::kCursorMove, pt.x, pt.y, at.x, at.y);
  if (HasWindow()) UpdatePopupWindow(Handle(), pt, MakePopupSources());

  // The scale bar and the readout hide while the mouse is over them.
  struct Area {
    const RECT& rect;
    int32_t& visible;
  };
  for (Area a : {Area{scaleBarArea_, scaleBarVisible_}, Area{readoutArea_, readoutVisible_}}) {
    const int32_t visible = Inside(a.rect, pt) ? 0 : 1;
    if (visible == a.visible) continue;
    a.visible = visible;
    redraw_ = 1;
    Invalidate(&a.rect);
  }
  // The route result box under the mouse.
  int32_t hot = hotBox_;
  if (hot >= 0 && !Inside(infoBoxes_[hot], pt)) hot = -1;
  for (int i = 0; i < 3; ++i)
    if (Inside(infoBoxes_[i], pt) && i != hot) hot = i;
  if (hot != hotBox_) {
    hotBox_ = hot;
    redraw_ = 1;
    InvalidateControl();
  }
  // The rubber line follows the mouse.
  if (rubber_.type != -1 && rubber_.inputActive) {
    if (rubber_.type == 1 && !rubber_.points.empty()) {
      POINT last{};
      CalcLonlatToWindow(rubber_.points.back().x, rubber_.points.back().y, &last.x, &last.y);
      last = vistrel::ClampBandPoint(last);
      const bool known = rubberCursor_.x != -1 || rubberCursor_.y != -1;
      const RECT r = vistrel::BandRepaintRect(last, pt, known ? &rubberCursor_ : nullptr);
      Invalidate(&r);
    } else if (rubber_.type == 2) {
      InvalidateControl();
    }
    rubberCursor_ = pt;
  }
  // Icons that follow the mouse; the position is kept in every mode, so an
  // icon mode set later starts where the mouse is. The icon goes as the
  // mouse leaves the map.
  const unsigned mode = cursorMode_ & 0xFFFF;
  if (mode >= 2 && mode <= 4) {
    const RECT before = vistrel::CursorIconRect(mode, lastCursor_), after = vistrel::CursorIconRect(mode, pt);
    Invalidate(&before);
    Invalidate(&after);
  }
  lastCursor_ = pt;
  if (HasWindow()) plat::TrackMouseLeave(Handle());
  // The window system asks for the cursor at every move; this window layer
  // asks only at a press, so the decision is made here as well.
  if (dragButtons_ == 0xffff || grabActive_) ApplyCursor(pt);

  FireMouseEvent(ev::kMouseMove, pt.x, pt.y, at.x, at.y);
  if (engine_.DragFlag() != 0) FireAnyEvent(1);
  const std::string text = vics_.HitTest(pt.x, pt.y, CurrentView());
  if (text != vicsRestrict_) {
    vicsRestrict_ = text;
    FireSelChangedVicsSymbol();
  }
  if (grabActive_) {
    const POINT target = vistrel::GrabDragPoint(POINT{grabHalfW_, grabHalfH_}, grabLast_, pt);
    int32_t lon = centreLon_, lat = centreLat_;
    CalcWindowToLonlat(target.x, target.y, &lon, &lat);
    ClampCentre(lon, lat);
    UpdateMap(lon, lat, -1.0, -1.0);
    grabLast_ = pt;
  }
}

void CVistrelCtrl::OnViewMouseLeave() {
  const RECT icon = vistrel::CursorIconRect(cursorMode_, lastCursor_);
  lastCursor_ = POINT{-1, -1};
  Invalidate(&icon);
}

void CVistrelCtrl::SetCursorMode(uint32_t mode) {
  const uint32_t before = std::exchange(cursorMode_, mode);
  if (before == mode || (lastCursor_.x < 0 && lastCursor_.y < 0)) return;
  // The icon of the old mode goes, the new one's comes at the mouse.
  const RECT old = vistrel::CursorIconRect(before, lastCursor_), now = vistrel::CursorIconRect(mode, lastCursor_);
  Invalidate(&old);
  Invalidate(&now);
}

PopupSources CVistrelCtrl::MakePopupSources() {
  PopupSources s;
  s.view = CurrentView();
  s.previewMul = previewMul_;
  s.phone = phone_;
  s.phoneHistory = &engine_.PhoneHistory();
  s.memberText = popupText_;
  const std::string_view icons = vistrel::BulkBlockBytes(iconInfo_);
  const std::string_view points = vistrel::BulkBlockBytes(pointList_);
  s.iconInfo = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(icons.data()), icons.size());
  s.pointList = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(points.data()), points.size());
  s.iconList = &iconList_;
  s.pictures = &pictures_;
  return s;
}

int32_t CVistrelCtrl::DeletePopupWindow() { return ::DeletePopupWindow(); }

bool CVistrelCtrl::ApplyCursor(POINT mouse) {
  vistrel::CursorQuery q;
  q.cursorMode = cursorMode_;
  q.scrollMode = scrollMode_;
  q.grabActive = grabActive_;
  q.previewMul = previewMul_;
  q.rubberType = rubber_.type;
  q.hasCustomCursor = cursorKind_ != 0 && cursor_ != 0;
  q.execMode = execMode_;
  q.scale = scale_;
  const RECT client = ClientRect();
  auto near = [&](int32_t lon, int32_t lat, int within) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(lon, lat, centreLon_, centreLat_, client, scale_, &x, &y);
    return std::abs(x - mouse.x) < within && std::abs(y - mouse.y) < within;
  };
  q.iconInfoLink = [&] {
    const std::optional<IconInfoItems> block = IconInfo();
    if (!block) return false;
    for (const IconInfoItem& r : block->records)
      if (near(r.lon, r.lat, 8) && vistrel::IconTextIsLink(r.text)) return true;
    return false;
  };
  q.pointListLink = [&] { return HitPointList(mouse, true) > 0; };
  q.importedPoint = [&] {
    int editable = 0, exists = 0;
    return !engine_.GetImportPointIdAt(mouse.x, mouse.y, CurrentView(), &editable, &exists).empty();
  };
  q.favouriteIcon = [&] {
    return HitFavouriteIcon(mouse, nullptr) == 0;
  };
  q.routeGuidePoint = [&] {
    const POINT at = LonAt(mouse);
    int32_t cross = -1, jct = -1;
    return SearchCrossPointByLonlat(at.x, at.y, &cross, &jct) == 1;
  };
  const vistrel::CursorDecision d = vistrel::DecideCursor(q);
  switch (d.kind) {
    case vistrel::CursorKind::Cross: plat::SetCursor(plat::LoadStandardCursor(IDC_CROSS)); return true;
    case vistrel::CursorKind::Module:
      plat::SetCursor(ModuleCursor(d.resource, d.resource == vistrel::kGrabCursor ? IDC_SIZEALL : IDC_CROSS));
      return true;
    case vistrel::CursorKind::Link: plat::SetCursor(ModuleCursor(vistrel::kLinkCursor, IDC_HAND)); return true;
    case vistrel::CursorKind::Default: break;
  }
  if (d.custom) plat::SetCursor(cursor_);
  // The window class cursor.
  const HCURSOR cls = HasWindow() ? window_->ClassCursor() : 0;
  plat::SetCursor(cls != 0 ? cls : plat::LoadStandardCursor(IDC_ARROW));
  return false;
}

int32_t CVistrelCtrl::ChangeCursor(const char* path, int16_t hotX, int16_t hotY) {
  if (path == nullptr) return 5;
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  HCURSOR cursor = 0;
  int32_t kind = 0;
  if (lower.empty()) {
    cursor = plat::LoadStandardCursor(IDC_ARROW);
  } else {
    if (!plat::fs::IsFile(path)) return 6;
    if (lower.find(".cur") != std::string::npos) {
      cursor = plat::LoadCursorFromFile(path), kind = 1, hotX = 0, hotY = 0;
    } else if (lower.find(".ico") != std::string::npos) {
      cursor = plat::LoadIconCursorFromFile(path), kind = 2;
    } else {
      return 5;
    }
  }
  if (cursor == 0) return 3;
  if (cursor_ != 0 && cursorKind_ != 0 && cursor_ != cursor) plat::DestroyCursor(cursor_);
  cursor_ = cursor;
  cursorKind_ = kind;
  hotSpotX_ = kind == 2 ? hotX : 0;
  hotSpotY_ = kind == 2 ? hotY : 0;
  if (HasWindow()) window_->SetClassCursor(cursor);
  plat::SetCursor(cursor);
  return 0;
}
