// The pop-up window of the map control: a small window next to the mouse
// showing the text of the point under it (a located phone, the member
// pop-up text, a result icon or a point-list point).
//
// One pop-up window and its shown text exist per process (one map control
// per process; a host with two controls would share them).
//
// Threading: GUI thread only (the control's mouse handling and dispatch).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/common/icon_list.h"
#include "mapctrl/engine/marks/simple_overlays.h"
#include "platform/window/win_types.h"

class CDLPHistory;
class IconPictureSource;

// What the pop-up text is looked up in: the control's view and layers.
struct PopupSources {
  OverlayView view;
  double previewMul = 1.0;  // the pop-up shows on screen only (1.0)
  std::string_view phone;   // selected phone number; "" or "99999999999": none
  const CDLPHistory* phoneHistory = nullptr;
  std::string_view memberText;  // SetMemberPopupInfo
  std::span<const uint8_t> iconInfo;
  const IconListMap* iconList = nullptr;
  std::span<const uint8_t> pointList;
  const IconPictureSource* pictures = nullptr;  // which point-list images exist
};

// The text for a client point, in this order: the first phone position
// within 8 pixels, the member pop-up text, the last result icon within
// half its size (8 for built-in icons), the first point-list point within
// 16 pixels whose image exists. Empty when none.
std::string FindPopupText(const PopupSources& sources, POINT client);

// Shows, replaces or removes the pop-up window for the mouse at a client
// point of the control window. A new window is owned by the control and
// placed at the point's screen position plus (10, 10); it sizes itself to
// its text when it paints. Returns 0.
int UpdatePopupWindow(HWND control, POINT client, const PopupSources& sources);
// Clears the shown text and destroys the window. Returns 0.
int DeletePopupWindow();

// The pop-up window (0 when none) and its shown text.
HWND PopupWindowHandle();
const std::string& PopupWindowText();
