// The favourites organiser: its window, the loading of folders and
// favourites into the tree, the detail list, the button states and the
// close. The commands, the answers to them and the moves by drag and drop
// are in mybox_organize_edit.cpp.
#include "app/favorites/dialogs/mybox_organize_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/common/registered_messages.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/store/local_contents.h"
#include "app/service/mybox_facility.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace organize_ids;

namespace {

// Must stay non-zero: a node counts as a folder because its state image is set (IsFolderNode), so
// index 0 would turn each folder node into something else.
constexpr UINT kClosedImage = 1;
constexpr std::string_view kPlaceholder = "Dummy";
// How long a wait for the client's worker lasts before it looks again.
constexpr std::uint32_t kWaitSliceMs = 200;

std::string StopText() { return "中止"_sj; }

// "yyyy-mm-dd-hh-mm-ss" as "y年m月d日h時m分s秒".
std::string DateText(std::string_view stamp) {
  // Parts that sscanf cannot read stay 0, so an empty stamp gives zeros throughout rather than an
  // error. Leading zeros are lost on the way: a month of "03" is shown as 3.
  int v[6] = {0, 0, 0, 0, 0, 0};
  const std::string text(stamp);
  std::sscanf(text.c_str(), "%4d-%2d-%2d-%2d-%2d-%2d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  const std::string units[6] = {"年"_sj, "月"_sj, "日"_sj, "時"_sj, "分"_sj, "秒"_sj};
  std::string out;
  for (int i = 0; i < 6; ++i) out += std::to_string(v[i]) + units[i];
  return out;
}

}  // namespace

void RegisterOrganizeTemplate() {
  static std::once_flag once;
  // Each construction of the dialog comes through here; call_once lets only the first register the
  // template.
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 363;
    t.cy = 237;
    const std::uint32_t button = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    // The ids here are the ones the constructor binds its control members to, so an item added or
    // renumbered needs the matching BindControl.
    t.items = {
        Item("Static", kExplain1, "お気に入りの場所を『My ﾌｫﾙﾀﾞ』にまとめられます。"_sj, WS_VISIBLE | SS_LEFT, 7, 6, 349, 10),
        Item("Static", kExplain2, "目的や使いたいｼｰﾝ別にどんどん作成してください!!"_sj, WS_VISIBLE | SS_LEFT, 7, 17, 349, 10),
        Item("Button", kNewFolder, "新規フォルダを作る"_sj, button, 7, 31, 80, 14),
        Item("Button", kRename, "名前の変更"_sj, button, 91, 31, 60, 14),
        Item("Button", kRefresh, "最新情報取得"_sj, button, 155, 31, 60, 14),
        Item("Button", kDelete, "削除する"_sj, button, 219, 31, 50, 14),
        Item("SysTreeView32", kTree, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
             7, 49, 170, 163),
        Item("SysListView32", kDetails, "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 181, 49, 175, 163),
        Item("Button", IDOK, "OK", button, 306, 217, 50, 14),
    };
    plat::dlg::RegisterDialogTemplate(kMyBoxOrganizeTemplate, t);
  });
}

CMyBoxOrganizeDlg::CMyBoxOrganizeDlg(HWND parent, CMyBoxOrganizeHost& host)
    : CSkinDlg(kMyBoxOrganizeTemplate, parent), host_(host) {
  // The base class has so far received only the template's number; the template itself has to be
  // registered before CreateHidden calls Create.
  RegisterOrganizeTemplate();
  BindControl(kNewFolder, &newFolder_);
  BindControl(kRename, &rename_);
  BindControl(kRefresh, &refresh_);
  BindControl(kDelete, &delete_);
  BindControl(kTree, &tree_);
  BindControl(IDOK, &ok_);
  BindControl(kExplain1, &explain1_);
  BindControl(kExplain2, &explain2_);
  BindControl(kDetails, &details_);
}

// Destroys the window while the control members and the records that tree nodes point to still
// exist; members go only after this body has run.
CMyBoxOrganizeDlg::~CMyBoxOrganizeDlg() { Destroy(); }

