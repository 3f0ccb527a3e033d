// Templates 134, 151 and 267: the positions here are the first layout; the
// palette and the pages lay their controls out again at every size change.
#include "app/search/search_templates.h"

#include <mutex>

#include "app/search/address_search_page.h"
#include "app/search/history_search_page.h"
#include "app/search/place_page_templates.h"
#include "app/search/search_palette.h"
#include "app/search/tp_page_templates.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_box.h"
#include "platform/controls/tab_ctrl.h"
#include "platform/controls/tree_view.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;

// The tab control ends at 238 by 358, two units inside the 240 by 360 palette. The combo's height
// of 200 includes its dropped-down list, not just the closed field.
void RegisterPalette() {
  using namespace palette_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(240, 360);
  t.items = {
      Item("Button", kClose, "×"_sj, kSkinButton, 228, 3, 10, 10),
      Item("Static", kRangeCaption, "検索範囲"_sj, kVisible, 4, 5, 38, 10),
      Item("ComboBox", kPrefectureCombo, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 44, 3, 70, 200),
      Item("SysTabControl32", kTabCtrl, "", kVisible | WS_TABSTOP | TCS_MULTILINE, 2, 18, 236, 340),
  };
  plat::dlg::RegisterDialogTemplate(kSearchPaletteTemplate, t);
}

void RegisterAddressPage() {
  using namespace address_ids;
  // Style shared by both trees. kVisible is left out so that it can be given to one of them alone,
  // and TVS_SHOWSELALWAYS keeps the selection marked while the focus is on another control.
  const std::uint32_t tree = WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  // The result tree and the list tree take the same rectangle and only the first starts visible.
  // The radio buttons start hidden as well; WS_GROUP on the first opens the group that the second
  // joins, so checking one clears the other.
  t.items = {
      Item("Button", kNameRadio, "名称"_sj, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 4, 40, 10),
      Item("Button", kListRadio, "リストから選択"_sj, BS_AUTORADIOBUTTON, 48, 4, 80, 10),
      Item("ComboBox", kKeywordCombo, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 4, 17,
           176, 120),
      Item("Button", kSearchButton, "検索"_sj, kSkinButton, 184, 16, 40, 14),
      Item("SysTreeView32", kAddressResultTreeId, "", kVisible | tree, 4, 34, 222, 210),
      Item("SysTreeView32", kAddressListTreeId, "", tree, 4, 34, 222, 210),
      Item("Static", kResultCaption, "検索結果："_sj, kVisible, 4, 250, 60, 10),
      Item("Static", kCountText, "0 件"_sj, kVisible, 66, 250, 120, 10),
      Item("Button", kPrevButton, "前の50件"_sj, kSkinButton, 4, 270, 50, 14),
      Item("Button", kNextButton, "次の50件"_sj, kSkinButton, 56, 270, 50, 14),
      Item("Button", kClearButton, "クリア"_sj, kSkinButton, 130, 270, 46, 14),
      Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 178, 270, 48, 14),
  };
  plat::dlg::RegisterDialogTemplate(kAddressPageTemplate, t);
}

void RegisterHistoryPage() {
  using namespace history_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  // An owner-drawn list of variable height asks its parent for each row's height and drawing.
  // LBS_EXTENDEDSEL lets several rows be selected with Shift and Ctrl, and LBS_NOINTEGRALHEIGHT
  // keeps the given height instead of shrinking the box to whole rows.
  t.items = {
      Item("ComboBox", kFilterCombo, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 4, 4, 100, 120),
      Item("ListBox", kList, "",
           kVisible | WS_TABSTOP | WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_EXTENDEDSEL |
               LBS_NOINTEGRALHEIGHT,
           4, 20, 222, 244),
      Item("Button", kDeleteButton, "削除"_sj, kSkinButton, 4, 270, 46, 14),
      Item("Button", kDeleteAllButton, "全て削除"_sj, kSkinButton, 54, 270, 50, 14),
      Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 178, 270, 48, 14),
  };
  plat::dlg::RegisterDialogTemplate(kHistoryPageTemplate, t);
}

}  // namespace

// The place and TP page templates are registered under the same flag, so one call covers them too.
// Further calls return without registering again, and a call that throws leaves the flag unset for
// the next one.
void RegisterSearchDialogTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPalette();
    RegisterAddressPage();
    RegisterHistoryPage();
    RegisterPlacePageTemplates();
    RegisterTPPageTemplates();
  });
}
