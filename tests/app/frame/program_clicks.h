// The person's clicks on the program's own controls, as the window system
// hands them over: the main frame's skin buttons and the two halves of its
// online/offline switch, the one-click bar's buttons, and the map control.
#pragma once

#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/one_click_bar.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control.h"
#include "platform/window/message_loop.h"

namespace frametest {

// A point of a window's client area, dx and dy from its centre.
inline POINT FromCentre(HWND window, int dx, int dy) {
  const RECT r = plat::ctl::GetWindowRect(window);
  return POINT{(r.right - r.left) / 2 + dx, (r.bottom - r.top) / 2 + dy};
}

// A click of a window at a client point, and a double click (its first
// click, then the second press the window system reports as a double one).
inline void ClickWindowAt(HWND window, POINT p) {
  plat::SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
  plat::SendMessage(window, WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
}
inline void DoubleClickWindowAt(HWND window, POINT p) {
  ClickWindowAt(window, p);
  plat::SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(p.x, p.y));
  plat::SendMessage(window, WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
}

// The centre of the frame's first skin button of an action, in the frame's
// client coordinates (where the frame draws it, grown with the window).
inline POINT FrameButtonCentre(CMainFrame& frame, int actionId) {
  const tagSSKINBUTTON* button = frame.FindToolButton(actionId);
  if (button == nullptr) return POINT{-1, -1};
  const POINT at = GrownPosition(button->x, button->y, button->fixX, button->fixY, frame.Growth());
  return POINT{at.x + button->width / 2, at.y + button->height / 2};
}

// A press and a release of the left button on the frame at a client point.
inline void ClickFrameAt(CMainFrame& frame, POINT at) {
  const POINT screen = frame.ClientToScreen(at);
  frame.SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x, at.y));
  frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
}

// A click on the frame's skin button of an action.
inline void ClickFrameButton(CMainFrame& frame, int actionId) { ClickFrameAt(frame, FrameButtonCentre(frame, actionId)); }

// A click on one half of the online/offline switch: 1 the online half, 2
// the offline one.
inline void ClickSwitchHalf(CMainFrame& frame, int half) {
  const CSkinData& skin = frame.App().Skin();
  const POINT at = GrownPosition(skin.switchX, skin.switchY, skin.switchFixX, skin.switchFixY, frame.Growth());
  const bool vertical = skin.switchSplit != 0;
  const int w = skin.switchWidth, h = skin.switchHeight;
  POINT p{at.x + w / 2, at.y + h / 2};
  if (vertical) p.y = at.y + (half == 1 ? h / 4 : 3 * h / 4);
  else p.x = at.x + (half == 1 ? w / 4 : 3 * w / 4);
  ClickFrameAt(frame, p);
}

// A click on the one-click bar's first button of an action.
inline void ClickOneClickButton(CMainFrame& frame, int actionId) {
  COneClickBar* bar = frame.OneClickBar();
  if (bar == nullptr) return;
  for (const auto& button : frame.App().Skin().toolButtons) {
    if (button->actionId != actionId) continue;
    const POINT at{button->x + button->width / 2, button->y + button->height / 2};
    const POINT screen = bar->ClientToScreen(at);
    bar->SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
    bar->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(at.x, at.y));
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x, at.y));
    bar->SendMessage(WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
    return;
  }
}

// The state of the one-click bar's first button of an action (-1: none).
inline int OneClickButtonState(CMainFrame& frame, int actionId) {
  for (const auto& button : frame.App().Skin().toolButtons)
    if (button->actionId == actionId) return button->state;
  return -1;
}

// Clicks on the map control's window at a window point.
inline void ClickMap(CMainFrame& frame, POINT at) {
  const HWND control = frame.MapView().Vistrel().GetSafeHwnd();
  plat::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x, at.y));
  plat::SendMessage(control, WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
}

inline void DoubleClickMap(CMainFrame& frame, POINT at) {
  const HWND control = frame.MapView().Vistrel().GetSafeHwnd();
  ClickMap(frame, at);
  plat::SendMessage(control, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(at.x, at.y));
  plat::SendMessage(control, WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
}

inline void RightClickMap(CMainFrame& frame, POINT at) {
  const HWND control = frame.MapView().Vistrel().GetSafeHwnd();
  plat::SendMessage(control, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(at.x, at.y));
  plat::SendMessage(control, WM_RBUTTONUP, 0, MakeLParam(at.x, at.y));
}

// The map control's window point of a position.
inline POINT MapPoint(CMainFrame& frame, int lon, int lat) {
  CVistrel::L x = 0, y = 0;
  frame.MapView().Vistrel().CalcLonlatToWindow(lon, lat, &x, &y);
  return POINT{static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace frametest
