// The favourites keyword page: genres holding favourites that match one or
// two keywords, and the matching favourites of the checked sub-genre.
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/favorites/store/local_contents.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/palette/page_layout.h"
#include "app/ui/controls/keyword_combo_keys.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace mybox_ids;

namespace {
// Stored in bits 12 to 15 of the item state, so checked is 0x1000 and unchecked 0x2000.
constexpr int kCheckedImage = 1, kUncheckedImage = 2;
constexpr int kKeywordKind = 5;  // the keyword history of this page
}  // namespace

CMyBoxKeywordPage::CMyBoxKeywordPage(HWND parent, CMyBoxPalette& palette)
    : CSkinDlg(kMyBoxKeywordPageTemplate, parent), palette_(palette) {
  BindControl(kKeywordCaption, &caption_);
  BindControl(kKeywordBox, &keyword_);
  BindControl(kSearch, &search_);
  BindControl(kKeywordTree, &tree_);
  BindControl(kSplitter, &splitter_);
  splitter_.SetPanes(&tree_, &list_);
  BindControl(kKeywordList, &list_);
  BindControl(kResultCaption, &result_);
  BindControl(kResultCount, &count_);
}

CMyBoxKeywordPage::~CMyBoxKeywordPage() {
  list_.ResetItems();
  rows_.clear();
  genres_.clear();
  Destroy();
}

bool CMyBoxKeywordPage::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus(keyword_.Handle(), true);
  tree_.SetStyle(kIconTreeFitRoom);  // room for the genre icons each item has; no dragging
  tree_.SetStateImages(MyBoxStateImages(), 16);
  tree_.onStateClick = [this](HTREEITEM item) { ChooseSubGenre(item, true); };
  // The second argument says whether the mouse was used. The tree sets toggledByKey just before it
  // calls back, so a double click arrives as true, and Space or Right as false.
  tree_.onToggle = [this] { ChooseSubGenre(tree_.GetSelectedItem(), !tree_.toggledByKey); };
  FillHistory();
  ResetCaptions(false);
  keyword_.SetWindowText("");
  search_.Enable(false);
  return true;
}

// Resetting a combo box also empties its edit field, so a caller that wants to keep the typed text
// must set it again afterwards, as FillGenreTree does.
void CMyBoxKeywordPage::FillHistory() {
  keyword_.ResetContent();
  for (const std::string& entry : palette_.Host().KeywordHistory(kKeywordKind)) keyword_.AddString(entry);
}

