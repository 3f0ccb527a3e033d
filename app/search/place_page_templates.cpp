// Templates of the zip code (152), facility (153), nearby (199), station
// (201), MapCode (240) and latitude/longitude (247) pages. The positions
// are the first layout; the pages lay their controls out again at every
// size change, except the MapCode and latitude/longitude pages, whose rows
// keep these places and so fit the narrowest palette (277-pixel pages).
#include "app/search/place_page_templates.h"

#include "app/search/facility_search_page.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/station_search_page.h"
#include "app/search/zip_search_page.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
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

// The ids are matched to the members of EntryPageIds by position, so their order here must follow
// that structure.
void RegisterZipPage() {
  using namespace zip_ids;
  plat::dlg::RegisterDialogTemplate(
      kZipPageTemplate, EntryPageTemplate({kInstruction, kMark, kEntry, kSearchButton, kCaption, kCountText, kList,
                                           kPrevButton, kNextButton, kClearButton, kShowButton},
                                          "郵便番号を半角で７桁入力して下さい"_sj, "〒"_sj));
}

// The row ends at 132 + 48 = 180 of the 230 units of width. The combo's height of 120 includes its
// dropped list, not just the closed box. The slightly different tops of 20, 18 and 17 allow for
// the different heights of label, combo and button.
void RegisterMapCodePage() {
  using namespace mapcode_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Static", kInstruction, "マップコードを半角で入力してください。"_sj, kVisible, 4, 4, 200, 10),
      Item("Static", kLabel, "マップコード"_sj, kVisible, 4, 20, 58, 10),
      Item("ComboBox", kEntry, "", kEntryCombo, 64, 18, 64, 120),
      Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 132, 17, 48, 14),
  };
  plat::dlg::RegisterDialogTemplate(kMapCodePageTemplate, t);
}

void RegisterLatLonPage() {
  using namespace latlon_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Static", kInstruction, "経緯度を半角で入力して下さい"_sj, kVisible, 4, 4, 200, 10),
      Item("Static", kLonCaption, "経度"_sj, kVisible, 4, 22, 20, 10),
      Item("Static", kLatCaption, "緯度"_sj, kVisible, 4, 40, 20, 10),
  };
  const char* signs[4] = {"°"_sj, "′"_sj, "．"_sj, "″"_sj};
  // Degrees, minutes, seconds and hundredths of each row, each box followed by its sign.
  const int xs[4] = {26, 60, 88, 116};
  const int widths[4] = {22, 16, 16, 16};
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 4; ++i) {
      // Row 0 is the longitude and row 1 the latitude, matching the captions at 22 and 40, which
      // stand 2 units below the box tops of 20 and 38.
      const int y = 20 + row * 18;
      // kBoxes and kSigns hold four ids for the longitude, then four for the latitude. Row 1, i =
      // 2 takes kBoxes[6] at (88, 38) and puts its sign at (105, 40). Items are added in tab
      // order, so Tab runs along the first row before the second.
      t.items.push_back(Item("Edit", kBoxes[row * 4 + i], "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                             xs[i], y, widths[i], 12));
      t.items.push_back(Item("Static", kSigns[row * 4 + i], signs[i], kVisible, xs[i] + widths[i] + 1, y + 2, 10, 10));
    }
  t.items.push_back(Item("Button", kCopyButton, "コピー"_sj, kSkinButton, 84, 56, 40, 14));
  t.items.push_back(Item("Button", kShowButton, "地図表示"_sj, kSkinButton, 128, 56, 48, 14));
  plat::dlg::RegisterDialogTemplate(kLatLonPageTemplate, t);
}

// The two trees share one rectangle, and the matched tree starts hidden for want of kVisible. The
// radio items are hidden as well: they have the form of the placeholders that ReplaceRadio takes,
// which copies their place, text, WS_GROUP and WS_TABSTOP.
void RegisterFacilityPage() {
  using namespace facility_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Button", kNameRadio, "名称"_sj, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 4, 40, 10),
      Item("Button", kGenreRadio, "ジャンルから検索"_sj, BS_AUTORADIOBUTTON, 48, 4, 90, 10),
      Item("ComboBox", kKeywordCombo, "", kEntryCombo, 4, 17, 176, 120),
      Item("Button", kSearchButton, "検索"_sj, kSkinButton, 184, 16, 40, 14),
      Item("SysTreeView32", kMatchedTree, "", kTreeStyle, 4, 34, 222, 100),
      Item("SysTreeView32", kGenreTree, "", kVisible | kTreeStyle, 4, 34, 222, 100),
      Item("Static", kSplitter, "", kVisible, 0, 136, 230, 4),
  };
  // 2 units under the splitter, which ends at 140; the list follows 2 units under the caption row,
  // at 154.
  AddResultCaption(t.items, kCaption, kCountText, 142);
  t.items.push_back(Item("ListBox", kList, "", kGridList, 4, 154, 222, 108));
  AddPagingRow(t.items, kPrevButton, kNextButton, kClearButton, kShowButton);
  plat::dlg::RegisterDialogTemplate(kFacilityPageTemplate, t);
}

