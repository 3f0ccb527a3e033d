// The group window: the groups of the group service that the user belongs
// to, on two tab pages ("レーダー表示", the radar page; "グループ一覧", the
// group list page), and what the window keeps for the radar and the
// own-position publishing: the last group list, the groups that hold the
// user's own position, the groups looked at on the radar.
//
// Server work goes through the group facade of the host; a request returns
// at once and its answer comes back through the host's owner (the main
// frame), which checks the result code first and then calls the On...
// handlers here. The few places that wait for a group worker wait at most
// waitLimitMs while the windows keep painting; a worker that outlives the
// wait is stopped, so its answer never arrives.
//
// The radar page and the group edit dialog are made by their own module
// through MakeGroupRadar and MakeGroupEditor (group_parts.h).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/groups/group_list_box.h"
#include "app/favorites/groups/group_parts.h"
#include "app/service/bounded_call.h"
#include "app/service/group_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "app/ui/dialogs/skin_dlg.h"

class CGroupBoxManager;
class CPosFile;

inline constexpr unsigned kGroupDlgTemplate = 287;
inline constexpr unsigned kGroupListPageTemplate = 289;
namespace group_ids {
inline constexpr int kTabs = 1517, kClose = 1304;
inline constexpr int kGroupList = 1525, kStopPublish = 1545, kCreate = 1304, kDelete = 1306, kInfo = 1305;
}  // namespace group_ids

// What the group windows ask of the program.
class CGroupHost {
 public:
  virtual ~CGroupHost() = default;
  virtual CGroupBoxManager& Groups() = 0;
  virtual CPosFile& PositionFlags() = 0;
  virtual int MaxGroupBox() = 0;
  // The logged-in user's id.
  virtual std::string UserId() = 0;
  // Whether the result check of the answer being handled passed.
  virtual bool LastAnswerOk() = 0;
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  // Runs the result check on a code with a failure text; false when the
  // code is an authentication error.
  virtual bool CheckResult(int code, std::string_view failureText) = 0;
  // The data number of the user's own-position point (a favourites search
  // of genre "A1000"), 0 when there is none or the search failed.
  virtual int OwnPositionNumber() = 0;
  virtual void EnableMainWindow(bool enable) = 0;
  // VornNetForPC_CloseWindow with 33 to the main frame.
  virtual void PostClosePositionExchange() = 0;
  // The local contents store drops the other members and is saved, and the
  // map shows it again.
  virtual void DropOtherMembers() = 0;
  virtual void SaveWindowPos(int x, int y) = 0;

  // For the publish dialog.
  // The account's user id sent as the published point's title.
  virtual std::string AccountId() = 0;
  // The frame's text check without a control: "<" and ">" removed, blanks
  // trimmed, cut to maxBytes.
  virtual std::string CleanText(std::string_view text, int maxBytes) = 0;
  // The publish tool button back to its normal look.
  virtual void ResetPublishButton() = 0;
  // The map leaves the publish mode: no palette, normal cursor, no
  // temporary icon; the message is kept for the next time.
  virtual void EndPublishMode(const std::string& message) = 0;
  // The publish mode closed through the frame's command.
  virtual void ClosePublishMode() = 0;
  // The group window, while it exists.
  virtual CGroupDlg* GroupWindow() = 0;

  // For the radar page.
  // The map's centre; false without a map.
  virtual bool MapCentre(int* lon, int* lat) = 0;
  // The map centred on a position, scale and angle kept.
  virtual void CentreMap(int lon, int lat) = 0;
  virtual void FocusMainWindow() = 0;
  // The publish dialog's position once it was published; false before.
  virtual bool SelfLocationPublished(int* lon, int* lat) = 0;
  // The local contents store: the other members dropped (own kept), one
  // member stored, the own position set; saved with the map re-reading it.
  virtual void ClearStoredMembers() = 0;
  virtual void StoreMember(const tagSGROUPOBJECT& member) = 0;
  virtual void StoreOwnPosition(int lon, int lat) = 0;
  virtual void SaveStoreAndRefreshMap() = 0;

