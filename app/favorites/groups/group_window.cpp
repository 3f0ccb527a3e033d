/*
 * Runs a two-tab window with the user's groups, shown as rows of a list page and as the choice of
 * a radar page. Commands send a request to the group service and switch controls off; the matching
 * On... method takes the answer and usually asks for the group list again. That list arrives in
 * OnSearchGroupBox, which rebuilds the records, may ask for the groups holding the user's own
 * position, and ends in FinishRefresh and FillLists. The records belong to the window and the rows
 * only point at them, so the rows must be emptied before the records go. The main window stays
 * disabled while the edit dialog or the radar settings are open, and ReleaseMainWindow decides
 * when it comes back.
 */
#include "app/favorites/groups/group_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "app/favorites/groups/pos_file.h"
#include "app/service/group_box_manager.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/sync/sync.h"
#include "platform/sync/thread.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using namespace group_ids;

namespace {

// The ustat value that counts towards the group limit and, with audit 0, admits a group to the
// radar choice.
constexpr int kJoined = 30;
constexpr std::uint32_t kStopWaitMs = 1000;
constexpr std::uint32_t kStopPauseMs = 500;
// The role sent with each invitation in InviteMembers.
constexpr char kMemberRole = 'U';

const std::string& NoRecordText() {
  static const std::string text = "選択されたグループの情報を取得できませんでした。"_sj;
  return text;
}
const std::string& RefreshQuestion() {
  static const std::string text = "最新のグループ情報を取得しますか？"_sj;
  return text;
}

// The tab names stay alive while the switcher holds them.
const char* TabName(int index) {
  static const std::string names[] = {"レーダー表示"_sj, "グループ一覧"_sj};
  return names[index].c_str();
}

// A row of the group list: "name\r\n  comment", the comment's line breaks
// shown as one blank, led by a vertical tab for a published group.
std::string RowText(const tagSGROUPDATA& g, bool published) {
  // For the name "X" and the comment "a\r\nb" a published group gives "\vX\r\n  a b". Only the
  // pair "\r\n" is replaced; each pass removes one pair, so the loop ends. The one break that
  // remains separates the two lines of the row.
  std::string comment = g.cmt;
  for (std::size_t at; (at = comment.find("\r\n")) != std::string::npos;) comment.replace(at, 2, " ");
  return std::string(published ? "\v" : "") + g.grnm + "\r\n  " + comment;
}

// Ids are cut to the same length before they are stored or looked up, so a long id from the
// service still matches its cut copy in ownGroups_ or lookedAt_.
std::string IdOf(std::string_view id) { return std::string(id.substr(0, CPosFile::kIdBytes)); }

}  // namespace

// ---------------------------------------------------------------------------
// The group window.

CGroupDlg::CGroupDlg(HWND parent, CGroupHost& host) : CSkinDlg(kGroupDlgTemplate, parent), host_(host) {
  // The template must be registered before Create builds the window from it. Later calls do
  // nothing.
  RegisterGroupTemplates();
  BindControl(kTabs, &tabs_);
  BindControl(kClose, &close_);
}

CGroupDlg::~CGroupDlg() {
  // The position can only be read while the window still exists, so it is saved before anything is
  // torn down.
  if (Handle() != 0) SaveWindowRect();
  // The switcher holds plain pointers to both pages and has to let go of them before they are
  // destroyed. The pages in turn go before the window that is their parent.
  switcher_.RemoveAllPages();
  list_.reset();
  radar_.reset();
  Destroy();
}

bool CGroupDlg::Create() { return CSkinDlg::Create(); }

bool CGroupDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  radar_ = MakeGroupRadar(*this, host_);
  list_ = std::make_unique<CGroupListPage>(Handle(), *this, host_);
  // Both pages need this window's handle as parent, so they are made here and not in the
  // constructor. If either fails, the dialog fails and the tabs are never filled.
  if (!radar_->Create(Handle()) || !list_->Create()) return false;
  switcher_.SetTabCtrl(&tabs_);
  switcher_.AddPage(TabName(0), radar_->Page());
  switcher_.AddPage(TabName(1), list_.get());
  switcher_.ShowPage(0);
  switcher_.LayoutPages();
  startRadarAfterRefresh = false;
  return true;
}

