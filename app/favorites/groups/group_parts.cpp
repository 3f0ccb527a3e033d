// The radar page and the group edit dialog joined to the group window: each
// part is made over its owner (the group window, the group list page) and
// the group host, and answers its own host interface from them.
#include "app/favorites/groups/group_parts.h"

#include <cstring>

#include "app/favorites/groups/group_edit_dlg.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/radar_page.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The radar page as the group window's tab 0.
class CRadarPart final : public CGroupRadar, public CRadarPageHost {
 public:
  // Only the two references are stored here, so the owner and the host must outlive the part. The
  // page itself is made later, in Create.
  CRadarPart(CGroupDlg& owner, CGroupHost& host) : owner_(owner), host_(host) {}
  // The page holds this object as its host, so it is destroyed in the destructor body, while the
  // overrides and both references can still answer a call from its teardown.
  ~CRadarPart() override { page_.reset(); }

  // CGroupRadar.
  bool Create(HWND parent) override {
    // Create must come before most of the other calls: apart from Page and SettingsDialog, the
    // methods use page_ without testing it.
    page_ = std::make_unique<CRadarPage>(parent, *this);
    return page_->Create();
  }
  plat::ctl::Control* Page() override { return page_.get(); }
  void ClearChoice() override { page_->ClearGroupChoice(); }
  void AddChoice(const tagSGROUPDATA& record) override { page_->AddGroupChoice(record); }
  int ChoiceCount() const override { return page_->Groups().GetCount(); }
  void SelectChoice(int index) override { page_->Groups().SetCurSel(index); }
  void EnableChoice(bool enable) override { page_->Groups().Enable(enable); }
  std::string ShownGroupId() const override { return page_->CurrentGroup().gid; }
  void SetCurrentGroup(const tagSGROUPDATA* record) override {
    // Clearing assigns a value-initialised record, whose empty gid makes ShownGroupId return ""
    // and so stops FillLists from looking for a remembered group.
    page_->CurrentGroup() = record != nullptr ? *record : tagSGROUPDATA{};
  }
  void ClearRadar() override {
    page_->Radar().Clear();
    page_->Status2().SetWindowText("");
  }
  void EnableShow(bool enable) override { page_->ShowButton().Enable(enable); }
  void SetShowTitle(std::string_view title) override { page_->ShowButton().SetWindowText(title); }
  void EnableMap(bool enable) override { page_->MapButton().Enable(enable); }
  void RepaintMark() override { page_->RepaintMark(); }
  void RunShow() override { page_->Start(); }
  void StopFetching() override { page_->StopFetching(); }
  void CloseSettings() override { page_->CloseSettings(); }
  // Before Create there is no page and the answer is nullptr, which CGroupDlg::ReleaseMainWindow
  // takes as no settings dialog being open.
  plat::ctl::Control* SettingsDialog() override { return page_ != nullptr ? &page_->Settings() : nullptr; }
  void Focus() override { page_->SetFocus(); }
  std::vector<tagSGROUPOBJECT> Members() const override {
    std::vector<tagSGROUPOBJECT> out;
    const CMemberPosList& list = page_->Radar().Members();
    tagSGROUPOBJECT record{};
    // The one record is reused as the buffer for each position and copied into the result; an
    // index that GetAt cannot deliver is skipped, so the result may be shorter than GetCount.
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetAt(i, &record)) out.push_back(record);
    return out;
  }
  bool Reference(int* lon, int* lat) const override {
    const radar::Geo centre = page_->Radar().Centre();
    // A centre of exactly (0, 0) stands for no centre. The caller's lon and lat are then left
    // untouched, so they may be used only after a true result.
    if (centre.lon == 0 && centre.lat == 0) return false;
    *lon = centre.lon;
    *lat = centre.lat;
    return true;
  }
  void OnSearchObject() override { page_->OnSearchObject(); }
  Settings CurrentSettings() const override {
    Settings s;
    s.intervalMs = page_->intervalMs;
    s.ownCentre = page_->ownCentre;
    s.automatic = page_->automatic;
    s.radius = page_->radius;
    // Of the current group only the id is kept, since a saved record could be out of date by the
    // time a new window gets the settings back.
    s.groupId = page_->CurrentGroup().gid;
    return s;
  }
  void RestoreSettings(const Settings& s) override {
    page_->intervalMs = s.intervalMs;
    page_->ownCentre = s.ownCentre;
    page_->automatic = s.automatic;
    page_->radius = s.radius;
    // The id alone: the next group list finds the record and selects it.
    tagSGROUPDATA& current = page_->CurrentGroup();
    // The whole record is cleared first, so no field of an earlier group stays beside the restored
    // id.
    current = tagSGROUPDATA{};
    // At most size - 1 bytes are copied, and the last byte keeps the zero from the clearing above,
    // so a longer id is cut but still terminated.
    std::strncpy(current.gid, s.groupId.c_str(), sizeof current.gid - 1);
  }

  // CRadarPageHost.
  std::string LoggedInUserId() override { return host_.UserId(); }
  // When the host has no map centre, the default-constructed Geo is returned and the zeros in lon
  // and lat are not used.
  radar::Geo MapCentre() override {
    radar::Geo centre;
    int lon = 0, lat = 0;
    if (host_.MapCentre(&lon, &lat)) centre = radar::Geo{lon, lat};
    return centre;
  }
  void CentreMap(const radar::Geo& position) override { host_.CentreMap(position.lon, position.lat); }
  CGroupBoxManager& Groups() override { return host_.Groups(); }
  bool LastAnswerOk() override { return host_.LastAnswerOk(); }
  int ShowMessage(std::string_view text, unsigned type) override { return host_.ShowMessage(text, type); }
  // The two directions differ on purpose: disabling goes straight to the host, while enabling goes
  // through ReleaseMainWindow(true), which keeps the main window disabled as long as the group
  // edit dialog is visible.
  void EnableMainFrame(bool on) override {
    if (on) owner_.ReleaseMainWindow(true);
    else host_.EnableMainWindow(false);
  }
  void FocusMainFrame() override { host_.FocusMainWindow(); }
  void RaiseGroupWindow() override { owner_.BringToFront(); }
  void AddLookedAt(const char* gid) override { owner_.AddLookedAt(gid); }
  std::string CreatedGroupId() override { return owner_.createdGroup; }
  void ClearCreatedGroupId() override { owner_.createdGroup.clear(); }
  // Tab 0 is the radar page, matching the order in which CGroupDlg::OnInitDialog adds the pages.
  bool IsRadarTabShowing() override { return owner_.Tabs().GetCurSel() == 0; }
  bool SelfLocationPublished(radar::Geo* picked) override {
    int lon = 0, lat = 0;
    // On false the caller's position is not written.
    if (!host_.SelfLocationPublished(&lon, &lat)) return false;
    *picked = radar::Geo{lon, lat};
    return true;
  }
  void ClearStoredMembers() override { host_.ClearStoredMembers(); }
  void StoreMember(const tagSGROUPOBJECT& member) override { host_.StoreMember(member); }
  void StoreOwnPosition(const radar::Geo& position) override { host_.StoreOwnPosition(position.lon, position.lat); }
  void SaveStoreAndRefreshMap() override { host_.SaveStoreAndRefreshMap(); }

 private:
  CGroupDlg& owner_;
  CGroupHost& host_;
  std::unique_ptr<CRadarPage> page_;
};

