// The favourites organiser's commands (new folder, rename, delete,
// refresh), their answers, and the moves by drag and drop with the depth
// check and the put-back of a move that did not happen on the service.
#include <algorithm>
#include <vector>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/service/mybox_facility.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

// Both creating and renaming cut the typed name to this limit before it is copied into the request
// record.
constexpr std::size_t kFolderNameBytes = 200;

// The field size comes from the array type, so a caller cannot pass a wrong one. The limit given
// is N - 1, which keeps the last byte for the terminating zero: a 19-byte field takes at most 18
// bytes of text.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  fav::CopyTextBytes(field, N - 1, text);
}

}  // namespace

// Keeps the counts held in the tree's folder record in step with a change the service has
// confirmed, then shows them again. The flag picks the count of sub-folders or of favourites. A
// node without a folder record is left alone.
void CMyBoxOrganizeDlg::AdjustCount(HTREEITEM node, bool folders, int delta) {
  auto* record = const_cast<tagSMYFOLDER*>(FolderOf(node));
  if (record == nullptr) return;
  (folders ? record->childCount : record->number) += delta;
  ShowFolderDetails(node);
}

// Sends the request for a new folder below the selected one; OnAddMyFolder handles the answer.
// Session and folder limit are checked before the user is asked for a name.
void CMyBoxOrganizeDlg::OnNewFolder() {
  if (!host_.CheckSession() || !host_.CheckFolderLimit()) return;
  const HTREEITEM node = tree_.GetSelectedItem();
  if (!IsFolderNode(node)) {
    host_.ShowMessage("フォルダを作成する場合は、作成先のフォルダを選択してください。"_sj, MB_OK);
    return;
  }
  // Copied before the modal dialog runs, so the id sent is that of the folder selected when the
  // command began.
  const std::string parentId = FolderIdOf(node);
  CFolderNameDlg ask(Handle(), [this](std::string_view text, unsigned type, HWND over) {
    return host_.ShowMessageOver(text, type, over);
  });
  ask.SetSkinStyle(0, "新規フォルダ"_sj, 0, 1, nullptr);
  if (ask.DoModal() != IDOK) return;
  SetBusy(true);
  tagSMYFOLDERADD add{};
  Put(add.title, fav::CutText(ask.name, kFolderNameBytes));
  Put(add.pfid, parentId);
  host_.MyBox().AddMyFolder(add);
  // OnAddMyFolder raises the count of current_, so it has to be the new folder's parent before the
  // wait begins.
  current_ = node;
  WaitForRequest();
}

// On success the parent's sub-folder count goes up by one and the folder is reloaded; on failure
// the tree stays as it was and the buttons are updated.
void CMyBoxOrganizeDlg::OnAddMyFolder() {
  if (!open_ || closing_) return;
  if (host_.LastAnswerOk()) {
    AdjustCount(current_, true, 1);
    ReloadCurrentFolder();
  } else {
    UpdateButtons();
  }
  SetOkText(false);
}

// Sends the new title with the folder's id. The parent id in the zeroed record stays empty,
// whereas a move fills it and leaves the title empty.
void CMyBoxOrganizeDlg::OnRename() {
  if (!host_.CheckSession()) return;
  const HTREEITEM node = tree_.GetSelectedItem();
  const tagSMYFOLDER* record = FolderOf(node);
  if (record == nullptr) return;
  const std::string oldName = tree_.GetItemText(node);
  CFolderNameDlg ask(Handle(), [this](std::string_view text, unsigned type, HWND over) {
    return host_.ShowMessageOver(text, type, over);
  });
  ask.SetSkinStyle(0, "フォルダ名変更"_sj, 0, 1, nullptr);
  ask.name = oldName;
  // Cancelling or keeping the old name ends here, before the flag and the busy state are set.
  if (ask.DoModal() != IDOK || ask.name == oldName) return;
  // A folder move is answered by the same handler, which tells the two apart by this flag.
  renaming_ = true;
  SetBusy(true);
  tagSMYFOLDERUPD upd{};
  Put(upd.fid, fav::FieldView(record->fid));
  Put(upd.title, fav::CutText(ask.name, kFolderNameBytes));
  Put(upd.lstupdt, fav::FieldView(record->lstupdt));
  host_.MyBox().UpdateMyFolder(upd);
  current_ = tree_.GetParentItem(node);
  WaitForRequest();
}

// Answers both requests made through UpdateMyFolder. Without the rename flag the answer belongs to
// a drag and drop, so AnswerMove takes it.
void CMyBoxOrganizeDlg::OnUpdateMyFolder() {
  if (!open_ || closing_) return;
  if (!renaming_) {
    AnswerMove(true);
    return;
  }
  if (host_.LastAnswerOk()) {
    ReloadCurrentFolder();
  } else {
    UpdateButtons();
  }
  renaming_ = false;
  SetOkText(false);
}