bool CMyBoxOrganizeDlg::CreateHidden() {
  // An existing window is kept, so Open can call this on each use without building the dialog
  // again.
  if (Handle() != 0) return true;
  SetSkinStyle(0, "お気に入りの整理"_sj, 0, 1, nullptr);
  if (!Create()) return false;
  ShowWindow(false);
  return true;
}

bool CMyBoxOrganizeDlg::OnInitDialog() {
  tree_.SetStyle(kIconTreeFitRoom | kIconTreeDragSource | kIconTreeFixedTop | kIconTreeFolders);
  // Column 0 takes the label and column 1 the value, the order in which AddDetailRow writes them.
  details_.InsertColumn(0, "項目"_sj, LVCFMT_LEFT, 100);
  details_.InsertColumn(1, "登録内容"_sj, LVCFMT_LEFT, 300);
  return true;
}

// An id that is none of the four commands, IDOK included, yields the OK button.
CSkinButton& CMyBoxOrganizeDlg::Button(int id) {
  switch (id) {
    case kNewFolder: return newFolder_;
    case kRename: return rename_;
    case kRefresh: return refresh_;
    case kDelete: return delete_;
    default: return ok_;
  }
}

void CMyBoxOrganizeDlg::Open() {
  if (!CreateHidden()) return;
  {
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    host_.SyncStore();
    plat::SetCursor(previous);
  }
  // Without a frame window the organiser stays where it was.
  if (const plat::Window* frame = plat::Window::FromHandle(host_.FrameWindow())) {
    // The organiser's whole window, frame and all, not its client area.
    const RECT f = frame->GetWindowRect(), me = WindowRect();
    const int w = me.right - me.left, h = me.bottom - me.top;
    // The left edge is half of what remains when the width is taken from the sum of the frame's
    // edges. For a frame from 100 to 1100 and a width of 400 that is (1200 - 400) / 2 = 400,
    // leaving 300 on either side.
    const int left = (f.left + f.right - w) / 2, top = (f.top + f.bottom - h) / 2;
    MoveWindow(RECT{left, top, left + w, top + h});
  }
  // The flags are set before the load starts, because OnSearchMyFolder and OnSearchMyBox drop
  // answers unless open_ is set and closing_ is clear.
  host_.SetOrganiserOpen(true);
  open_ = true;
  closing_ = false;
  details_.DeleteAllItems();
  current_ = 0;
  // Starts the load without waiting: the window appears with just the root node, and the two
  // answer handlers fill it in afterwards.
  LoadFolder(nullptr, true);
  ShowWindow(true);
  host_.OrganiserShown();
  Enable(true);
}

bool CMyBoxOrganizeDlg::IsFolderNode(HTREEITEM node) const {
  return node != 0 && tree_.ItemExists(node) && tree_.GetItemState(node, TVIS_STATEIMAGEMASK) != 0;
}

const tagSMYFOLDER* CMyBoxOrganizeDlg::FolderOf(HTREEITEM node) const {
  // Null for the root too: it is a folder node but carries no record. Callers that must treat the
  // root as a folder compare with root_ themselves.
  return IsFolderNode(node) ? static_cast<const tagSMYFOLDER*>(tree_.GetItemUserData(node)) : nullptr;
}

const tagSMYBOXDATA* CMyBoxOrganizeDlg::FavouriteOf(HTREEITEM node) const {
  // Also null for the placeholder and for the "no favourites" line, which have neither a state
  // image nor a record.
  return node != 0 && !IsFolderNode(node) ? static_cast<const tagSMYBOXDATA*>(tree_.GetItemUserData(node)) : nullptr;
}

std::string CMyBoxOrganizeDlg::FolderIdOf(HTREEITEM node) const {
  const tagSMYFOLDER* record = FolderOf(node);
  return record != nullptr ? std::string(fav::FieldView(record->fid)) : std::string(kTopFolderId);
}

bool CMyBoxOrganizeDlg::IsPlaceholder(HTREEITEM node) const {
  // All three tests are needed: a favourite titled "Dummy" has a record and a folder of that name
  // has a state image, so neither is mistaken for the placeholder.
  return node != 0 && tree_.GetItemUserData(node) == nullptr && tree_.GetItemState(node, TVIS_STATEIMAGEMASK) == 0 &&
         tree_.GetItemText(node) == kPlaceholder;
}

