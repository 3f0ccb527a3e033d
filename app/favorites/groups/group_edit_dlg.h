// The group edit dialog (CGroupEditDlg) creates a group or shows one of the
// user's groups: name and comment, members, the publish check box and the
// user's participation (join, decline, leave). Its member search dialog
// (CMemberSearchDlg) finds users by user ID or mail address and hands the
// chosen ones back as invitations.
//
// Both are modeless and only shown and hidden; the group list page owns the
// edit dialog, which owns the search dialog. Server work goes through the
// group facade; answers come back through the main frame, which calls
// OnSearchUser and OnStatusChanged. What the dialogs need of the list page
// and the main frame comes through CGroupEditHost.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/groups/group_list_box.h"
#include "app/service/group_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"

class CGroupBoxManager;

inline constexpr unsigned kGroupEditTemplate = 220;
inline constexpr unsigned kMemberSearchTemplate = 222;

namespace group_edit_ids {
inline constexpr int kPublish = 1512, kLeave = 1511, kJoin = 1304, kDeleteMember = 1254, kMembers = 1329;
inline constexpr int kClose = 2, kNameLabel = 1316, kCommentLabel = 1317, kGroupBox = 1328, kName = 1273;
inline constexpr int kComment = 1315, kAddMember = 1314, kConfirm = 1312;
}  // namespace group_edit_ids

namespace member_search_ids {
inline constexpr int kGroupLabel = 1316, kGroupName = 1273, kText = 1342, kResults = 1338, kCount = 1055;
inline constexpr int kSearch = 1304, kAdd = 1343, kCancel = 1340, kById = 5400, kByMail = 1334;
}  // namespace member_search_ids

// The longest wait of a dialog for the group client's worker.
inline constexpr std::uint32_t kGroupWaitLimitMs = 120000;

// What the edit dialog needs of the group list page and the main frame.
class CGroupEditHost {
 public:
  virtual ~CGroupEditHost() = default;
  virtual CGroupBoxManager& Groups() = 0;
  virtual std::string LoggedInUserId() = 0;
  // MaxGroupBoxMember of the settings.
  virtual int MaxGroupMembers() = 0;
  // The list page's "作成" button is enabled (the user is below MaxGroupBox).
  virtual bool IsCreateEnabled() = 0;
  // Whether the main frame's check of the last group answer succeeded.
  virtual bool LastAnswerOk() = 0;
  // The main frame's server result check: the server's text for a failing
  // code with `text`; true on success.
  virtual bool CheckServerResult(int code, const char* text) = 0;
  // The main frame's text check ("<", ">" and blank-only texts refused with
  // their messages, the text trimmed in place); edit 0 checks without a control.
  virtual bool ValidateInputText(char* text, HWND edit, int size) = 0;
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  virtual void EnableMainFrame(bool on) = 0;
  // The standard group list request.
  virtual void RequestGroupList() = 0;
  // CGroupListPage::EditClosed and CGroupListPage::InviteMembers.
  virtual void EditClosed(bool invite, bool apply, bool creating, bool sent) = 0;
  virtual bool InviteMembers(const char* gid) = 0;
  // The list page's group list box and buttons disabled (the user left a group).
  virtual void DisableListPage() = 0;
};

class CGroupEditDlg;

class CMemberSearchDlg : public CSkinDlg {
 public:
  CMemberSearchDlg(HWND parent, CGroupEditDlg& edit, CGroupEditHost& host);
  ~CMemberSearchDlg() override;

  void Open(int memberCount, std::string_view groupName);
  void ShowResult(int found);

