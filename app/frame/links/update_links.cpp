/*
 * Runs the update check and the package update on the settings and endpoint table of the frame's
 * application, and shows their messages through the frame's message box. The check leaves its
 * package digests in a function-local static, and the package update reads them from there, so the
 * check has to run first for the update to work with its digests. Both copy what their dialog
 * object reports into plain structs for the caller.
 */
#include "app/frame/links/update_links.h"

#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/update/env_update.h"
#include "app/update/update_check_dlg.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

// The package digests of the last update check, for the package update
// that follows it (GUI thread only).
PackageDigests& LastCheckedDigests() {
  // Built on the first call, so an update without an earlier check gets default-constructed
  // digests. The reference lets the check assign to it.
  static PackageDigests digests;
  return digests;
}

}  // namespace

UpdateCheckOutcome RunUpdateCheckDialog(CMainFrame& frame, const UpdateCheckRequest& request) {
  CUpdateCheckDlg dialog(
      frame.App().Settings(), frame.App().ServiceTable(),
      [&frame](std::string_view text, unsigned type) { return frame.ShowMessageBox(text, type, 0); },
      frame.Handle());
  dialog.SetAccess(request.cid, request.sid, request.aid, request.clientVersion);
  UpdateCheckOutcome outcome;
  // Any end code but IDOK is folded into IDCANCEL, so callers have two values to tell apart.
  outcome.result = dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
  outcome.installChosen = dialog.InstallChosen();
  outcome.serviceEnded = dialog.ServiceEnded();
  outcome.onlineAllowed = dialog.OnlineAllowed();
  outcome.verified = dialog.Verified();
  outcome.downloadFile = dialog.GetDownloadFile();
  // Stored whatever the result was, so a cancelled check replaces the earlier digests too.
  LastCheckedDigests() = dialog.Digests();
  return outcome;
}

PackageRenewal RunPackageUpdateSilently(CMainFrame& frame) {
  CEnvUpdateDlg update(frame.App().Settings(), frame.App().ServiceTable());
  update.SetDigests(LastCheckedDigests());
  SkinApproval approval;
  // Both callbacks hold the frame by reference, so it must outlive the update.
  approval.confirm = [&frame](std::string_view name) {
    const std::string text = "スキン「"_sj + std::string(name) + "」をインストールしますか？"_sj;
    return frame.ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION, 0) == IDYES;
  };
  approval.refuse = [&frame](std::string_view message) { frame.ShowMessageBox(message, MB_OK | MB_ICONWARNING, 0); };
  update.SetSkinApproval(std::move(approval));
  const PackageUpdateResult result = update.UpdateSilently();
  // A refused data package is told once; the runtime log has which and why.
  if (result.newRefusal) frame.ShowMessageBox(kPackageRefused, MB_OK | MB_ICONWARNING, 0);
  PackageRenewal renewal;
  renewal.layers = result.layers;
  renewal.scales = result.scales;
  renewal.icons = result.icons;
  renewal.symbols = result.symbols;
  return renewal;
}

// Opens the path as given; the integrity result is in the outcome's verified field, for the caller
// to test beforehand.
bool OpenVerifiedInstaller(const std::string& path) { return plat::shell::OpenLocalFile(path); }
