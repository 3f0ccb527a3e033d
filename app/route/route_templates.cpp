/*
 * Describes the controls of the search page and the conditions pane as item tables and registers
 * each table under its template number. RegisterRouteTemplates is the entry point and does the
 * work once per process; it has to run before a pane is created from either template. Positions
 * are relative to the pane, and an id needs to be unique just within its own template: 1492 is the
 * toll list in one and the point list in the other.
 */
#include "app/route/route_templates.h"

#include <mutex>

#include "app/route/route_condition_page.h"
#include "app/route/route_search_page.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/date_time_picker.h"
#include "platform/controls/list_box.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using dlgstyle::kVisible;
// LBS_NOTIFY makes a list report selections and double clicks to its pane; without it the pane
// would not hear of them.
constexpr std::uint32_t kList = kVisible | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP;
// Owner-drawn rows that keep no strings (each row points at its record or line).
constexpr std::uint32_t kDrawnList = kList | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT;

void RegisterSearchPage() {
  using namespace route_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(172, 176);
  // The rows fit the 172 by 176 pane: the guide list ends at 110, the toll list at 172. The
  // walking note lies over the guide list and lacks kVisible, so it starts hidden and must be
  // shown by code.
  t.items = {
      Item("Button", kFold, "▲"_sj, kVisible | WS_TABSTOP, 158, 1, 13, 11),
      Item("Static", kSearchCaption, " ルート詳細情報"_sj, kVisible, 0, 1, 157, 11),
      Item("Static", kGuideLabel, "案内情報:"_sj, kVisible, 4, 16, 80, 9),
      Item("ListBox", kGuideList, "", kDrawnList, 4, 26, 164, 84),
      Item("Static", kTollLabel, "料金詳細:"_sj, kVisible, 4, 114, 80, 9),
      Item("ListBox", kTollList, "", kDrawnList, 4, 124, 164, 48),
      Item("Static", kWalkNote, "徒歩ルートの場合は表示されません。"_sj, 0, 1, 40, 170, 9),
  };
  plat::dlg::RegisterDialogTemplate(kRouteSearchTemplate, t);
}

// Declared ahead because the definition comes after its caller.
void RegisterConditionPane();

}  // namespace

void RegisterRouteTemplates() {
  static std::once_flag once;
  // Later calls do nothing, and a caller on another thread waits until the first registration is
  // complete.
  std::call_once(once, [] {
    RegisterSearchPage();
    RegisterConditionPane();
  });
}

namespace {

void RegisterConditionPane() {
  using namespace route_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(172, 192);
  // Item order sets the Tab order and the radio groups, not the place on screen: the traffic
  // controls come first although they sit at the bottom, from 152 down. WS_GROUP on kTrafficNow
  // opens a group and the one on kDate ends it, so choosing one of the two traffic buttons clears
  // the other and leaves kCar and kWalk alone. Keep these marks in place when moving items. The
  // combo boxes' height of 80 includes the dropped list, which is why it overlaps the rows below.
  t.items = {
      Item("Button", kFold, "▲"_sj, kVisible | WS_TABSTOP, 158, 1, 13, 11),
      Item("Static", kCondCaption, " 検索条件の設定"_sj, kVisible, 0, 1, 157, 11),
      Item("Button", kTraffic, "渋滞情報を反映したルート（ｵﾌﾟｼｮﾝｻｰﾋﾞｽ）"_sj, kVisible | BS_AUTOCHECKBOX | WS_TABSTOP, 4, 152, 164,
           10),
      Item("Button", kTrafficNow, "現在の渋滞情報"_sj, kVisible | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 4, 164, 78,
           10),
      Item("Button", kTrafficFuture, "未来の渋滞予測"_sj, kVisible | BS_AUTORADIOBUTTON, 86, 164, 78, 10),
      Item("SysDateTimePick32", kDate, "", kVisible | WS_TABSTOP | WS_GROUP | DTS_SHORTDATEFORMAT, 14, 176, 70, 12),
      Item("SysDateTimePick32", kTime, "", kVisible | WS_TABSTOP | DTS_TIMEFORMAT, 88, 176, 40, 12),
      Item("Static", kModeLabel, "移動手段:"_sj, kVisible, 4, 16, 40, 9),
      Item("Button", kCar, "車"_sj, kVisible | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 44, 15, 22, 10),
      Item("ComboBox", kVehicle, "", dlgstyle::kCombo, 68, 14, 56, 80),
      Item("Button", kWalk, "徒歩"_sj, kVisible | BS_AUTORADIOBUTTON | WS_TABSTOP, 130, 15, 30, 10),
      // The group of the two radio buttons (with the vehicle class between them) ends here.
      Item("Static", kPriorityLabel, "ルートの引き方:"_sj, kVisible | WS_GROUP, 4, 30, 66, 9),
      Item("ComboBox", kPriority, "", dlgstyle::kCombo, 70, 28, 100, 80),
      Item("Button", kSmartIc, "スマートICを利用する"_sj, kVisible | BS_AUTOCHECKBOX | WS_TABSTOP, 4, 44, 120, 10),
      Item("Static", kPointLabel, "ルート情報:"_sj, kVisible, 4, 58, 80, 9),
      Item("ListBox", kPointList, "", kDrawnList, 4, 68, 120, 80),
      Item("Button", kReEdit, "再編集"_sj, kVisible | WS_TABSTOP, 128, 68, 40, 10),
      Item("Button", kUp, "↑上移動"_sj, kVisible | WS_TABSTOP, 128, 79, 40, 10),
      Item("Button", kDown, "↓下移動"_sj, kVisible | WS_TABSTOP, 128, 90, 40, 10),
      Item("Button", kDelete, "1件削除"_sj, kVisible | WS_TABSTOP, 128, 101, 40, 10),
      Item("Button", kReverse, "全て逆順"_sj, kVisible | WS_TABSTOP, 128, 112, 40, 10),
  };
  plat::dlg::RegisterDialogTemplate(kRouteConditionTemplate, t);
}

}  // namespace
