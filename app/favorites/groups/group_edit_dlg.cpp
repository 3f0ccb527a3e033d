// CGroupEditDlg: creating a group, showing one, its members, the user's
// participation; the member deletion and the confirm, join and leave commands.
#include "app/favorites/groups/group_edit_dlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/common/kana.h"
#include "app/common/setting_texts.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/service/group_box_manager.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
namespace ids = group_edit_ids;

namespace {

constexpr int kGroupClient = 1;
constexpr int kStatusInvited = 10, kStatusJoined = 30, kStatusOut = 31;
// The byte limits allow two bytes for each character, the most Shift-JIS takes: 40 * 2 = 80 and 50
// * 2 = 100.
constexpr int kNameChars = 40, kNameBytes = 80, kCommentChars = 50, kCommentBytes = 100;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Works on bytes. A second byte in Shift-JIS is 0x40 or higher, so it never looks like a blank and
// no character is cut in half. A full-width space is left in place.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string WithNumber(std::string text, int number) {
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// The server's result code of the group client as a number.
int GroupCode(CGroupBoxManager& groups) { return std::atoi(groups.GetResultCode(kGroupClient).c_str()); }

}  // namespace

CGroupEditDlg::CGroupEditDlg(HWND parent, CGroupEditHost& host) : CSkinDlg(kGroupEditTemplate, parent), host_(host) {
  RegisterGroupEditTemplates();
  BindControl(ids::kPublish, &publish_);
  BindControl(ids::kLeave, &leave_);
  BindControl(ids::kJoin, &join_);
  BindControl(ids::kDeleteMember, &deleteMember_);
  BindControl(ids::kMembers, &list_);
  BindControl(ids::kClose, &close_);
  BindControl(ids::kNameLabel, &nameLabel_);
  BindControl(ids::kCommentLabel, &commentLabel_);
  BindControl(ids::kGroupBox, &groupBox_);
  BindControl(ids::kName, &name_);
  BindControl(ids::kComment, &comment_);
  BindControl(ids::kAddMember, &addMember_);
  BindControl(ids::kConfirm, &confirm_);
  // MeasureItem and DrawItem read the mode, so it is set before the first row is added.
  list_.mode = CGroupListBox::kMemberMode;
}

// Both steps run while the members still exist: the search dialog refers to this dialog and has
// its window as parent, and the window must be gone before the bound controls are.
CGroupEditDlg::~CGroupEditDlg() {
  search_.reset();  // the search dialog goes first
  Destroy();
}

bool CGroupEditDlg::CreateHidden() {
  SetSkinStyle(0, "グループ作成"_sj, 0, 1, nullptr);
  if (!Create()) return false;
  ShowWindow(false);
  return true;
}

bool CGroupEditDlg::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus({name_.Handle(), comment_.Handle()}, true);
  // No caption bar or system menu on this dialog.
  ModifyStyle(WS_CAPTION | WS_SYSMENU, 0);
  search_ = std::make_unique<CMemberSearchDlg>(Handle(), *this, host_);
  search_->SetSkinStyle(0, "メンバー追加"_sj, 0, 1, nullptr);
  // If Create fails the object stays, so search_ is not null after this and SearchDialog() can
  // still return it.
  if (search_->Create()) search_->ShowWindow(false);
  return true;
}

CSkinButton& CGroupEditDlg::Button(int id) {
  switch (id) {
    case ids::kLeave: return leave_;
    case ids::kJoin: return join_;
    case ids::kDeleteMember: return deleteMember_;
    case ids::kClose: return close_;
    case ids::kAddMember: return addMember_;
    default: return confirm_;
  }
}

bool CGroupEditDlg::ContainsUser(const std::vector<std::unique_ptr<tagSGROUPMEMBER>>& list, const char* uqid) {
  return std::any_of(list.begin(), list.end(), [uqid](const auto& m) { return std::strcmp(m->uqid, uqid) == 0; });
}

// Blocks the calling thread for up to 120000 ms, which is two minutes.
bool CGroupEditDlg::WaitGroupWorker() { return host_.Groups().WaitForWorker(kGroupClient, kGroupWaitLimitMs); }

