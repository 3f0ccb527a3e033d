// CMapView: the map control's events. A click on the map means what the
// tool that is open wants (route points, measuring, map-link mail, own
// position, favourite placing, memos) or, with no tool open, opens what
// lies under the cursor; map updates move the zoom bar and the stored
// position; cursor moves show the group members' pop-up.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/common/geometry.h"
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "app/frame/map_view_buttons.h"
#include "app/frame/memo_wnd.h"
#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace palette_code;
using namespace favourite_mode;

namespace {

// Clicks select nothing on maps of a smaller scale than 1:600,000.
constexpr int kMemberPopupRange = 12;  // pixels, exclusive, in both directions
constexpr int kMeasureEndSlack = 3;    // pixels from the last measuring point

// The address of a search-result icon text: the part after its last tab,
// less its last character, when that contains "http".
std::string IconAddress(const std::string& iconText) {
  const std::size_t tab = iconText.rfind('\t');
  if (tab == std::string::npos) return {};
  std::string tail = iconText.substr(tab + 1);
  if (!tail.empty()) tail.pop_back();
  return tail.find("http") != std::string::npos ? tail : std::string();
}

}  // namespace

void CMapView::OnUpdateMapVistrel(std::int32_t lon, std::int32_t lat, double scale, double) {
  if (scale != zoomWindow_.GetScale()) {
    zoomWindow_.SetScale(scale);
    if (zoomWindow_.Handle() != 0) {
      zoomWindow_.Invalidate(true);
      zoomWindow_.Update();
    }
  }
  if (tools_.memoMoveOnce) {
    tools_.memoMoveOnce = false;
  } else {
    CloseMemoPopups();
  }
  CRegistryInfo& registry = settings_.Registry();
  if (lon != registry.Values().longitude || lat != registry.Values().latitude)
    registry.SaveMapPosition(lon, lat, -1);
}

