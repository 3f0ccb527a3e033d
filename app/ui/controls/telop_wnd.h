// The ticker: a one-line text in green on black that, as its style bits
// say, stands still, scrolls to the left, pauses at the left margin or
// rushes in from the right. The text is rendered once into an off-screen
// bitmap and then copied at a moving position. Markers "#0n" (n from 1 to
// 5) embed picture n of the marker strip (bitmap 253, five 16 x 16
// pictures) over the three marker characters, which show as blanks.
//
// Ticker texts come from servers: a "#0" counts as a marker only when a
// digit from 1 to 5 follows inside the text, at most kMaxMarkers markers of
// a text are honoured, and anything else stays text.
//
// The close button (id 156) reports through the close handler that the
// owner sets (the map view switches its weather ticker off).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/controls/skin_button.h"
#include "platform/controls/control.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"

// Style bits.
inline constexpr std::uint32_t kTelopCloseButton = 0x1;
inline constexpr std::uint32_t kTelopStartAtMargin = 0x10;
inline constexpr std::uint32_t kTelopNoFirstWait = 0x20;
inline constexpr std::uint32_t kTelopAlwaysScroll = 0x100;
inline constexpr std::uint32_t kTelopNeverScroll = 0x200;
inline constexpr std::uint32_t kTelopScrollOnOverflow = 0x400;
inline constexpr std::uint32_t kTelopPauseMode = 0x1000;
inline constexpr std::uint32_t kTelopFastPace = 0x2000;
inline constexpr std::uint32_t kTelopSlowPace = 0x4000;
inline constexpr std::uint32_t kTelopEntry = 0x10000;

struct TelopMarker {
  int index;    // byte offset of "#0" in the text
  int picture;  // 1 to 5
};

// Finds the markers of a text, in order, and blanks their three characters.
std::vector<TelopMarker> ScanTelopMarkers(std::string& text);

class CTelopWnd : public plat::ctl::Control {
 public:
  static constexpr int kCloseId = 156;
  static constexpr UINT kTimerScroll = 101;
  static constexpr UINT kTimerEntry = 102;
  static constexpr UINT kTimerOverflow = 103;
  static constexpr int kMargin = 15;         // the left margin, where the text pauses
  static constexpr int kCloseWidth = 20;     // the room of the close button
  static constexpr int kCloseHeight = 22;    // the corner that painting leaves to it
  static constexpr int kMaxMarkers = 32;
  static constexpr int kMarksBitmap = 253;
  static constexpr int kNotPausing = 1001;

  CTelopWnd();
  ~CTelopWnd() override;

  // A visible child window "TelopWindow" of the parent.
  bool Create(HWND parent, const RECT& rect, int id = 0);

  // 1: slow, pausing, scrolling only when the text overflows, from the
  // margin; 2: the same with the close button; 3: entry animation, fast,
  // always scrolling, close button; any other value: the style bits.
  void SetTelopKind(int kind);
  // Stores the text (CR and LF become blanks) and renders it; nullptr only
  // empties the text. Does not start the movement nor stop it.
  void SetText(const char* text);
  // Measures the text and starts the display and the movement.
  void Start();
  // Stops the running timer and repaints the whole window.
  void StopAnimation();
  // StopAnimation, then forgets the text.
  void ClearText();
  void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
  // The text colour (green unless set); takes effect at the next SetText.
  void SetTextColor(COLORREF color) { textColor_ = color; }
  COLORREF TextColor() const { return textColor_; }
  // A visible child window of the parent under another window name.
  bool Create(HWND parent, const RECT& rect, int id, std::string_view windowName);

  // State, for owners and tests.
  const std::string& Text() const { return text_; }
  int Position() const { return position_; }
  UINT RunningTimer() const { return timer_; }
  std::uint32_t Style() const { return style_; }
  int Step() const { return step_; }
  int PauseCounter() const { return pauseCounter_; }
  int PauseArmed() const { return pauseArmed_; }
  int TextWidth() const { return textWidth_; }
  const std::vector<TelopMarker>& Markers() const { return markers_; }
  CSkinButton& CloseButton() { return close_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  int OnCreate(const plat::CreateStruct& cs) override;
  void OnDestroy() override;
  void OnPaint(plat::PaintContext& pc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void RenderText();
  void StartScroll();
  // The pace's step and period.
  void Pace(int* step, unsigned* periodMs) const;
  int Room() const { return (style_ & kTelopCloseButton) != 0 ? kCloseWidth : 0; }
  int ClientWidth() const { return GetClientRect().right; }
  void RunTimer(UINT id, unsigned periodMs);

  CSkinButton close_;
  std::string text_;
  int textWidth_ = 0;
  int position_;
  COLORREF textColor_;
  int pauseArmed_ = 1;
  int pauseCounter_ = 0;
  int step_ = 2;
  std::unique_ptr<plat::draw::DC> offscreen_;
  plat::draw::Bitmap textBitmap_;
  UINT timer_ = 0;
  std::uint32_t style_ = 0;
  std::vector<TelopMarker> markers_;
  std::function<void()> onClose_;
};