void CMyBoxOrganizeDlg::InsertPlaceholder(HTREEITEM parent) {
  tree_.InsertIconItem(TVIF_TEXT, kPlaceholder.data(), 0, 0, 0, 0, nullptr, parent, TVI_LAST);
}

HTREEITEM CMyBoxOrganizeDlg::InsertFolderNode(const tagSMYFOLDER& record, HTREEITEM parent) {
  // The node keeps a bare pointer to this copy. The list holds it through a unique_ptr, so its
  // address stays the same as more records are added, and it must live as long as the node uses
  // it.
  folders_.push_back(std::make_unique<tagSMYFOLDER>(record));
  tagSMYFOLDER* copy = folders_.back().get();
  const std::string name(fav::FieldView(copy->title));
  const HTREEITEM node = tree_.InsertIconItem(TVIF_TEXT | TVIF_STATE, name.c_str(), 0, 0,
                                              IndexToStateImageMask(kClosedImage), TVIS_STATEIMAGEMASK, copy, parent,
                                              TVI_LAST);
  // Either count is enough to make the folder expandable. Its real contents are fetched when
  // OnItemExpanding finds this placeholder; a folder with both counts at 0 gets none.
  if (node != 0 && (copy->number > 0 || copy->childCount > 0)) InsertPlaceholder(node);
  return node;
}

void CMyBoxOrganizeDlg::FreeAll() {
  // The nodes go before the records they point to, and the saved handles are cleared because none
  // of them is valid any longer.
  tree_.DeleteAllItems();
  folders_.clear();
  favourites_.clear();
  root_ = current_ = deletionParent_ = 0;
  moving_ = false;
}

void CMyBoxOrganizeDlg::FreeSubtree(HTREEITEM node) {
  while (const HTREEITEM child = tree_.GetChildItem(node)) FreeSubtree(child);
  // Read while the node still exists. The address belongs to at most one of the two lists, so the
  // other search removes nothing; placeholders have no record and lose only their node.
  const void* record = tree_.GetItemUserData(node);
  if (record != nullptr) {
    folders_.remove_if([record](const auto& p) { return p.get() == record; });
    favourites_.remove_if([record](const auto& p) { return p.get() == record; });
  }
  tree_.DeleteIconItem(node, false);
}

void CMyBoxOrganizeDlg::DeleteChildren(HTREEITEM node) {
  while (const HTREEITEM child = tree_.GetChildItem(node)) FreeSubtree(child);
}

void CMyBoxOrganizeDlg::EnableCommands(bool enable) {
  newFolder_.Enable(enable);
  rename_.Enable(enable);
  refresh_.Enable(enable);
  delete_.Enable(enable);
}

void CMyBoxOrganizeDlg::SetOkText(bool stop) { ok_.SetWindowText(stop ? StopText() : std::string("OK")); }

void CMyBoxOrganizeDlg::SetBusy(bool stopText) {
  // The commands stay off until UpdateButtons or a selection change lights them again.
  EnableCommands(false);
  if (stopText) SetOkText(true);
}

void CMyBoxOrganizeDlg::WaitForRequest() {
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  // The slices only set how often the wait looks again, not how long it lasts: it ends when
  // WaitForWorker returns true. No messages are handled in the loop, so posted answers stay queued
  // until the caller returns to the message loop.
  while (!host_.MyBox().WaitForWorker(kWaitSliceMs)) {
  }
  plat::SetCursor(previous);
}

