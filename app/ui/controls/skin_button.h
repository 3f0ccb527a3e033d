// The skinned bitmap button: an owner-drawn push button that shows one cell
// of a four-cell bitmap strip (0 normal, 1 hover, 2 pressed or toggled on,
// 3 disabled; a tab stop that has the keys shows a dotted frame over
// the cell), follows the mouse to show the hover cell, can repeat its
// command while held (every 150 ms) and can toggle. Without a strip it
// draws a flat 3-D face in the skin's button colours with its text.
//
// With a strip it sends its command itself, as WM_COMMAND (id, 0, no
// control) sent to the parent, and ends the standard button's own click
// tracking so that no second click notification follows; without a strip
// the command is the standard BN_CLICKED notification. The Enter key on the
// button clicks it, and so does Space. The strip is read from its file at every draw.
//
// The button needs the BS_OWNERDRAW style and a parent that reflects
// WM_DRAWITEM (plat::dlg::Dialog). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls/button.h"

class CSkinButton : public plat::ctl::Button {
 public:
  CSkinButton();
  ~CSkinButton() override;

  // The strip's path; a cell is a quarter of its width and its full height.
  void SetImageFile(const char* path);
  void SetAutoRepeat(int autoRepeat);

  int toggleMode = 0;         // 1: each click flips toggleOn
  std::uint8_t toggleOn = 0;  // drawn with the pressed cell

  // State, for owners and tests.
  bool IsHover() const { return hover_ != 0; }
  bool IsPressed() const { return pressed_ != 0; }
  int Look() const { return look_; }  // 1 normal, 2 pressed, 3 hover (0 before any)
  UINT RepeatTimer() const { return timerId_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }

  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void DrawItem(const DRAWITEMSTRUCT& dis) override;
  int OnCreate(const plat::CreateStruct& cs) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnTimer(UINT_PTR id) override;
  void OnEnable(bool enabled) override;

 private:
  bool DrawStrip(const DRAWITEMSTRUCT& dis);
  static void DrawFocusDots(plat::draw::DC& dc, const RECT& frame, COLORREF dot, COLORREF gap);
  void DrawFlat(const DRAWITEMSTRUCT& dis);
  // Sends the command; false when the button is gone with it (its window
  // closed, or the button itself destroyed): nothing of it may be touched.
  bool SendCommand();
  static bool StillHere(const CSkinButton* button, HWND self);
  void StartRepeat();
  void StopRepeat();
  bool ToggledOn() const { return toggleMode != 0 && toggleOn != 0; }
  bool HasStrip() const { return !imageFile_.empty(); }

  std::uint16_t hover_ = 0;
  std::uint16_t pressed_ = 0;
  UINT controlId_ = 0;
  std::string imageFile_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int autoRepeat_ = 0;
  UINT timerId_ = 0;
  int focus_ = 0;
  std::uint8_t look_ = 0;
  POINT lastPoint_{-1, -1};  // where the pointer was last seen, client coordinates
};
