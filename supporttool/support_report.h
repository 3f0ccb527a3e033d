// The support report "DebrixInfo.txt": its sections in order, from the
// machine facts, the program's registry key under both hives and the
// installed files. The text is CP932 with "\n" line breaks; the program
// writes it with CR LF.
//
// Passwords never enter the report: for Password, DLP_Password and
// ProxyUserPasswd only whether one is stored is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "supporttool/machine_facts.h"

namespace debrix {

inline constexpr char kReportFileName[] = "DebrixInfo.txt";
// The steps the progress bar counts while the report is written (the last
// one after the file is closed).
inline constexpr int kReportSteps = 17;

// The install values of the machine-wide key, each text at most 260 bytes.
struct InstallValues {
  std::uint32_t bandIndex = 0;
  std::string version, revision, servicePack, custom, installPath, xeltNetName, xeltNetApp, xeltApp;
  std::string authServer, authSecureServer, envServer;
  std::uint32_t secureFlag = 0, symbolVer = 0, sysLayerVer = 0, sysScaleVer = 0;
  std::string testServer;
  std::uint32_t iconVer = 0;
};
// False when the machine-wide key of the program does not exist.
bool ReadInstallValues(InstallValues& out);

// The installation's folders: the parent of the program-folder root
// (PelmaroNavi's "Bin", Debrix's "Tool").
std::string InstallFolder();

// The text of the whole report. step() is called after each of the first
// 16 progress steps.
std::string BuildReport(const InstallValues& install, const MachineFacts& facts, const std::function<void()>& step);

// The write test of the imported-point folder below appData (a system path
// without a trailing separator), and the attributes of its index file.
std::string ImportFolderCheck(std::string_view appData);

}  // namespace debrix