void CMyBoxOrganizeDlg::UpdateButtons() {
  const HTREEITEM first = tree_.GetRootItem();
  // A root with nothing below it has no record and is the single node; then there is nothing to
  // rename or delete.
  const bool onlyEmptyRoot = tree_.GetCount() == 1 && tree_.GetItemUserData(first) == nullptr;
  // Lit only where they can act, on what is selected (whoever selected
  // it: the user, a reload, a move): a folder (rename), a favourite or
  // folder (delete), the root or a folder with room for a level below it
  // (new folder). With nothing selected the new folder follows the folder
  // being worked on.
  const HTREEITEM selected = tree_.GetSelectedItem();
  const bool folder = FolderOf(selected) != nullptr;
  rename_.Enable(!onlyEmptyRoot && folder);
  delete_.Enable(!onlyEmptyRoot && (folder || FavouriteOf(selected) != nullptr));
  refresh_.Enable(true);
  if (tree_.ItemExists(selected)) {
    // A folder at level 3 can still take a child at level 4, the deepest allowed; one at level 4
    // cannot. The root is tested apart because FolderOf gives null for it.
    newFolder_.Enable(selected == root_ || (folder && tree_.GetItemLevel(selected) < kDeepestFolderLevel));
  } else {
    // The same depth rule for the current folder: level 4 is greater than 4 - 1, so the button
    // goes off, while the root or no current folder leaves it on.
    newFolder_.Enable(!(current_ != 0 && current_ != root_ && tree_.GetItemLevel(current_) > kDeepestFolderLevel - 1));
  }
}

void CMyBoxOrganizeDlg::LoadFolder(const char* folderId, bool cont) {
  const std::string id = folderId != nullptr ? std::string(folderId) : std::string(kTopFolderId);
  if (id == kTopFolderId) {
    // Loading the top folder discards the whole tree, so node handles held by a caller are invalid
    // afterwards. For another folder the caller must have set current_ to its node first, as the
    // results are inserted there.
    FreeAll();
    root_ = tree_.InsertIconItem(TVIF_TEXT | TVIF_STATE, "Myﾌｫﾙﾀﾞ"_sj, 0, 0,
                                 IndexToStateImageMask(kClosedImage), TVIS_STATEIMAGEMASK, nullptr, TVI_ROOT, TVI_LAST);
    current_ = root_;
  }
  // Kept for FillFolders, which needs the same id for the favourites search that follows the
  // folder search.
  currentId_ = id;
  // Decides who fills the tree. When false, this call does so itself and the answers that are
  // posted meanwhile must not fill it again.
  continue_ = cont;
  if (host_.MyBox().SearchMyFolder(id) != 1) {
    host_.ShowMessage("フォルダ検索を開始できません。"_sj, MB_OK);
    continue_ = false;
    return;
  }
  // Switched off for the length of the load; OnSearchMyBox turns them on again through
  // UpdateButtons, for waiting loads as well.
  EnableCommands(false);
  if (cont) return;
  WaitForRequest();
  // The posted answer has not been handled yet, so the result code is evaluated here; FillFolders
  // relies on LastAnswerOk being up to date.
  host_.UpdateServerResult(std::atoi(host_.MyBox().GetResultCode().c_str()));
  FillFolders();
  if (closing_) return;
  // FillFolders has by now run the favourites search and waited for it, so after a successful
  // folder search this code is that of the second request.
  host_.UpdateServerResult(std::atoi(host_.MyBox().GetResultCode().c_str()));
  FillFavourites();
}

void CMyBoxOrganizeDlg::FillFolders() {
  if (!host_.LastAnswerOk()) {
    UpdateButtons();
    return;
  }
  if (closing_) {
    FreeAll();
    return;
  }
  // The placeholder has to go before the real children come, or it would remain among them.
  if (IsPlaceholder(tree_.GetChildItem(current_))) tree_.DeleteIconItem(tree_.GetChildItem(current_), false);
  tagSMYFOLDER record{};
  // Reads the records from index 0 until the client no longer returns 1, so an empty folder
  // inserts nothing.
  for (int i = 0; host_.MyBox().GetMyFolderData(i, &record) == 1; ++i) InsertFolderNode(record, current_);
  if (tree_.GetChildItem(current_) != 0) tree_.Expand(current_, TVE_EXPAND);

  // The second half of the load: the same folder's favourites, asked for as page 1 with the user's
  // whole limit as the page size, so no further page is requested.
  tagSMYBOXCOND cond{};
  // The copy is limited to one byte less than the field, leaving the last byte of the zeroed
  // structure as the terminator.
  fav::CopyTextBytes(cond.fid, sizeof cond.fid - 1, currentId_);
  cond.sort = 2;
  cond.lcnt = host_.FavouritesLimit();
  cond.pgno = 1;
  if (host_.MyBox().SearchMyBox(cond) != 1) host_.ShowMessage("お気に入りの検索を開始できませんでした。"_sj, MB_OK);
  WaitForRequest();
}

