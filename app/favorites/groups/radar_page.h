// The radar page of the group window (CRadarPage, tab "レーダー表示") and the
// radar settings dialog (CRadarSettingDlg). The page lets the user choose
// one of his groups, fetches the members' published positions at a fixed
// interval, hands them to the radar window and to the local contents store
// (so the map shows them too), and centres the map on a chosen member.
//
// The page and the dialog are only created by the group window, which
// fills the group choice. What they need of the group window, the main
// frame, the publish dialog and the local contents store comes through
// CRadarPageHost. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/favorites/groups/radar_wnd.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"

inline constexpr unsigned kRadarPageTemplate = 288;
inline constexpr unsigned kRadarSettingTemplate = 290;
inline constexpr UINT_PTR kRadarFetchTimer = 1;

namespace radar_ids {
// The page.
inline constexpr int kStatus = 1554, kStatus2 = 1209, kBottom = 1210, kGroupLabel = 1518, kGroups = 1444;
inline constexpr int kShow = 1519, kSettings = 1016, kMap = 1515, kRadarPlace = 1793, kMarkPlace = 1803;
// The settings dialog.
inline constexpr int kCentreBox = 1193, kAreaBox = 1524, kIntervalLabel = 1521, kOwnCentre = 1407;
inline constexpr int kMapCentre = 1408, kInterval = 1444, kRadius = 1472, kAutomatic = 159, kByRadius = 160;
}  // namespace radar_ids

// What the page needs of the program.
class CRadarPageHost {
 public:
  virtual ~CRadarPageHost() = default;
  virtual std::string LoggedInUserId() = 0;
  virtual radar::Geo MapCentre() = 0;
  // CVistrel::UpdateMap with the position, keeping scale and angle.
  virtual void CentreMap(const radar::Geo& position) = 0;
  virtual CGroupBoxManager& Groups() = 0;
  // Whether the main frame's check of the last answer succeeded.
  virtual bool LastAnswerOk() = 0;
  virtual int ShowMessage(std::string_view text, unsigned type) = 0;
  virtual void EnableMainFrame(bool on) = 0;
  virtual void FocusMainFrame() = 0;
  virtual void RaiseGroupWindow() = 0;
  // The group window's looked-at list and created-group text; whether its
  // radar tab is showing.
  virtual void AddLookedAt(const char* gid) = 0;
  virtual std::string CreatedGroupId() = 0;
  virtual void ClearCreatedGroupId() = 0;
  virtual bool IsRadarTabShowing() = 0;
  // The publish dialog's published flag and picked position.
  virtual bool SelfLocationPublished(radar::Geo* picked) = 0;
  // The local contents store: members dropped (own kept), one stored, the
  // own position set; then saved with the map re-reading it and repainting.
  virtual void ClearStoredMembers() = 0;
  virtual void StoreMember(const tagSGROUPOBJECT& member) = 0;
  virtual void StoreOwnPosition(const radar::Geo& position) = 0;
  virtual void SaveStoreAndRefreshMap() = 0;
};

class CRadarPage;

class CRadarSettingDlg : public CSkinDlg {
 public:
  CRadarSettingDlg(HWND parent, CRadarPage& page);
  ~CRadarSettingDlg() override;

  // Puts the page's values into the dialog.
  void Show(int intervalMs, bool ownCentre, bool automatic, double radius);
  // The values read back after OK: interval in minutes, radius in metres.
  int IntervalMinutes();
  double RadiusMetres();

  plat::ctl::ComboBox& Interval() { return interval_; }
  plat::ctl::ComboBox& Radius() { return radius_; }
  plat::ctl::Button& OwnCentre() { return ownCentre_; }
  plat::ctl::Button& MapCentre() { return mapCentre_; }
  CSkinRadioButton& Automatic() { return automatic_; }
  CSkinRadioButton& ByRadius() { return byRadius_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CRadarPage& page_;
  CSkinGroupBox centreBox_, areaBox_;
  CSkinButton ok_, cancel_;
  CSkinStatic intervalLabel_;
  plat::ctl::Button ownCentre_, mapCentre_;
  plat::ctl::ComboBox interval_, radius_;
  CSkinRadioButton automatic_, byRadius_;
};

class CRadarPage : public CSkinDlg {
 public:
  CRadarPage(HWND parent, CRadarPageHost& host);
  ~CRadarPage() override;

  void OnSearchObject();
  void OnSettingsClosed(bool accepted);
  // The settings dialog, when open, closed as by its ｷｬﾝｾﾙ.
  void CloseSettings();
  // The group choice: the group window adds its records (kept alive by it).
  int AddGroupChoice(const tagSGROUPDATA& group);
  void ClearGroupChoice();
  // The "表示" command (also run by the group window after a refresh).
  void Start();
  // The chosen group's mark painted again.
  void RepaintMark();
  // The periodic fetch stopped (the group window closes).
  void StopFetching() { KillFetchTimer(); }
  // A message through the program's message dialog (OK button).
  int Message(std::string_view text) { return host_.ShowMessage(text, MB_OK); }

  CRadarWnd& Radar() { return radar_; }
  CRadarSettingDlg& Settings() { return *settings_; }
  plat::ctl::ComboBox& Groups() { return groups_; }
  CSkinButton& ShowButton() { return show_; }
  CSkinButton& MapButton() { return map_; }
  CSkinButton& SettingsButton() { return settingsButton_; }
  CSkinStatic& Status() { return status_; }
  CSkinStatic& Status2() { return status2_; }
  CSkinStatic& Bottom() { return bottom_; }
  tagSGROUPDATA& CurrentGroup() { return current_; }
  UINT_PTR FetchTimer() const { return fetchTimer_; }

  int intervalMs = 300000;
  bool ownCentre = true;
  bool automatic = true;
  double radius = 500;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnTimer(UINT_PTR id) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  // The page with the chosen group's mark.
  void OnPaint(plat::PaintContext& pc) override;

 private:
  class RadarLink;
  // Where the group mark is drawn: the place of the hidden control 1803,
  // in client coordinates.
  RECT MarkPlace() const;
  void ShowStatus(const char* extra);
  void RestartFetchTimer();
  void KillFetchTimer();
  void CentreOnSelected();
  void OpenSettings();
  void GroupChanged();

  CRadarPageHost& host_;
  std::unique_ptr<RadarLink> link_;
  CRadarWnd radar_;
  std::unique_ptr<CRadarSettingDlg> settings_;
  tagSGROUPDATA current_{}, backup_{};
  CSkinStatic status_, status2_, bottom_, groupLabel_;
  plat::ctl::ComboBox groups_;
  CSkinButton show_, settingsButton_, map_;
  bool intervalChanged_ = false;
  UINT_PTR fetchTimer_ = 0;
};

// Registers the page's and the settings dialog's templates (once).
void RegisterRadarTemplates();
