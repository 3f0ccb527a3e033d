/*
 * Builds the settings dialogs' templates in code and registers each under its numeric id, from
 * which the windows are later made. One function per dialog fills a DialogTemplate with its size
 * and a list of items, then hands it over. The ids in those lists are the ones the dialog classes
 * bind their controls to, so an item and its binding must change together.
 * RegisterSettingTemplates is the way in and has to run before any of these dialogs is created.
 */
#include "app/tools/setting_templates.h"

#include <mutex>

#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;
using namespace setting_ids;

using namespace dlgstyle;

void RegisterPalette() {
  DialogTemplate t = plat::dlg::ChildTemplate(150, 300);
  // After the style, the four numbers are x, y, width and height in dialog units. They are only a
  // starting layout for the tabs and the close button, which CSettingPalette::Layout places again
  // in pixels.
  t.items = {
      Item("SysTabControl32", kTabs, "", kVisible | WS_TABSTOP, 3, 8, 144, 288),
      Item("Button", IDCANCEL, "×"_sj, kPush, 138, 1, 10, 8),
      Item("Button", IDOK, "OK", kPush, 100, 1, 30, 8),
  };
  plat::dlg::RegisterDialogTemplate(kSettingPaletteTemplate, t);
}

void RegisterDisplayPage() {
  DialogTemplate t = plat::dlg::ChildTemplate(140, 282);
  // The two frames touch without overlapping: the first ends at 60 + 26 = 86, where the second
  // starts, and that one ends at 112, inside the group's 114. Title boxes are indented to 22 under
  // their icon box at 12. A combo box's height, 80 here, includes its dropped list. WS_GROUP
  // stands on the first radio button only, which makes the two exclude each other.
  t.items = {
      Item("Button", kDisplayGroup, "表示設定"_sj, kGroupBox, 4, 2, 132, 112),
      Item("Button", kCentreMark, "中心点マーク表示"_sj, kCheck, 10, 13, 120, 10),
      Item("Button", kBarScale, "バースケール表示"_sj, kCheck, 10, 25, 120, 10),
      Item("Button", kReadout, "経緯度表示"_sj, kCheck, 10, 37, 120, 10),
      Item("Button", kOneClick, "一発ボタン表示"_sj, kCheck, 10, 49, 120, 10),
      Item("Button", kFavouriteFrame, "", kGroupBox, 8, 60, 124, 26),
      Item("Button", kFavouriteIcons, "お気に入りアイコンを表示"_sj, kCheck, 12, 64, 116, 10),
      Item("Button", kFavouriteTitles, "タイトルを表示する"_sj, kCheck, 22, 75, 106, 10),
      Item("Button", kImportFrame, "", kGroupBox, 8, 86, 124, 26),
      Item("Button", kImportIcons, "インポートアイコンを表示"_sj, kCheck, 12, 90, 116, 10),
      Item("Button", kImportTitles, "タイトルを表示する"_sj, kCheck, 22, 101, 106, 10),
      Item("Button", kNewsGroup, "パチンコ新着情報表示設定"_sj, kGroupBox, 4, 116, 132, 24),
      Item("Button", kNews, "起動時に新着情報を表示する"_sj, kCheck, 10, 127, 120, 10),
      Item("Button", kClipboardGroup, "クリップボード操作"_sj, kGroupBox, 4, 142, 132, 24),
      Item("Button", kCopyResults, "検索結果をコピーする"_sj, kCheck, 10, 153, 120, 10),
      Item("Button", kMapColourGroup, "地図表示色設定"_sj, kGroupBox, 4, 168, 132, 28),
      Item("ComboBox", kMapColourCombo, "", kCombo, 10, 179, 90, 80),
      Item("Button", kSkinGroup, "スキンファイル設定"_sj, kGroupBox, 4, 198, 132, 28),
      Item("ComboBox", kSkinCombo, "", kCombo, 10, 209, 80, 80),
      Item("Button", kApplySkin, "適用"_sj, kPush, 94, 209, 30, 12),
      Item("Button", kDragGroup, "地図の操作方法"_sj, kGroupBox, 4, 228, 132, 38),
      Item("Button", kDragToCursor, "カーソルの方向に移動する"_sj, kRadio | WS_GROUP | WS_TABSTOP, 10, 239, 120, 10),
      Item("Button", kDragGrab, "つまんで移動する"_sj, kRadio, 10, 251, 120, 10),
  };
  plat::dlg::RegisterDialogTemplate(kDisplaySettingTemplate, t);
}

