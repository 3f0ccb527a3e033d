// The program's two diagnostic log files in the private per-user data
// folder, shared by the main program and the map control.
//
// Both logs are written only while logging is switched on (the callers
// check the switch). The files are opened without following symbolic links
// and must be regular files; a new file gets mode 0600. Every text that
// reaches a file first passes MaskLogSecrets, so no password, session id,
// cid, sid or aid is ever written in the clear.
//
// The functions keep no state. Several threads and both deliverables may
// append at the same time: each call opens, appends and closes the file;
// O_APPEND keeps one call's text in one piece.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kSettingLogFileName[] = "PelmaroNavi_ini.log";
inline constexpr char kRuntimeLogFileName[] = "PelmaroNavi_runtime.log";

// The value that stands in a log for a secret.
inline constexpr char kMaskedLogValue[] = "****";

// The local time as "%Y/%m/%d %H:%M:%S".
std::string LogTimeText();
// LogTimeText() followed by " : ", the start of every runtime-log line.
std::string LogLinePrefix();

// The text with the value of every parameter named cid, sid, aid,
// password, passwd, pass, pwd, ssid, sessionid or session_id (compared
// without regard to case, written "name=value") replaced by kMaskedLogValue.
// A value ends at "&", ";", ",", "]", a quote, white space or the end.
std::string MaskLogSecrets(std::string_view text);
// kMaskedLogValue for a non-empty value, an empty text for an empty one.
std::string MaskedLogValue(std::string_view value);

// The full path of a log file in the per-user data folder.
std::string LogFilePath(std::string_view fileName);

// Creates the log file (or truncates it) and writes the masked text. False
// when the file cannot be opened or written, or is not a regular file.
bool CreateLogFile(std::string_view fileName, std::string_view text);
// Appends the masked text to an existing log file; never creates one.
// False when the file is missing, cannot be opened or written.
bool AppendLogFile(std::string_view fileName, std::string_view text);