void CMapView::OnLButtonDownVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) {
  CFrameLinks& links = frame_.Links();
  links.HideMenus();
  pressResult_ = 0;
  if (palette_ == kSelfLocation) {
    links.SetSelfLocationPosition(lon, lat);
    return;
  }
  if (links.IsRouteVisible()) {
    if (links.IsRouteSimulating()) return;
    if (links.IsRouteShown()) {
      // A press on a guide mark of the route is remembered, so that its
      // release counts as a click that opens the mark's guide.
      CVistrel::L cross = -1, junction = -1;
      if (vistrel_.SearchCrossPointByLonlat(lon, lat, &cross, &junction) > 0) {
        pressLon_ = lon;
        pressLat_ = lat;
      }
    }
    if (frame_.GetOnlineFlag() == 1 && links.PrepareAddRoutePoint(lon, lat)) pressPoint_ = POINT{x, y};
    return;
  }
  if (links.IsMeasureVisible()) {
    if (links.AddMeasurePoint(lon, lat, false)) {
      pressPoint_ = POINT{x, y};
      lastMeasurePoint_ = POINT{x, y};
    }
    return;
  }
  if (links.IsMailLinkVisible()) {
    // A point without a search-result icon is named by the address of its
    // position when online; the answer mails it (weather_telop.cpp).
    const int kind = links.MailLinkKind();
    const std::string icon = kind >= 3 ? vistrel_.GetIconString(lon, lat) : std::string();
    if (kind >= 3 && icon.empty() && frame_.GetOnlineFlag() == 1) {
      LookUpMailAddress(lon, lat);
    } else {
      links.MailLinkPoint(lon, lat, icon);
    }
    return;
  }
  if (palette_ == kPrint) return;
  if (favoriteMode_ != 0 && (favoriteMode_ & (kMemo | kMoving)) == 0 && links.IconChoicePending()) {
    // The icon window still waits for its choice: the map takes no click,
    // except that an icon change from the item menu takes the position.
    if ((favoriteMode_ & kChanging) != 0 && iconChangeFromMenu_) {
      const std::string icon = links.ChosenIconNumber();
      vistrel_.SetTempIcon(static_cast<std::int16_t>(std::atoi(icon.c_str())), lon, lat);
      links.SetIconDialogPosition(lon, lat);
      vistrel_.SetCursorMode(cursor_mode::kNormal);
      iconChangeFromMenu_ = false;
    }
    return;
  }
  if ((favoriteMode_ & kRegistering) != 0 && (favoriteMode_ & kMemo) != 0) {
    const RECT control = plat::ctl::GetWindowRect(vistrel_.GetSafeHwnd());
    StartNewMemo(lon, lat, ScreenToClient(POINT{control.left + x, control.top + y}));
    return;
  }
  if ((favoriteMode_ & kMoving) != 0 && (favoriteMode_ & kMemo) == 0 && newMemo_ == nullptr) {
    // A favourite or imported point being moved (a memo moves with its
    // pop-up) takes the clicked position.
    links.MoveEditedPoint(lon, lat);
    selectedImport_.clear();
    selectedFavourite_ = 0;
    vistrel_.UpdateMap(0, 0, 0.0, 0.0);
    favoriteMode_ &= ~kMoving;
    EndItemIconWindow();
    return;
  }
  if ((favoriteMode_ & kRegistering) != 0 && (favoriteMode_ & kMemo) == 0) {
    // A new favourite is placed with the chosen icon where the map was clicked.
    const std::string icon = links.ChosenIconNumber();
    if (icon.empty() || icon == "-1") return;
    vistrel_.SetCursorMode(cursor_mode::kNormal);
    vistrel_.SetTempIcon(static_cast<std::int16_t>(std::atoi(icon.c_str())), lon, lat);
    links.PlaceNewFavourite(lon, lat);
    vistrel_.UpdateMap(lon, lat, -1.0, -1.0);
    if (iconChangeFromMenu_) {
      iconChangeFromMenu_ = false;
      palette_ = kNone;
      frame_.RunToolButton(kRegist, 5);
    }
    return;
  }
  if ((favoriteMode_ & kRegistering) == 0) {
    selectedImport_.clear();
    selectedFavourite_ = 0;
    pressLon_ = lon;
    pressLat_ = lat;
    pressPoint_ = POINT{x, y};
    if (vistrel_.GetScale() > kSelectScaleLimit) return;
    CVistrel::L editable = 0, iconExists = 0;
    selectedImport_ = vistrel_.SearchFigureID3(lon, lat, &editable, &iconExists);
    if (!selectedImport_.empty()) return;
    CVistrel::L figure = 0, mark = 0, memo = 0, figLon = 0, figLat = 0;
    // The control answers 0 for a hit; a data number below 1 is none.
    vistrel_.SearchFigureID2(lon, lat, &figure, &mark, &memo, &figLon, &figLat);
    if (figure > 0) {
      selectedFavourite_ = figure;
      if (memo != 0) memoFlag_ = true;
    }
  }
}

// The keys go where the person works now: into the memo being written,
// into the register panel of a favourite being changed, else to the map.
void CMapView::FocusAfterClick() {
  if ((favoriteMode_ & favourite_mode::kMemo) != 0 && newMemo_ != nullptr && newMemo_->Handle() != 0) {
    newMemo_->Edit().SetFocus();
  } else if ((favoriteMode_ & favourite_mode::kChanging) != 0) {
    if (plat::Window* regist = frame_.Links().PaletteWindow(kRegist)) regist->SetFocus();
  } else {
    vistrel_.SetFocus();
  }
}

