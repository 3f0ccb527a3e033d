// The folder choice dialog of a new favourite.
#include "app/favorites/dialogs/mybox_folder_dlg.h"

#include "app/common/setting_texts.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/ui/controls/small_images.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/resources.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

// Shows the folder tree in which the user chooses where a new favourite goes, and can start making
// a new folder. ShowForTitle rebuilds the tree: LoadChildren sets current_ and asks the host for
// the folders below a node, and AddFolderNode hangs each record under current_. The nodes point at
// records owned by folders_, so both are emptied together. OK and cancel hide the window and hand
// the result to the host, while the remembered folder ids decide what is selected next time.
constexpr UINT kUnselectedImage = 1, kSelectedImage = 2;
// What a node whose children are not loaded yet shows under it. A
// placeholder is told by its missing item data, never by its text: a
// folder may be named so too.
constexpr std::string_view kPlaceholder = "Dummy";

std::string NewFolderText() { return "新規ﾌｫﾙﾀﾞ"_sj; }
std::string StopText() { return "中止"_sj; }

}  // namespace

CMyBoxFolderDlg::CMyBoxFolderDlg(HWND parent, CFolderChoiceHost& host)
    : CSkinDlg(kMyBoxFolderTemplate, parent), host_(host) {
  RegisterFolderDialogTemplates();
  BindControl(kFolderExplain, &explain_);
  BindControl(kFolderNameLabel2, &nameLabel_);
  BindControl(kFolderTitleEdit, &titleEdit_);
  BindControl(kFolderTreeLabel, &treeLabel_);
  BindControl(kFolderTree, &tree_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
  BindControl(kNewFolderButton, &newFolder_);
}

CMyBoxFolderDlg::~CMyBoxFolderDlg() { Destroy(); }

// The root node carries no record, so it yields the root id, as do a missing node and a
// placeholder.
std::string CMyBoxFolderDlg::FolderIdOf(HTREEITEM node) const {
  if (node == 0) return std::string(kRootFolderId);
  const auto* record = reinterpret_cast<const tagSMYFOLDER*>(tree_.GetItemData(node));
  return record != nullptr ? std::string(fav::FieldView(record->fid)) : std::string(kRootFolderId);
}

bool CMyBoxFolderDlg::OnInitDialog() {
  InitFolderTree();
  newFolder_.SetWindowText(NewFolderText());
  stateImages_ = FolderStateImages(plat::dlg::LoadResourceBitmap(kFolderStateBitmap));
  tree_.SetStateImages(stateImages_, kSmallImageSize);
  titleEdit_.Enable(false);
  newFolderName_.clear();
  return false;
}

void CMyBoxFolderDlg::InitFolderTree() {
  if (tree_.Handle() == 0) return;
  current_ = newFolderNode_ = toSelect_ = 0;
  // The nodes go before the records because their item data points into folders_.
  tree_.DeleteAllItems();
  folders_.clear();
  const HTREEITEM root = tree_.InsertItem(TVIF_TEXT | TVIF_STATE, "Ｍｙフォルダ"_sj, 0, 0,
                                          IndexToStateImageMask(kUnselectedImage), TVIS_STATEIMAGEMASK, 0,
                                          TVI_ROOT, TVI_LAST);
  // The child gives the root an expand button and tells LoadChildren that its folders are still to
  // be read.
  tree_.InsertItem(kPlaceholder, root);
  tree_.SetFocus();
  SelectByProgram(root);
}

// Loads a node's folders once and returns whether it did. A first child with item data is a real
// folder, so the level is already there and false is returned.
bool CMyBoxFolderDlg::LoadChildren(HTREEITEM node) {
  // Must precede the host's call, since AddFolderNode inserts under this node.
  current_ = node;
  const HTREEITEM first = tree_.GetChildItem(node);
  if (first != 0 && tree_.GetItemData(first) != 0) return false;
  if (first != 0) tree_.DeleteItem(first);
  host_.LoadChildFolders(FolderIdOf(node));
  tree_.Expand(node, TVE_EXPAND);
  return true;
}

// Reads the tree depth first. Levels 0, 1 and 2 load their children, which gives three levels of
// folders below the root. The loop walks the children present when LoadChildren returns.
void CMyBoxFolderDlg::LoadSubtree(HTREEITEM node, int level) {
  // Folders nest three levels at most; a store whose folders name each
  // other as parents would otherwise be read without end.
  if (level > 2) return;
  LoadChildren(node);
  for (HTREEITEM child = tree_.GetChildItem(node); child != 0; child = tree_.GetNextSiblingItem(child))
    LoadSubtree(child, level + 1);
}

void CMyBoxFolderDlg::RebuildTree() {
  InitFolderTree();
  LoadSubtree(tree_.GetRootItem(), 0);
}

bool CMyBoxFolderDlg::AddFolderNode(const tagSMYFOLDER& record) {
  // Without a node being loaded there is no parent to insert under.
  if (current_ == 0) return false;
  // Each copy has its own allocation, so the pointer kept in the tree stays valid when the vector
  // grows.
  folders_.push_back(std::make_unique<tagSMYFOLDER>(record));
  tagSMYFOLDER* copy = folders_.back().get();
  const HTREEITEM node = tree_.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, fav::FieldView(copy->title), 0, 0,
                                          IndexToStateImageMask(kUnselectedImage), TVIS_STATEIMAGEMASK,
                                          reinterpret_cast<LPARAM>(copy), current_, TVI_LAST);
  if (node == 0) {
    // A record without a node would never be reached, so it is taken out again.
    folders_.pop_back();
    return false;
  }
  if (copy->childCount > 0) tree_.InsertItem(kPlaceholder, node);
  const std::string_view id = fav::FieldView(copy->fid);
  // selectNextId wins in whatever order the folders arrive: it replaces an earlier match, while
  // lastChosenId counts just as long as nothing has been found.
  if (id == selectNextId || (toSelect_ == 0 && id == lastChosenId)) toSelect_ = node;
  return true;
}