void CGroupDlg::SelectTab(int index) {
  // Sets the tab as well as the page, so it serves a call from code and also a click, where the
  // tab has already moved.
  tabs_.SetCurSel(index);
  switcher_.ShowPage(index);
  if (index == 1) list_->List().SetFocus();
  else radar_->Focus();
}

LRESULT CGroupDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(kTabs) && hdr->code == TCN_SELCHANGE) {
      SelectTab(tabs_.GetCurSel());
      return 0;
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

bool CGroupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LoWord(wParam) == kClose && HiWord(wParam) == BN_CLICKED) {
    Close();
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

// One shared request for the list page and the edit dialog, so a refresh is the same wherever it
// starts. Its answer comes to OnSearchGroupBox as kind 1.
int CGroupDlg::RequestGroupList(CGroupBoxManager& groups) { return groups.SearchGroupBox(1, 2, 1, 0, 0, -1); }

// A refresh has up to two answers: kind 1 brings the group list, then kind 4 the groups where the
// user's position is registered. Other kinds are ignored.
void CGroupDlg::OnSearchGroupBox(int kind) {
  CGroupBoxManager& groups = host_.Groups();
  if (kind == 4) {
    ownGroups_.clear();
    const int total = groups.GetTotalCount(kGroupKind);
    try {
      for (int i = 0; i < total; ++i) {
        std::string id;
        // The total is only an upper bound: the first index without an id ends the loop.
        if (groups.GetRegGroupId(i, &id) == 0) break;
        ownGroups_.push_back(IdOf(id));
      }
    } catch (const std::bad_alloc&) {
      host_.ShowMessage(
          "メモリの確保に失敗しました。\r\n　\r\n自己位置を登録しているグループの情報を取得できませんでした。"_sjv, MB_OK);
    }
    // Also reached after a failed allocation, with the ids collected so far, so the controls do
    // not stay disabled.
    FinishRefresh();
    return;
  }
  if (kind != 1) return;
  if (!host_.LastAnswerOk()) {
    // After a failed answer the old records are kept, and FinishRefresh fills the list and the
    // radar choice from them again.
    list_->UpdateButtons(true);
    list_->List().Enable(true);
    FinishRefresh();
    return;
  }
  // The rows and the radar choice point at the records: they go first.
  list_->List().ResetContent();
  radar_->ClearChoice();
  groups_.clear();
  joined_ = 0;
  // hideEditor is set by OnUpdateGroupBox after a member-status change, so the dialog stays open
  // until the new list has really arrived.
  if (list_->hideEditor && list_->Editor() != nullptr) list_->Editor()->Hide();
  const int total = groups.GetTotalCount(kGroupKind);
  try {
    for (int i = 0; i < total; ++i) {
      auto record = std::make_unique<tagSGROUPDATA>();
      if (groups.GetGroupData(i, record.get()) == 0) break;
      if (record->ustat == kJoined) ++joined_;
      groups_.push_back(std::move(record));
    }
  } catch (const std::bad_alloc&) {
    host_.ShowMessage("メモリの確保に失敗しました。"_sjv, MB_OK);
    return;
  }
  // The publication flags keep only the groups the user still has.
  CPosFile& flags = host_.PositionFlags();
  // Runs from the last entry down, so a removal does not shift the entries still to be visited.
  for (int i = flags.Count() - 1; i >= 0; --i) {
    const std::string id = flags.GetAt(i);
    const bool listed = std::any_of(groups_.begin(), groups_.end(), [&](const auto& g) { return id == g->gid; });
    if (!listed) flags.RemoveId(id);
  }
  // Without groups the position number is not asked for; 0 skips the second request and the
  // refresh ends below.
  const int number = groups_.empty() ? 0 : host_.OwnPositionNumber();
  if (number > 0 && groups.SearchRegGroupBox(number, 1, 0) == 1) {
    // The registered-group answer (kind 4) completes the refresh; a request
    // stopped at the wait limit sends none, so the refresh ends here.
    if (host_.Groups().WaitForWorker(kGroupKind, waitLimitMs)) return;
  }
  // Reached without an own position or when the second answer will not come. Old ids would mark
  // rows as published, so they are dropped.
  ownGroups_.clear();
  FinishRefresh();
}

void CGroupDlg::FinishRefresh() {
  // A complete refresh gives back the list that a command or the edit
  // dialog held.
  list_->List().Enable(true);
  // The limit itself is excluded: with a limit of 10, 9 joined groups leave the button on and 10
  // switch it off.
  list_->CreateButton().Enable(joined_ < host_.MaxGroupBox());
  list_->hideEditor = false;
  ReleaseMainWindow(false);
  FillLists();
}

// Two dialogs can hold the main window disabled: the radar settings and the group edit dialog. The
// caller says which one is letting go, and the main window is enabled only if the other is not
// open. The null tests cover calls made before both parts exist.
void CGroupDlg::ReleaseMainWindow(bool fromRadarSettings) {
  bool otherOpen = false;
  if (fromRadarSettings) {
    CGroupEditor* editor = list_ != nullptr ? list_->Editor() : nullptr;
    otherOpen = editor != nullptr && editor->IsVisible();
  } else if (radar_ != nullptr) {
    const plat::ctl::Control* settings = radar_->SettingsDialog();
    otherOpen = settings != nullptr && settings->Handle() != 0 && settings->IsWindowVisible();
  }
  if (!otherOpen) host_.EnableMainWindow(true);
}

bool CGroupDlg::IsOwnPositionGroup(const tagSGROUPDATA& record) const {
  return std::find(ownGroups_.begin(), ownGroups_.end(), IdOf(record.gid)) != ownGroups_.end();
}

void CGroupDlg::FillLists() {
  CGroupListBox& list = list_->List();
  CGroupRadar& radar = *radar_;
  // Starts from empty lists even after OnSearchGroupBox emptied them, because a failed answer or a
  // kind 4 answer on its own comes here with the old rows in place.
  list.ResetContent();
  radar.ClearChoice();
  // A copy, so the comparison in the loop is not affected when SetCurrentGroup replaces the
  // radar's record.
  const std::string shown = radar.ShownGroupId();
  int remembered = -1;
  for (const auto& g : groups_) {
    const int row = list.AddRow(RowText(*g, IsOwnPositionGroup(*g)).c_str());
    // A row that could not be added has index -1 and gets no record.
    if (row >= 0) list.SetRowData(row, g.get());
    // The list shows every group, the radar choice only those with audit 0 that are joined or have
    // ulank 'A', so the two indexes can differ.
    if ((g->ulank == 'A' || g->ustat == kJoined) && g->audit == 0) {
      if (!shown.empty() && shown == g->gid) {
        // The count before adding is the index this group is about to get. If the first of three
        // groups is admitted, the second not, and the third is the shown one, the result is 1
        // although its row is 2.
        remembered = radar.ChoiceCount();
        radar.SetCurrentGroup(g.get());
      }
      radar.AddChoice(*g);
    }
  }
  if (groups_.empty()) {
    radar.ClearRadar();
    radar.EnableShow(false);
    radar.SetShowTitle("表示"_sj);
    radar.EnableMap(false);
    list_->UpdateButtons(false);
    // Must follow UpdateButtons(false), which switches off all four buttons: with no groups at
    // all, creating one stays possible.
    list_->CreateButton().Enable(true);
    radar.SetCurrentGroup(nullptr);
  } else {
    if (tabs_.GetCurSel() == 1) list.SetFocus();
    // Negative when no group was shown or the shown one is gone or no longer admitted; both lists
    // then start at their first entry.
    if (remembered < 0) {
      radar.SelectChoice(0);
      radar.RepaintMark();
      radar.SetShowTitle("表示"_sj);
      radar.EnableMap(false);
      list.SetCurSel(0);
    } else {
      radar.SelectChoice(remembered);
      radar.RepaintMark();
    }
    // Groups may exist without one being admitted to the choice. The radar then has nothing to
    // show, so it is emptied and its current group cleared.
    if (radar.ChoiceCount() == 0) {
      radar.EnableShow(false);
      radar.ClearRadar();
      radar.SetCurrentGroup(nullptr);
    } else {
      radar.EnableShow(true);
    }
    if (startRadarAfterRefresh) {
      // Run only after the choice is filled and selected, and once per setting of the flag.
      radar.RunShow();
      startRadarAfterRefresh = false;
    }
    // Comes after the row selection, because the delete, info and stop buttons depend on the
    // selected record.
    list_->UpdateButtons(true);
  }
  radar.EnableChoice(true);
}

void CGroupDlg::AddLookedAt(const char* groupId) {
  if (groupId == nullptr) return;
  const std::string id = IdOf(groupId);
  if (std::find(lookedAt_.begin(), lookedAt_.end(), id) == lookedAt_.end()) lookedAt_.push_back(id);
}

// Reports the ids collected by AddLookedAt in one request, as "id1,id2", and waits up to
// waitLimitMs if it was accepted. The ids are dropped either way, so a refused request is not
// repeated.
void CGroupDlg::UpdateRefDates() {
  if (lookedAt_.empty()) return;
  std::string joined;
  for (const std::string& id : lookedAt_) joined += (joined.empty() ? "" : ",") + id;
  if (host_.Groups().UpdateGroupBoxRefDate(joined.c_str()) == 1) host_.Groups().WaitForWorker(kGroupKind, waitLimitMs);
  lookedAt_.clear();
}

void CGroupDlg::ResetRadar() {
  radar_->ClearRadar();
  radar_->ClearChoice();
  // The rows point into groups_, so they are emptied before the records are destroyed.
  list_->List().ResetContent();
  groups_.clear();
  radar_->SetShowTitle("表示"_sj);
  host_.DropOtherMembers();
}

void CGroupDlg::EnableControls(bool on) {
  list_->UpdateButtons(on);
  list_->List().Enable(on);
  radar_->EnableShow(on);
  // The map button goes off in both directions; enabling the other controls does not bring it
  // back.
  radar_->EnableMap(false);
}

void CGroupDlg::SaveWindowRect() {
  // A minimised window does not report its normal place, so the last saved position is kept.
  if (IsIconic()) return;
  const RECT r = WindowRect();
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  host_.SaveWindowPos(r.left, r.top);
}

// The window's own dialogs that hold the main window disabled go with it.
void CGroupDlg::CloseOpenDialogs() {
  radar_->CloseSettings();
  CGroupEditor* editor = list_->Editor();
  if (editor != nullptr && editor->IsVisible()) {
    editor->Hide();
    // The settings were closed just above and the editor is now hidden, so no holder is left and
    // the host can be called directly.
    host_.EnableMainWindow(true);
  }
}

void CGroupDlg::Close() {
  // The dialogs go first, so the main window is not left disabled after the group window has gone.
  // Running requests are stopped next, then the periodic fetch; the closing itself is left to the
  // host call at the end.
  CloseOpenDialogs();
  host_.Groups().StopRequest(0, kStopWaitMs);
  radar_->EnableMap(false);
  radar_->EnableShow(false);
  list_->UpdateButtons(false);
  radar_->StopFetching();
  host_.PostClosePositionExchange();
}

// ---------------------------------------------------------------------------
// The group list page.

CGroupListPage::CGroupListPage(HWND parent, CGroupDlg& owner, CGroupHost& host)
    : CSkinDlg(kGroupListPageTemplate, parent), owner_(owner), host_(host) {
  RegisterGroupTemplates();
  BindControl(kGroupList, &list_);
  BindControl(kStopPublish, &stop_);
  BindControl(kCreate, &create_);
  BindControl(kDelete, &delete_);
  BindControl(kInfo, &info_);
  // In this mode the row data is a tagSGROUPDATA, which is what SelectedRecord casts it to.
  list_.mode = CGroupListBox::kGroupMode;
}

CGroupListPage::~CGroupListPage() {
  // The editor holds a reference to this page, so it is destroyed before the page's own window.
  editor_.reset();
  Destroy();
}

bool CGroupListPage::Create() { return CSkinDlg::Create(); }

bool CGroupListPage::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  editor_ = MakeGroupEditor(*this, host_);
  // The editor's parent is the group window, not this page, so it is not tied to the page being
  // shown. If it cannot be made, the page fails too.
  return editor_->Create(owner_.Handle());
}

