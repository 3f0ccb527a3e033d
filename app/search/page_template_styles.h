// Control styles shared by the search pages' dialog templates.
#pragma once

#include <cstdint>

#include "app/ui/dialogs/dialog_styles.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_box.h"
#include "platform/controls/tree_view.h"

namespace searchpage {

using dlgstyle::kSkinButton;
using dlgstyle::kVisible;
// Without CBS_SORT the list keeps the order in which WordComboShow adds the words.
inline constexpr std::uint32_t kEntryCombo = kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
inline constexpr std::uint32_t kListCombo = dlgstyle::kCombo;
// Owner-drawn without LBS_HASSTRINGS, the list stores the pointers it is given and not the text,
// so ListShow must keep the strings alive.
inline constexpr std::uint32_t kGridList =
    kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT;
// kVisible is left out so that a page with two trees in one place can start with one hidden.
inline constexpr std::uint32_t kTreeStyle = WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                            TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP;

}  // namespace searchpage