// Prepares the dialog for one favourite. The tree is read afresh, and the root is selected when
// neither remembered folder turns up.
void CMyBoxFolderDlg::ShowForTitle(std::string_view newTitle) {
  title = std::string(newTitle);
  titleEdit_.Enable(false);
  titleEdit_.SetWindowText(title);
  newFolder_.Enable(host_.IsOnline());
  RebuildTree();
  const HTREEITEM node = toSelect_ != 0 ? toSelect_ : tree_.GetRootItem();
  SelectByProgram(node);
  tree_.SelectSetFirstVisible(node);
  // The state image is set by hand because a selection made by the program leaves the images
  // alone.
  tree_.SetItemState(node, IndexToStateImageMask(kSelectedImage), TVIS_STATEIMAGEMASK);
}

// A selection the dialog makes itself: it changes no state image, and the
// new-folder rule follows it.
void CMyBoxFolderDlg::SelectByProgram(HTREEITEM node) {
  tree_.SelectItem(node);
  ApplyDepthRule(node);
}

// Folders nest three levels below the root: on a third-level folder (depth
// 4, the root counting 1) no new folder can be made.
void CMyBoxFolderDlg::ApplyDepthRule(HTREEITEM node) {
  int depth = 0;
  // Counts the node itself and its parents, so the root gives 1 and no node gives 0.
  for (HTREEITEM n = node; n != 0; n = tree_.GetParentItem(n)) ++depth;
  newFolder_.Enable(depth < 4 && host_.IsOnline());
}

void CMyBoxFolderDlg::OnSelChanged(HTREEITEM oldNode, HTREEITEM newNode, bool byUser) {
  if (byUser) {
    if (oldNode != 0)
      tree_.SetItemState(oldNode, IndexToStateImageMask(kUnselectedImage), TVIS_STATEIMAGEMASK);
    if (newNode != 0)
      tree_.SetItemState(newNode, IndexToStateImageMask(kSelectedImage), TVIS_STATEIMAGEMASK);
  }
  ApplyDepthRule(newNode);
}

