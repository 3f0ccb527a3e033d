// The imported-data keyword page: up to two keywords, the genres and
// sub-genres of the points found as a tree with check marks, and the points
// of the checked sub-genre.
#include <cstdio>
#include <algorithm>
#include <set>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/import_pages.h"
#include "app/ui/controls/keyword_combo_keys.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace import_ids;

namespace {
constexpr int kCheckedImportImage = 1, kUncheckedImportImage = 2;
constexpr int kImportKeywordKind = 6;  // the keyword history of this page
constexpr int kUnknownImportGenreIcon = 2017;  // the icon of a genre the genre list lacks
}  // namespace

CImportKeywordPage::CImportKeywordPage(HWND parent, CMyBoxPalette& palette)
    : CImportListPage(kImportKeywordPageTemplate, parent, palette, kKeywordList) {
  BindControl(kKeywordTitle, &title_);
  BindControl(kKeyword, &keyword_);
  BindControl(kSearch, &search_);
  BindControl(kGenreTree, &tree_);
  BindControl(kSplitter, &splitter_);
  splitter_.SetPanes(&tree_, &list_);
}

CImportKeywordPage::~CImportKeywordPage() {
  // group_ points into groups_, so it is reset before the records go.
  group_ = nullptr;
  groups_.clear();
}

bool CImportKeywordPage::OnInitDialog() {
  CImportListPage::OnInitDialog();
  tree_.SetStyle(kIconTreeFitRoom);  // room for the genre icons each item has; no dragging
  tree_.SetStateImages(MyBoxStateImages(), 16);
  plat::ctl::SetInputMethodOnFocus(keyword_.Handle(), true);
  plat::ctl::SetInputMethodOnFocus(PageEdit().Handle(), false);
  // A click on the state image counts as a click and can uncheck a sub-genre. A toggle by key
  // passes false, so a checked sub-genre stays checked and its first page is loaded again.
  tree_.onStateClick = [this](HTREEITEM item) { CheckGroup(item, true); };
  tree_.onToggle = [this] { CheckGroup(tree_.GetSelectedItem(), !tree_.toggledByKey); };
  keyword_.ResetContent();
  for (const std::string& entry : palette_.Host().KeywordHistory(kImportKeywordKind)) keyword_.AddString(entry);
  ResetCaptions();
  keyword_.SetWindowText("");
  // The keyword starts out empty; EnableSearchForText turns the button on once there is something
  // to search for.
  search_.Enable(false);
  return true;
}

