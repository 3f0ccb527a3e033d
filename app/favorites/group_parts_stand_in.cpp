// Stand-ins for the radar page and the group edit dialog until their module
// is built: an empty page that keeps the group choice and the current
// group, and an editor that shows nothing: it closes again at once, so the
// main window and the list page come back.
#include <algorithm>

#include "app/favorites/group_parts.h"
#include "app/favorites/group_window.h"
#include "app/service/group_box_manager.h"
#include "platform/dialog/dialog_template.h"

namespace {

constexpr unsigned kStandInRadarTemplate = 288;

class CStandInRadarPage : public CSkinDlg {
 public:
  explicit CStandInRadarPage(HWND parent) : CSkinDlg(kStandInRadarTemplate, parent) {
    // The static initializer runs once however many pages are made, and it runs before Create()
    // has to find the template.
    static const bool registered = [] {
      plat::dlg::RegisterDialogTemplate(kStandInRadarTemplate, plat::dlg::ChildTemplate(137, 204));
      return true;
    }();
    (void)registered;
  }
  ~CStandInRadarPage() override { Destroy(); }

 protected:
  // Enter and Escape end a dialog by default. The empty overrides keep this child page open inside
  // its parent.
  void OnOK() override {}
  void OnCancel() override {}
};

class CStandInRadar final : public CGroupRadar {
 public:
  bool Create(HWND parent) override {
    // Page() returns null until this line has run. The page is owned here and goes with the radar.
    page_ = std::make_unique<CStandInRadarPage>(parent);
    return page_->CSkinDlg::Create();
  }
  plat::ctl::Control* Page() override { return page_.get(); }
  void ClearChoice() override { choice_.clear(); }
  // Keeps the address, not a copy. Only the number of entries is read here, through ChoiceCount().
  void AddChoice(const tagSGROUPDATA& record) override { choice_.push_back(&record); }
  int ChoiceCount() const override { return static_cast<int>(choice_.size()); }
  void SelectChoice(int) override {}
  void EnableChoice(bool) override {}
  std::string ShownGroupId() const override { return current_.gid; }
  // Copies the record, so the caller's may change or go afterwards. Null stores a zeroed record,
  // and ShownGroupId() then returns an empty string.
  void SetCurrentGroup(const tagSGROUPDATA* record) override { current_ = record != nullptr ? *record : tagSGROUPDATA{}; }
  void ClearRadar() override {}
  void EnableShow(bool) override {}
  void SetShowTitle(std::string_view) override {}
  void EnableMap(bool) override {}
  void RepaintMark() override {}
  void RunShow() override {}
  void StopFetching() override {}
  void Focus() override {}

 private:
  std::unique_ptr<CStandInRadarPage> page_;
  std::vector<const tagSGROUPDATA*> choice_;
  tagSGROUPDATA current_{};
};

// Each open stores its record and reports itself closed within the same call, so OpenCreate() or
// OpenGroup() returns with the editor already finished. Page and host are held by reference and
// must outlive it.
class CStandInEditor final : public CGroupEditor {
 public:
  CStandInEditor(CGroupListPage& page, CGroupHost& host) : page_(page), host_(host) {}
  bool Create(HWND) override { return true; }
  void OpenCreate() override {
    // Cleared before Closed(), so GroupId() is already empty if the page asks for it during the
    // callbacks.
    record_ = {};
    Closed();
  }
  void OpenGroup(const tagSGROUPDATA& record, bool) override {
    record_ = record;
    Closed();
  }
  void Hide() override {}
  bool IsVisible() const override { return false; }
  bool PublishChecked() const override { return false; }
  bool PublishToggled() const override { return false; }
  std::vector<std::string> PendingInvitations() const override { return {}; }
  std::string GroupId() const override { return record_.gid; }
  void RestoreConfirmTitle() override {}
  void OnStatusChanged() override {}

 private:
  // As the dialog's "閉じる" without applying anything.
  void Closed() {
    // Nothing to invite, nothing to apply, not creating, nothing sent. The page hears of the
    // closing before the new list is requested.
    page_.EditClosed(false, false, false, false);
    CGroupDlg::RequestGroupList(host_.Groups());
  }

  CGroupListPage& page_;
  CGroupHost& host_;
  tagSGROUPDATA record_{};
};

}  // namespace

std::unique_ptr<CGroupRadar> MakeGroupRadar(CGroupDlg&, CGroupHost&) { return std::make_unique<CStandInRadar>(); }
std::unique_ptr<CGroupEditor> MakeGroupEditor(CGroupListPage& page, CGroupHost& host) {
  return std::make_unique<CStandInEditor>(page, host);
}
