// The window menu of a top-level window: what the window system offers on
// a right click of a caption (restore, move, size, minimise, maximise,
// close), shown at a screen point as a modal pop-up menu (posted messages
// are still delivered meanwhile). A responder answers the menu instead of
// a person (tests and headless runs). GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/win_types.h"

namespace plat::ctl {

struct SystemMenuItem {
  WPARAM command = 0;  // the SC_ command it sends (0: a separator)
  std::string text;    // CP932, with its access key as the window system writes it
  bool enabled = true;
};

struct SystemMenuRequest {
  HWND window = 0;
  POINT at{0, 0};  // screen point of the menu's top-left corner
  const std::vector<SystemMenuItem>* items = nullptr;
};

// The command chosen (0: the menu was dismissed).
using SystemMenuResponder = std::function<WPARAM(const SystemMenuRequest&)>;

// Installs the responder for every later menu; an empty one brings back
// the real menu.
void SetSystemMenuResponder(SystemMenuResponder responder);

// The items of the window menu, in the window system's order, with their
// states for a window of this style in this state.
std::vector<SystemMenuItem> DefaultSystemMenu(std::uint32_t style, bool maximized, bool minimized);

// Shows the menu over `window` and returns the command of the enabled item
// chosen, 0 for none.
WPARAM ShowSystemMenu(HWND window, POINT at, const std::vector<SystemMenuItem>& items);

}  // namespace plat::ctl
