// The favourites folder page: the user's folder tree, loaded lazily from the
// local contents store, above the favourites of the one open folder.
#include <cstdio>
#include <memory>

#include "platform/draw/dc.h"
#include "platform/draw/objects.h"
#include "platform/window/virtual_keys.h"

#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/palette/page_layout.h"
#include "app/ui/controls/small_images.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace mybox_ids;



namespace {

// State image indexes live in bits 12 to 15 of an item's state, so open is 0x1000 and closed is
// 0x2000. IsOpen shifts them back down by 12 to compare.
constexpr int kOpenImage = 1, kClosedImage = 2;
// The placeholder's text: what a node with children not loaded yet shows.
constexpr char kPlaceholderText[] = "Dummy";
// The placeholder's item data: it alone tells a placeholder from a folder.
const char kPlaceholderTag = 0;

LPARAM PlaceholderData() { return reinterpret_cast<LPARAM>(&kPlaceholderTag); }

// For the name "A" and a count of 3 the result is "A (3件)". The buffer holds only the bracket and
// the number, so a long name cannot be cut off by its size.
std::string CountedName(std::string_view name, int count) {
  char text[32];
  std::snprintf(text, sizeof text, " (%d", count);
  return std::string(name) + text + "件)"_sj;
}

}  // namespace

const plat::draw::Bitmap& MyBoxStateImages() { return SmallImageStates(); }

// The hit test comes before the base class handles the press, so the item is the one that was
// under the pointer even if that handling scrolls or changes the tree. The callback runs last,
// because it may change the tree itself.
template <class Tree>
void CStateClickTree<Tree>::OnLButtonDown(UINT flags, POINT pt) {
  UINT where = 0;
  const HTREEITEM item = this->HitTest(pt, &where);
  Tree::OnLButtonDown(flags, pt);
  if (item != 0 && where == TVHT_ONITEMSTATEICON && onStateClick) onStateClick(item);
}

template <class Tree>
void CStateClickTree<Tree>::OnLButtonDblClk(UINT flags, POINT pt) {
  UINT where = 0;
  const HTREEITEM item = this->HitTest(pt, &where);
  Tree::OnLButtonDblClk(flags, pt);
  // Cleared before the callback, since a handler may read it to tell a double click from a key. A
  // double click on the expand button is left to the base class and does not toggle.
  toggledByKey = false;
  if (item != 0 && where != TVHT_ONITEMBUTTON && onToggle) onToggle();
}

template <class Tree>
void CStateClickTree<Tree>::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  // Without an onToggle handler both keys fall through to the tree's own handling. With one, the
  // base class never sees them, so Right no longer expands an item by itself.
  if ((vk == VK_SPACE || vk == VK_RIGHT) && onToggle) {
    toggledByKey = true;
    return onToggle();
  }
  if (vk == VK_MULTIPLY) return;  // the tree does not expand every item
  Tree::OnKeyDown(vk, repeat, flags);
}

// The member bodies are in this source file, so a tree type used with CStateClickTree needs its
// own instantiation here, or its users fail to link.
template class CStateClickTree<plat::ctl::TreeView>;
template class CStateClickTree<CIconTree>;

// The item keeps the bare data pointer, so the caller must keep the record alive as long as the
// item. A stateImage of 0 leaves TVIF_STATE out of the mask, and the item gets no state image. The
// indent is added only below the root; a caller that wants one on a top item puts it in the text.
HTREEITEM InsertGenreItem(CMyBoxGenreTree& tree, std::string_view text, int icon, const void* data,
                          int stateImage, HTREEITEM parent) {
  const std::string label = (icon > 0 && parent != TVI_ROOT ? "　　"_sj : std::string()) + std::string(text);
  const UINT mask = TVIF_TEXT | (stateImage != 0 ? TVIF_STATE : 0u);
  const HTREEITEM item =
      tree.InsertIconItem(mask, label.c_str(), 0, 0, stateImage != 0 ? IndexToStateImageMask(stateImage) : 0u,
                          stateImage != 0 ? TVIS_STATEIMAGEMASK : 0u, const_cast<void*>(data), parent, TVI_LAST);
  if (item != 0 && icon > 0) tree.SetItemIcon(item, icon, 0, 0, 0);
  return item;
}

CMyBoxFolderPage::CMyBoxFolderPage(HWND parent, CMyBoxPalette& palette)
    : CSkinDlg(kMyBoxFolderPageTemplate, parent), palette_(palette) {
  BindControl(kFolderCaption, &caption_);
  BindControl(kSearch, &latest_);
  BindControl(kFolderTree, &tree_);
  BindControl(kSplitter, &splitter_);
  splitter_.SetPanes(&tree_, &list_);
  BindControl(kFolderList, &list_);
  BindControl(kResultCaption, &result_);
  BindControl(kResultCount, &count_);
}

