// The button control: push buttons, owner-drawn buttons, check boxes, radio
// buttons and group boxes, as the window system's button behaves.
//
// A press with the left button (or Space) captures the mouse and pushes the
// button; the button follows the pointer while it is held; a release inside
// sends WM_COMMAND (id, BN_CLICKED, button) to the parent. Losing the
// capture ends that tracking without a click. Owner-drawn buttons
// (BS_OWNERDRAW) ask their parent to draw them with WM_DRAWITEM, which a
// reflecting parent (plat::dlg::Dialog) hands back to DrawItem. BM_CLICK
// sends WM_LBUTTONDOWN and WM_LBUTTONUP at (0, 0) through WindowProc, so a
// derived class sees them as mouse messages.
//
// GUI thread only.
#pragma once

#include <string_view>

#include "platform/controls/control.h"

namespace plat::ctl {

class Button : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  // A child button (WS_CHILD is added).
  bool Create(std::string_view text, std::uint32_t style, const RECT& rect, HWND parent, int id);

  UINT GetState() const { return state_; }  // BST_PUSHED | BST_FOCUS | check state
  int GetCheck() const { return check_; }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0); }
  std::uint32_t ButtonType() const { return GetStyle() & BS_TYPEMASK; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // Owner-drawn buttons: draws the button as the request says.
  virtual void DrawItem(const DRAWITEMSTRUCT&) {}

  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnCaptureChanged(HWND gaining) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;
  void OnEnable(bool enabled) override;
  void OnSetFocus(HWND) override;
  void OnKillFocus(HWND) override;

  // Sends WM_COMMAND (id, code, this button) to the parent.
  void NotifyParent(UINT code);

 private:
  void SetPushed(bool pushed);  // BM_SETSTATE
  void SetCheckState(int check);
  void EndTracking(bool inside);
  // Owner-drawn: WM_DRAWITEM to the parent with `dc` (nullptr: a window DC).
  void RequestDraw(UINT action, draw::DC* dc);
  void PaintStandard(draw::DC& dc);

  UINT state_ = 0;         // BST_PUSHED, BST_FOCUS
  int check_ = 0;          // BST_UNCHECKED, BST_CHECKED
  bool tracking_ = false;  // pressed on the button and still tracking the mouse
  draw::Brush face_;
};

}  // namespace plat::ctl