// Deletes the selected folder or favourite after a question. The parent is selected before the
// request goes out, and AnswerDelete adjusts the counts.
void CMyBoxOrganizeDlg::OnDelete() {
  if (!host_.CheckSession()) return;
  const HTREEITEM node = tree_.GetSelectedItem();
  const tagSMYFOLDER* folder = FolderOf(node);
  const tagSMYBOXDATA* favourite = FavouriteOf(node);
  if (folder == nullptr && favourite == nullptr) return;
  const std::string question = folder != nullptr ? "フォルダの中に含まれるデータも削除されますがよろしいですか？"_sj
                                                 : "お気に入りデータを削除してもよろしいですか？"_sj;
  if (host_.ShowMessage(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  const HTREEITEM parent = tree_.GetParentItem(node);
  current_ = deletionParent_ = parent;
  // The id and the number are copied while the node is still selected, so the request no longer
  // needs the node's record after the selection has moved.
  const std::string folderId = folder != nullptr ? std::string(fav::FieldView(folder->fid)) : std::string();
  const std::int32_t dtno = favourite != nullptr ? favourite->dtno : 0;
  SelectNode(parent);  // the details and buttons of what stays
  SetBusy(true);
  if (folder != nullptr) {
    host_.MyBox().DelMyFolder(folderId);
  } else {
    host_.MyBox().DelMyBoxData(std::to_string(dtno));
  }
  WaitForRequest();
}

// Shared by both delete answers; the flag says which of the parent's two counts goes down.
void CMyBoxOrganizeDlg::AnswerDelete(bool folder) {
  if (!open_ || closing_) return;
  if (host_.LastAnswerOk()) {
    AdjustCount(deletionParent_, folder, -1);
    ReloadCurrentFolder();
  } else {
    UpdateButtons();
  }
  // The buttons and details follow what is selected now (the deleted
  // node's parent).
  OnSelChanged(tree_.GetSelectedItem());
  // Runs after OnSelChanged, which sets the buttons for the selection, so that switching them off
  // here is what remains when the tree holds no record to delete or rename.
  if (tree_.GetCount() == 1 && tree_.GetItemUserData(tree_.GetChildItem(root_)) == nullptr) {
    delete_.Enable(false);
    rename_.Enable(false);
  }
  tree_.SetFocus();
  SetOkText(false);
}

void CMyBoxOrganizeDlg::OnDeleteMyFolder() { AnswerDelete(true); }
void CMyBoxOrganizeDlg::OnDeleteMyBox() { AnswerDelete(false); }

void CMyBoxOrganizeDlg::OnRefresh() {
  if (!host_.CheckSession()) return;
  HTREEITEM node = tree_.GetSelectedItem();
  // A favourite has no contents to reload, so the folder that holds it is refreshed instead.
  if (FavouriteOf(node) != nullptr) node = tree_.GetParentItem(node);
  current_ = node;
  ReloadCurrentFolder();
}

int CMyBoxOrganizeDlg::EffectiveLevel(HTREEITEM node) const {
  // A node dropped beside "Myﾌｫﾙﾀﾞ" lies in the root folder on the service.
  if (node == 0) return 1;
  HTREEITEM top = node;
  while (tree_.GetParentItem(top) != 0) top = tree_.GetParentItem(top);
  // For an item level of 1 the result is 1 below root_, but 2 below another top node.
  return tree_.GetItemLevel(node) + (top == root_ ? 0 : 1);
}

// Counts the folder levels below folderId by asking the service, with one request per folder
// visited. Children without sub-folders give 1; if one of them has a further level, the result is
// 2. Once the result exceeds limit the search stops, so it then means "too deep" and not the exact
// height.
int CMyBoxOrganizeDlg::ServiceSubHeight(const std::string& folderId, int limit) {
  if (host_.MyBox().SearchMyFolder(folderId) != 1) return 1;
  WaitForRequest();
  // The children are collected first because the recursion below starts new searches on the same
  // service object.
  std::vector<tagSMYFOLDER> children;
  tagSMYFOLDER record{};
  for (int i = 0; host_.MyBox().GetMyFolderData(i, &record) == 1; ++i) children.push_back(record);
  // A folder the service would not list is at least one level deep: the
  // caller asked because it has sub-folders.
  if (host_.MyBox().GetResultCode() != "03000000") return 1;
  if (children.empty()) return 0;
  int best = 1;
  for (const tagSMYFOLDER& child : children) {
    if (best > limit) break;
    if (child.childCount > 0) best = std::max(best, 1 + ServiceSubHeight(std::string(fav::FieldView(child.fid)), limit - 1));
  }
  return best;
}

// Counts the levels of a folder including itself, so one without sub-folders is 1. With limit 2
// and a grandchild folder, the grandchild returns 1 at once, the child 2 and the node 3, which the
// caller sees as too high.
int CMyBoxOrganizeDlg::FolderHeight(HTREEITEM node, int limit) {
  int best = 1;
  if (best > limit) return best;
  const HTREEITEM first = tree_.GetChildItem(node);
  // The children of this folder are not loaded in the tree, so the record's count decides whether
  // the service has to be asked.
  if (first == 0 || IsPlaceholder(first)) {
    const tagSMYFOLDER* record = FolderOf(node);
    if (record != nullptr && record->childCount > 0)
      best = 1 + ServiceSubHeight(std::string(fav::FieldView(record->fid)), limit - 1);
    return best;
  }
  for (HTREEITEM child = first; child != 0 && best <= limit; child = tree_.GetNextSiblingItem(child)) {
    if (FolderOf(child) != nullptr) best = std::max(best, 1 + FolderHeight(child, limit - 1));
  }
  return best;
}

// Undoes a drop by copying the subtree to its old parent, or to root_ if that is gone, and
// deleting the moved node. The copy must come first, since it is made from that node.
void CMyBoxOrganizeDlg::PutMovedNodeBack() {
  const HTREEITEM moved = tree_.MovedItem();
  if (!tree_.ItemExists(moved)) return;
  HTREEITEM target = tree_.OldParent();
  if (!tree_.ItemExists(target)) target = root_;
  const HTREEITEM copy = tree_.CopyItemTree(moved, target);
  tree_.DeleteIconItem(moved, true);  // its records now belong to the copy
  tree_.Expand(target, TVE_EXPAND);
  if (copy != 0) SelectNode(copy);
}

// Finishes a drop: the tree moves the node first, then the service is asked to do the same.
// AnswerMove settles the counts or puts the node back.
void CMyBoxOrganizeDlg::OnEndDrag() {
  if (!open_ || !host_.CheckSession()) return;
  const HTREEITEM moved = tree_.GetSelectedItem();
  if (!tree_.ItemExists(moved)) return;
  // Cleared on each early way out below, otherwise by AnswerMove.
  dropping_ = true;
  host_.MyBox().StopRequest(1000);
  tree_.EndDrag();
  const HTREEITEM newParent = tree_.GetParentItem(moved);
  const HTREEITEM oldParent = tree_.OldParent();
  const std::string newId = FolderIdOf(newParent);
  int started = -1;  // -1 nothing to send
  if (const tagSMYFOLDER* folder = FolderOf(moved)) {
    // A drop within the same folder sends nothing and leaves started at -1.
    if (newParent == 0 || FolderIdOf(oldParent) != newId) {
      // Local views read three folder levels below the root: a folder
      // moved deeper would vanish from them.
      const int room = kDeepestFolderLevel - EffectiveLevel(newParent);
      if (FolderHeight(moved, room) > room) {
        PutMovedNodeBack();
        dropping_ = false;
        UpdateButtons();
        host_.ShowMessage("フォルダは３階層までしか作成できないため、移動できません。"_sj, MB_OK);
        return;
      }
      tagSMYFOLDERUPD upd{};
      Put(upd.fid, fav::FieldView(folder->fid));
      Put(upd.pfid, newId);
      Put(upd.lstupdt, fav::FieldView(folder->lstupdt));
      started = host_.MyBox().UpdateMyFolder(upd);
    }
  } else if (const tagSMYBOXDATA* data = FavouriteOf(moved)) {
    // A favourite carries its folder's id in its own record, so that is compared and not the old
    // parent node.
    if (newParent == 0 || fav::FieldView(data->fid) != newId) {
      tagSMYBOXUPD upd{};
      upd.dtno = data->dtno;
      Put(upd.gnrcd, fav::FieldView(data->gnrcd));
      Put(upd.subgnr, fav::FieldView(data->subgnr));
      Put(upd.fid, newId);
      Put(upd.lstupdt, fav::FieldView(data->lstupdt));
      Put(upd.cmt, fav::FieldView(data->cmt));
      Put(upd.title, fav::FieldView(data->title));
      started = host_.MyBox().UpdateMyBox(upd, 1);
    }
  }
  if (started == -1) {
    dropping_ = false;
    return;
  }
  if (started != 1) {
    // Nothing will answer a request that never started: the tree must not
    // show a move the service did not make.
    PutMovedNodeBack();
    dropping_ = false;
    UpdateButtons();
    return;
  }
  // AnswerMove needs both parents to shift the counts, and current_ makes the reload show the new
  // one.
  moving_ = true;
  moveOldParent_ = oldParent;
  moveNewParent_ = newParent;
  current_ = newParent;
  EnableCommands(false);
  WaitForRequest();
}

// Settles a drop. A failed answer puts the node back without touching the counts; the flags are
// cleared in either case, even when no move was pending.
void CMyBoxOrganizeDlg::AnswerMove(bool folder) {
  if (moving_) {
    moving_ = false;
    if (host_.LastAnswerOk()) {
      AdjustCount(moveNewParent_, folder, 1);
      AdjustCount(moveOldParent_, folder, -1);
      ReloadCurrentFolder();
    } else {
      UpdateButtons();
      PutMovedNodeBack();
    }
  }
  dropping_ = false;
  renaming_ = false;
  UpdateButtons();
  SetOkText(false);
}

void CMyBoxOrganizeDlg::OnUpdateMyBox() {
  if (!open_ || closing_) return;
  AnswerMove(false);
}