// The group edit dialog of the group list page.
class CEditorPart final : public CGroupEditor, public CGroupEditHost {
 public:
  CEditorPart(CGroupListPage& page, CGroupHost& host) : page_(page), host_(host) {}
  // The dialog refers back to this object as its host, so it goes first, while the host methods
  // still work.
  ~CEditorPart() override { dlg_.reset(); }

  // CGroupEditor.
  bool Create(HWND parent) override {
    // The dialog gets this part as its host, and its calls fan out from here: service and message
    // calls to the group host, list and button calls to the list page.
    dlg_ = std::make_unique<CGroupEditDlg>(parent, *this);
    return dlg_->CreateHidden();
  }
  plat::ctl::Control* Dialog() override { return dlg_.get(); }
  plat::ctl::Control* SearchDialog() override { return dlg_ != nullptr ? &dlg_->SearchDialog() : nullptr; }
  void OpenCreate() override {
    // There is no record yet when creating, hence nullptr. The last argument is the one OpenGroup
    // fills with its publish value, so a new group starts with true there.
    dlg_->Open(true, nullptr, true);
    ShowOpened();
  }
  void OpenGroup(const tagSGROUPDATA& record, bool publish) override {
    dlg_->Open(false, &record, publish);
    ShowOpened();
  }
  void Hide() override { dlg_->ShowWindow(false); }
  bool IsVisible() const override { return dlg_->IsWindowVisible(); }
  bool PublishChecked() const override { return dlg_->PublishChecked(); }
  bool PublishToggled() const override { return dlg_->PublishToggled(); }
  std::vector<std::string> PendingInvitations() const override {
    std::vector<std::string> out;
    // The ids are copied into strings, so the result stays valid after the dialog drops its
    // invitations. CGroupListPage::InviteMembers joins them in this order.
    for (const auto& member : dlg_->Invitations()) out.emplace_back(member->uqid);
    return out;
  }
  std::string GroupId() const override { return dlg_->Group().gid; }
  void RestoreConfirmTitle() override { dlg_->RestoreConfirmTitle(); }
  void OnStatusChanged() override { dlg_->OnStatusChanged(); }
  void OnSearchUser(int kind) override { dlg_->OnSearchUser(kind); }
  void UpdateControls() override { dlg_->UpdateControls(); }