void CMyBoxOrganizeDlg::FillFavourites() {
  if (!closing_ && host_.LastAnswerOk()) {
    tagSMYBOXDATA record{};
    for (int i = 0; host_.MyBox().GetMyBoxData(i, &record) == 1; ++i) {
      const std::string_view genre = fav::FieldView(record.gnrcd);
      // These two genres are left out of the tree, so a folder can show fewer favourites than its
      // record counts.
      if (genre == kOwnPositionGenre || genre == kSavedRouteGenre) continue;
      favourites_.push_back(std::make_unique<tagSMYBOXDATA>(record));
      tagSMYBOXDATA* copy = favourites_.back().get();
      const std::string title(fav::FieldView(copy->title));
      // Inserted without a state image, which is what makes FavouriteOf, not FolderOf, return the
      // record.
      const HTREEITEM node =
          tree_.InsertIconItem(TVIF_TEXT, title.c_str(), 0, 0, 0, 0, copy, current_, TVI_LAST);
      tree_.SetItemIcon(node, std::atoi(std::string(fav::FieldView(copy->mkid)).c_str()), 0, 16, 16);
    }
    if (tree_.GetChildItem(current_) != 0) tree_.Expand(current_, TVE_EXPAND);
    // Only the root is there, so a line of text says so. It has no record, and selecting it
    // therefore changes neither buttons nor details.
    if (tree_.GetCount() == 1) {
      tree_.InsertIconItem(TVIF_TEXT, "お気に入りデータが存在しません。"_sj, 0, 0, 0, 0, nullptr, root_, TVI_LAST);
      rename_.Enable(false);
      delete_.Enable(false);
    }
  }
  SetFocus();
  if (closing_) {
    FreeAll();
    return;
  }
  if (current_ == 0) {
    current_ = tree_.GetChildItem(root_);
    if (current_ != 0) {
      SelectNode(current_);
    } else {
      rename_.Enable(false);
      delete_.Enable(false);
    }
  }
}

void CMyBoxOrganizeDlg::OnSearchMyFolder() {
  // Waiting loads clear continue_, so their late answer stops here; otherwise the folders would be
  // inserted a second time.
  if (!open_ || closing_ || !continue_) return;
  FillFolders();
}

void CMyBoxOrganizeDlg::OnSearchMyBox() {
  if (!open_ || closing_) return;
  // Comes before the continue_ test on purpose: a waiting load has already filled the tree, but
  // its commands are still off until this answer arrives.
  UpdateButtons();
  if (!continue_) return;
  continue_ = false;  // the asynchronous load is complete
  FillFavourites();
}

void CMyBoxOrganizeDlg::AddDetailRow(std::string_view label, std::string_view value) {
  const int row = details_.InsertItem(-1, label);
  details_.SetItemText(row, 1, value);
}

void CMyBoxOrganizeDlg::ShowFolderDetails(HTREEITEM node) {
  details_.DeleteAllItems();
  const tagSMYFOLDER* f = FolderOf(node);
  // The root has no record, so its list is left empty.
  if (f == nullptr) return;
  AddDetailRow("タイトル:"_sj, fav::FieldView(f->title));
  AddDetailRow("更新時間:"_sj, DateText(fav::FieldView(f->lstupdt)));
  AddDetailRow("下層のデータ数"_sj, std::to_string(f->number));
  AddDetailRow("下層のフォルダ数"_sj, std::to_string(f->childCount));
}

