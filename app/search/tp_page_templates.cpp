// Templates of the phone-directory pages: by name (338), nearby (339)
// and by number (340). The positions
// are the first layout; the pages lay their controls out again at every
// size change.
#include "app/search/tp_page_templates.h"

#include "app/search/place_page_templates.h"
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
  // The ids are matched to the helper's controls by position, so their order here ties each number
  // to its control; swapping two would swap their places.
  plat::dlg::RegisterDialogTemplate(
      kTPTelPageTemplate, EntryPageTemplate({kPrompt, kMark, kNumber, kSearchButton, kCaption, kCountText, kList,
                                             kPrevButton, kNextButton, kClearButton, kShowButton},
                                            "電話番号を半角で入力して下さい"_sj, "℡"_sj));
}

void RegisterNamePage() {
  using namespace tpname_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  // WS_GROUP on the first radio button opens the group that the next two join, so ticking one
  // unticks the others; the three must stay together with the flag on the first. The two trees
  // share the rectangle 4, 52, 222, 90 and only the genre tree starts visible, so showing one
  // means hiding the other.
  t.items = {
      Item("Button", kFacilityRadio, "施設名"_sj, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 4, 44, 10),
      Item("Button", kBusinessRadio, "業種名"_sj, BS_AUTORADIOBUTTON, 52, 4, 44, 10),
      Item("Button", kListRadio, "業種一覧"_sj, BS_AUTORADIOBUTTON, 100, 4, 52, 10),
      Item("ComboBox", kFacilityCombo, "", kEntryCombo, 4, 17, 176, 120),
      Item("Button", kSearchButton, "検索"_sj, kSkinButton, 184, 16, 40, 14),
      Item("ComboBox", kBusinessCombo, "", kEntryCombo, 4, 34, 176, 120),
      Item("Button", kFilterButton, "検索"_sj, kSkinButton, 184, 33, 40, 14),
      Item("SysTreeView32", kMatchTree, "", kTreeStyle, 4, 52, 222, 90),
      Item("SysTreeView32", kGenreTree, "", kVisible | kTreeStyle, 4, 52, 222, 90),
      Item("Static", kSplitter, "", kVisible | SS_CENTER, 0, 144, 230, 4),
  };
  // The rows are stacked by hand: the bar covers 144 to 148, the caption row starts at 150 and the
  // list runs from 162 to 262, leaving 38 of the 300 units below it.
  AddResultCaption(t.items, kCaption, kCountText, 150);
  t.items.push_back(Item("ListBox", kList, "", kGridList, 4, 162, 222, 100));
  AddPagingRow(t.items, kPrevButton, kNextButton, kClearButton, kShowButton);
  plat::dlg::RegisterDialogTemplate(kTPNamePageTemplate, t);
}

void RegisterTpNearPage() {
  using namespace tpnear_ids;
  plat::dlg::RegisterDialogTemplate(
      kTPNearPageTemplate,
      NearPageTemplate({kMethodCaption, kMethodCombo, kValueCombo, kCountUnit, kMetreUnit, kKindTree, kSplitter,
                        kCaption, kCountText, kResultTree, kResearchButton, kClearButton, kShowButton}));
}

}  // namespace

// A page passes only its template number to CSkinDlg, so these registrations must come before a
// page is created.
void RegisterTPPageTemplates() {
  RegisterNamePage();
  RegisterTpNearPage();
  RegisterTelPage();
}
