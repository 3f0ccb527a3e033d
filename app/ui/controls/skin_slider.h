// Two sliders in the skin's colours.
//
// CSliderWnd draws and drives itself: a range, step and value in doubles, a
// small thumb dragged along a groove or moved two steps by a click beside
// it; every new position is posted to the parent as VornNetForPC_SliderValue
// (wParam the value truncated to an integer, lParam 0). Only the horizontal
// form is laid out (the vertical one is not used by the program; given
// orientation 0 the window stays without a thumb). As the platform's
// trackbar, it is a tab stop, takes the keys by a click and shows a dotted
// frame while it has them; the arrows move the thumb a step (at least a
// pixel), Page Up and Page Down two steps as a click beside it, Home and End
// to the ends.
//
// CSkinSliderCtrl is the platform trackbar drawn completely by the program
// through custom draw (its parent must reflect WM_NOTIFY, as dialogs do);
// StepHalfHours moves a slider over the half-hours of a day.
//
// GUI thread only.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/trackbar.h"

class CSliderWnd : public plat::ctl::Control {
 public:
  CSliderWnd();

  // Call before the window is created: later calls do not move a placed
  // thumb. A step of 0 is taken as 1.
  void SetRange(double max, double min, double step, double value, int horizontal);

  // State, for tests.
  RECT ThumbRect() const { return thumb_; }
  RECT LeftTrack() const { return leftTrack_; }
  RECT RightTrack() const { return rightTrack_; }
  double PixelsPerStep() const { return pixelsPerStep_; }
  double CurrentPosition() const { return current_; }
  bool IsDragging() const { return dragging_ != 0; }

 protected:
  void OnPaint(plat::PaintContext& pc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(HWND) override { Invalidate(true); }
  void OnKillFocus(HWND) override { Invalidate(true); }
  void PreSubclassWindow() override { ModifyStyle(0, WS_TABSTOP); }
  bool TakesFocusOnClick() const override { return true; }

 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void MoveThumb(int dx);
  // Moves the thumb's centre to x, kept between the ends of the groove.
  void MoveThumbTo(int x);
  void ReportValue();

  int horizontal_ = 1;
  double min_ = 0, max_ = 10.0, step_ = 1.0;
  double pixelsPerStep_ = 0;
  double current_ = 0;
  int thumbWidth_ = 8, thumbHeight_ = 12;
  RECT leftTrack_{0, 0, 0, 0}, rightTrack_{0, 0, 0, 0};
  COLORREF hilight_, light_, shadow_, dkShadow_, white_, black_, background_;
  RECT thumb_{0, 0, 0, 0};
  int dragging_ = 0;
};

class CSkinSliderCtrl : public plat::ctl::TrackBar {
 public:
  CSkinSliderCtrl();

  // Moves the slider by `steps` half-hours (negative: back), never before
  // the half-hour of the local time and never past the range's maximum,
  // and gives the hour and minute of the position it was set to (after
  // midnight, when that position lies past the day's end, 0:00 or 0:30).
  // Always 1.
  int StepHalfHours(int* hour, int* minute, int steps);

  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int FocusFlag() const { return focus_; }
  int PressedFlag() const { return pressed_; }

 protected:
  int OnCreate(const plat::CreateStruct& cs) override;

 private:
  LRESULT OnCustomDraw(const NMCUSTOMDRAW& nm);
  void DrawSlider(plat::draw::DC& dc);

  int unused_ = 0;
  int focus_ = 0;
  int pressed_ = 0;
};
