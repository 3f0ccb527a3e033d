// Carrying out an outside command (the program's command line, or one
// handed over by a later start) through the main frame: show a position or
// an area, run a palette command with a text, show a mobile link's
// position, import a file (also by http URL), a folder or a list of files,
// open a palette, choose a layer. Every failure ends in one message.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

class CMainFrame;

// Result codes of the steps (0 success).
inline constexpr int kCommandOffline = -10, kCommandBadCombination = -11, kCommandBadType = -12,
                     kCommandNoText = -14, kCommandBadImportPalette = -15, kCommandNoFiles = -18,
                     kCommandFetchFailed = -8, kCommandImportFailed = -9, kCommandBadPaletteNumber = 0x70000002;

// Runs the command text; returns the result (0 success), after reporting a
// failure to the user.
int RunOutsideCommand(CMainFrame& frame, std::string_view text);
// Whether the command text reads as a command the program carries out (its
// kind, its values, a palette its kind allows), without carrying anything
// out.
bool OutsideCommandReadable(CMainFrame& frame, std::string_view text);
// The one message of a failed outside command, also for a command that
// could not be read (not in the desktop's encoding) or handed over.
void ReportOutsideCommandFailure(CMainFrame& frame);

// The position of a mobile map link "http://<host>/MapToLink...": the
// decimal digits after "an=" (latitude) and "ae=" (longitude), in
// milliseconds of arc. 0, or -2 (not such a link), -3 (no latitude),
// -4 (no longitude).
int ParseMobileLink(std::string_view link, std::int32_t* lon, std::int32_t* lat);