void CGroupListPage::RequestGroupList() { CGroupDlg::RequestGroupList(host_.Groups()); }

// Separates two cases for the callers: no row selected (they return silently) and a selected row
// without a record (they show a message). The pointer is valid only until the next refresh
// destroys the records.
const tagSGROUPDATA* CGroupListPage::SelectedRecord(bool* selected) const {
  const int row = list_.GetCurSel();
  *selected = row >= 0;
  return row >= 0 ? static_cast<const tagSGROUPDATA*>(list_.GetRowData(row)) : nullptr;
}

void CGroupListPage::SelectionButtons() {
  bool selected = false;
  const tagSGROUPDATA* record = SelectedRecord(&selected);
  delete_.Enable(record != nullptr && record->flags[1] != 0);
  info_.Enable(record != nullptr);
  stop_.Enable(record != nullptr && owner_.IsOwnPositionGroup(*record));
}

void CGroupListPage::UpdateButtons(bool on) {
  if (!on) {
    for (CSkinButton* b : {&create_, &delete_, &info_, &stop_}) b->Enable(false);
    return;
  }
  // Creating depends on the number of joined groups, the other three buttons on the selected row.
  create_.Enable(owner_.JoinedCount() < host_.MaxGroupBox());
  SelectionButtons();
}

bool CGroupListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam), code = HiWord(wParam);
  if (id == kGroupList) {
    if (code == LBN_SELCHANGE) SelectionButtons();
    if (code == LBN_DBLCLK) Info();
    return true;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kCreate: Create_(); return true;
      case kDelete: Delete(); return true;
      case kInfo: Info(); return true;
      case kStopPublish: StopPublishing(); return true;
      default: break;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CGroupListPage::Create_() {
  UpdateButtons(false);
  if (owner_.JoinedCount() < host_.MaxGroupBox()) {
    host_.EnableMainWindow(false);
    // The open dialog is the only way on: the list and its buttons wait
    // for its close (which gets the group list again).
    list_.Enable(false);
    // Remembered for OnAddGroupBox, which sets the publication flag only for a group made through
    // this dialog.
    creating_ = true;
    editor_->OpenCreate();
    return;
  }
  // The joined count may be out of date, so at the limit a refresh is offered. On yes the buttons
  // stay off until its answer; on no they come back here.
  if (host_.ShowMessage(RefreshQuestion(), MB_YESNO | MB_ICONQUESTION) == IDYES) RequestGroupList();
  else UpdateButtons(true);
}

void CGroupListPage::Delete() {
  bool selected = false;
  const tagSGROUPDATA* record = SelectedRecord(&selected);
  if (!selected) return;
  if (record == nullptr) {
    host_.ShowMessage(NoRecordText(), MB_OK);
    return;
  }
  if (record->flags[1] == 0) {
    host_.ShowMessage("選択されたグループは、オーナーではないので削除できません。"_sj, MB_OK);
    return;
  }
  if (host_.ShowMessage("グループを削除してもよろしいですか？"_sj, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  UpdateButtons(false);
  list_.Enable(false);
  // A result of 1 means that an answer will follow, and the controls stay off until
  // OnDeleteGroupBox. Otherwise no answer comes and they are given back here.
  if (host_.Groups().DeleteGroupBox(record->gid) != 1) {
    UpdateButtons(true);
    list_.Enable(true);
  }
}

void CGroupListPage::OnDeleteGroupBox() {
  // A failed deletion leaves the list as it was unless the user asks for
  // the latest one.
  if (!host_.LastAnswerOk() && host_.ShowMessage(RefreshQuestion(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    UpdateButtons(true);
    list_.Enable(true);
    return;
  }
  RequestGroupList();
}

void CGroupListPage::Info() {
  bool selected = false;
  const tagSGROUPDATA* record = SelectedRecord(&selected);
  if (!selected) return;
  if (record == nullptr) {
    host_.ShowMessage(NoRecordText(), MB_OK);
    return;
  }
  UpdateButtons(false);
  // Asks for the group's members; the buttons are off only during the call, so a refused request
  // leaves the page usable.
  const int sent = host_.Groups().SearchGroupBoxUser(record->gid, 2);
  UpdateButtons(true);
  if (sent != 1) return;
  host_.EnableMainWindow(false);
  // While the group's information is open neither another group nor a new
  // one can be opened in its place.
  UpdateButtons(false);
  list_.Enable(false);
  creating_ = false;
  // The check box starts from the stored publication flag, not from ownGroups_, which tells where
  // the position is registered now.
  editor_->OpenGroup(*record, host_.PositionFlags().Contains(record->gid));
}

void CGroupListPage::StopPublishing() {
  // One button has two jobs and its title is the state: while a cancellation runs it reads "中断"
  // and a click interrupts it. Every way out must therefore restore "公開中止".
  if (stop_.GetWindowText() == "中断"_sj) {
    stop_.Enable(false);
    CGroupBoxManager& groups = host_.Groups();
    groups.StopRequest(kGroupKind, kStopWaitMs);
    groups.WaitForWorker(kGroupKind, owner_.waitLimitMs);
    plat::Sleep(kStopPauseMs);
    stop_.SetWindowText("公開中止"_sj);
    // An interrupted request has no result to check, so false leads straight to a new group list,
    // which shows what the service really did.
    OnCancelAddObject(false);
    return;
  }
  bool selected = false;
  const tagSGROUPDATA* record = SelectedRecord(&selected);
  if (!selected) return;
  if (record == nullptr) {
    host_.ShowMessage(NoRecordText(), MB_OK);
    return;
  }
  if (host_.ShowMessage("自己位置の公開を中止してもよろしいですか？"_sj, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const std::string gid = record->gid;  // the record may go with a refresh during the search
  const int number = host_.OwnPositionNumber();
  UpdateButtons(false);
  list_.Enable(false);
  // Switched on again after UpdateButtons(false), as the one control through which the user can
  // interrupt the cancellation.
  stop_.Enable(true);
  stop_.SetWindowText("中断"_sj);
  if (host_.Groups().CancelAddObject(gid.c_str(), host_.UserId().c_str(), number) != 1) {
    // Without the own position (its lookup failed) nothing can be stopped.
    stop_.SetWindowText("公開中止"_sj);
    UpdateButtons(true);
    list_.Enable(true);
    host_.ShowMessage("自己位置の登録解除に失敗しました。"_sj, MB_OK);
  }
}

void CGroupListPage::OnCancelAddObject(bool fromAnswer) {
  stop_.SetWindowText("公開中止"_sj);
  if (fromAnswer && !host_.LastAnswerOk()) {
    UpdateButtons(true);
    list_.Enable(true);
    return;
  }
  stop_.Enable(false);
  RequestGroupList();
}

void CGroupListPage::OnAddGroupBox() {
  if (!host_.LastAnswerOk()) {
    // On failure the dialog stays open with the user's input, and only its confirm button is
    // reset.
    editor_->RestoreConfirmTitle();
    return;
  }
  editor_->Hide();
  std::string id;
  host_.Groups().GetNewGroupId(&id);
  id = IdOf(id);
  // The id exists only since this answer, so the flag is set here and not in EditClosed.
  if (creating_ && editor_->PublishChecked()) host_.PositionFlags().Add(id);
  creating_ = false;
  // Invitations need the new id and are sent before the refresh. InviteMembers reads them from the
  // editor, which is hidden but still alive.
  if (invitePending_) InviteMembers(id);
  owner_.createdGroup = id;
  RequestGroupList();
}

bool CGroupListPage::InviteMembers(const std::string& groupId) {
  if (groupId.empty()) return true;
  std::string users;
  // Joined with commas and no trailing one: "u1" and "u2" give "u1,u2".
  for (const std::string& user : editor_->PendingInvitations()) users += (users.empty() ? "" : ",") + user;
  CGroupBoxManager& groups = host_.Groups();
  if (groups.AddGroupBoxUser(groupId.c_str(), users.c_str(), kMemberRole) == 1)
    groups.WaitForWorker(kGroupKind, owner_.waitLimitMs);
  // Read after the wait, so the code is that of the finished request. It is also read when the
  // request was refused.
  const int code = std::atoi(groups.GetResultCode(kGroupKind).c_str());
  return host_.CheckResult(code, "指定されたメンバーをグループへ追加できませんでした。"_sj);
}

void CGroupListPage::EditClosed(bool invitePending, bool apply, bool creating, bool /*requestSent*/) {
  invitePending_ = invitePending;
  if (apply) {
    bool selected = false;
    const tagSGROUPDATA* record = SelectedRecord(&selected);
    // A new group has no id yet, so only an existing one is handled here.
    if (!creating && record != nullptr) {
      if (editor_->PublishChecked()) host_.PositionFlags().Add(IdOf(record->gid));
      else if (editor_->PublishToggled()) host_.PositionFlags().RemoveId(IdOf(record->gid));
    }
    creating_ = creating;
  }
  // The page stays disabled until a refresh gives it back, so no command can start from rows that
  // are about to be replaced.
  UpdateButtons(false);
  list_.Enable(false);
  owner_.ReleaseMainWindow(false);
}

void CGroupListPage::OnUpdateGroupBox(int kind) {
  // Taken first, because InviteMembers sends a request of its own and the last answer may then be
  // a different one.
  const bool ok = host_.LastAnswerOk();
  if (kind == 1) {
    editor_->Hide();
    InviteMembers(editor_->GroupId());
  } else if (kind == 2) {
    editor_->OnStatusChanged();
    hideEditor = true;
  } else {
    return;
  }
  if (ok) RequestGroupList();
}

// ---------------------------------------------------------------------------
// Templates.

void RegisterGroupTemplates() {
  static std::once_flag once;
  // Both constructors call this, but the templates are built and registered once per process.
  std::call_once(once, [] {
    using plat::dlg::Item;
    plat::dlg::DialogTemplate dlg;
    dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dlg.cx = 143;
    dlg.cy = 245;
    dlg.caption = "レーダー表示"_sj;
    dlg.items = {
        Item("SysTabControl32", kTabs, "", WS_VISIBLE | WS_TABSTOP, 3, 3, 137, 222),
        Item("Button", kClose, "閉じる"_sj, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 88, 229, 50, 13),
    };
    plat::dlg::RegisterDialogTemplate(kGroupDlgTemplate, dlg);

    // The page is 137 units wide like the tab control above, and lower by the 18 units that the
    // tabs themselves need.
    plat::dlg::DialogTemplate page = plat::dlg::ChildTemplate(137, 204);
    page.items = {
        Item("ListBox", kGroupList, "",
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY |
                 LBS_NOINTEGRALHEIGHT,
             4, 4, 129, 162),
        Item("Button", kStopPublish, "公開中止"_sj, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 4, 170, 60, 13),
        Item("Button", kCreate, "作成"_sj, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 4, 187, 40, 13),
        Item("Button", kDelete, "削除"_sj, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 48, 187, 40, 13),
        Item("Button", kInfo, "情報"_sj, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 92, 187, 40, 13),
    };
    plat::dlg::RegisterDialogTemplate(kGroupListPageTemplate, page);
  });
}
