// The zoom bar: the narrow child window at the right edge of the map that
// shows the map's scale as the position of a thumb on a vertical track
// (zoom_scale.h), with a skinned button at each end. The buttons step
// through a fixed list of scales, a click on the track moves the thumb 50
// pixels towards the click (repeating every 150 ms while the button is
// held), and the thumb can be dragged; every change but the drag itself
// goes to the map control at once, keeping the map centre. The map view
// keeps the bar's scale in step with the control.
//
// Ownership: a member of the map view; the control it drives is the view's
// and outlives the bar's window. GUI thread only.
#pragma once

#include "app/ui/controls/skin_button.h"
#include "platform/controls/control.h"

class CVistrel;

class CZoomWindow : public plat::ctl::Control {
 public:
  static constexpr int kUpButtonId = 501;
  static constexpr int kDownButtonId = 502;
  static constexpr UINT_PTR kRepeatTimerId = 2;

  // The bar and its two buttons, with the skin's pictures and colour.
  bool Create(HWND parent, const RECT& rect, int id, CVistrel* map);
  // The buttons' pictures and the background colour again, after a skin change.
  void ReloadSkin();

  void SetScaleRange(double minimum, double maximum) {
    minScale_ = minimum;
    maxScale_ = maximum;
  }
  double GetMinScale() const { return minScale_; }
  double GetMaxScale() const { return maxScale_; }
  double GetScale() const { return scale_; }
  void SetScale(double scale) { scale_ = scale; }
  // The thumb centre's y for the current scale.
  int ThumbY() const;
  bool IsDragging() const { return dragging_; }
  UINT_PTR RepeatTimer() const { return timerId_; }
  CSkinButton& UpButton() { return up_; }
  CSkinButton& DownButton() { return down_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  int OnCreate(const plat::CreateStruct& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnTimer(UINT_PTR id) override;

 private:
  double ScaleAt(int y) const;
  // The change of scale for a 50-pixel move of the thumb down (+1) or up (-1).
  double Step(int direction) const;
  double Clamp(double scale) const;
  // Sends the scale to the map control and repaints the track.
  void Apply(const RECT* invalid);
  RECT TrackRect() const;
  void StepUp();
  void StepDown();
  void ActivateMainWindow();
  void StopRepeat();

  CVistrel* map_ = nullptr;
  CSkinButton up_, down_;
  double minScale_ = 0, maxScale_ = 0, scale_ = 0;
  bool dragging_ = false;
  int dragOffset_ = -1;
  UINT_PTR timerId_ = 0;
};
