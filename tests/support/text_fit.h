// Whether the static texts of a window show whole: each static control
// with the visible style (plain or skinned, at any depth of child windows,
// also before the window is first shown) is drawn at its own size and
// again with four times the room; a text that leaves less ink at its own
// size is cut by its control. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/window/win_types.h"

namespace pntest {

struct CutText {
  int id = 0;
  std::string text;  // CP932
  long long shownInk = 0, wholeInk = 0;
};

std::vector<CutText> FindCutTexts(HWND top);

// "id 1119 "text" (ink 1234 of 1500)" lines, UTF-8, for failure messages.
std::string Describe(const std::vector<CutText>& cuts);

}  // namespace pntest
