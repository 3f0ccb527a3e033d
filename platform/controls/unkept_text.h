// Internal to platform/controls: typed text that the system's text (CP932)
// cannot hold. The entries (edit, the entry of a combo box, rich edit)
// refuse such characters as they come, each in the same way: the rest of
// what was typed or pasted is taken, and the user is told which
// characters were left out, so that nothing is ever stored as "?".
#pragma once

#include <QString>

#include "platform/window/win_types.h"

namespace plat::ctl {

// The text without the characters CP932 lacks; *refused (when given)
// gets those characters, each once, in the order they came.
QString WithoutUnkeptCharacters(const QString& text, QString* refused);

// Tells the user, once the event under way is over, that the characters
// were not taken: a box over the control's top-level window that names
// them (a password box's are not shown).
void TellUnkeptCharacters(HWND control, const QString& refused, bool secret);

}  // namespace plat::ctl