void CMyBoxOrganizeDlg::ShowFavouriteDetails(HTREEITEM node) {
  details_.DeleteAllItems();
  const tagSMYBOXDATA* d = FavouriteOf(node);
  if (d == nullptr) return;
  std::string genre, sub;
  const std::string code = std::string(fav::FieldView(d->gnrcd)) + std::string(fav::FieldView(d->subgnr));
  // Unknown codes and empty names add no row; the title, comment and time follow in any case.
  if (host_.GenreNames(code, &genre, &sub)) {
    if (!genre.empty()) AddDetailRow("ジャンル名称:"_sj, genre);
    if (!sub.empty()) AddDetailRow("サブジャンル名称:"_sj, sub);
  }
  AddDetailRow("タイトル:"_sj, fav::FieldView(d->title));
  AddDetailRow("コメント:"_sj, fav::FieldView(d->cmt));
  AddDetailRow("更新日時:"_sj, DateText(fav::FieldView(d->lstupdt)));
}

void CMyBoxOrganizeDlg::SelectNode(HTREEITEM node) {
  tree_.SelectItem(node);
  OnSelChanged(node);
}

// May run twice for one selection, from SelectNode and from the tree's notification. That does no
// harm, because the details are cleared before they are filled.
void CMyBoxOrganizeDlg::OnSelChanged(HTREEITEM node) {
  if (node == 0) return;
  if (node == root_) {
    details_.DeleteAllItems();
    delete_.Enable(false);
    rename_.Enable(false);
    newFolder_.Enable(true);
  } else if (FolderOf(node) != nullptr) {
    rename_.Enable(true);
    delete_.Enable(true);
    ShowFolderDetails(node);
    newFolder_.Enable(tree_.GetItemLevel(node) < kDeepestFolderLevel);
  } else if (FavouriteOf(node) != nullptr) {
    UpdateButtons();
    rename_.Enable(false);
    newFolder_.Enable(false);
    ShowFavouriteDetails(node);
  }
}

void CMyBoxOrganizeDlg::OnItemExpanding(HTREEITEM node, UINT action, bool* veto) {
  *veto = false;
  if (!host_.CheckSession()) return;
  // An expansion announced during a load is refused, so that no second load starts inside the
  // first and moves current_ away from the folder being filled.
  if (loading_) {
    *veto = true;
    return;
  }
  // Ends a running request and lets the queued answers be handled while current_ is still the old
  // folder, since they insert their nodes under current_.
  host_.MyBox().StopRequest(1000);
  plat::Application::ProcessPendingEvents();
  // The events just handled may have rebuilt the tree, so the node is checked again before use.
  if ((action & TVE_EXPAND) == 0 || !tree_.ItemExists(node)) return;
  if (node != current_) {
    current_ = node;
    const HTREEITEM first = tree_.GetChildItem(node);
    // Only a folder still holding its placeholder is loaded; one opened before keeps its nodes.
    // The root never qualifies, as it has no record.
    if (FolderOf(node) != nullptr && IsPlaceholder(first)) {
      tree_.DeleteIconItem(first, false);
      // With dropping_ set the folder opens without a load, and the flag is used up by this one
      // expansion.
      if (dropping_) {
        dropping_ = false;
        return;
      }
      tree_.SelectItem(node);
      loading_ = true;
      const std::string id = FolderIdOf(node);
      // Waits for the load, so the children are in place when the tree carries on with the
      // expansion.
      LoadFolder(id.c_str(), false);
      loading_ = false;
    }
  }
  if (FolderOf(current_) != nullptr) {
    rename_.Enable(true);
    ShowFolderDetails(current_);
  } else {
    // The root comes this way as well: it has no favourite record, so its details are simply
    // emptied.
    rename_.Enable(false);
    ShowFavouriteDetails(current_);
  }
}

void CMyBoxOrganizeDlg::ReloadCurrentFolder() {
  // The current folder may itself have been deleted; the reload then falls back to the root, which
  // rebuilds the whole tree.
  if (current_ == 0 || !tree_.ItemExists(current_)) {
    current_ = root_;
    details_.DeleteAllItems();
  }
  // The reload makes the folder's nodes anew: the node selected among them
  // (a moved or renamed one) is selected again in its new form, else the
  // folder, and the buttons and details follow.
  const HTREEITEM selected = tree_.GetSelectedItem();
  // Taken before DeleteChildren, because the key is read from a record that the deletion may free.
  const NodeKey was = KeyOf(selected);
  DeleteChildren(current_);
  const std::string id = FolderIdOf(current_);
  LoadFolder(id.c_str(), false);
  // A selection outside the reloaded folder survives with its node, and then nothing needs
  // selecting again.
  if (!open_ || closing_ || (tree_.ItemExists(selected) && tree_.GetSelectedItem() == selected)) return;
  const HTREEITEM again = FindNode(TVI_ROOT, was);
  if (again != 0) SelectNode(again);
  else if (tree_.ItemExists(current_)) SelectNode(current_);
}