bool CMyBoxKeywordPage::IsChecked(HTREEITEM item) const {
  return item != 0 && (tree_.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == kCheckedImage;
}

void CMyBoxKeywordPage::UncheckAll() {
  for (HTREEITEM genre = tree_.GetRootItem(); genre != 0; genre = tree_.GetNextSiblingItem(genre))
    for (HTREEITEM sub = tree_.GetChildItem(genre); sub != 0; sub = tree_.GetNextSiblingItem(sub))
      tree_.SetItemState(sub, IndexToStateImageMask(kUncheckedImage), TVIS_STATEIMAGEMASK);
}

// Also puts the search button back to "検索". That caption is more than a label: OnSearch reads it
// to decide between starting and stopping.
void CMyBoxKeywordPage::ResetCaptions(bool keepChecks) {
  result_.SetText("");
  count_.SetText("");
  search_.SetWindowText("検索"_sj);
  if (!keepChecks) UncheckAll();
}

void CMyBoxKeywordPage::ClearResults() {
  // The list goes first, as its rows point into rows_.
  list_.ResetItems();
  rows_.clear();
  resultCount = 0;
  if (palette_.Host().IsSessionValid()) palette_.EnableSingleItemButtons(false);
}

// The sub-genre items point into genres_, so the tree is emptied before the records are freed.
void CMyBoxKeywordPage::ClearGenreRecords() {
  tree_.DeleteAllItems();
  genres_.clear();
}

void CMyBoxKeywordPage::OnSearch() {
  // The button's caption is the search state: "中止" means a search is running, and this press stops
  // it.
  if (search_.GetWindowText() == "中止"_sj) {
    palette_.EndSearch();
    palette_.StopSearchTimer();
    waiting = false;
    search_.SetWindowText("検索"_sj);
    count_.SetText("");
    return;
  }
  const std::string typed = keyword_.GetWindowText();
  if (typed.empty()) {
    search_.Enable(false);
    return;
  }
  ClearResults();
  ClearGenreRecords();
  const std::string reduced = ReduceKeyword(typed);
  // Counts spaces as word separators: "a b" has one and passes, "a b c" has two and is refused.
  // The old results are already cleared by then, but lastKeyword_ keeps its former value.
  if (std::count(reduced.begin(), reduced.end(), ' ') >= 2) {
    char message[128];
    std::snprintf(message, sizeof message, "検索キーワードは、%dつまでしか指定できません。"_sj, 2);
    palette_.Host().ShowMessage(message, MB_OK | MB_ICONWARNING);
    keyword_.SetFocus();
    return;
  }
  keyword_.SetWindowText(reduced);
  // Kept apart from the edit field, so that a sub-genre chosen later is searched with the keyword
  // the tree was built from, even if the user has typed something else since.
  lastKeyword_ = reduced;
  if (palette_.SearchKeywordGenres(reduced.c_str())) {
    // Set before the pending events run, so that if FillGenreTree is called among them, its "検索"
    // is the caption that remains.
    search_.SetWindowText("中止"_sj);
    plat::Application::ProcessPendingEvents();
  }
}

void CMyBoxKeywordPage::FillGenreTree(CLocalContents& store) {
  ClearGenreRecords();
  const int n = store.ResultCount();
  int shown = 0;
  for (int i = 0; i < n; ++i) {
    tagSMYBOXGENRE genre{};
    // The first result that cannot be read ends the loop; the genres added so far stay in the
    // tree.
    if (store.GetGenreResult(i, &genre) != 1) break;
    const std::string_view code = FieldText(genre.gnrcd);
    // These two genres are left out and not counted, so a result made up only of them shows the
    // "nothing found" message.
    if (code == kOwnPositionGenre || code == kSavedRouteGenre) continue;
    ++shown;
    const HTREEITEM top =
        InsertGenreItem(tree_, "　　"_sj + std::string(FieldText(genre.name)), IconCode(genre.mkid), nullptr, 0, TVI_ROOT);
    for (int k = 0; k < genre.subCount && genre.subgenres != nullptr; ++k) {
      // The item gets the address of this copy, so it does not depend on the store's result.
      // Elements of genres_ must therefore keep their addresses while more are added.
      genres_.push_back(genre.subgenres[k]);
      InsertGenreItem(tree_, FieldText(genres_.back().name), IconCode(genres_.back().mkid), &genres_.back(),
                      kUncheckedImage, top);
    }
    tree_.Expand(top, TVE_EXPAND);
  }
  // Only a keyword that found something enters the history. The edit field is filled again because
  // FillHistory has just emptied it.
  if (shown > 0 && !lastKeyword_.empty()) {
    palette_.Host().AddKeywordHistory(kKeywordKind, lastKeyword_);
    FillHistory();
    keyword_.SetWindowText(lastKeyword_);
  }
  if (shown == 0) {
    // Inserted at the top level without a parent, so ChooseSubGenre treats it like a genre and
    // never searches for it.
    tree_.InsertItem("キーワードを含むお気に入りはありません。"_sj);
    palette_.Button(kDelete).Enable(false);
  }
  search_.SetWindowText("検索"_sj);
}

void CMyBoxKeywordPage::ChooseSubGenre(HTREEITEM item, bool byClick) {
  if (item == 0) return;
  const bool subGenre = tree_.GetParentItem(item) != 0;
  // Space and Right arrow act on sub-genres only; a double click on a genre
  // clears the list and stops there.
  if (!subGenre && !byClick) return;
  // Must be read before ResetCaptions(false), which unchecks the sub-genres.
  const bool wasChecked = IsChecked(item);
  tree_.SelectItem(item);
  ClearResults();
  ResetCaptions(false);
  if (!subGenre) return;
  // A click on the checked sub-genre leaves it unchecked and ends the search. A key press on it
  // instead goes on, checks it again and repeats the search.
  if (byClick && wasChecked) {
    palette_.EnableItemButtons(false);
    if (palette_.Host().IsOnline()) palette_.EnableOrganize(true);
    palette_.EndSearch();
    waiting = false;
    return;
  }
  tree_.SetItemState(item, IndexToStateImageMask(kCheckedImage), TVIS_STATEIMAGEMASK);
  const auto* record = static_cast<const tagSMYBOXSUBGENRE*>(tree_.GetItemUserData(item));
  if (record == nullptr) {
    palette_.Host().ShowMessage("ジャンル情報の取得に失敗しました。"_sj, MB_OK);
    return;
  }
  const std::string genre(FieldText(record->gnrcd)), sub(FieldText(record->subgnr));
  palette_.SearchKeywordItems(genre.c_str(), sub.c_str(), lastKeyword_.c_str());
  waiting = true;
}

// The row points at the stored copy in rows_. RemoveDeletedItems and RefreshItem work on those
// copies, not on the record passed in.
int CMyBoxKeywordPage::AddResultItem(const tagSMYBOXDATA& record) {
  rows_.push_back(record);
  const int row = list_.AddString(MyBoxResultRowText(record));
  list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&rows_.back()));
  return row;
}