  int MemberCount() const { return memberCount_; }
  int Found() const { return found_; }
  plat::ctl::Edit& SearchText() { return text_; }
  plat::ctl::ListBox& Results() { return results_; }
  CSkinButton& SearchButton() { return search_; }
  CSkinButton& AddButton() { return add_; }
  CSkinRadioButton& ByMail() { return byMail_; }
  CSkinRadioButton& ById() { return byId_; }
  plat::ctl::Edit& GroupName() { return groupName_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 private:
  void Search();
  void AddChosen();

  CGroupEditDlg& edit_;
  CGroupEditHost& host_;
  CSkinStatic groupLabel_, count_;
  plat::ctl::Edit groupName_, text_;
  plat::ctl::ListBox results_;
  CSkinButton search_, add_, cancel_;
  CSkinRadioButton byId_, byMail_;
  int memberCount_ = 0;
  int found_ = 0;
};

class CGroupEditDlg : public CSkinDlg {
 public:
  CGroupEditDlg(HWND parent, CGroupEditHost& host);
  ~CGroupEditDlg() override;

  // Creates the dialog and its search dialog hidden.
  bool CreateHidden();

  void Open(bool create, const tagSGROUPDATA* group, bool publish);
  void OnSearchUser(int kind);
  void OnStatusChanged();
  // Called by the search dialog; false when the choice was refused.
  bool AddSelected(bool add);
  void EnableControls(bool on);
  void SetButtonLayout();
  void UpdateControls();
  void RefreshMemberList();

  // The pending invitations' user ids joined with "," (for InviteMembers).
  std::string InvitationIds() const;
  bool HasInvitations() const { return !invitations_.empty(); }
  bool IsCreating() const { return create_; }
  bool PublishChecked() { return publish_.GetCheck() == BST_CHECKED; }
  bool PublishToggled() const { return toggled_; }
  const tagSGROUPDATA& Group() const { return group_; }
  // The title of the confirm button when no request runs: "OK" or "更新".
  void RestoreConfirmTitle();

  const std::vector<std::unique_ptr<tagSGROUPMEMBER>>& Members() const { return members_; }
  const std::vector<std::unique_ptr<tagSGROUPMEMBER>>& Invitations() const { return invitations_; }
  const std::vector<std::unique_ptr<tagSGROUPMEMBER>>& Candidates() const { return candidates_; }
  void FreeCandidates() { candidates_.clear(); }

  CMemberSearchDlg& SearchDialog() { return *search_; }
  CGroupListBox& MemberList() { return list_; }
  plat::ctl::Edit& NameEdit() { return name_; }
  plat::ctl::Edit& CommentEdit() { return comment_; }
  plat::ctl::Button& PublishCheck() { return publish_; }
  CSkinButton& Button(int id);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 public:
  // Escape and the window manager's close leave as 閉じる does, but apply
  // the publish check box only for a press of 閉じる itself.
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Close(bool apply);
  bool Permission(int index) const { return group_.flags[index] != 0; }
  // Waits for the group client's worker; false at the limit.
  bool WaitGroupWorker();
  // Stops the group client's running request and waits for its worker.
  void StopGroupRequest(std::uint32_t waitMs);
  void OnMemberSelection();
  void AddMember();
  void DeleteMembers();
  void Confirm();
  void Join();
  void Leave();
  void EnableNameFields(bool on);
  // The name field takes the focus the open meant for it, once the member
  // list made it editable, while the keys are in this dialog.
  void FocusNameOnceEditable();
  static bool ContainsUser(const std::vector<std::unique_ptr<tagSGROUPMEMBER>>& list, const char* uqid);

  CGroupEditHost& host_;
  std::unique_ptr<CMemberSearchDlg> search_;
  plat::ctl::Button publish_;
  bool toggled_ = false;
  bool focusNameWhenEditable_ = false;  // an open's focus still to be given
  CSkinButton leave_, join_, deleteMember_, close_, addMember_, confirm_;
  CGroupListBox list_;
  CSkinStatic nameLabel_, commentLabel_;
  CSkinGroupBox groupBox_;
  plat::ctl::Edit name_, comment_;
  std::vector<std::unique_ptr<tagSGROUPMEMBER>> members_, invitations_, candidates_;
  bool create_ = false;
  tagSGROUPDATA group_{};
  bool joining_ = false;
};

// Registers the two dialogs' templates (once).
void RegisterGroupEditTemplates();
