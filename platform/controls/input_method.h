// The input method (the editor that composes Japanese text) of a control
// that takes text: an edit, a rich edit or an editable combo box.
//
// "Open" means that keys go through the input method; "closed" means that
// they arrive as typed, so digits and Latin letters come half-width. The
// state belongs to the control's editor and is kept by the widget itself
// (Qt's input-method-enabled attribute); closing it also ends a composition
// under way. Fields for numbers and passwords close it when they get the
// focus, fields for names and messages open it.
//
// GUI thread only.
#pragma once

#include <initializer_list>

#include "platform/window/win_types.h"

namespace plat::ctl {

// Whether the control's input method is open; false for a window that
// takes no text or is gone.
bool IsInputMethodOpen(HWND control);
// Opens or closes the control's input method now.
void SetInputMethodOpen(HWND control, bool open);
// Opens or closes the control's input method each time it gets the focus,
// before the parent hears of the focus.
void SetInputMethodOnFocus(HWND control, bool open);
void SetInputMethodOnFocus(std::initializer_list<HWND> controls, bool open);

}  // namespace plat::ctl
