// The update check (template 256, "更新ファイルチェック"): asks the
// environment service whether the installed version is still served and
// whether a newer one exists, offers the newer one, downloads its installer
// with a progress bar, and fetches the current endpoint tables.
//
// A downloaded installer is offered for installation only when its SHA-256
// digest equals the one the environment service handed out with its
// CheckEnv answer over https (the "ap" line of the answer's data block);
// otherwise it is deleted and refused with a message. The installer is
// started by the caller, and only when Verified() is 1: the file matched
// and the user chose to install it.
//
// Threading: GUI thread, except the download worker, which shares only the
// installer path, the cancel flag and its network session (cancelled by the
// GUI thread to stop the transfer at once) with the dialog and reports
// through posted messages (VORN_DOWNLOAD, VORN_DOWNLOADDONE).
// The dialog never ends while the worker runs; the destructor stops and
// joins it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/service/env_facility.h"
#include "app/update/package_answer.h"
#include "platform/controls/button.h"
#include "platform/controls/progress.h"
#include "platform/controls/static_control.h"
#include "platform/dialog/dialog.h"
#include "platform/net/session.h"

class CSettingInfo;
class CMapServiceTable;

inline constexpr unsigned kUpdateCheckTemplate = 256;
inline constexpr int kUpdateCheckText = 1446, kUpdateCheckProgress = 1546, kUpdateCheckHelp = 1622;

// The registered messages of the download worker.
extern const unsigned VORN_DOWNLOAD, VORN_DOWNLOADDONE;

class CUpdateCheckDlg : public plat::dlg::Dialog {
 public:
  // Shows a message to the user (text, message box type); the main frame's.
  using Messenger = std::function<int(std::string_view, unsigned)>;
  CUpdateCheckDlg(CSettingInfo& settings, CMapServiceTable& table, Messenger messenger, HWND parent);
  ~CUpdateCheckDlg() override;

  // Before DoModal.
  void SetAccess(std::string cid, std::string sid, std::string aid, int clientVersion);

  int ServiceEnded() const { return serviceEnded_; }
  int OnlineAllowed() const { return onlineAllowed_; }
  int InstallChosen() const { return installChosen_; }
  int Verified() const { return verified_; }
  const std::string& GetDownloadFile() const { return downloadFile_; }
  // The package digests of the CheckEnv answer, when it came over https.
  const PackageDigests& Digests() const { return digests_; }

  // For tests: the message text and whether the worker runs.
  std::string Text() const { return text_.GetWindowText(); }
  bool Downloading() const { return downloading_; }
  bool UpdateOffered() const { return offered_; }
  bool Closed() const { return closed_; }
  // Open, not downloading, and Cancel is enabled: the user has a choice.
  bool WaitsForUser() const { return !closed_ && !downloading_ && cancelButton_.IsEnabled(); }
  bool DownloadCompleted() const { return downloaded_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCheckEnv(int code);
  void OnGetEnv(int code);
  void OnDownloadDone(bool failed, bool cancelled);
  void FetchTables();
  void Download(HWND dialog, const std::shared_ptr<plat::net::Session>& session, std::string url, std::string path);
  void SetButtons(bool ok, bool cancel, bool help);
  void Fail(std::string_view message);
  void Finish(int result);

  CSettingInfo& settings_;
  CMapServiceTable& table_;
  Messenger messenger_;
  CEnvFacility env_;
  std::string cid_, sid_, aid_;
  int clientVersion_ = 0;
  int latest_ = 0;
  PackageDigests digests_;  // only from an answer over https

  bool offered_ = false, downloading_ = false, downloaded_ = false, fetchingTables_ = false, closed_ = false;
  int serviceEnded_ = 0, onlineAllowed_ = 1, installChosen_ = 0, verified_ = 0;
  std::string downloadFile_;
  std::atomic<int> cancel_{0};
  std::shared_ptr<plat::net::Session> session_;  // the download's; cancelled to stop it at once
  std::thread worker_;

  plat::ctl::Static text_;
  plat::ctl::Progress progress_;
  plat::ctl::Button ok_, cancelButton_, help_;
};
