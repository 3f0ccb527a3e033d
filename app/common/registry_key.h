// The registry key of the program, under both hives.
//
// The main program, the map control and the support tool all read the same
// key: HKEY_LOCAL_MACHINE holds the installation values, HKEY_CURRENT_USER
// the account, preferences and positions.
#pragma once

inline constexpr char kProgramRegistryKey[] = "Software\\QUELMA\\XeltNet\\PC";
