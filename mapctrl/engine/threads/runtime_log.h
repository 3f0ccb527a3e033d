// The map control's runtime log: the control appends its lines to the main
// program's runtime log (runtime_log.h of app/common) while the user's
// logging switch RuntimeLogout, which the main program writes at each
// start, is non-zero. The control never creates the log.
//
// Called from the GUI thread and the engine's loading thread without a
// lock; each call opens, appends and closes the file.
#pragma once

// Appends one complete line (the caller starts it with LogLinePrefix() and
// ends it with a line feed). False when line is null, logging is off
// (RuntimeLogout missing or 0), the log file does not exist, or the write
// fails. Secrets in the line are masked.
bool WriteRuntimeLog(const char* line);
