// RunDebrix: single instance, installation check and the dialog.
#include "supporttool/debrix_app.h"

#include "platform/registry/registry.h"
#include "platform/ipc/single_instance.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "supporttool/debrix_dlg.h"

using namespace plat::literals;

namespace {

// The data installer runs when it holds its instance lock. The probe lets
// the lock go at once, so the installer can still start.
bool DataInstallerRunning() {
  plat::ipc::SingleInstance probe(kDataInstallerInstanceName);
  return probe.Acquire() == plat::ipc::SingleInstance::Role::Second;
}

}  // namespace

int RunDebrix() {
  // A report tool reads the program's settings and never writes them: a
  // damaged settings file is read as far as it goes, left as it is, and
  // named in the report.
  plat::reg::SetReadOnlyForProcess(true);
  // Nothing installed: the message alone, and nothing made on the way (the
  // instance lock's folder comes after this).
  debrix::InstallValues install;
  if (!debrix::ReadInstallValues(install)) {
    plat::MessageBox(0, "ペルマロNAVI(PC)がインストールされていません。"_sj, DebrixCaption(), MB_OK);
    return 0;
  }
  plat::ipc::SingleInstance instance(kDebrixInstanceName);
  const plat::ipc::SingleInstance::Role role = instance.Acquire();
  if (role == plat::ipc::SingleInstance::Role::Second) {
    // The open Debrix comes to the front; this start ends silently.
    plat::ipc::SingleInstance::Send(kDebrixInstanceName, "activate");
    return 0;
  }
  const bool installerRunning = DataInstallerRunning();
  CDebrixDlg dialog(install, installerRunning);
  if (role == plat::ipc::SingleInstance::Role::First) {
    instance.Listen([&dialog](std::string) {
      const HWND open = dialog.OpenHandle();
      if (open != 0) plat::PostMessage(open, kDebrixActivate, 0, 0);
    });
  }
  dialog.DoModal();
  instance.Stop();
  return 0;
}
