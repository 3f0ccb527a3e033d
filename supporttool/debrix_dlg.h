// The dialog of Debrix (template 101): it explains itself, and "OK" writes
// the support report, opens it in the desktop's viewer and ends; "終了"
// ends without a report. The dialog ends once the viewer shows the report
// (or still runs a moment later); when no viewer can open it, the dialog
// stays and says where the report was written.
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
#include "platform/shell/shell.h"
#include "supporttool/support_report.h"

inline constexpr unsigned kDebrixTemplate = 101;
inline constexpr int kDebrixTextId = 1000;
inline constexpr int kDebrixIconId = 1002;
inline constexpr int kDebrixProgressId = 1003;
// The picture of the dialog (icon control 1002) and the window's icon.
inline constexpr int kDebrixIcon = 109;
inline constexpr int kDebrixWindowIcon = 102;
// How long the dialog waits for the viewer before it ends.
inline constexpr unsigned kDebrixViewerWaitMs = 10000;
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
  void OnTimer(UINT_PTR id) override;

 private:
  // Where the report can be created: the report folder, else the temporary
  // folder; empty (after telling the user) when neither works.
  std::string WriteReportFile(const std::string& text);  // the path written, "" when none
  void FitText();
  // Writes the report; true when it was written.
  bool WriteReport();
  // The report could not be shown: the text says where it is.
  void ShowReportPlace();
  void End(int result);
  // "OK" disabled for good, the keyboard handed to "終了".
  void DisableOk();

  const debrix::InstallValues& install_;
  bool installerRunning_;
  plat::ctl::Button ok_, quit_;
  plat::ctl::Static text_, icon_;
  plat::ctl::Progress progress_;
  std::atomic<HWND> openHandle_{0};
  std::string reportPath_;
  bool waitingForViewer_ = false;
  plat::shell::OutcomeHandler previousOutcomeHandler_;
};

// The report folder.
std::string DebrixReportFolder();