void CMyBoxKeywordPage::ShowResultCount(int count) {
  result_.SetText("検索結果："_sj);
  count_.SetText((std::to_string(count) + " 件"_sj).c_str());
  if (count == 0) list_.SetItemData(list_.AddString("該当するお気に入りデータがありません。"_sj), 0);
}

// Takes data numbers separated by commas: "12,7" removes the records numbered 12 and 7. They are
// compared as text with std::to_string, so an entry with leading zeros or spaces matches nothing.
// An empty string changes nothing.
void CMyBoxKeywordPage::RemoveDeletedItems(const std::string& dtnos) {
  if (dtnos.empty()) return;
  std::set<std::string, std::less<>> gone;
  std::string_view rest(dtnos);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    gone.emplace(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  rows_.remove_if([&](const tagSMYBOXDATA& r) { return gone.count(std::to_string(r.dtno)) != 0; });
  list_.ResetItems();
  palette_.EnableSingleItemButtons(true);
  // The list is rebuilt from the remaining records, so row indexes change and each new row is tied
  // to its record again.
  for (tagSMYBOXDATA& r : rows_) list_.SetItemData(list_.AddString(MyBoxResultRowText(r)), reinterpret_cast<std::uintptr_t>(&r));
  resultCount = static_cast<int>(rows_.size());
  count_.SetText((std::to_string(resultCount) + " 件"_sj).c_str());
  if (!rows_.empty()) {
    // Selecting a row from code sends no LBN_SELCHANGE, which is why the single-item buttons are
    // enabled directly above.
    list_.SetSel(0, true);
    return;
  }
  palette_.EnableItemButtons(false);
  if (palette_.Host().IsOnline()) palette_.EnableOrganize(true);
  // The blank row has null data, so it does not count as a favourite.
  list_.SetItemData(list_.AddString("　"_sj), 0);
}

// The row number is only checked against the list's size; the record itself is found by dtno. If
// the store cannot supply it, the old record stays.
void CMyBoxKeywordPage::RefreshItem(std::int32_t dtno, int row) {
  CLocalContents* store = palette_.Host().Store();
  if (store == nullptr || row < 0 || row >= list_.GetCount()) return;
  tagSMYBOXDATA fresh{};
  if (store->GetObjectListItem(dtno, &fresh) != 1) return;
  for (tagSMYBOXDATA& r : rows_) {
    if (r.dtno != dtno) continue;
    // Overwritten in place, so the address held by the list row stays valid and a repaint is
    // enough.
    r = fresh;
    break;
  }
  list_.Invalidate(true);
}

bool CMyBoxKeywordPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  // The combo box keys get the first look at the message; what they handle goes no further.
  if (KeywordComboKeys(keyword_, search_, msg, [this] { OnSearch(); })) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.hwnd == tree_.Handle() && msg.wParam == VK_MULTIPLY) return true;
    if (msg.hwnd == list_.Handle() && msg.wParam == VK_DELETE) {
      palette_.PressButtonFor(kDelete, list_);
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CMyBoxKeywordPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kSearch && code == BN_CLICKED) {
    OnSearch();
    return true;
  }
  if (id == kKeywordBox && code == CBN_EDITCHANGE) {
    const std::string text = keyword_.GetWindowText();
    // Text made only of spaces and tabs keeps the button disabled.
    search_.Enable(text.find_first_not_of(" \t") != std::string::npos);
    return true;
  }
  if (id == kKeywordBox && code == CBN_SELCHANGE) {
    const int sel = keyword_.GetCurSel();
    // At CBN_SELCHANGE the edit field still holds the old text, so the chosen entry is read from
    // the list instead.
    const std::string text = sel >= 0 ? keyword_.GetLBText(sel) : std::string();
    search_.Enable(!ReduceKeyword(text).empty());
    return true;
  }
  if (id == kKeywordList && code == LBN_SELCHANGE) {
    if (palette_.Host().IsSessionValid())
      palette_.OnListSelection(list_.GetSelItems().size(), resultCount > 0);
    return true;
  }
  if (id == kKeywordList && code == LBN_DBLCLK) {
    const tagSMYBOXDATA* record = list_.RowRecord(list_.GetCurSel());
    if (!rows_.empty() && record != nullptr) palette_.CenterMapOnItem(record);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CMyBoxKeywordPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) return SizePage(*this, wParam, lParam, [this](int cx, int cy) { Layout(cx, cy); });
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// The caption and keyword rows stay at the top; the tree, the bar and the
// list below them share the page's height, all as wide as the page less 10
// pixels; the result texts at the bottom.
void CMyBoxKeywordPage::Layout(int cx, int cy) {
  if (list_.Handle() == 0) return;
  const int textTop = LayoutResultTexts(result_, count_, cx, cy);
  // At a page width of 300 the panes run from 5 to 295, which is 290 pixels wide, and end 2 pixels
  // above the result texts.
  splitter_.LayoutPanes(5, cx - 5, 5, cx - 5, textTop - 2, true);
}
