// The imported-data file page: the imported files as a tree, at most one
// of them opened, and the points of the opened file.
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/import_pages.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace import_ids;

namespace {
// The tree control keeps an item's state image number in bits 12 to 15 of its state, so IsOpened
// shifts the masked state right by 12: opened reads back as 1, closed as 2.
constexpr int kOpenedImage = 1, kClosedImage = 2;

// Cuts after the last separator of either kind: "C:\data\a.csv" gives "a.csv", and a path without
// one comes back whole. The view points into the caller's text, so AddFile copies it into a
// string.
std::string_view BaseName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}
}  // namespace

CImportFilePage::CImportFilePage(HWND parent, CMyBoxPalette& palette)
    : CImportListPage(kImportFilePageTemplate, parent, palette, kList) {
  BindControl(kFileTitle, &title_);
  BindControl(kFileTree, &tree_);
  BindControl(kSplitter, &splitter_);
  splitter_.SetPanes(&tree_, &list_);
}

bool CImportFilePage::OnInitDialog() {
  CImportListPage::OnInitDialog();
  tree_.SetStateImages(MyBoxStateImages(), 16);
  tree_.onStateClick = [this](HTREEITEM item) { ToggleItem(item); };
  // Nothing may be selected when this runs; ToggleItem then gets 0 and returns.
  tree_.onToggle = [this] { ToggleItem(tree_.GetSelectedItem()); };
  return true;
}