void RegisterGeneralPage() {
  DialogTemplate t = plat::dlg::ChildTemplate(140, 282);
  // The rows from kHistoryLabel to kHistoryClear are given no visible style, so they are made
  // hidden but can still be found by id. The shown rows therefore jump from the phone group's end,
  // 136 + 38 = 174, to the buttons at 262. By its text, kReloginCache is the cache settings
  // button; kRelogin is the login one.
  t.items = {
      Item("Button", kBandGroup, "表示切替タイミング"_sj, kGroupBox, 4, 2, 132, 28),
      Item("ComboBox", kBandCombo, "", kCombo, 10, 13, 110, 80),
      Item("Button", kHomeGroup, "ホームポジション"_sj, kGroupBox, 4, 32, 132, 64),
      Item("Static", kHomeState, "登録されている"_sj, kVisible, 10, 43, 120, 9),
      Item("Static", kHomeLon, "経度："_sj, kVisible, 10, 54, 120, 9),
      Item("Static", kHomeLat, "緯度："_sj, kVisible, 10, 65, 120, 9),
      Item("Button", kGoHome, "ﾎｰﾑﾎﾟｼﾞｼｮﾝへ"_sj, kPush, 10, 78, 58, 12),
      Item("Button", kStoreHome, "現在地を登録"_sj, kPush, 72, 78, 58, 12),
      Item("Button", kNoticeGroup, "お知らせ設定"_sj, kGroupBox, 4, 98, 132, 36),
      Item("Button", kSeenNotices, "見たお知らせも表示する"_sj, kCheck, 10, 109, 120, 10),
      Item("Button", kGroupNews, "グループの新着情報を表示"_sj, kCheck, 10, 121, 120, 10),
      Item("Button", kPhoneGroup, "位置検索サービス"_sj, kGroupBox, 4, 136, 132, 38),
      Item("Static", kPhoneLabel, "電話番号履歴一覧"_sj, kVisible, 10, 147, 120, 9),
      Item("ComboBox", kPhoneCombo, "", kCombo, 10, 157, 88, 80),
      Item("Button", kPhoneErase, "消去"_sj, kPush, 102, 157, 28, 12),
      Item("Static", kHistoryLabel, "", 0, 10, 180, 40, 9),
      Item("Edit", kHomeNameEdit, "", WS_BORDER, 50, 180, 60, 12),
      Item("Button", kHistorySearch, "", 0, 112, 180, 20, 12),
      Item("Button", kHistoryCountGroup, "", BS_GROUPBOX, 4, 194, 132, 28),
      Item("ComboBox", kHistoryCountCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 205, 36, 80),
      Item("Button", kHistoryCountSet, "設定"_sj, 0, 48, 205, 28, 12),
      Item("Button", kHistoryClear, "検索履歴ｸﾘｱ"_sj, 0, 78, 205, 54, 12),
      Item("Button", kReloginCache, "キャッシュ設定"_sj, kPush, 4, 262, 60, 14),
      Item("Button", kRelogin, "再ログイン"_sj, kPush, 66, 262, 50, 14),
  };
  plat::dlg::RegisterDialogTemplate(kGeneralSettingTemplate, t);
}

// The only one of the four made as a popup with its own caption and system menu; the others start
// from ChildTemplate and live inside a parent window.
void RegisterCacheDialog() {
  DialogTemplate t;
  t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 220;
  t.cy = 112;
  t.caption = "キャッシュ設定"_sj;
  // The folder edit is read-only, so the path can't be typed, only changed through the button
  // beside it. The track bar has no visible style and starts hidden, in the space left of the size
  // edit.
  t.items = {
      Item("Button", kCacheGroup, "地図一時ファイルのフォルダ"_sj, kGroupBox, 6, 4, 208, 84),
      Item("Static", kCacheFolderLabel, "現在の場所："_sj, kVisible, 12, 16, 60, 9),
      Item("Edit", kCacheFolder, "", kVisible | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 12, 27, 150, 12),
      Item("Button", kCacheChangeFolder, "場所の変更"_sj, kPush, 166, 27, 44, 12),
      Item("Static", kCacheSizeLabel, "使用するディスク領域："_sj, kVisible, 12, 45, 100, 9),
      Item("msctls_trackbar32", kCacheTrack, "", 0, 12, 56, 110, 14),
      Item("Edit", kCacheSize, "", kVisible | WS_BORDER | WS_TABSTOP, 126, 57, 24, 12),
      Item("Static", kCacheMb, "ＭＢ"_sj, kVisible, 152, 59, 18, 9),
      Item("Button", kCacheClear, "キャッシュクリア"_sj, kPush, 12, 72, 64, 12),
      Item("Button", IDOK, "OK", kVisible | BS_DEFPUSHBUTTON | WS_TABSTOP, 112, 94, 48, 14),
      Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, kPush, 164, 94, 48, 14),
  };
  plat::dlg::RegisterDialogTemplate(kCacheSettingTemplate, t);
}

}  // namespace

// Can be called again and again, from several threads too: call_once lets one caller register
// while others wait. If a registration throws, the flag stays unset and the next call starts over.
void RegisterSettingTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPalette();
    RegisterDisplayPage();
    RegisterGeneralPage();
    RegisterCacheDialog();
  });
}
