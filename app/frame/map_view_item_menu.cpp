// CMapView: the favourite-item menu. A right click released where it was
// pressed opens the menu with the item mode that fits what lies under the
// cursor (an imported point, a favourite, a memo or a search-result icon);
// the chosen item acts on that selection.
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "app/frame/map_view_buttons.h"
#include "app/frame/memo_text.h"
#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using namespace palette_code;
using namespace favourite_mode;

namespace {

constexpr int kItemMenuKind = 6;

enum Item { kEditMemo = 0, kChange = 1, kDetails = 2, kShowUrl = 3, kIcon = 4, kMove = 5, kDelete = 6, kAddFavourite = 7 };

}  // namespace

// The item menu at a right click released where it was pressed.
void CMapView::OnRButtonUpVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) {
  CFrameLinks& links = frame_.Links();
  links.SetLatLonPage(vistrel_.GetLongitude(), vistrel_.GetLatitude());
  CloseMemoPopups();
  links.HideMenus();
  menuFavourite_ = 0;
  menuMark_ = 0;
  menuIconPos_ = POINT{0, 0};
  resultRead_ = false;
  if ((favoriteMode_ & kMoving) == 0) menuImport_.clear();
  const bool samePlace = rightPoint_.x == x && rightPoint_.y == y && rightLon_ == lon && rightLat_ == lat;
  if (palette_ == kPrint || !samePlace || settings_.AppIni().Values().context == 0 || !links.HasItemMenu()) return;

  ItemUnderCursor item;
  item.overScaleLimit = vistrel_.GetScale() > kSelectScaleLimit;
  CVistrel::L editable = 0, ownIcon = 0;
  const std::string id = vistrel_.SearchFigureID3(lon, lat, &editable, &ownIcon);
  if (!item.overScaleLimit && !id.empty()) {
    item.import = true;
    item.editable = editable != 0;
    item.ownIcon = ownIcon != 0;
    item.importUrl = item.editable && links.ImportHasUrl(id);
    menuImport_ = id;
  } else {
    CVistrel::L figure = 0, mark = 0, memo = 0, figLon = 0, figLat = 0;
    // The control answers 0 for a hit; a data number below 1 is none.
    vistrel_.SearchFigureID2(lon, lat, &figure, &mark, &memo, &figLon, &figLat);
    if (figure > 0 && !item.overScaleLimit) {
      item.favourite = true;
      item.memo = memo != 0;
      menuFavourite_ = figure;
      menuMark_ = mark;
      menuIconPos_ = POINT{figLon, figLat};
      tagSMYBOXDETAIL record{};
      if (!item.memo && links.MapContents().FindQuietly(figure, &record)) item.favouriteUrl = record.url[0] != '\0';
    } else {
      const std::string icon = vistrel_.GetIconString(lon, lat);
      item.iconText = !icon.empty();
      resultRead_ = ReadIconText(icon, &menuResult_);
    }
  }
  itemMode_ = FavouriteItemMode(item);
  if (itemMode_ < 0) return;
  const RECT control = plat::ctl::GetWindowRect(vistrel_.GetSafeHwnd());
  links.ShowItemMenu(itemMode_, POINT{control.left + x, control.top + y});
  vistrel_.SetFocus();
}

int CMapView::OnSelectMenu(int kind, int item) {
  if (kind != kItemMenuKind) return 0;
  const bool favourite = menuFavourite_ != 0;
  const bool imported = !menuImport_.empty();
  if (item >= kEditMemo && item <= kIcon && !favourite && !imported) return -1;
  CFrameLinks& links = frame_.Links();
  vistrel_.SetTempIcon2(0, 0, 0, "");
  if (item == kAddFavourite && !links.CanAddFavourite()) {
    std::string text =
        "お気に入りのデータが %d件登録されました。\r\n新規登録モードを終了します。\r\n新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj;
    text.replace(text.find("%d"), 2, std::to_string(links.FavouriteLimit()));
    frame_.ShowMessageBox(text, MB_OK, Handle());
    return 0;
  }
  // The tools this conflicts with close first.
  if (links.IsRouteVisible()) frame_.RunToolButton(kRouteButton, 0);
  if (links.IsMeasureVisible()) frame_.RunToolButton(kMeasureButton, 0);
  if (palette_ == kRegist) {
    EndRegistMode();
    frame_.SetToolButtonState(palette_code::kRegist, 0);
    favoriteMode_ = 0;
  }
  if (telopShown_) ToggleWeatherTelop(0);
  if (links.IsMailLinkVisible()) ToggleMailLink(0);
  if (palette_ == kSelfLocation) ToggleSelfLocation();
  if (palette_ == kFavourites) reopenFavourites_ = true;
  links.ShowIconDialog(true);
  itemIconWindow_ = true;
  // The flags are this choice's: none is left from an earlier one.
  ClearMenuFlags();

  switch (item) {
    case kEditMemo:
    case kChange:
      if (item == kEditMemo) memoFlag_ = true;
      editFlag_ = true;
      vistrel_.UpdateMap(rightLon_, rightLat_, -1.0, -1.0);
      if (favourite) {
        if ((favoriteMode_ & kMoving) == 0) favoriteMode_ = kMemo | kChanging;
        RequestFavoriteDetail(menuFavourite_, rightPoint_);
      } else {
        links.EditImportData(menuImport_);
        menuImport_.clear();
      }
      break;
    case kDetails:
    case kShowUrl:
      // The details only: the favourite's detail page, without the
      // register mode.
      detailsFlag_ = true;
      if (item == kShowUrl) urlFlag_ = true;
      if (favourite) {
        RequestFavoriteDetail(menuFavourite_, rightPoint_);
      } else {
        links.ShowImportDetail(menuImport_);
        menuImport_.clear();
      }
      break;
    case kIcon:
      // The register tool opens for the item's icon, the column out of the
      // map's layout; the icon dialog starts from the item's icon.
      links.ResetIconDialog();
      iconChangeFromMenu_ = true;
      pendingIcon_ = -1;
      if (palette_ != kRegist) frame_.RunToolButton(kRegist, 5);
      links.SetIconTarget(favourite ? menuMark_ : 0, favourite ? std::string_view() : menuImport_, menuIconPos_);
      if (!favourite) {
        menuImport_.clear();
        editFlag_ = false;
      }
      menuIconPos_ = POINT{0, 0};
      break;
    case kMove:
      favoriteMode_ |= kMoving;
      vistrel_.SetCursorMode(cursor_mode::kMeasure);
      if (favourite) {
        RequestFavoriteDetail(menuFavourite_, rightPoint_);
      } else {
        links.EditImportData(menuImport_);
      }
      vistrel_.SetFocus();
      break;
    case kDelete:
      if (frame_.ShowMessageBox("削除してもよろしいですか？"_sjv, MB_OKCANCEL, Handle()) != IDOK) break;
      if (favourite) {
        favoriteMode_ |= kStoring;
        links.DeleteFavourite(menuFavourite_);
      } else if (imported) {
        links.DeleteImportFile(menuImport_);
        vistrel_.UpdateMap(0, 0, 0.0, 0.0);
      }
      break;
    case kAddFavourite:
      if (imported) {
        links.RegistImportAsMyBox(menuImport_);
      } else if (!favourite && resultRead_) {
        // A search result: a new favourite there, its icon still to place.
        links.OpenNewFavourite(menuResult_);
        vistrel_.UpdateMap(menuResult_.lon, menuResult_.lat, -1.0, -1.0);
        if (palette_ != kRegist) frame_.RunToolButton(kRegist, 5);
      }
      break;
    default:
      break;
  }
  return 0;
}
