// The two parts of the group window that another module makes: the radar
// page (tab 0) and the group edit dialog of the group list page. The group
// window reaches them only through these interfaces; MakeGroupRadar and
// MakeGroupEditor (group_parts.cpp) make them.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/group_records.h"
#include "platform/window/win_types.h"

class CGroupDlg;
class CGroupListPage;
class CGroupHost;
namespace plat::ctl {
class Control;
}

// The radar page as the group window uses it.
class CGroupRadar {
 public:
  virtual ~CGroupRadar() = default;
  // The page as a child of the group window; false when it cannot be made.
  virtual bool Create(HWND parent) = 0;
  virtual plat::ctl::Control* Page() = 0;
  // The group choice: emptied, filled with the group records (kept by the
  // group window), one item selected, enabled.
  virtual void ClearChoice() = 0;
  virtual void AddChoice(const tagSGROUPDATA& record) = 0;
  virtual int ChoiceCount() const = 0;
  virtual void SelectChoice(int index) = 0;
  virtual void EnableChoice(bool enable) = 0;
  // The id of the group the radar shows ("" none).
  virtual std::string ShownGroupId() const = 0;
  // The page's current group (a copy; nullptr clears it).
  virtual void SetCurrentGroup(const tagSGROUPDATA* record) = 0;
  // The radar emptied and the second status line cleared.
  virtual void ClearRadar() = 0;
  virtual void EnableShow(bool enable) = 0;
  virtual void SetShowTitle(std::string_view title) = 0;
  virtual void EnableMap(bool enable) = 0;
  virtual void RepaintMark() = 0;
  // The "表示" command.
  virtual void RunShow() = 0;
  // The periodic fetch stopped.
  virtual void StopFetching() = 0;
  // The settings dialog, when open, closed as by its ｷｬﾝｾﾙ (the main window
  // it disabled enabled again).
  virtual void CloseSettings() = 0;
  virtual plat::ctl::Control* SettingsDialog() = 0;
  virtual void Focus() = 0;
  // The members on the radar (for the map's member pop-up) and the centre
  // their distances are measured from (false without one).
  virtual std::vector<tagSGROUPOBJECT> Members() const = 0;
  virtual bool Reference(int* lon, int* lat) const = 0;
  // The members' positions answer (after the main frame's result check).
  virtual void OnSearchObject() = 0;
  // The radar settings, kept by the map view while the window is closed,
  // and given back to a new window.
  struct Settings {
    int intervalMs = 300000;
    bool ownCentre = true, automatic = true;
    double radius = 500;
    std::string groupId;  // the group the radar showed ("" none)
  };
  virtual Settings CurrentSettings() const = 0;
  virtual void RestoreSettings(const Settings& settings) = 0;
};

// The group edit dialog as the group list page uses it.
class CGroupEditor {
 public:
  virtual ~CGroupEditor() = default;
  // Made hidden, with the caption "グループ作成"; false when it cannot be made.
  virtual bool Create(HWND parent) = 0;
  // The dialog window, and its member search window (nullptr when there
  // is none).
  virtual plat::ctl::Control* Dialog() = 0;
  virtual plat::ctl::Control* SearchDialog() = 0;
  // Opened (shown, enabled, the focus on the name) to create a group, or
  // for a group with the publish check box set as given.
  virtual void OpenCreate() = 0;
  virtual void OpenGroup(const tagSGROUPDATA& record, bool publish) = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool PublishChecked() const = 0;
  // Whether the user clicked the publish check box since the opening.
  virtual bool PublishToggled() const = 0;
  // The user ids of the pending invitations, in order.
  virtual std::vector<std::string> PendingInvitations() const = 0;
  virtual std::string GroupId() const = 0;
  // The confirm button's title back ("OK" creating, else "更新").
  virtual void RestoreConfirmTitle() = 0;
  // The member-status answer (joined, declined or left).
  virtual void OnStatusChanged() = 0;
  // The user search (kind 1) and member list (kind 2) answers.
  virtual void OnSearchUser(int kind) = 0;
  // The name, comment and join button from the group record again.
  virtual void UpdateControls() = 0;
};

std::unique_ptr<CGroupRadar> MakeGroupRadar(CGroupDlg& owner, CGroupHost& host);
std::unique_ptr<CGroupEditor> MakeGroupEditor(CGroupListPage& page, CGroupHost& host);