void CGroupEditDlg::StopGroupRequest(std::uint32_t waitMs) {
  host_.Groups().StopRequest(kGroupClient, static_cast<int>(waitMs));
  WaitGroupWorker();
}

void CGroupEditDlg::Open(bool create, const tagSGROUPDATA* group, bool publish) {
  // Zeroed flags make every Permission() false until a record is copied in. The list rows hold raw
  // pointers to the records in these vectors, so both are emptied together.
  std::memset(&group_, 0, sizeof group_);
  members_.clear();
  invitations_.clear();
  candidates_.clear();
  list_.ResetContent();
  toggled_ = false;
  focusNameWhenEditable_ = false;
  create_ = create;
  if (create || group == nullptr) {
    create_ = true;
    SetWindowText("グループ作成"_sj);
    groupBox_.SetWindowText("「おさそい」するメンバー"_sj);
    publish_.SetCheck(BST_CHECKED);
    SetButtonLayout();
    EnableControls(true);
    deleteMember_.Enable(false);
    confirm_.SetWindowText("OK");
    join_.ShowWindow(false);
    name_.SetWindowText("");
    comment_.SetWindowText("");
    return;
  }
  group_ = *group;
  bool checked = publish;
  if (group_.ulank != 'A') {
    SetWindowText(group_.ustat == kStatusJoined ? "グループ情報（参加中）"_sj : "グループ情報（招待中）"_sj);
    // For a user who is not the owner, publishing needs participation: ustat 10 opens unchecked
    // even when publish is true.
    if (group_.ustat != kStatusJoined) checked = false;
  } else {
    SetWindowText(group_.audit == 1 ? "グループ情報（監査対象）"_sj : "グループ情報（オーナー）"_sj);
  }
  SetButtonLayout();
  groupBox_.SetWindowText("現在のメンバー"_sj);
  publish_.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
  // Comes after SetButtonLayout(), which hides the join button for status 31. This call shows it
  // again when flag 4 allows joining.
  UpdateControls();
  // Last, because the two layout calls above may have enabled the fields. Fields and buttons, the
  // close button included, stay off until OnSearchUser(2) brings the answer.
  EnableNameFields(false);
  EnableControls(false);
  // The focus the open puts on the name finds the field disabled until the
  // member list comes.
  focusNameWhenEditable_ = true;
}

void CGroupEditDlg::FocusNameOnceEditable() {
  // The exchange clears the flag even when a later test fails, so each open gets a single try.
  if (!std::exchange(focusNameWhenEditable_, false) || !name_.IsEnabled() || !IsWindowVisible()) return;
  // Only while the keys are in this dialog (the window system may have
  // given them to its first control): a user gone elsewhere keeps them.
  bool here = false;
  // Climbs from the focused window through its parents until it meets this dialog. A focused
  // button directly in the dialog is found on the second pass; a window unknown to FromHandle()
  // ends the climb without a match.
  for (HWND h = plat::GetFocus(); h != 0 && !here;) {
    here = h == Handle();
    const plat::Window* w = plat::Window::FromHandle(h);
    h = w != nullptr ? w->Parent() : 0;
  }
  if (here) name_.SetFocus();
}

void CGroupEditDlg::SetButtonLayout() {
  const bool owner = create_ || (group_.audit == 1 && group_.ulank == 'A') ||
                     (Permission(0) && Permission(1) && Permission(3));
  const int status = group_.ustat;
  // The editing layout is for creating, for an owner with audit at 1, or for flags 0, 1 and 3
  // together; a status other than 10 or 30 gets it too. Otherwise ustat 10 shows "不参加" if flag 5
  // is set and the join button if flag 4 is, while ustat 30 shows "脱退" under flag 5 and no join
  // button.
  if (owner || (status != kStatusInvited && status != kStatusJoined)) {
    for (CSkinButton* b : {&addMember_, &deleteMember_, &confirm_}) b->ShowWindow(true);
    EnableNameFields(true);
    leave_.ShowWindow(false);
    join_.ShowWindow(false);
  } else {
    for (CSkinButton* b : {&addMember_, &deleteMember_, &confirm_}) b->ShowWindow(false);
    leave_.SetWindowText(status == kStatusJoined ? "脱退"_sj : "不参加"_sj);
    leave_.ShowWindow(Permission(5));
    join_.ShowWindow(status == kStatusInvited && Permission(4));
    if (status == kStatusInvited) join_.Enable(host_.IsCreateEnabled());
  }
  close_.SetWindowText("閉じる"_sj);
}