// List rows hold addresses of elements in rows_, so the list is emptied first. Destroy follows
// while the members still exist; folders_, which the tree nodes point into, goes only after this
// body has ended.
CMyBoxFolderPage::~CMyBoxFolderPage() {
  list_.ResetItems();
  rows_.clear();
  Destroy();
}

bool CMyBoxFolderPage::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  latest_.ShowWindow(false);
  tree_.SetStateImages(MyBoxStateImages(), 16);
  tree_.onStateClick = [this](HTREEITEM node) { ClickFolderImage(node); };
  tree_.onToggle = [this] { ToggleSelectedFolder(false); };
  BuildRoot();
  // Needs the root from BuildRoot, because clearing the labels with false walks the tree from
  // root_ to close an open folder.
  ClearCountLabels(false);
  return true;
}

// The root's item data is null, which FolderIdOf turns into kRootFolderId. Its placeholder child
// makes it expandable and marks its children as not loaded, so the first opening or expansion
// fetches them.
void CMyBoxFolderPage::BuildRoot() {
  const std::string text = "Ｍｙフォルダ"_sj + std::string(" (") +
                           std::to_string(palette_.CountFolderItems(kRootFolderId)) + "件)"_sj;
  root_ = tree_.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, text, 0, 0,
                           IndexToStateImageMask(kClosedImage), TVIS_STATEIMAGEMASK, 0, TVI_ROOT,
                           TVI_LAST);
  AddPlaceholder(root_);
  current_ = root_;
}

void CMyBoxFolderPage::AddPlaceholder(HTREEITEM parent) {
  tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, kPlaceholderText, 0, 0, 0, 0, PlaceholderData(),
                   parent, TVI_LAST);
}

bool CMyBoxFolderPage::IsPlaceholder(HTREEITEM node) const {
  return node != 0 && tree_.GetItemData(node) == PlaceholderData();
}

bool CMyBoxFolderPage::FirstChildIsPlaceholder(HTREEITEM node) const {
  return node != 0 && IsPlaceholder(tree_.GetChildItem(node));
}

// The record is read only after the root, null data and the placeholder are ruled out. The
// placeholder's data is the address of a single char, not of a folder record.
std::string CMyBoxFolderPage::FolderIdOf(HTREEITEM node) const {
  const auto* record = reinterpret_cast<const tagSMYFOLDER*>(tree_.GetItemData(node));
  if (node == 0 || node == root_ || record == nullptr || IsPlaceholder(node)) return kRootFolderId;
  return std::string(FieldText(record->fid));
}

// Adds the folder under current_, so whoever starts a folder search must set current_ first. The
// node stores the address of the copy in folders_, which has to stay put while the node exists.
// Returns false when memory runs out or the tree refuses the item.
bool CMyBoxFolderPage::AddFolderNode(const tagSMYFOLDER& folder) {
  try {
    folders_.push_back(folder);
  } catch (const std::bad_alloc&) {
    return false;
  }
  tagSMYFOLDER& copy = folders_.back();
  // The first real child replaces the placeholder; later children find none and are just appended.
  if (FirstChildIsPlaceholder(current_)) tree_.DeleteItem(tree_.GetChildItem(current_));
  const std::string id(FieldText(copy.fid));
  const std::string text = CountedName(FieldText(copy.title), palette_.CountFolderItems(id.c_str()));
  const HTREEITEM node = tree_.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, text,
                                          0, 0, IndexToStateImageMask(kClosedImage), TVIS_STATEIMAGEMASK,
                                          reinterpret_cast<LPARAM>(&copy), current_, TVI_LAST);
  if (copy.childCount > 0) AddPlaceholder(node);
  // During a refresh this recognises the folder that was open before, by its id, and keeps the new
  // node for Refresh to select.
  if (!pendingId_.empty() && pendingId_ == id) refound_ = node;
  return node != 0;
}

void CMyBoxFolderPage::ExpandCurrentNode() {
  if (current_ != 0) tree_.Expand(current_, TVE_EXPAND);
}

// Returns the new row's index, or -1 if the record could not be stored. The row points at the copy
// in rows_, so the caller's record is needed only during the call.
int CMyBoxFolderPage::AddRow(const tagSMYBOXDATA& record) {
  try {
    rows_.push_back(record);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const int row = list_.AddString(MyBoxResultRowText(record));
  list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&rows_.back()));
  return row;
}