bool CImportKeywordPage::IsChecked(HTREEITEM item) const {
  return item != 0 && (tree_.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == kCheckedImportImage;
}

void CImportKeywordPage::ResetCaptions() { ClearCountTexts(); }

// Walks exactly two levels, genres and their sub-genres. Genre items are left alone, since only
// sub-genres carry a check mark.
void CImportKeywordPage::UncheckAll() {
  for (HTREEITEM genre = tree_.GetRootItem(); genre != 0; genre = tree_.GetNextSiblingItem(genre))
    for (HTREEITEM sub = tree_.GetChildItem(genre); sub != 0; sub = tree_.GetNextSiblingItem(sub))
      tree_.SetItemState(sub, IndexToStateImageMask(kUncheckedImportImage), TVIS_STATEIMAGEMASK);
}

// Empties the whole result. The tree items hold addresses of records in groups_, so the items are
// deleted and group_ is reset before the records are cleared.
void CImportKeywordPage::Clear() {
  ResetCaptions();
  UncheckAll();
  DropRows();
  count_ = 0;
  tree_.DeleteAllItems();
  group_ = nullptr;
  groups_.clear();
}

// Runs a search from the typed text. An empty keyword leaves the earlier result on show, while any
// other text clears it first, so a search refused for too many keywords also ends with an empty
// page.
void CImportKeywordPage::OnSearch() {
  const std::string typed = keyword_.GetWindowText();
  if (typed.empty()) {
    search_.Enable(false);
    return;
  }
  Clear();
  const std::string reduced = ReduceKeyword(typed);
  // Keywords are counted by the spaces between them after ReduceKeyword: "a b" has one space and
  // passes, "a b c" has two and is refused.
  if (std::count(reduced.begin(), reduced.end(), ' ') > 1) {
    char message[128];
    std::snprintf(message, sizeof message, "検索キーワードは、%dつまでしか指定できません。"_sj, 2);
    palette_.Host().ShowMessage(message, MB_OK | MB_ICONWARNING);
    keyword_.SetFocus();
    return;
  }
  keyword_.SetWindowText(reduced);
  // FillGenreTree puts this text into the history, so it has to be set before that call.
  lastKeyword_ = reduced;
  CImportManager* manager = Manager();
  int groups = 0;
  if (manager != nullptr && manager->SearchGenreByKeyword(reduced.c_str(), &groups) == 0) {
    FillGenreTree(groups);
    // By now FillGenreTree has copied the groups into groups_, and the tree points at those
    // copies.
    manager->ClearStoreResults();
    plat::Application::ProcessPendingEvents();
  }
}

// Turns n groups into a two-level tree. A genre item is added whenever the genre differs from the
// previous group's, so groups of one genre must arrive next to each other: genres A, A, B give
// item A with two sub-genres and item B with one.
void CImportKeywordPage::FillGenreTree(int n) {
  CImportManager* manager = Manager();
  HTREEITEM genreItem = 0;
  const tagSIMPORTGROUPDATA* previous = nullptr;
  for (int g = 0; g < n; ++g) {
    tagSIMPORTGROUPDATA record{};
    if (manager->GetKeywordGroup(g, &record) != 0) break;
    groups_.push_back(record);
    // The address of this record goes into the tree item and into previous, so groups_ must not
    // move its elements while it grows.
    tagSIMPORTGROUPDATA& kept = groups_.back();
    if (previous == nullptr || fav::FieldView(previous->genre) != fav::FieldView(kept.genre)) {
      const std::string name(fav::FieldView(kept.genre));
      int icon = kUnknownImportGenreIcon;
      // The icon is set again on failure, so the fallback holds whatever the call left in the
      // variable.
      if (manager->GetGenreIconNoByName(name.c_str(), &icon) != 0) icon = kUnknownImportGenreIcon;
      genreItem = InsertGenreItem(tree_, "　　"_sj + name, icon, nullptr, 0, TVI_ROOT);
    }
    InsertGenreItem(tree_, fav::FieldView(kept.subGenre), 0, &kept, kUncheckedImportImage, genreItem);
    previous = &kept;
  }
  // Expanding waits until the sub-genres are in, because a tree item without children cannot be
  // expanded.
  for (HTREEITEM genre = tree_.GetRootItem(); genre != 0; genre = tree_.GetNextSiblingItem(genre))
    tree_.Expand(genre, TVE_EXPAND);
  // Only a keyword that found something enters the history. Refilling the combo box empties it
  // first, so the keyword is written back afterwards.
  if (!groups_.empty() && !lastKeyword_.empty()) {
    palette_.Host().AddKeywordHistory(kImportKeywordKind, lastKeyword_);
    keyword_.ResetContent();
    for (const std::string& entry : palette_.Host().KeywordHistory(kImportKeywordKind)) keyword_.AddString(entry);
    keyword_.SetWindowText(lastKeyword_);
  }
  if (groups_.empty()) {
    // This item has neither a parent nor a group, which is how CheckGroup knows to ignore it.
    tree_.InsertItem("キーワードを含むデータはありません。"_sj);
    palette_.Button(mybox_ids::kDelete).Enable(false);
  }
}

// Moves the single check mark to the given sub-genre and loads its first page. With byClick, a
// sub-genre that was already checked is unchecked instead, leaving no rows, no group and the
// buttons in the state for no selection.
void CImportKeywordPage::CheckGroup(HTREEITEM item, bool byClick) {
  // Only sub-genre items carry a group; genre and message items do nothing.
  if (item == 0 || tree_.GetParentItem(item) == 0 || tree_.GetItemUserData(item) == nullptr) return;
  // Read before UncheckAll wipes the mark that decides between checking and unchecking.
  const bool wasChecked = IsChecked(item);
  tree_.SelectItem(item);
  DropRows();
  count_ = 0;
  group_ = nullptr;
  UncheckAll();
  if (byClick) {
    ResetCaptions();
    PageEdit().SetWindowText("1");
  }
  if (byClick && wasChecked) {
    UpdatePageControls();
    palette_.EnableImportButtons(0);
    return;
  }
  tree_.SetItemState(item, IndexToStateImageMask(kCheckedImportImage), TVIS_STATEIMAGEMASK);
  // Fetch reads the group from group_, so it has to be set before FillPage.
  group_ = static_cast<const tagSIMPORTGROUPDATA*>(tree_.GetItemUserData(item));
  FillPage(1);
}

// Reads one page of the checked sub-genre. The total is set to zero first and filled by the
// manager, so FillPage takes its new count_ from here; with no group, or after a failed read, the
// page comes out empty with a count of 0.
void CImportKeywordPage::Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) {
  CImportManager* manager = Manager();
  *total = 0;
  if (manager == nullptr || group_ == nullptr) return;
  int copied = 0;
  if (manager->GetKeywordPage(group_, start, n, total, &copied, out) != 0) {
    out->clear();
    *total = 0;
  }
}

