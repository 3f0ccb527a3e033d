// Control styles the dialog templates of several modules share: plain
// texts, push, skinned, check and radio buttons, group boxes, one-line
// edits and drop-down lists.
#pragma once

#include <cstdint>

#include "platform/controls/combo_box.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/edit.h"
#include "platform/window/window_messages.h"

namespace dlgstyle {

inline constexpr std::uint32_t kVisible = WS_VISIBLE;
inline constexpr std::uint32_t kPush = kVisible | WS_TABSTOP;
// A button the dialog draws itself (skinned).
inline constexpr std::uint32_t kSkinButton = kVisible | WS_TABSTOP | BS_OWNERDRAW;
inline constexpr std::uint32_t kCheck = kVisible | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr std::uint32_t kRadio = kVisible | BS_AUTORADIOBUTTON;
inline constexpr std::uint32_t kGroupBox = kVisible | BS_GROUPBOX;
inline constexpr std::uint32_t kEdit = kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// A drop-down list without an edit field.
inline constexpr std::uint32_t kCombo = kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

}  // namespace dlgstyle
