// The trackbar control (horizontal): a thumb on a channel over a range of
// integer positions, with tic marks at the top. A click on the channel
// beside the thumb moves it by a page toward the click; dragging the thumb
// follows the pointer; the arrow, page, Home and End keys move it. Each
// move by the user is announced to the parent as WM_HSCROLL (code, this
// control); positions set by TBM_SETPOS are not.
//
// Painting asks the parent first with NM_CUSTOMDRAW (WM_NOTIFY with an
// NMCUSTOMDRAW record: CDDS_PREPAINT, and CDDS_POSTPAINT when the answer
// asks for it); an answer with CDRF_SKIPDEFAULT leaves the drawing to the
// parent. A reflecting parent (plat::dlg::Dialog) hands the notification
// back to the control's OnChildNotify.
//
// GUI thread only.
#pragma once

#include "platform/controls/control.h"

inline constexpr UINT TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4,
                      TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;

inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;       // wParam redraw, lParam position
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;     // wParam redraw, lParam MakeLParam(min, max)
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;  // wParam redraw, lParam min
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;  // wParam redraw, lParam max
inline constexpr UINT TBM_GETPTICS = WM_USER + 14;    // no array is kept: 0
inline constexpr UINT TBM_GETTICPOS = WM_USER + 15;   // wParam index of an inner tic; its x, or -1
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;  // the inner tics and the two ends
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;  // wParam frequency (TBS_AUTOTICKS)
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;    // lParam RECT*
inline constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;  // lParam RECT*
inline constexpr std::uint32_t TBS_AUTOTICKS = 0x1;

inline constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
inline constexpr std::uint32_t CDDS_PREPAINT = 0x1;
inline constexpr std::uint32_t CDDS_POSTPAINT = 0x2;
inline constexpr std::uint32_t CDDS_ITEM = 0x10000;
inline constexpr std::uint32_t CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr std::uint32_t CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr LRESULT CDRF_DODEFAULT = 0x0;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr UINT CDIS_SELECTED = 0x1;
inline constexpr UINT CDIS_FOCUS = 0x10;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  std::uint32_t dwDrawStage;
  HDC hdc;
  RECT rc;
  std::uintptr_t dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};

namespace plat::ctl {

class TrackBar : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  // A child trackbar (WS_CHILD is added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  int GetPos() const { return pos_; }
  int GetRangeMin() const { return min_; }
  int GetRangeMax() const { return max_; }
  void SetRange(int min, int max, bool redraw = true) { SendMessage(TBM_SETRANGE, redraw, MakeLParam(min, max)); }
  void SetPos(int pos) { SendMessage(TBM_SETPOS, 1, pos); }
  bool IsDragging() const { return dragging_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Thumb: 11 pixels wide from y = 10 to the bottom less 2; the channel, 4
  // pixels high, runs through its middle from x = 8 to the right less 8.
  RECT ChannelRect() const;
  RECT ThumbRect() const;

 protected:
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(HWND) override { Invalidate(false); }
  void OnKillFocus(HWND) override { Invalidate(false); }

 private:
  int Clamp(int pos) const;
  int XOfPos(int pos) const;
  int PosOfX(int x) const;
  // Moves by the user: sets the position and tells the parent.
  void UserMove(int pos, UINT code);
  LRESULT CustomDraw(std::uint32_t stage, draw::DC& dc);
  void PaintDefault(draw::DC& dc);

  int min_ = 0, max_ = 100, pos_ = 0;
  int page_ = 20, line_ = 1, ticFreq_ = 1;
  bool dragging_ = false;
};

}  // namespace plat::ctl