// Unlike the base version, this one shows a count of 0 too, so a search without hits still says
// so. Only the page count is hidden then, as there are no pages to number.
void CImportKeywordPage::UpdateCountTexts() {
  caption_.SetText("検索結果："_sj);
  char text[32];
  std::snprintf(text, sizeof text, "%d ", count_);
  countText_.SetText((std::string(text) + "件"_sj).c_str());
  caption_.ShowWindow(true);
  countText_.ShowWindow(true);
  if (count_ > 0) {
    std::snprintf(text, sizeof text, "/%d ", PageCount());
    pageCount_.SetText((std::string(text) + "ﾍﾟｰｼﾞ"_sj).c_str());
    pageCount_.ShowWindow(true);
  } else {
    pageCount_.ShowWindow(false);
  }
}

void CImportKeywordPage::AfterFill(int rows) {
  UpdateCountTexts();
  // The message row stores 0 as its item data, so RowRecord gives null for it and the selection
  // state and id list skip it. It appears only when the total is 0 as well, not when a page merely
  // came back empty.
  if (rows == 0 && count_ == 0)
    list_.SetItemData(list_.AddString("該当するお気に入りデータがありません。"_sj), 0);
}

// Takes a comma-separated id list such as "12,15,20" and counts the rows of the current page that
// are not in it. That count decides whether the page is shown again or given up for the one
// before. A null or empty list changes nothing.
void CImportKeywordPage::RemoveDeletedItems(const char* ids) {
  if (ids == nullptr || *ids == '\0') return;
  // The transparent comparison lets count() look up a string view without building a string for
  // each row.
  std::set<std::string, std::less<>> gone;
  std::string_view rest(ids);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Without a further comma, substr gets npos as its length and takes the rest of the text as
    // the last id.
    gone.emplace(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  int remaining = 0;
  for (int row = 0; row < list_.GetCount(); ++row)
    if (const tagSIMPORTLISTDATA* r = RowRecord(row); r != nullptr && !gone.count(fav::FieldView(r->pointId)))
      ++remaining;
  // The rows' records are destroyed here, so the survivors had to be counted before.
  DropRows();
  if (remaining > 0) return ShowPage();
  if (page_ <= 1) {
    list_.SetItemData(list_.AddString("　"_sj), 0);
    count_ = 0;
    // The count, the pages and the palette's buttons say that no point is left.
    UpdateCountTexts();
    UpdatePageControls();
    palette_.EnableImportButtons(0);
    return;
  }
  // Nothing is left on this page, so the page before it is shown: from page 3 back to page 2.
  --page_;
  ShowPage();
}

// Replaces one point's record with the manager's current one. The row argument is only checked
// against the list's range; the record itself is looked up by id. Every path returns 0.
int CImportKeywordPage::RefreshItem(const char* id, int row) {
  CImportManager* manager = Manager();
  if (id == nullptr || row < 0 || row >= list_.GetCount() || manager == nullptr) return 0;
  tagSIMPORTLISTDATA fresh{};
  if (manager->GetListItem(id, &fresh) != 0) return 0;
  // The record is overwritten in place, so the address kept in the row's item data stays good.
  for (int i = 0; i < list_.GetCount(); ++i) {
    tagSIMPORTLISTDATA* r = RowRecord(i);
    if (r != nullptr && fav::FieldView(r->pointId) == id) {
      *r = fresh;
      break;
    }
  }
  list_.Invalidate(true);
  return 0;
}

// The search button is enabled when the text holds anything besides ASCII spaces. With trimBoth
// the text comes from the selected list entry, because at CBN_SELCHANGE the edit part of a combo
// box does not show the new choice yet.
void CImportKeywordPage::EnableSearchForText(bool trimBoth) {
  std::string text;
  if (trimBoth) {
    const int sel = keyword_.GetCurSel();
    text = sel >= 0 ? keyword_.GetLBText(sel) : std::string();
  } else {
    text = keyword_.GetWindowText();
  }
  const std::size_t first = text.find_first_not_of(' ');
  search_.Enable(first != std::string::npos);
}

// The combo box keys come first; what they consume never reaches the base page's handling of
// Delete and Enter.
bool CImportKeywordPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (KeywordComboKeys(keyword_, search_, msg, [this] { OnSearch(); })) return true;
  return CImportListPage::PreTranslateMessage(msg);
}

bool CImportKeywordPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kSearch && code == BN_CLICKED) {
    OnSearch();
    return true;
  }
  if (id == kKeyword && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
    EnableSearchForText(code == CBN_SELCHANGE);
    return true;
  }
  return CImportListPage::OnCommand(wParam, lParam);
}

// Tree and list share the page's height change.
void CImportKeywordPage::LayoutList(int cx, int listBottom) {
  splitter_.LayoutPanes(5, cx - 5, 0, cx, listBottom, true);
}