void CMyBoxFolderPage::ShowResultCount(int count) {
  result_.SetText("検索結果："_sj);
  count_.SetText((std::to_string(count) + " 件"_sj).c_str());
  if (count == 0) {
    // The message takes up a list row, but its null data tells it from a favourite: a double click
    // on it finds no record and does nothing.
    const int row = list_.AddString("指定されたフォルダにはデータが含まれていません。"_sj);
    list_.SetItemData(row, 0);
  }
}

// Pass true when the caller deals with the open mark itself, as ToggleSelectedFolder does by
// calling CloseNode next.
void CMyBoxFolderPage::ClearCountLabels(bool leaveOpenMark) {
  result_.SetText("");
  count_.SetText("");
  if (!leaveOpenMark) CloseOpenFolder();
}

void CMyBoxFolderPage::ResetList() {
  list_.ResetItems();
  // Zeroed before FreeRows, which reads rowCount when it sets the single-item buttons.
  rowCount = 0;
  FreeRows();
}

void CMyBoxFolderPage::ClearAll(bool rebuildRoot) {
  if (rebuildRoot) {
    // The nodes point into folders_, so they are deleted before that container is cleared below.
    tree_.DeleteAllItems();
    BuildRoot();
    tree_.SelectItem(root_);
    list_.ResetItems();
    rowCount = 0;
  }
  folders_.clear();
  if (rebuildRoot) {
    // The nodes below the root went with the tree; the root's data is null.
  }
  FreeRows();
}

void CMyBoxFolderPage::FreeRows() {
  list_.ResetItems();
  rows_.clear();
  palette_.EnableSingleItemButtons(list_.GetSelItems().size() == 1 && rowCount != 0);
}

bool CMyBoxFolderPage::IsOpen(HTREEITEM node) const {
  return node != 0 && (tree_.GetItemState(node, TVIS_STATEIMAGEMASK) >> 12) == kOpenImage;
}

void CMyBoxFolderPage::SetOpenMark(HTREEITEM node, bool open) {
  if (node != 0)
    tree_.SetItemState(node, IndexToStateImageMask(open ? kOpenImage : kClosedImage), TVIS_STATEIMAGEMASK);
}

// Clears the first open mark it meets and returns that node, or 0 if no folder was open. It stops
// there, which relies on callers closing the old folder before they mark another.
HTREEITEM CMyBoxFolderPage::CloseOpenFolder() {
  // The root, then up to three levels below it, depth first.
  std::vector<HTREEITEM> stack{root_};
  while (!stack.empty()) {
    const HTREEITEM node = stack.back();
    stack.pop_back();
    if (node == 0) continue;
    if (!IsPlaceholder(node) && IsOpen(node)) {
      SetOpenMark(node, false);
      return node;
    }
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = tree_.GetChildItem(node); c != 0; c = tree_.GetNextSiblingItem(c)) children.push_back(c);
    // Pushed in reverse, so the first child is popped first and siblings are visited from top to
    // bottom.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return 0;
}

void CMyBoxFolderPage::CloseNode(HTREEITEM node) {
  SetOpenMark(node, false);
  palette_.EnableItemButtons(false);
  if (palette_.Host().IsOnline()) palette_.EnableOrganize(true);
  palette_.EndSearch();
  folderOpen = false;
}

// current_ is set before the search because AddFolderNode hangs arriving folders under it. If the
// children are already loaded only the favourites are fetched; a second tree search would append
// the same folders again, as AddFolderNode does not look for duplicates.
void CMyBoxFolderPage::OpenNode(HTREEITEM node) {
  SetOpenMark(node, true);
  current_ = node;
  folderOpen = true;
  const std::string id = FolderIdOf(node);
  if (FirstChildIsPlaceholder(node)) {
    palette_.SearchFolderTree(id.c_str());
  } else {
    palette_.SearchFolderItems(id.c_str(), false);
  }
}

void CMyBoxFolderPage::ClickFolderImage(HTREEITEM node) {
  if (node == 0 || IsPlaceholder(node)) return;
  tree_.SelectItem(node);
  // Read before ClearCountLabels(false), which removes the open mark; read later, an open folder
  // would look closed and be opened again instead of closing.
  const bool wasOpen = IsOpen(node);
  ResetList();
  ClearCountLabels(false);
  if (wasOpen) {
    CloseNode(node);
  } else {
    OpenNode(node);
  }
}

