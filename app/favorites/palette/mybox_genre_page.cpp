// The favourites genre page: the tree of the genres and sub-genres that hold
// favourites, and the favourites of the sub-genre opened.
#include <cstdio>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/palette/page_layout.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace mybox_ids;

namespace {
// State image indexes, kept in bits 12 to 15 of the item state: 0x1000 for open, 0x2000 for
// closed.
constexpr int kOpenGenreImage = 1, kClosedGenreImage = 2;
constexpr WPARAM kImeKey = 229;
constexpr LPARAM kImeSpaceData = 0x390001;
}  // namespace

CMyBoxGenrePage::CMyBoxGenrePage(HWND parent, CMyBoxPalette& palette)
    : CSkinDlg(kMyBoxGenrePageTemplate, parent), palette_(palette) {
  BindControl(kGenreCaption, &caption_);
  BindControl(kGenreTree, &tree_);
  BindControl(kSplitter, &splitter_);
  splitter_.SetPanes(&tree_, &list_);
  BindControl(kGenreList, &list_);
  BindControl(kResultCaption, &result_);
  BindControl(kResultCount, &count_);
  BindControl(kGenreLatest, &latest_);
}

// The rows hold addresses of elements in rows_, so the list lets go of them before the records are
// freed.
CMyBoxGenrePage::~CMyBoxGenrePage() {
  list_.ResetItems();
  rows_.clear();
  Destroy();
}

bool CMyBoxGenrePage::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  tree_.SetStyle(kIconTreeFitRoom);  // room for the genre icons each item has; no dragging
  tree_.SetStateImages(MyBoxStateImages(), 16);
  tree_.onStateClick = [this](HTREEITEM node) { OnTreeClick(node); };
  tree_.onToggle = [this] { ToggleSelectedSubGenre(); };
  ClearCountLabels(false);
  latest_.ShowWindow(false);
  return true;
}

// Builds title, month and day, a line break, then the comment. The year and time are parsed but
// not shown. Reading with %2d drops leading zeros, so month 03 and day 09 give " 3/9"; fields that
// cannot be parsed stay 0.
std::string CMyBoxGenrePage::RowText(const tagSMYBOXDATA& record) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(record.lstupdt, "%4d-%2d-%2d-%2d-%2d-%2d", &y, &mo, &d, &h, &mi, &s);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " %d/%d\r\n ", mo, d);
  return std::string(FieldText(record.title)) + buffer + std::string(FieldText(record.cmt));
}

// The row stores the address of the copy in rows_, not of the caller's record, which need not
// outlive the call.
int CMyBoxGenrePage::AddRow(const tagSMYBOXDATA& record) {
  rows_.push_back(record);
  const int row = list_.AddString(RowText(record));
  list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&rows_.back()));
  return row;
}

void CMyBoxGenrePage::ShowResultCount(int count) {
  result_.SetText("検索結果："_sj);
  count_.SetText((std::to_string(count) + " 件"_sj).c_str());
  // The null item data marks the message row as no favourite, so a double click on it has no
  // record to centre the map on.
  if (count == 0) list_.SetItemData(list_.AddString("該当するお気に入りデータがありません。"_sj), 0);
}

void CMyBoxGenrePage::ClearCountLabels(bool leaveOpenMark) {
  result_.SetText("");
  count_.SetText("");
  if (!leaveOpenMark) CloseOpenSubGenre();
}

// Unlike the folder page's FreeRows, this leaves the list alone, so Refresh calls ResetList first.
void CMyBoxGenrePage::FreeRows() {
  rows_.clear();
  // The palette's buttons are the shown page's: a refresh of this page
  // behind another leaves them to that page's selection.
  if (palette_.IsShownTab(CMyBoxPalette::kGenreTab)) palette_.EnableItemButtons(false);
  result_.SetText("");
  count_.SetText("");
}

void CMyBoxGenrePage::ResetList() {
  list_.ResetItems();
  rowCount = 0;
}

bool CMyBoxGenrePage::IsOpen(HTREEITEM node) const {
  return node != 0 && (tree_.GetItemState(node, TVIS_STATEIMAGEMASK) >> 12) == kOpenGenreImage;
}

// Looks at the second level only, where the sub-genres are. Returns the node it closed, which lets
// Refresh remember it, or 0 if none was open.
HTREEITEM CMyBoxGenrePage::CloseOpenSubGenre() {
  for (HTREEITEM genre = tree_.GetRootItem(); genre != 0; genre = tree_.GetNextSiblingItem(genre))
    for (HTREEITEM sub = tree_.GetChildItem(genre); sub != 0; sub = tree_.GetNextSiblingItem(sub))
      if (IsOpen(sub)) {
        tree_.SetItemState(sub, IndexToStateImageMask(kClosedGenreImage), TVIS_STATEIMAGEMASK);
        return sub;
      }
  return 0;
}

void CMyBoxGenrePage::Close(HTREEITEM node) {
  tree_.SetItemState(node, IndexToStateImageMask(kClosedGenreImage), TVIS_STATEIMAGEMASK);
  palette_.EnableItemButtons(false);
  // Comes after the item buttons are disabled, so that Organize ends up enabled when online.
  if (palette_.Host().IsOnline()) palette_.EnableOrganize(true);
  palette_.EndSearch();
  subGenreOpen = false;
}