void CGroupEditDlg::EnableNameFields(bool on) {
  name_.Enable(on);
  comment_.Enable(on);
}

// Switching on respects the flags of a shown group (1 delete, 3 add, 0 confirm); switching off, or
// creating, treats the buttons alike. The name fields are not touched. A caller that wants one
// button to stop a running request enables it after this call.
void CGroupEditDlg::EnableControls(bool on) {
  if (!create_ && on) {
    deleteMember_.Enable(Permission(1));
    addMember_.Enable(Permission(3));
    confirm_.Enable(Permission(0));
  } else {
    deleteMember_.Enable(on);
    addMember_.Enable(on);
    confirm_.Enable(on);
  }
  close_.Enable(on);
  leave_.Enable(on);
  join_.Enable(on);
}

void CGroupEditDlg::UpdateControls() {
  const bool mayJoin = (group_.ustat == kStatusInvited || group_.ustat == kStatusOut) && Permission(4);
  join_.ShowWindow(mayJoin);
  if (mayJoin) join_.SetWindowText("参加"_sj);
  EnableNameFields(Permission(0));
  confirm_.SetWindowText("更新"_sj);
  name_.SetWindowText(group_.grnm);
  comment_.SetWindowText(group_.cmt);
}

// Confirm() reads this title to tell whether a press starts a request or stops one, so it has to
// be restored when a request ends.
void CGroupEditDlg::RestoreConfirmTitle() { confirm_.SetWindowText(create_ ? "OK" : "更新"_sj); }

// Takes in an answer of the group client: kind 2 is the member list of the opened group, kind 1
// the users a search found; other kinds are ignored.
void CGroupEditDlg::OnSearchUser(int kind) {
  CGroupBoxManager& groups = host_.Groups();
  if (kind == 2) {
    if (!host_.LastAnswerOk()) {
      Enable(true);
      EnableControls(false);
      close_.Enable(true);
      join_.ShowWindow(false);
      join_.Enable(false);
      if (group_.audit == 1) {
        leave_.Enable(true);
        confirm_.Enable(true);
        EnableNameFields(Permission(0));
      }
      FocusNameOnceEditable();
      return;
    }
    const int total = groups.GetTotalCount(kGroupClient);
    for (int i = 0; i < total; ++i) {
      auto member = std::make_unique<tagSGROUPMEMBER>();
      if (groups.GetMemberData(i, member.get()) == 0) continue;
      const int row = list_.AddRow(member->name);
      if (row >= 0) list_.SetRowData(row, member.get());
      members_.push_back(std::move(member));
    }
    Enable(true);
    EnableControls(true);
    EnableNameFields(Permission(0));
    // This line and the next follow EnableControls(true), which would switch the buttons back on.
    // Nothing is selected in a fresh list, so there is nothing to delete yet.
    if (static_cast<int>(members_.size()) >= host_.MaxGroupMembers()) addMember_.Enable(false);
    deleteMember_.Enable(false);
    FocusNameOnceEditable();
    return;
  }
  if (kind != 1) return;
  const int total = groups.GetTotalCount(kGroupClient);
  for (int i = 0; i < total; ++i) {
    tagSGROUPUSER user{};
    if (groups.GetUserData(i, &user) == 0) continue;
    auto candidate = std::make_unique<tagSGROUPMEMBER>();
    fav::CopyTextBytes(candidate->uqid, sizeof candidate->uqid - 1, user.uqid);
    fav::CopyTextBytes(candidate->name, sizeof candidate->name - 1, user.name);
    // OnMemberSelection() asks for flags[0], so a user invited from this candidate can be removed
    // again.
    candidate->flags[0] = 1;
    search_->Results().AddString(candidate->name);
    // candidates_ grows in step with the result box, because AddSelected() uses a row's index
    // there as an index here.
    candidates_.push_back(std::move(candidate));
  }
  if (group_.audit != 1) search_->ShowResult(total);
}