  // CGroupEditHost.
  CGroupBoxManager& Groups() override { return host_.Groups(); }
  std::string LoggedInUserId() override { return host_.UserId(); }
  int MaxGroupMembers() override { return host_.MaxGroupMembers(); }
  // The state of the list page's create button is itself the answer, so whatever switches that
  // button also changes what the dialog is told.
  bool IsCreateEnabled() override { return page_.CreateButton().IsEnabled(); }
  bool LastAnswerOk() override { return host_.LastAnswerOk(); }
  bool CheckServerResult(int code, const char* text) override { return host_.CheckServerResult(code, text); }
  bool ValidateInputText(char* text, HWND edit, int size) override {
    return host_.ValidateInputText(text, edit, size);
  }
  int ShowMessage(std::string_view text, unsigned type) override { return host_.ShowMessage(text, type); }
  void EnableMainFrame(bool on) override {
    // Passing false makes ReleaseMainWindow look at the other possible holder, the radar settings
    // dialog, before the main window is enabled.
    if (on) page_.Owner().ReleaseMainWindow(false);
    else host_.EnableMainWindow(false);
  }
  void RequestGroupList() override { CGroupDlg::RequestGroupList(host_.Groups()); }
  void EditClosed(bool invite, bool apply, bool creating, bool sent) override {
    page_.EditClosed(invite, apply, creating, sent);
  }
  // A std::string must not be built from a null pointer, so null becomes "", for which
  // InviteMembers returns true without sending anything.
  bool InviteMembers(const char* gid) override { return page_.InviteMembers(gid != nullptr ? gid : ""); }
  void DisableListPage() override {
    // The buttons and the list are switched separately, because UpdateButtons does not touch the
    // list. A finished refresh enables the list again in FinishRefresh.
    page_.UpdateButtons(false);
    page_.List().Enable(false);
  }

 private:
  // Shown, enabled and the focus on the name.
  void ShowOpened() {
    // The dialog was made hidden and may have been left disabled, so it is shown and enabled
    // before the name field is given the focus.
    dlg_->ShowWindow(true);
    dlg_->Enable(true);
    dlg_->NameEdit().SetFocus();
  }

  CGroupListPage& page_;
  CGroupHost& host_;
  std::unique_ptr<CGroupEditDlg> dlg_;
};

}  // namespace

// The part comes back without a window: the caller must still call Create and check its result.
std::unique_ptr<CGroupRadar> MakeGroupRadar(CGroupDlg& owner, CGroupHost& host) {
  return std::make_unique<CRadarPart>(owner, host);
}

// As with the radar part, the dialog exists only after Create, which CGroupListPage::OnInitDialog
// calls at once.
std::unique_ptr<CGroupEditor> MakeGroupEditor(CGroupListPage& page, CGroupHost& host) {
  return std::make_unique<CEditorPart>(page, host);
}
