// The up-down control (spin buttons): two arrow buttons, one over the
// other, that step an integer position within a range. With a buddy window
// (UDM_SETBUDDY, or UDS_AUTOBUDDY in a dialog template: the control made
// just before it) and UDS_SETBUDDYINT the position is the buddy's text: a
// click reads the number the buddy holds, steps it and writes it back
// (the buddy's parent then gets EN_CHANGE as for any text change).
// UDS_ALIGNRIGHT places the control against the buddy's right edge and
// narrows the buddy by the control's width. UDS_ARROWKEYS lets the Up and
// Down keys typed into the buddy step it too.
//
// Each step is announced to the parent as WM_VSCROLL (SB_THUMBPOSITION,
// position; this control). Positions set by UDM_SETPOS32 are not. The
// upper arrow raises the position when the range's minimum is below its
// maximum, as the standard control does.
//
// GUI thread only.
#pragma once

#include <memory>

#include "platform/controls/control.h"

inline constexpr std::uint32_t UDS_WRAP = 0x0001;
inline constexpr std::uint32_t UDS_SETBUDDYINT = 0x0002;
inline constexpr std::uint32_t UDS_ALIGNRIGHT = 0x0004;
inline constexpr std::uint32_t UDS_AUTOBUDDY = 0x0010;
inline constexpr std::uint32_t UDS_ARROWKEYS = 0x0020;
inline constexpr std::uint32_t UDS_NOTHOUSANDS = 0x0080;

inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;    // wParam buddy HWND; returns the old one
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam min, lParam max
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam int* min, lParam int* max
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;    // lParam position; returns the old one
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;    // the buddy's number with UDS_SETBUDDYINT

inline constexpr UINT SB_THUMBPOSITION_UD = 4;  // the code of WM_VSCROLL's low word for a step

namespace plat::ctl {

class UpDown : public Control {
 public:
  UpDown();
  ~UpDown() override;

  // A child up-down control (WS_CHILD is added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  void SetBuddy(HWND buddy) { SendMessage(UDM_SETBUDDY, static_cast<WPARAM>(buddy), 0); }
  HWND GetBuddy() const { return buddy_; }
  void SetRange32(int min, int max) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(min), max); }
  int GetPos32() { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, 0)); }
  void SetPos32(int pos) { SendMessage(UDM_SETPOS32, 0, pos); }
  int RangeMin() const { return min_; }
  int RangeMax() const { return max_; }

  // One step up (+1) or down (-1), as a click on that arrow makes it.
  void Step(int direction);

  // The upper and the lower arrow's rectangles in the client area.
  RECT UpperRect() const;
  RECT LowerRect() const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnDestroy() override;
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnTimer(UINT_PTR id) override;
  void OnEnable(bool) override { Invalidate(true); }

 private:
  class KeyFilter;
  void AttachBuddy(HWND buddy);
  int ReadBuddy() const;
  void WriteBuddy();
  int Clamp(int pos) const;

  HWND buddy_ = 0;
  int min_ = 100, max_ = 0, pos_ = 0;
  int pressed_ = 0;  // +1 upper arrow held, -1 lower, 0 none
  std::unique_ptr<KeyFilter> keys_;
};

}  // namespace plat::ctl
