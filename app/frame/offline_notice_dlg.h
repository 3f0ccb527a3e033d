// The notice shown before the program goes offline (template 250): two
// lines, a "do not show again" box and OK. OK with the box ticked ends the
// dialog with 0x4000, the settings bit that keeps the notice away from then
// on. GUI thread only.
#pragma once

#include <array>

#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"

class CSettingInfo;

inline constexpr unsigned kOfflineNoticeTemplate = 250;
inline constexpr int kOfflineNoticeCheck = 1430, kOfflineNoticeLabel = 1431;
// The SettingFlag bit of a notice that is not to be shown again.
inline constexpr int kOfflineNoticeOffBit = 0x4000;

class COfflineNoticeDlg : public CSkinDlg {
 public:
  explicit COfflineNoticeDlg(HWND parent);
  ~COfflineNoticeDlg() override;

  plat::ctl::Button& CheckBox() { return check_; }
  CSkinStatic& Label() { return label_; }

 protected:
  void OnOK() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::array<CSkinStatic, 2> texts_;
  CSkinStatic label_;
  plat::ctl::Button check_;
  CSkinButton ok_;
};

// The notice of the switch to offline, unless SettingFlag has the bit: runs
// it modally and sets the bit (saved with the settings at close) when the
// user ticked the box. Returns the dialog's result, or 0 when not shown.
int RunOfflineNotice(CSettingInfo& settings, HWND parent);
