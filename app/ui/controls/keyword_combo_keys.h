// The keys of a keyword combo box with its search button, as the keyword
// pages of the favourites palette handle them. GUI thread only.
#pragma once

#include <functional>

#include "platform/controls/combo_box.h"
#include "platform/controls/control.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_messages.h"

// Return in the combo or on the button runs the search; Up or Down opens
// the combo's closed list; any other key in the combo closes an open list
// and goes on. True when the key was used up.
inline bool KeywordComboKeys(plat::ctl::ComboBox& keyword, const plat::Window& search, const plat::ctl::MSG& msg,
                             const std::function<void()>& runSearch) {
  if (msg.message != WM_KEYDOWN) return false;
  const bool inKeyword = msg.hwnd == keyword.Handle();
  if ((inKeyword || msg.hwnd == search.Handle()) && msg.wParam == VK_RETURN) {
    runSearch();
    return true;
  }
  if (!inKeyword) return false;
  const bool arrow = msg.wParam == VK_UP || msg.wParam == VK_DOWN;
  if (arrow && !keyword.GetDroppedState()) {
    keyword.ShowDropDown(true);
    return true;
  }
  if (!arrow && keyword.GetDroppedState()) keyword.ShowDropDown(false);
  return false;
}
