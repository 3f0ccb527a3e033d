// The dialog of Debrix (template 101): it explains itself, and "OK" writes
// the support report, opens it in the desktop's viewer and ends; "終了"
// ends without a report.
//
// The report goes to the report folder ("Debrix" in the per-user data
// folder, created when missing); when it cannot be created there, to the
// private temporary folder.
//
// GUI thread only.
#pragma once

#include <atomic>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/progress.h"
#include "platform/controls/static_control.h"
#include "platform/dialog/dialog.h"
#include "supporttool/support_report.h"

inline constexpr unsigned kDebrixTemplate = 101;
inline constexpr int kDebrixTextId = 1000;
inline constexpr int kDebrixIconId = 1002;
inline constexpr int kDebrixProgressId = 1003;
// Posted to the dialog when a second start hands over to this one.
inline constexpr UINT kDebrixActivate = WM_APP + 1;

// The dialog's caption, also the caption of Debrix's message boxes.
const char* DebrixCaption();
// Registers template 101 (once).
void RegisterDebrixTemplate();

class CDebrixDlg : public plat::dlg::Dialog {
 public:
  CDebrixDlg(const debrix::InstallValues& install, bool installerRunning);
  ~CDebrixDlg() override;

  // The dialog window while it is open, else 0 (any thread).
  HWND OpenHandle() const { return openHandle_.load(); }
  // The report written by "OK" (empty when none was written).
  const std::string& ReportPath() const { return reportPath_; }
  const plat::ctl::Progress& ProgressBar() const { return progress_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Where the report can be created: the report folder, else the temporary
  // folder; empty (after telling the user) when neither works.
  std::string ChooseReportPath();
  void WriteReport();

  const debrix::InstallValues& install_;
  bool installerRunning_;
  plat::ctl::Button ok_, quit_;
  plat::ctl::Static text_;
  plat::ctl::Progress progress_;
  std::atomic<HWND> openHandle_{0};
  std::string reportPath_;
};

// The report folder.
std::string DebrixReportFolder();