// The list and the tree share one rectangle; the list is visible at first through kGridList and
// the tree is not. The metre unit starts hidden over the count unit, which agrees with method 0
// that NearCombos::Fill selects. The caption row stands below the list here, at 254.
void RegisterStationPage() {
  using namespace station_ids;
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Button", kNameRadio, "名称"_sj, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 4, 40, 10),
      Item("Button", kAroundRadio, "周辺"_sj, BS_AUTORADIOBUTTON, 48, 4, 40, 10),
      Item("ComboBox", kKeywordCombo, "", kEntryCombo, 4, 17, 176, 120),
      Item("ComboBox", kMethodCombo, "", kListCombo, 4, 34, 50, 60),
      Item("ComboBox", kValueCombo, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 58, 34, 50, 120),
      Item("Static", kCountUnit, "件"_sj, kVisible, 110, 36, 12, 10),
      Item("Static", kMetreUnit, "ｍ"_sj, 0, 110, 36, 12, 10),
      Item("Button", kSearchButton, "検索"_sj, kSkinButton, 184, 16, 40, 14),
      Item("ListBox", kList, "", kGridList, 4, 52, 222, 196),
      Item("SysTreeView32", kTree, "", kTreeStyle, 4, 52, 222, 196),
  };
  AddResultCaption(t.items, kCaption, kCountText, 254);
  AddPagingRow(t.items, kPrevButton, kNextButton, kClearButton, kShowButton);
  plat::dlg::RegisterDialogTemplate(kStationPageTemplate, t);
}

// As on the zip code page, the ids are matched by position, here to the members of NearPageIds.
void RegisterNearPage() {
  using namespace near_ids;
  plat::dlg::RegisterDialogTemplate(
      kNearPageTemplate,
      NearPageTemplate({kMethodCaption, kMethodCombo, kValueCombo, kCountUnit, kMetreUnit, kGenreTree, kSplitter,
                        kCaption, kCountText, kResultTree, kResearchButton, kClearButton, kShowButton}));
}

}  // namespace

namespace searchpage {

// The caller gives the row's height on the page, as the row stands above the results on some pages
// and below them on another. The count starts at 66, 2 units after the caption's end, and is 150
// wide to leave room for longer texts.
void AddResultCaption(std::vector<plat::dlg::DialogItemTemplate>& items, int caption, int count, int y) {
  items.push_back(Item("Static", caption, "検索結果："_sj, kVisible, 4, y, 60, 10));
  items.push_back(Item("Static", count, "0 件"_sj, kVisible, 66, y, 150, 10));
}

// Appends to the items, so a call after the list has been added puts these buttons behind it in
// the tab order. The row ends at 190 across and 284 down, inside the 230 by 300 page.
void AddPagingRow(std::vector<plat::dlg::DialogItemTemplate>& items, int prev, int next, int clear, int show) {
  items.push_back(Item("Button", prev, "前の50件"_sj, kSkinButton, 4, 270, 44, 14));
  items.push_back(Item("Button", next, "次の50件"_sj, kSkinButton, 50, 270, 44, 14));
  items.push_back(Item("Button", clear, "クリア"_sj, kSkinButton, 98, 270, 44, 14));
  items.push_back(Item("Button", show, "地図表示"_sj, kSkinButton, 146, 270, 44, 14));
}

// Builds the template without registering it, so a page supplies its own ids and texts and
// registers the result under its own template id. The list runs from 48, 2 units under the caption
// row, to 262, which leaves 8 units above the buttons.
DialogTemplate EntryPageTemplate(const EntryPageIds& ids, const std::string& prompt, const std::string& mark) {
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Static", ids.prompt, prompt, kVisible, 4, 4, 200, 10),
      Item("Static", ids.mark, mark, kVisible, 4, 20, 10, 10),
      Item("ComboBox", ids.entry, "", kEntryCombo, 16, 18, 110, 120),
      Item("Button", ids.search, "検索"_sj, kSkinButton, 132, 17, 40, 14),
  };
  AddResultCaption(t.items, ids.caption, ids.count, 36);
  t.items.push_back(Item("ListBox", ids.list, "", kGridList, 4, 48, 222, 214));
  AddPagingRow(t.items, ids.prev, ids.next, ids.clear, ids.show);
  return t;
}

// Unlike the facility page, both trees are visible together, one on each side of the splitter. The
// rows are stacked with gaps of 2: the upper tree ends at 130, the splitter spans 132 to 136, the
// caption starts at 138 and the result tree at 150. The metre unit starts hidden in the count
// unit's place.
DialogTemplate NearPageTemplate(const NearPageIds& ids) {
  DialogTemplate t = plat::dlg::ChildTemplate(230, 300);
  t.items = {
      Item("Static", ids.methodCaption, "方法"_sj, kVisible, 4, 6, 20, 10),
      Item("ComboBox", ids.methodCombo, "", kListCombo, 26, 4, 50, 60),
      Item("ComboBox", ids.valueCombo, "", kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 80, 4, 50, 120),
      Item("Static", ids.countUnit, "件"_sj, kVisible, 132, 6, 12, 10),
      Item("Static", ids.metreUnit, "ｍ"_sj, 0, 132, 6, 12, 10),
      Item("SysTreeView32", ids.tree, "", kVisible | kTreeStyle, 4, 20, 222, 110),
      Item("Static", ids.splitter, "", kVisible, 0, 132, 230, 4),
  };
  AddResultCaption(t.items, ids.caption, ids.count, 138);
  t.items.push_back(Item("SysTreeView32", ids.resultTree, "", kVisible | kTreeStyle, 4, 150, 222, 112));
  t.items.push_back(Item("Button", ids.research, "再検索"_sj, kSkinButton, 4, 270, 44, 14));
  t.items.push_back(Item("Button", ids.clear, "クリア"_sj, kSkinButton, 50, 270, 44, 14));
  t.items.push_back(Item("Button", ids.show, "地図表示"_sj, kSkinButton, 98, 270, 44, 14));
  return t;
}

}  // namespace searchpage

// Must run before one of these pages is created from its template.
void RegisterPlacePageTemplates() {
  RegisterNearPage();
  RegisterFacilityPage();
  RegisterStationPage();
  RegisterZipPage();
  RegisterMapCodePage();
  RegisterLatLonPage();
}