// The button serves two purposes, and its caption tells which: with the stop text showing, a press
// cancels the running request, otherwise it asks for a name and requests the folder. The host's
// folder count check comes before both.
void CMyBoxFolderDlg::OnNewFolder() {
  if (!host_.CheckFolderCount()) return;
  if (newFolder_.GetWindowText() == StopText()) {
    host_.StopFolderRequest();
    newFolder_.SetWindowText(NewFolderText());
    return;
  }
  newFolderNode_ = tree_.GetSelectedItem();
  // The parent is read before the rebuild below, which deletes the node and its record.
  const std::string parentId = FolderIdOf(newFolderNode_);
  CFolderNameDlg ask(Handle(), [this](std::string_view text, unsigned type, HWND over) {
    return host_.ShowFolderMessage(text, type, over);
  });
  ask.SetSkinStyle(0, "新規フォルダ作成"_sj, 0, 1, nullptr);
  if (ask.DoModal() != IDOK) {
    newFolderNode_ = 0;
    // The keys go on choosing a folder, as after a folder was made.
    tree_.SetFocus();
    return;
  }
  // Set before the request, so that OnAddMyFolder can put the caption back even if it is called
  // during AddFolder.
  newFolder_.SetWindowText(StopText());
  newFolderName_ = ask.name;
  // The request gets the name cut to 200, while newFolderName_ keeps it whole.
  host_.AddFolder(fav::CutText(newFolderName_, 200), parentId);
  RebuildTree();
  const HTREEITEM node = toSelect_ != 0 ? toSelect_ : tree_.GetRootItem();
  SelectByProgram(node);
  tree_.SetItemState(node, IndexToStateImageMask(kSelectedImage), TVIS_STATEIMAGEMASK);
}

// Puts the caption back whether the request failed or not, because OnNewFolder would otherwise
// take the next press for a stop. Returns -1 on failure, else 0 with the focus on the tree.
int CMyBoxFolderDlg::OnAddMyFolder(bool failed) {
  newFolder_.SetWindowText(NewFolderText());
  if (failed) return -1;
  tree_.SetFocus();
  return 0;
}

// Hides the window and keeps it for the next favourite. The host gets 0 for OK and -1 for cancel,
// after it has been told that the dialog is no longer open.
void CMyBoxFolderDlg::Close(int result) {
  toSelect_ = 0;
  ShowWindow(false);
  host_.SetFolderDialogOpen(false);
  host_.EndFolderChoice(result);
}

void CMyBoxFolderDlg::OnOK() {
  std::string name = titleEdit_.GetWindowText();
  std::size_t start = name.find_first_not_of(" \t\r\n");
  // A title of nothing but blanks is erased entirely and so fails the check below; blanks at the
  // end of a real title stay.
  name.erase(0, start == std::string::npos ? name.size() : start);
  if (name.empty()) {
    host_.ShowFolderMessage("タイトルは１文字以上で設定して下さい。"_sjv, MB_OK, Handle());
    GotoDlgCtrl(titleEdit_.Handle());
    return;
  }
  title = name;
  chosenId = FolderIdOf(tree_.GetSelectedItem());
  lastChosenId = chosenId;
  // With this empty, the next tree is opened at lastChosenId, the folder just confirmed.
  selectNextId.clear();
  Close(0);
}

void CMyBoxFolderDlg::OnCancel() {
  // Remembers where the user was for the next showing, without touching the folder last confirmed
  // by OK.
  selectNextId = FolderIdOf(tree_.GetSelectedItem());
  Close(-1);
}

bool CMyBoxFolderDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  // The children are loaded before the tree sees the key, so that it moves among real folders and
  // not onto a placeholder.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RIGHT && msg.hwnd == tree_.Handle())
    LoadChildren(tree_.GetSelectedItem());
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CMyBoxFolderDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && LoWord(wParam) == kNewFolderButton && HiWord(wParam) == BN_CLICKED) {
    OnNewFolder();
    return 0;
  }
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->idFrom == static_cast<UINT_PTR>(kFolderTree) && hdr->code == TVN_SELCHANGED) {
      const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
      // The tree view reports TVC_UNKNOWN for a selection made by code, and other actions for the
      // mouse and keyboard.
      OnSelChanged(nm->itemOld.hItem, nm->itemNew.hItem, nm->action != TVC_UNKNOWN);
      return 0;
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