CMyBoxOrganizeDlg::NodeKey CMyBoxOrganizeDlg::KeyOf(HTREEITEM node) const {
  NodeKey key;
  // A missing node gives the empty key, for which FindNode returns 0.
  if (!tree_.ItemExists(node)) return key;
  key.root = node == root_;
  if (const tagSMYFOLDER* f = FolderOf(node)) key.folderId = fav::FieldView(f->fid);
  if (const tagSMYBOXDATA* d = FavouriteOf(node)) key.dtno = d->dtno;
  return key;
}

HTREEITEM CMyBoxOrganizeDlg::FindNode(HTREEITEM parent, const NodeKey& key) const {
  // The root is matched by its flag because it has no id of its own; root_ already holds the new
  // handle after a rebuild.
  if (key.root) return root_;
  if (key.folderId.empty() && key.dtno == 0) return 0;
  // Searches depth first, each node before its children, and only among nodes already loaded. An
  // empty folder id or a dtno of 0 means that kind is not sought.
  for (HTREEITEM node = tree_.GetChildItem(parent); node != 0; node = tree_.GetNextSiblingItem(node)) {
    const tagSMYFOLDER* f = FolderOf(node);
    const tagSMYBOXDATA* d = FavouriteOf(node);
    if ((f != nullptr && !key.folderId.empty() && fav::FieldView(f->fid) == key.folderId) ||
        (d != nullptr && key.dtno != 0 && d->dtno == key.dtno))
      return node;
    if (const HTREEITEM below = FindNode(node, key)) return below;
  }
  return 0;
}

void CMyBoxOrganizeDlg::Close(bool viaOk) {
  if (!open_) return;
  // Only OK depends on the session: if the check fails the organiser stays open, while Cancel
  // closes it regardless.
  if (viaOk && !host_.CheckSession()) return;
  {
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    host_.SyncStore();
    plat::SetCursor(previous);
  }
  // Set before the request is stopped and the tree emptied, so that answers still on their way are
  // dropped instead of filling the freed tree.
  closing_ = true;
  host_.SetOrganiserOpen(false);
  host_.MyBox().StopRequest(1000);
  FreeAll();
  open_ = false;
  ShowWindow(false);
  host_.OrganiserClosed();
}

bool CMyBoxOrganizeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED) {
    switch (LoWord(wParam)) {
      case kNewFolder: OnNewFolder(); return true;
      case kRename: OnRename(); return true;
      case kRefresh: OnRefresh(); return true;
      case kDelete: OnDelete(); return true;
      default: break;
    }
  }
  // OK and Cancel are left to the base class.
  return CSkinDlg::OnCommand(wParam, lParam);
}

bool CMyBoxOrganizeDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  // Limited to the tree's own window, so the key keeps its usual meaning in other controls;
  // returning true uses the message up.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE && msg.hwnd == tree_.Handle()) {
    OnDelete();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CMyBoxOrganizeDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == IconTree_EndDrag) {
    OnEndDrag();
    return 0;
  }
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
    if (nm->hdr.idFrom == static_cast<UINT_PTR>(kTree)) {
      if (nm->hdr.code == TVN_ITEMEXPANDING) {
        bool veto = false;
        OnItemExpanding(nm->itemNew.hItem, nm->action, &veto);
        // A non-zero result to TVN_ITEMEXPANDING tells the tree not to expand or collapse the
        // node.
        return veto ? 1 : 0;
      }
      // Unlike the expansion, this notification also goes on to the base class below.
      if (nm->hdr.code == TVN_SELCHANGED) {
        OnSelChanged(nm->itemNew.hItem);
        // The icon tree sets a folder's picture itself.
      }
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
