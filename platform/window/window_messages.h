// Window message numbers and their flag values, with the window system's
// numbering, so that a message can be sent to any window by number.
// Registered messages (0xC000..0xFFFF) come from
// platform/messages/registered_message.h.
#pragma once

#include <cstdint>

#include "platform/window/win_types.h"

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;  // lParam: const CreateStruct*
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;  // wParam SIZE_RESTORED, lParam MakeLParam(cx, cy)
// Posted to a top-level window to make it the active one again: wParam
// WA_ACTIVE or WA_CLICKACTIVE (WA_INACTIVE: nothing), lParam the window
// deactivated (0 none). What the window does with it is its own.
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
inline constexpr UINT WM_SETFOCUS = 0x0007;  // controls always; a plain window after SetFocusMessages
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;  // lParam: PaintContext*
inline constexpr UINT WM_SETCURSOR = 0x0020;   // wParam hwnd, lParam MakeLParam(hit test, mouse message)
inline constexpr UINT WM_COPYDATA = 0x004A;    // wParam sender hwnd, lParam const COPYDATASTRUCT*
// Files dropped on a window that accepts them (DragAcceptFiles): wParam a
// const std::vector<std::string>* of system paths, valid during the send.
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_KEYDOWN = 0x0100;     // wParam virtual key, lParam key flags (see below)
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;  // wParam a CP932 byte (lead, then trail byte), lParam key flags
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;  // WM_CHAR with the Alt key down
inline constexpr UINT WM_TIMER = 0x0113;  // wParam timer id
inline constexpr UINT WM_MOUSEMOVE = 0x0200;  // wParam MK_ flags, lParam MakeLParam(x, y) in client coordinates
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;  // wParam MakeWParam(MK_ flags, delta), lParam screen point
// The horizontal wheel (a tilt or a second wheel): as WM_MOUSEWHEEL, a
// positive delta towards the right.
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
// The mouse over the room a window keeps outside its client area
// (Window::SetNonClientRoom): the hit-test code of WM_NCHITTEST in wParam
// and the screen point in lParam.
inline constexpr UINT WM_NCHITTEST = 0x0084;  // lParam screen point; returns HT... code
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;  // lParam: the window gaining the capture (or 0)
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;  // the pointer left the window (asked for by TrackMouseLeave)
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Key and button state flags of mouse messages.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

inline constexpr int WHEEL_DELTA = 120;
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT HTCLIENT = 1;

// lParam of key messages: bits 0-15 repeat count, 16-23 scan code,
// 29 the Alt key was down, 30 the key was down before, 31 released.
inline constexpr LPARAM KF_ALTDOWN_BIT = 1 << 29;
inline constexpr LPARAM KF_REPEAT_BIT = 1 << 30;

// Window styles used by Window::Create.
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;

struct COPYDATASTRUCT {
  std::uintptr_t dwData;
  std::uint32_t cbData;
  const void* lpData;
};