bool CImportFilePage::IsOpened(HTREEITEM item) const {
  return item != 0 && (tree_.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == kOpenedImage;
}

void CImportFilePage::SetOpened(HTREEITEM item, bool opened) {
  tree_.SetItemState(item, IndexToStateImageMask(opened ? kOpenedImage : kClosedImage), TVIS_STATEIMAGEMASK);
}

HTREEITEM CImportFilePage::FindFile(std::string_view name) const {
  for (HTREEITEM item = tree_.GetRootItem(); item != 0; item = tree_.GetNextSiblingItem(item))
    if (tree_.GetItemText(item) == name) return item;
  return 0;
}

// Takes off every opened mark together with the rows and the count, but leaves openedFile_ alone.
// OpenItem relies on the count being 0 from here on when its search fails.
void CImportFilePage::CloseAllItems() {
  for (HTREEITEM item = tree_.GetRootItem(); item != 0; item = tree_.GetNextSiblingItem(item))
    if (IsOpened(item)) SetOpened(item, false);
  ClearCountTexts();
  DropRows();
  count_ = 0;
}

void CImportFilePage::AddFile(const char* path, bool open) {
  if (path == nullptr) return;
  const std::string name(BaseName(path));
  // A file imported again replaced its earlier points in the store: it
  // keeps its one item, and shows its new points when it is opened.
  if (const HTREEITEM known = FindFile(name); known != 0) {
    // The opened file is loaded again even without the open flag, because the rows on show were
    // copied from its earlier points.
    if (open || name == openedFile_) OpenItem(known);
    return;
  }
  const HTREEITEM item = tree_.InsertItem(TVIF_TEXT | TVIF_STATE, name, 0, 0, IndexToStateImageMask(kClosedImage),
                                          TVIS_STATEIMAGEMASK, 0, TVI_ROOT, TVI_LAST);
  if (open && item != 0) OpenItem(item);
}

void CImportFilePage::ToggleItem(HTREEITEM item) {
  if (item == 0) return;
  if (IsOpened(item)) return CloseItem(item);
  OpenItem(item);
}

// Closing an item that is not the opened file changes only its mark. For the opened file the rows,
// the manager's file list, the count and the page go as well, and the palette's buttons drop to
// the state for no selection.
void CImportFilePage::CloseItem(HTREEITEM item) {
  SetOpened(item, false);
  if (tree_.GetItemText(item) != openedFile_) return;
  DropRows();
  if (CImportManager* manager = Manager()) manager->ClearFileList();
  openedFile_.clear();
  count_ = 0;
  page_ = 1;
  HideCountTexts();
  UpdatePageControls();
  if (SetsButtons()) palette_.EnableImportButtons(0);
}

// Closes everything first, which keeps at most one item opened, then searches by the item's text.
// SearchByOrigFileName returns 0 on success and gives the number of points, which must be in
// count_ before FillPage because Fetch uses it as its limit.
void CImportFilePage::OpenItem(HTREEITEM item) {
  CloseAllItems();
  SetOpened(item, true);
  openedFile_ = tree_.GetItemText(item);
  CImportManager* manager = Manager();
  int n = 0;
  if (manager != nullptr && manager->SearchByOrigFileName(openedFile_.c_str(), &n) == 0) {
    count_ = n;
    FillPage(1);
    manager->ClearStoreResults();
  } else {
    openedFile_.clear();
    UpdatePageControls();
  }
  UpdateCountTexts();
  list_.SetFocus();
  // FillPage may already have selected the row of pendingId_; the first row is only a fallback.
  if (list_.GetCount() > 0 && list_.GetSelItems().empty()) list_.SetSel(0, true);
  ReportSelection();
}

// Appends the stored files to the tree without emptying it, so callers delete the old items first.
// Without a manager n stays 0 and the loop never touches the pointer.
void CImportFilePage::ListFileNames() {
  CImportManager* manager = Manager();
  const int n = manager != nullptr ? manager->GetOrigFileList() : 0;
  if (n <= 0) HideCountTexts();
  bool found = false;
  // Runs from the last index down while inserting at the end, so the highest index lands at the
  // top.
  for (int i = n - 1; i >= 0; --i) {
    char name[260] = {};
    if (manager->GetOrigFileName(i, name) != 0) continue;
    const bool opened = !openedFile_.empty() && openedFile_ == name;
    found = found || opened;
    tree_.InsertItem(TVIF_TEXT | TVIF_STATE, name, 0, 0,
                     IndexToStateImageMask(opened ? kOpenedImage : kClosedImage), TVIS_STATEIMAGEMASK, 0, TVI_ROOT,
                     TVI_LAST);
  }
  // The remembered file is no longer in the store, so no item may count as opened.
  if (!found) openedFile_.clear();
}

void CImportFilePage::RebuildTree() {
  tree_.DeleteAllItems();
  ListFileNames();
}

// Rebuilds the tree and loads the opened file again, selecting the point with this id if it is on
// the first page. The name is copied first because openedFile_ is cleared; ListFileNames therefore
// inserts every item closed and OpenItem sets the mark.
void CImportFilePage::ShowFile(const char* id) {
  pendingId_ = id != nullptr ? id : "";
  const std::string remembered = openedFile_;
  tree_.DeleteAllItems();
  DropRows();
  count_ = 0;
  openedFile_.clear();
  ListFileNames();
  if (const HTREEITEM item = remembered.empty() ? 0 : FindFile(remembered)) OpenItem(item);
  // An id that was not met must not select a row in some later fill.
  pendingId_.clear();
}

// Returns the opened file's name, or an empty string when there is none. Mode 0 also removes the
// file's item and resets the page; other modes leave the page as it is.
std::string CImportFilePage::GetOpenedFile(int mode) {
  if (openedFile_.empty()) {
    DropRows();
    return {};
  }
  const std::string name = openedFile_;
  if (mode == 0) {
    if (const HTREEITEM item = FindFile(name)) tree_.DeleteItem(item);
    DropRows();
    openedFile_.clear();
    count_ = 0;
    page_ = 1;
    HideCountTexts();
    UpdatePageControls();
  }
  return name;
}

void CImportFilePage::Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) {
  CImportManager* manager = Manager();
  // The last page is cut at the total: with start 40, n 20 and a total of 45, items 40 to 44 are
  // read. The total is not changed here.
  const int end = std::min(*total, start + n);
  for (int i = start; manager != nullptr && i < end; ++i) {
    tagSIMPORTLISTDATA e{};
    // A failed read ends the page but keeps the entries already copied.
    if (manager->GetFileListItem(i, &e) != 0) break;
    out->push_back(e);
  }
}

// The tree keeps its height; the list takes the page's height change.
void CImportFilePage::LayoutList(int cx, int listBottom) {
  splitter_.LayoutPanes(5, cx - 5, 0, cx, listBottom, false);
}