void CMapView::OnLButtonUpVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) {
  CFrameLinks& links = frame_.Links();
  const bool click = lon == pressLon_ && lat == pressLat_;
  pressLon_ = pressLat_ = -1;
  links.SetLatLonPage(vistrel_.GetLongitude(), vistrel_.GetLatitude());
  const bool routeOpen = links.IsRouteVisible();
  if (routeOpen && !links.IsRouteSimulating()) links.RefreshRoutePoints();
  if (click && !routeOpen) {
    if (!selectedImport_.empty()) {
      links.ShowImportDetail(selectedImport_);
      selectedImport_.clear();
    } else if (selectedFavourite_ != 0) {
      const RECT control = plat::ctl::GetWindowRect(vistrel_.GetSafeHwnd());
      RequestFavoriteDetail(selectedFavourite_, ScreenToClient(POINT{control.left + x, control.top + y}));
      pressResult_ = 1;
    }
  }
  if (click && routeOpen && links.IsRouteShown()) {
    CVistrel::L cross = -1, junction = -1;
    if (vistrel_.SearchCrossPointByLonlat(lon, lat, &cross, &junction) > 0) {
      // The crossing's number, or the junction's when no crossing (-1) is
      // there; shown with the kind the control reports for that point.
      const CVistrel::L number = cross != -1 ? cross : junction;
      CVistrel::L kind = 0, icon = 0, mode = 0;
      std::string text, caption;
      if (number != -1 &&
          vistrel_.GetRouteGuideInformationEx(number, vistrel_.GetExecMode(), &kind, &text, &caption, &icon, &mode) != 0) {
        links.ShowRouteGuidePoint(static_cast<int>(kind), static_cast<int>(number));
        pressResult_ = 2;
      }
    }
  }
  const bool toolOpen = palette_ == kPrint || palette_ == kSelfLocation || palette_ == kRegist || routeOpen ||
                        links.IsMailLinkVisible() || links.IsMeasureVisible();
  if (click && !toolOpen && pressResult_ == 0) {
    const std::string address = IconAddress(vistrel_.GetIconString(lon, lat));
    if (!address.empty()) ShowDetailPreview(address, true);
  }
  FocusAfterClick();
  if (palette_ == kSelfLocation) {
    links.SetSelfLocationPosition(lon, lat);
    vistrel_.SetTempIcon(2001, lon, lat);
  }
  // The guide point this click showed takes the focus.
  if (pressResult_ == 2) links.FocusRouteGuidePopup();
}

void CMapView::OnLButtonDblClkVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) {
  CFrameLinks& links = frame_.Links();
  if (links.IsRouteVisible()) {
    if (frame_.GetOnlineFlag() == 1 && links.HasRoutePoints()) links.SearchRoute();
    return;
  }
  if (!links.IsMeasureVisible()) return;
  if (std::abs(x - lastMeasurePoint_.x) > kMeasureEndSlack || std::abs(y - lastMeasurePoint_.y) > kMeasureEndSlack)
    links.AddMeasurePoint(lon, lat, true);
  links.FinishMeasure();
}

void CMapView::OnRButtonDownVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) {
  SetFocus();
  rightPoint_ = POINT{x, y};
  rightLon_ = lon;
  rightLat_ = lat;
}

void CMapView::OnKeyUpExVistrel(std::int32_t ch, std::int32_t) {
  if (ch != 27 || palette_ != kSelfLocation) return;
  vistrel_.SetCursorMode(cursor_mode::kNormal);
  frame_.Links().CloseSelfLocation();
  palette_ = kNone;
}

void CMapView::OnCursorMoveVistrel(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
  CFrameLinks& links = frame_.Links();
  const std::vector<CFrameLinks::GroupMember> members = links.GroupMembers();
  const CFrameLinks::GroupMember* found = nullptr;
  for (const auto& m : members) {
    CVistrel::L wx = 0, wy = 0;
    vistrel_.CalcLonlatToWindow(m.lon, m.lat, &wx, &wy);
    if (std::abs(wx - x) < kMemberPopupRange && std::abs(wy - y) < kMemberPopupRange) found = &m;
  }
  if (found == nullptr || !links.IsGroupWindowVisible()) {
    vistrel_.SetMemberPopupInfo(-1, -1, "");
    return;
  }
  int refLon = 0, refLat = 0;
  links.GroupReference(&refLon, &refLat);
  const double metres = Points2Dist(refLon, refLat, found->lon, found->lat);
  // Whatever the user's locale: a point before the decimal.
  char distance[48] = {};
  if (metres <= 1000.0) {
    std::snprintf(distance, sizeof distance, "%dm", static_cast<int>(metres));
  } else {
    char* end = std::to_chars(distance, distance + 40, metres * 0.001, std::chars_format::fixed, 1).ptr;
    std::memcpy(end, "km", 3);
  }
  int t[6] = {};
  std::string when;
  if (std::sscanf(found->time.c_str(), "%4d-%2d-%2d-%2d-%2d-%2d", &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]) == 6) {
    std::string pattern = "%d年%d月%d日%d時%d分%d秒"_sj;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), t[0], t[1], t[2], t[3], t[4], t[5]);
    when = buffer;
  }
  const std::string text = found->name + " (" + distance + ")\r\n" + when + "\r\n" + found->message;
  vistrel_.SetMemberPopupInfo(found->lon, found->lat, text);
}

void CMapView::OnSelChangedVicsSymbolVistrel() { frame_.Links().UpdateTrafficTicker(); }
