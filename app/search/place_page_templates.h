// The dialog templates of the place-search pages (zip code, facility,
// nearby, station, MapCode, latitude/longitude). Registered with the
// palette's templates, before the palette is made.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog/dialog_template.h"

void RegisterPlacePageTemplates();

// Template pieces the place and phone-directory pages share (dialog units).
namespace searchpage {

// The caption "検索結果：" and the counter "0 件" in a row at y.
void AddResultCaption(std::vector<plat::dlg::DialogItemTemplate>& items, int caption, int count, int y);
// The paging row at the bottom: 前の50件, 次の50件, クリア and 地図表示.
void AddPagingRow(std::vector<plat::dlg::DialogItemTemplate>& items, int prev, int next, int clear, int show);

// A page of one entry: the prompt, the mark before the entry, the entry
// with its 検索 button, the result caption row, the list and the paging row.
struct EntryPageIds {
  int prompt, mark, entry, search, caption, count, list, prev, next, clear, show;
};
plat::dlg::DialogTemplate EntryPageTemplate(const EntryPageIds& ids, const std::string& prompt, const std::string& mark);

// A nearby page: the method and value combos with their units, the tree of
// what to look for, the splitter bar, the result caption row, the result
// tree and the 再検索, クリア and 地図表示 row.
struct NearPageIds {
  int methodCaption, methodCombo, valueCombo, countUnit, metreUnit, tree, splitter, caption, count, resultTree,
      research, clear, show;
};
plat::dlg::DialogTemplate NearPageTemplate(const NearPageIds& ids);

}  // namespace searchpage
