// Templates of the phone-directory pages: by name (338), nearby (339)
// and by number (340). The positions
// are the first layout; the pages lay their controls out again at every
// size change.
#include "app/search/tp_page_templates.h"

#include "app/search/tp_name_page.h"
#include "app/search/tp_near_page.h"
#include "app/search/tp_tel_page.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_box.h"
#include "platform/controls/tree_view.h"
#include "app/search/page_template_styles.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;
using namespace searchpage;

void RegisterTelPage() {
  using namespace tptel_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Static", kPrompt, "電話番号を半角で入力して下さい"_sj, kVisible, 4, 4, 200, 10),
      Item("Static", kMark, "℡"_sj, kVisible, 4, 20, 10, 10),
      Item("ComboBox", kNumber, "", kEntryCombo, 16, 18, 110, 120),
      Item("Button", kSearchButton, "検索"_sj, kSkinButton, 132, 17, 40, 14),
      Item("Static", kCaption, "検索結果："_sj, kVisible, 4, 36, 60, 10),
      Item("Static", kCountText, "0 件"_sj, kVisible, 66, 36, 150, 10),
      Item("ListBox", kList, "", kGridList, 4, 48, 222, 214),
      Item("Button", kPrevButton, "前の50件"_sj, kSkinButton, 4, 270, 44, 14),
      Item("Button", kNextButton, "次の50件"_sj, kSkinButton, 50, 270, 44, 14),
      Item("Button", kClearButton, "クリア"_sj, kSkinButton, 98, 270, 44, 14),
      Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 146, 270, 44, 14),
  };
  plat::dlg::RegisterDialogTemplate(kTPTelPageTemplate, t);
}

void RegisterNamePage() {
  using namespace tpname_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Button", kFacilityRadio, "施設名"_sj, BS_AUTORADIOBUTTON, 4, 4, 44, 10),
      Item("Button", kBusinessRadio, "業種名"_sj, BS_AUTORADIOBUTTON, 52, 4, 44, 10),
      Item("Button", kListRadio, "業種一覧"_sj, BS_AUTORADIOBUTTON, 100, 4, 52, 10),
      Item("ComboBox", kFacilityCombo, "", kEntryCombo, 4, 17, 176, 120),
      Item("Button", kSearchButton, "検索"_sj, kSkinButton, 184, 16, 40, 14),
      Item("ComboBox", kBusinessCombo, "", kEntryCombo, 4, 34, 176, 120),
      Item("Button", kFilterButton, "検索"_sj, kSkinButton, 184, 33, 40, 14),
      Item("SysTreeView32", kMatchTree, "", kTreeStyle, 4, 52, 222, 90),
      Item("SysTreeView32", kGenreTree, "", kVisible | kTreeStyle, 4, 52, 222, 90),
      Item("Static", kSplitter, "", kVisible | SS_CENTER, 0, 144, 230, 4),
      Item("Static", kCaption, "検索結果："_sj, kVisible, 4, 150, 60, 10),
      Item("Static", kCountText, "0 件"_sj, kVisible, 66, 150, 150, 10),
      Item("ListBox", kList, "", kGridList, 4, 162, 222, 100),
      Item("Button", kPrevButton, "前の50件"_sj, kSkinButton, 4, 270, 44, 14),
      Item("Button", kNextButton, "次の50件"_sj, kSkinButton, 50, 270, 44, 14),
      Item("Button", kClearButton, "クリア"_sj, kSkinButton, 98, 270, 44, 14),
      Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 146, 270, 44, 14),
  };
  plat::dlg::RegisterDialogTemplate(kTPNamePageTemplate, t);
}

void RegisterNearPage() {
  using namespace tpnear_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Static", kMethodCaption, "方法"_sj, kVisible, 4, 6, 20, 10),
      Item("ComboBox", kMethodCombo, "", kListCombo, 26, 4, 50, 60),
      Item("ComboBox", kValueCombo, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 80, 4, 50, 120),
      Item("Static", kCountUnit, "件"_sj, kVisible, 132, 6, 12, 10),
      Item("Static", kMetreUnit, "ｍ"_sj, 0, 132, 6, 12, 10),
      Item("SysTreeView32", kKindTree, "", kVisible | kTreeStyle, 4, 20, 222, 110),
      Item("Static", kSplitter, "", kVisible, 0, 132, 230, 4),
      Item("Static", kCaption, "検索結果："_sj, kVisible, 4, 138, 60, 10),
      Item("Static", kCountText, "0 件"_sj, kVisible, 66, 138, 150, 10),
      Item("SysTreeView32", kResultTree, "", kVisible | kTreeStyle, 4, 150, 222, 112),
      Item("Button", kResearchButton, "再検索"_sj, kSkinButton, 4, 270, 44, 14),
      Item("Button", kClearButton, "クリア"_sj, kSkinButton, 50, 270, 44, 14),
      Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 98, 270, 44, 14),
  };
  plat::dlg::RegisterDialogTemplate(kTPNearPageTemplate, t);
}

}  // namespace

void RegisterTPPageTemplates() {
  RegisterNamePage();
  RegisterNearPage();
  RegisterTelPage();
}