void CGroupEditDlg::RefreshMemberList() {
  list_.ResetContent();
  for (const auto* list : {&members_, &invitations_}) {
    for (const auto& m : *list) {
      const int row = list_.AddRow(m->name);
      if (row >= 0) list_.SetRowData(row, m.get());
    }
  }
  deleteMember_.Enable(false);
}

std::string CGroupEditDlg::InvitationIds() const {
  std::string joined;
  for (const auto& m : invitations_) {
    if (!joined.empty()) joined += ',';
    joined += m->uqid;
  }
  return joined;
}

void CGroupEditDlg::OnMemberSelection() {
  const std::vector<int> selected = list_.GetSelItems();
  // One selected row without a record, or with flags[0] at 0, blocks the whole selection. Creating
  // is tested separately, since the zeroed group grants no permission.
  bool removable = (create_ || Permission(1)) && !selected.empty();
  for (const int row : selected) {
    const auto* m = static_cast<const tagSGROUPMEMBER*>(list_.GetRowData(row));
    if (m == nullptr || m->flags[0] == 0) removable = false;
  }
  deleteMember_.Enable(removable);
}

void CGroupEditDlg::AddMember() {
  // The creator is in neither list and is added as 1: three invitations to a new group make 4.
  const int count = static_cast<int>(members_.size() + invitations_.size()) + (create_ ? 1 : 0);
  if (count >= host_.MaxGroupMembers()) {
    host_.ShowMessage(
        "このグループのメンバー数は上限に達しています。\r\nこれ以上メンバーを追加することはできません。"_sj,
        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  search_->Open(count, name_.GetWindowText());
  // Disabled while the search dialog is open, which makes that dialog act as modal. AddSelected()
  // enables this one again on every path but a refusal.
  Enable(false);
  search_->ShowWindow(true);
  search_->Enable(true);
  search_->SearchText().SetFocus();
}

bool CGroupEditDlg::AddSelected(bool add) {
  if (add) {
    const std::vector<int> chosen = search_->Results().GetSelItems();
    const int limit = host_.MaxGroupMembers();
    // Counts all chosen rows, before known users are skipped. With a limit of 10, six members, two
    // invitations and three chosen rows make 11 and are refused; the search dialog stays open with
    // its results.
    if (static_cast<int>(invitations_.size() + members_.size() + chosen.size()) > limit) {
      host_.ShowMessage(WithNumber("１つのグループに登録できるメンバーは %d 名までです。"_sj, limit), MB_OK);
      search_->SetFocus();
      return false;
    }
    const std::string self = host_.LoggedInUserId();
    for (const int index : chosen) {
      if (index < 0 || static_cast<std::size_t>(index) >= candidates_.size()) continue;
      const tagSGROUPMEMBER& c = *candidates_[static_cast<std::size_t>(index)];
      if (ContainsUser(members_, c.uqid) || ContainsUser(invitations_, c.uqid) || self == c.uqid) continue;
      auto invitation = std::make_unique<tagSGROUPMEMBER>(c);
      invitation->ustat = kStatusInvited;
      invitations_.push_back(std::move(invitation));
    }
    RefreshMemberList();
  }
  candidates_.clear();
  search_->Results().ResetContent();
  search_->ShowWindow(false);
  Enable(true);
  BringToFront();
  return true;
}

void CGroupEditDlg::DeleteMembers() {
  const std::vector<int> selected = list_.GetSelItems();
  if (selected.empty()) return;
  // While creating, nobody is on the server yet, so no question is asked and no request is sent.
  if (!create_ && host_.ShowMessage("削除したメンバーは戻りませんがよろしいですか？"_sj, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::vector<const tagSGROUPMEMBER*> rows;
  std::string joined;
  for (const int row : selected) {
    const auto* m = static_cast<const tagSGROUPMEMBER*>(list_.GetRowData(row));
    if (m == nullptr) continue;
    rows.push_back(m);
    // Only entries of members_ go into the request. With members a and b and invitation c selected
    // it carries "a,b", while all three go from the lists on success.
    const bool current = std::any_of(members_.begin(), members_.end(), [m](const auto& p) { return p.get() == m; });
    if (!current) continue;
    if (!joined.empty()) joined += ',';
    joined += m->uqid;
  }
  // The members go from the list only when the deletion's own answer says
  // it succeeded; a refused, failed or unfinished request keeps them.
  bool done = true;
  if (!create_ && !joined.empty()) {
    CGroupBoxManager& groups = host_.Groups();
    done = false;
    if (groups.DeleteGroupBoxUser(group_.gid, joined.c_str()) != 0) {
      // The result code is read only after the worker has finished; at the wait limit, code 1 is
      // checked in its place.
      const int code = WaitGroupWorker() ? GroupCode(groups) : 1;
      done = host_.CheckServerResult(code, "メンバーの削除に失敗しました。"_sj);
    }
  }
  if (done) {
    for (const tagSGROUPMEMBER* m : rows) {
      for (auto* list : {&members_, &invitations_, &candidates_}) {
        const auto it = std::find_if(list->begin(), list->end(), [m](const auto& p) { return p.get() == m; });
        if (it != list->end()) {
          list->erase(it);
          break;
        }
      }
    }
  }
  addMember_.Enable(true);
  // The rows still point at the erased records, so the list is rebuilt before anything reads them.
  RefreshMemberList();
}

void CGroupEditDlg::Confirm() {
  // One button starts and stops: the title "中止" marks a running request, and a press then ends it
  // and makes the dialog usable again.
  if (confirm_.GetWindowText() == "中止"_sj) {
    confirm_.Enable(false);
    StopGroupRequest(0);
    RestoreConfirmTitle();
    EnableControls(true);
    return;
  }
  const std::string typed = name_.GetWindowText();
  std::string name = Trimmed(typed);
  if (name.empty()) {
    host_.ShowMessage(typed.empty() ? "グループ名称を１文字以上入力してください"_sj
                                    : "グループ名称は、半角スペースのみでは指定できません。"_sj,
                      MB_OK);
    name_.SetFocus();
    name_.SetSel(0, -1);
    return;
  }
  if (GetCharCount(name) > kNameChars) {
    host_.ShowMessage(WithNumber("グループ名称は【%d】文字までしか指定できません。"_sj, kNameChars), MB_OK);
    name_.SetFocus();
    return;
  }
  char nameBuffer[kNameBytes + 1] = {};
  fav::CopyTextBytes(nameBuffer, kNameBytes, name);
  host_.ValidateInputText(nameBuffer, 0, sizeof nameBuffer);  // "<" and ">" removed, blanks trimmed
  const std::string comment = comment_.GetWindowText();
  if (GetCharCount(comment) > kCommentChars) {
    host_.ShowMessage(WithNumber("グループ詳細は【%d】文字までしか指定できません。"_sj, kCommentChars), MB_OK);
    comment_.SetFocus();
    return;
  }
  char commentBuffer[kCommentBytes + 1] = {};
  fav::CopyTextBytes(commentBuffer, kCommentBytes, comment);
  host_.ValidateInputText(commentBuffer, 0, sizeof commentBuffer);

  confirm_.SetWindowText("中止"_sj);
  EnableControls(false);
  confirm_.Enable(true);
  CGroupBoxManager& groups = host_.Groups();
  // Stays false when a shown group's name and comment are unchanged, or when the request was not
  // started.
  bool sent = false;
  if (create_) {
    sent = groups.AddGroupBox(nameBuffer, 2, 2, commentBuffer, nullptr, nullptr) != 0;
  } else if (std::strcmp(nameBuffer, group_.grnm) != 0 || std::strcmp(commentBuffer, group_.cmt) != 0) {
    sent = groups.UpdateGroupBox(group_.gid, group_.lstupdt, nameBuffer, commentBuffer, nullptr, nullptr, 0, 0, 0) != 0;
  }
  const bool invite = !invitations_.empty();
  host_.EditClosed(invite, true, create_, sent);
  if (sent) return;  // the answer hides the dialog and sends the invitations
  // No answer will come, so the invitations go out now. A group that was to be created has no id
  // to invite to.
  if (!create_ && invite) host_.InviteMembers(group_.gid);
  RestoreConfirmTitle();
  host_.RequestGroupList();
  ShowWindow(false);
}

void CGroupEditDlg::Join() {
  if (join_.GetWindowText() == "変更中止"_sj) {
    join_.SetWindowText("参加"_sj);
    StopGroupRequest(1000);
    EnableControls(true);
    return;
  }
  // OnStatusChanged() gets no argument and goes by this flag to tell joining from declining.
  joining_ = true;
  join_.SetWindowText("変更中止"_sj);
  EnableControls(false);
  join_.Enable(true);
  host_.Groups().UpdateGroupBoxUserStatus(group_.gid, kStatusJoined, group_.ulstupdt);
}

void CGroupEditDlg::Leave() {
  if (leave_.GetWindowText() == "変更中止"_sj) {
    leave_.Enable(false);
    StopGroupRequest(1000);
    if (Permission(4)) leave_.SetWindowText(group_.ustat == kStatusJoined ? "脱退"_sj : "不参加"_sj);
    EnableControls(true);
    return;
  }
  joining_ = false;
  // The same button declines and leaves, so its title decides, and it is read before it changes to
  // the stop title below.
  const bool leaving = leave_.GetWindowText() == "脱退"_sj;
  if (host_.ShowMessage(leaving ? "脱退してもよろしいですか？"_sj : "不参加としてもよろしいですか？"_sj,
                        MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  leave_.SetWindowText("変更中止"_sj);
  EnableControls(false);
  leave_.Enable(true);
  host_.Groups().UpdateGroupBoxUserStatus(group_.gid, kStatusOut, group_.ulstupdt);
}

void CGroupEditDlg::OnStatusChanged() {
  if (!host_.LastAnswerOk()) {
    join_.SetWindowText("参加"_sj);
    EnableControls(true);
    return;
  }
  // The old status picks the path. ustat 10 with joining_ set becomes 30 and the dialog stays;
  // ustat 30 becomes 31, the dialog hides and the list page is disabled.
  if (group_.ustat == kStatusInvited || group_.ustat == kStatusOut) {
    group_.ustat = joining_ ? kStatusJoined : kStatusOut;
    host_.ShowMessage(joining_ ? "グループへ参加しました。"_sj : "グループへの参加を取りやめました。"_sj, MB_OK);
  } else {
    host_.ShowMessage("グループへの参加を取りやめました。"_sj, MB_OK);
    group_.ustat = kStatusOut;
    host_.EnableMainFrame(true);
    ShowWindow(false);
    host_.DisableListPage();
  }
  host_.EditClosed(false, true, false, false);
}

void CGroupEditDlg::OnOK() {
  ShowWindow(false);
  host_.RequestGroupList();
  host_.EditClosed(false, false, false, false);
}

void CGroupEditDlg::OnCancel() { ShowWindow(false); }

void CGroupEditDlg::Close(bool apply) {
  host_.RequestGroupList();
  host_.EditClosed(false, apply, false, false);
  ShowWindow(false);
}

bool CGroupEditDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && IsWindowVisible()) {
    // While the dialog is visible Escape is swallowed even when a request has the close button
    // disabled, so the base class never sees it.
    if (close_.IsEnabled()) Close(false);
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CGroupEditDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    if (close_.IsEnabled() && IsWindowVisible()) Close(false);
    // Not passed on: the usual handling of WM_CLOSE destroys the window, and this one is reused by
    // the next Open().
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

bool CGroupEditDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == ids::kMembers) {
    if (code == LBN_SELCHANGE) OnMemberSelection();
    return true;
  }
  if (code != BN_CLICKED) return CSkinDlg::OnCommand(wParam, lParam);
  switch (id) {
    case ids::kPublish:
      // Keeps the parity of the presses: two of them return the box to its opening state and the
      // flag to false.
      toggled_ = !toggled_;
      return true;
    case ids::kAddMember:
      AddMember();
      return true;
    case ids::kDeleteMember:
      DeleteMembers();
      return true;
    case ids::kConfirm:
      Confirm();
      return true;
    case ids::kJoin:
      Join();
      return true;
    case ids::kLeave:
      Leave();
      return true;
    case ids::kClose:
      // The button itself was pressed (Escape and the close box come by
      // PreTranslateMessage and WindowProc).
      Close(close_.GetWindowText() == "閉じる"_sj);
      return true;
    default:
      return CSkinDlg::OnCommand(wParam, lParam);
  }
}