// With force, as Refresh uses it, the selected folder is loaded even if it is marked open or a
// refresh is pending. Without it, an open folder closes.
void CMyBoxFolderPage::ToggleSelectedFolder(bool force) {
  const HTREEITEM node = tree_.GetSelectedItem();
  if (node == 0 || IsPlaceholder(node)) return;
  if (IsOpen(node) && !force) {
    ResetList();
    ClearCountLabels(true);
    CloseNode(node);
    return;
  }
  if (!pendingId_.empty() && !force) return;
  // The children are loaded again with the favourites.
  for (HTREEITEM c = tree_.GetChildItem(node); c != 0; c = tree_.GetChildItem(node)) tree_.DeleteItem(c);
  CloseOpenFolder();
  SetOpenMark(node, true);
  current_ = node;
  folderOpen = true;
  ResetList();
  palette_.SearchFolderTree(FolderIdOf(node).c_str());
}

void CMyBoxFolderPage::OnItemExpanding(HTREEITEM node) {
  // While a refresh runs, ReloadSubtree does the loading and owns current_; changing it here would
  // attach arriving folders to the wrong node.
  if (!pendingId_.empty() || refreshing || node == 0) return;
  current_ = node;
  // Loaded children, or none at all, need no search; the node has merely become current_.
  if (!FirstChildIsPlaceholder(node)) return;
  tree_.DeleteItem(tree_.GetChildItem(node));
  CloseOpenFolder();
  SetOpenMark(node, true);
  folderOpen = true;
  ResetList();
  palette_.SearchFolderTree(FolderIdOf(node).c_str());
}

// Reloads depth first, one node at a time. Pending events are processed before the children are
// read, because the loop sees only nodes added by then, and because the recursion moves current_
// on to a child. A folder without children ends the recursion.
void CMyBoxFolderPage::ReloadSubtree(HTREEITEM node) {
  if (node == 0) return;
  current_ = node;
  for (HTREEITEM c = tree_.GetChildItem(node); c != 0 && IsPlaceholder(c); c = tree_.GetChildItem(node))
    tree_.DeleteItem(c);
  palette_.SearchFolderTree(FolderIdOf(node).c_str());
  plat::Application::ProcessPendingEvents();
  for (HTREEITEM c = tree_.GetChildItem(node); c != 0; c = tree_.GetNextSiblingItem(c))
    if (!IsPlaceholder(c)) ReloadSubtree(c);
}

// Remembers the open folder by id, since ClearAll deletes the node handles. If that folder is
// gone, or none was open, the root that ClearAll selected stays selected and is opened instead.
void CMyBoxFolderPage::Refresh() {
  const HTREEITEM open = CloseOpenFolder();
  pendingId_ = open != 0 ? FolderIdOf(open) : std::string();
  refound_ = 0;
  ClearAll(true);
  refreshing = true;
  ReloadSubtree(root_);
  refreshing = false;
  // pendingId_ is still set here on purpose: selecting a hidden node makes the tree expand its
  // parents and send TVN_ITEMEXPANDING, which OnItemExpanding then ignores. It is cleared only
  // after the selection.
  if (refound_ != 0) tree_.SelectItem(refound_);
  current_ = tree_.GetSelectedItem();
  pendingId_.clear();
  refound_ = 0;
  ToggleSelectedFolder(true);
}

bool CMyBoxFolderPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kFolderList && code == LBN_SELCHANGE) {
    palette_.OnListSelection(list_.GetSelItems().size(), rowCount != 0);
    return true;
  }
  if (id == kFolderList && code == LBN_DBLCLK) {
    const tagSMYBOXDATA* record = list_.RowRecord(list_.GetCurSel());
    if (!rows_.empty() && record != nullptr) palette_.CenterMapOnItem(record);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CMyBoxFolderPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) return SizePage(*this, wParam, lParam, [this](int cx, int cy) { Layout(cx, cy); });
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kFolderTree)) {
      if (hdr->code == TVN_ITEMEXPANDING) {
        const auto* tv = reinterpret_cast<const NMTREEVIEW*>(lParam);
        OnItemExpanding(tv->itemNew.hItem);
        // Zero lets the tree go on with the expansion; a nonzero result would forbid it.
        return 0;
      }
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// The caption at the top; the tree, the bar and the list below it share
// the page's height; the result texts at the bottom.
void CMyBoxFolderPage::Layout(int cx, int cy) {
  // A size message can arrive before the controls are bound, and then there is nothing to place
  // yet.
  if (list_.Handle() == 0) return;
  MoveControlTop(*this, caption_, 5);
  MoveControlTop(*this, latest_, 2);
  const int textTop = LayoutResultTexts(result_, count_, cx, cy);
  splitter_.LayoutPanes(5, cx - 5, 0, cx, textTop - 2, true);
}
