// The program's own icons, drawn in code and installed into the program
// folder's numbered resources ("Res\Resource.ini", see
// platform/dialog/resources.h): the program icon (164) and the dialog icon
// (128), the four message-box icons under the window system's numbers
// of its standard hand (error), question, exclamation and asterisk
// (information) icons, which the message dialog draws, and the two icons of
// the support-report program.
#pragma once

#include <string>
#include <string_view>

namespace pndata {

// The dialog icon's number (the program icon's is kProgramIconId, the
// message icons' kIconHand ... kIconAsterisk of the skinned UI).
inline constexpr int kDialogIconId = 128;
// The support-report program's window icon and the picture of its dialog
// (it reads the same table of the program folder).
inline constexpr int kSupportWindowIconId = 102;
inline constexpr int kSupportDialogIconId = 109;

// Writes the icon files into <programFolder>\Res (created when missing) and
// sets their entries in the table, keeping every other entry, and the icon
// a point package gives a point without one of its own,
// <programFolder>\Image\icon.ico. Each file is replaced atomically. False
// with a message in *error on the first failure.
// Needs the plat::Application (the marks are drawn with fonts).
bool WriteProgramIcons(std::string_view programFolder, std::string* error);

}  // namespace pndata