  // For the group edit dialog.
  // The most members of one group.
  virtual int MaxGroupMembers() = 0;
  // The result check on a code with a failure text; true on success.
  virtual bool CheckServerResult(int code, const char* failureText) = 0;
  // The frame's text check: "<" and ">" removed, blanks trimmed in place;
  // false when the text is refused (told to the user).
  virtual bool ValidateInputText(char* text, HWND edit, int size) = 0;
};

class CGroupDlg;

class CGroupListPage : public CSkinDlg {
 public:
  CGroupListPage(HWND parent, CGroupDlg& owner, CGroupHost& host);
  ~CGroupListPage() override;
  bool Create();

  void UpdateButtons(bool on);
  void OnAddGroupBox();
  void OnDeleteGroupBox();
  void OnUpdateGroupBox(int kind);
  void OnCancelAddObject(bool fromAnswer);
  void EditClosed(bool invitePending, bool apply, bool creating, bool requestSent);
  bool InviteMembers(const std::string& groupId);

  // The commands (also the buttons' clicks).
  void Create_();
  void Delete();
  void Info();
  void StopPublishing();

  CGroupListBox& List() { return list_; }
  CSkinButton& CreateButton() { return create_; }
  CSkinButton& DeleteButton() { return delete_; }
  CSkinButton& InfoButton() { return info_; }
  CSkinButton& StopButton() { return stop_; }
  CGroupEditor* Editor() { return editor_.get(); }
  CGroupDlg& Owner() { return owner_; }
  bool hideEditor = false;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  const tagSGROUPDATA* SelectedRecord(bool* selected) const;
  void SelectionButtons();
  void RequestGroupList();

  CGroupDlg& owner_;
  CGroupHost& host_;
  std::unique_ptr<CGroupEditor> editor_;
  CGroupListBox list_;
  CSkinButton stop_, create_, delete_, info_;
  bool creating_ = false;
  bool invitePending_ = false;
};

class CGroupDlg : public CSkinDlg {
 public:
  CGroupDlg(HWND parent, CGroupHost& host);
  ~CGroupDlg() override;
  // The window with both pages; false when it cannot be made.
  bool Create();

  void OnSearchGroupBox(int kind);
  void FillLists();
  bool IsOwnPositionGroup(const tagSGROUPDATA& record) const;
  void AddLookedAt(const char* groupId);
  // Sends the reference dates of the groups looked at and waits (bounded).
  void UpdateRefDates();
  void ResetRadar();
  void EnableControls(bool on);
  void SaveWindowRect();
  // The close button and the dialog's cancel.
  void Close();
  // The radar settings and the group edit dialog, when open, closed and the
  // main window they disabled enabled (the window closes).
  void CloseOpenDialogs();
  // The main window given back by the edit dialog, or by the radar settings
  // (fromRadarSettings): each keeps it disabled while open, so it is
  // enabled only when the other one is not open.
  void ReleaseMainWindow(bool fromRadarSettings);
  void SelectTab(int index);

  // The standard group list request.
  static int RequestGroupList(CGroupBoxManager& groups);

  const std::vector<std::unique_ptr<tagSGROUPDATA>>& GroupList() const { return groups_; }
  const std::vector<std::string>& OwnPositionGroups() const { return ownGroups_; }
  const std::vector<std::string>& LookedAt() const { return lookedAt_; }
  int JoinedCount() const { return joined_; }
  CGroupListPage& ListPage() { return *list_; }
  CGroupRadar& Radar() { return *radar_; }
  CSkinTabCtrl& Tabs() { return tabs_; }
  std::string createdGroup;       // created here, not shown on the radar yet
  bool startRadarAfterRefresh = false;
  std::uint32_t waitLimitMs = kServiceWaitLimitMs;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { Close(); }
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Step 8 of a refresh: the buttons, the main window and the lists.
  void FinishRefresh();

  CGroupHost& host_;
  std::unique_ptr<CGroupRadar> radar_;
  std::unique_ptr<CGroupListPage> list_;
  CSkinButton close_;
  CSkinTabCtrl tabs_;
  CTabPageSwitcher switcher_;
  std::vector<std::unique_ptr<tagSGROUPDATA>> groups_;
  std::vector<std::string> ownGroups_;
  std::vector<std::string> lookedAt_;
  int joined_ = 0;
};

// Registers the dialog templates of the group window and its list page (once).
void RegisterGroupTemplates();
