// The start of Debrix: one instance per user (a later start brings the
// open dialog to the front and ends), the data installer check, the
// install values, then the dialog until it ends.
//
// GUI thread; a plat::Application must exist.
#pragma once

// The single-instance names of Debrix and of the data installer.
inline constexpr char kDebrixInstanceName[] = "Debrix";
inline constexpr char kDataInstallerInstanceName[] = "PelmaroNaviDataInstaller";

// Runs Debrix; the program's exit code.
int RunDebrix();