void CMyBoxGenrePage::Open(HTREEITEM node) {
  // Removes the previous mark first, so that opening one sub-genre closes the other.
  CloseOpenSubGenre();
  tree_.SetItemState(node, IndexToStateImageMask(kOpenGenreImage), TVIS_STATEIMAGEMASK);
  const auto* entry = static_cast<const tagSSUBGENREITEM*>(tree_.GetItemUserData(node));
  if (entry == nullptr) return;
  // FieldText gives string views, which promise no terminating null; the copies supply one for
  // c_str().
  const std::string genre(FieldText(entry->rec.gnrcd)), sub(FieldText(entry->rec.subgnr));
  palette_.SearchGenreItems(genre.c_str(), sub.c_str());
  subGenreOpen = true;
  ResetList();
}

void CMyBoxGenrePage::OnTreeClick(HTREEITEM node) {
  // Only sub-genre nodes carry a state image and an entry.
  if (node == 0 || tree_.GetParentItem(node) == 0) return;
  tree_.SelectItem(node);
  ResetList();
  ClearCountLabels(true);
  // Still valid at this point, because ClearCountLabels(true) above leaves the open mark
  // untouched.
  const bool wasOpen = IsOpen(node);
  rows_.clear();
  if (wasOpen) return Close(node);
  Open(node);
}

void CMyBoxGenrePage::ToggleSelectedSubGenre() {
  const HTREEITEM node = tree_.GetSelectedItem();
  if (node == 0 || tree_.GetParentItem(node) == 0) return;
  if (IsOpen(node)) {
    Close(node);
    ResetList();
    ClearCountLabels(true);
    return;
  }
  rows_.clear();
  ResetList();
  Open(node);
}

// Remembers the open sub-genre by its codes, since the node handles do not survive the reload:
// genre 03 with sub-genre 12 gives the key "0312". refound is cleared here and read after the
// load, so it has to be set while the list is being filled. If it stays 0, no sub-genre is
// reopened.
void CMyBoxGenrePage::Refresh() {
  pendingKey.clear();
  refound = 0;
  if (const HTREEITEM open = CloseOpenSubGenre()) {
    if (const auto* entry = static_cast<const tagSSUBGENREITEM*>(tree_.GetItemUserData(open)))
      pendingKey = std::string(FieldText(entry->rec.gnrcd)) + std::string(FieldText(entry->rec.subgnr));
  }
  // The nodes carry pointers to genre entries, so the tree is emptied before the entries are
  // cleared.
  tree_.DeleteAllItems();
  palette_.Genres().Clear(true);
  ResetList();
  FreeRows();
  palette_.LoadGenreList();
  // Lets queued messages run before refound is tested, so nodes added by them are taken into
  // account.
  plat::Application::ProcessPendingEvents();
  if (refound != 0) {
    tree_.Expand(tree_.GetParentItem(refound), TVE_EXPAND);
    tree_.SelectItem(refound);
    // The rebuilt node is not marked open, so the toggle opens it and searches for its favourites
    // again.
    ToggleSelectedSubGenre();
  }
  pendingKey.clear();
  refound = 0;
  latest_.SetWindowText("最新取得"_sj);
  if (palette_.Host().IsOnline()) palette_.EnableOrganize(true);
}

bool CMyBoxGenrePage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.hwnd == tree_.Handle()) {
    if (msg.wParam == VK_MULTIPLY) return true;
    if (msg.wParam == kImeKey && msg.lParam == kImeSpaceData) return true;
    // Right opens a sub-genre; on a genre it expands the genre, as a tree does.
    const HTREEITEM selected = tree_.GetSelectedItem();
    // Handled here because the tree's OnKeyDown would pass Right to onToggle, and
    // ToggleSelectedSubGenre ignores top-level genres. For a sub-genre the key goes on to the tree
    // and toggles it.
    if (msg.wParam == VK_RIGHT && selected != 0 && tree_.GetParentItem(selected) == 0) {
      tree_.Expand(selected, TVE_EXPAND);
      return true;
    }
  }
  if (msg.message == WM_KEYDOWN && msg.hwnd == list_.Handle() && msg.wParam == VK_DELETE) {
    palette_.PressButtonFor(kDelete, list_);
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CMyBoxGenrePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kGenreList && code == LBN_SELCHANGE) {
    // Without a valid session the selection leaves the palette's buttons as they are, yet the
    // message still counts as handled.
    if (palette_.Host().IsSessionValid())
      palette_.OnListSelection(list_.GetSelItems().size(), rowCount != 0);
    return true;
  }
  if (id == kGenreList && code == LBN_DBLCLK) {
    const tagSMYBOXDATA* record = list_.RowRecord(list_.GetCurSel());
    // The record is null for the message row shown when nothing was found.
    if (!rows_.empty() && record != nullptr) palette_.CenterMapOnItem(record);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CMyBoxGenrePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) return SizePage(*this, wParam, lParam, [this](int cx, int cy) { Layout(cx, cy); });
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

void CMyBoxGenrePage::Layout(int cx, int cy) {
  if (list_.Handle() == 0) return;
  MoveControlTop(*this, caption_, 5);
  MoveControlTop(*this, latest_, 2);
  // The result texts are placed first, because their top edge decides how much height the tree and
  // list can share; the panes end 2 pixels above it.
  const int textTop = LayoutResultTexts(result_, count_, cx, cy);
  splitter_.LayoutPanes(5, cx - 5, 0, cx, textTop - 2, true);
}
