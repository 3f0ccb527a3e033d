// The tab control: a strip of tabs at the top of the control, each with a
// CP932 text, one of them selected. The page area below the strip belongs
// to the owner.
//
// Tab i is as wide as its text + 12 pixels (at least the minimum tab width),
// and the strip's tabs are the font's cell + 6 pixels high, starting 2
// pixels in from the left and top. The tabs stand on one row; with
// TCS_MULTILINE a tab that would pass the right edge (less 2 pixels) starts
// a new row below, so every row fits the control's width (a tab wider than
// the control has a row of its own); the rows turn round so that the
// selected tab's row is the lowest, next to the page area, the others
// keeping their order above it. A press on a tab selects it: the parent
// gets WM_NOTIFY TCN_SELCHANGING (a non-zero answer keeps the old tab) and
// then TCN_SELCHANGE; the left and right arrow keys do the same, and so
// does SelectNext. SetCurSel notifies nobody.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
inline constexpr std::uint32_t TCS_MULTILINE = 0x0200;

namespace plat::ctl {

class TabCtrl : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  // A child tab control (WS_CHILD is added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  int InsertItem(int index, std::string_view text);  // past the end: at the end; returns the index
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(tabs_.size()); }
  std::string GetItemText(int index) const;
  int GetCurSel() const { return cur_; }
  int SetCurSel(int index);  // returns the previous selection, -1 for a bad index
  // The tab's rectangle in client coordinates; false for a bad index.
  bool GetItemRect(int index, RECT* rect) const;
  int GetRowCount() const;
  void SetMinTabWidth(int width);
  int HitTest(POINT pt) const;  // the tab under a client point, -1 for none
  // The next tab (or the previous one), after the last the first, chosen
  // as a press on it chooses it (Ctrl+Tab in the dialog it lies in).
  void SelectNext(bool previous);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(HWND) override { Invalidate(false); }
  void OnKillFocus(HWND) override { Invalidate(false); }

 private:
  void UserSelect(int index);
  // Every tab's rectangle, in order.
  std::vector<RECT> Layout() const;

  std::vector<std::string> tabs_;
  int cur_ = -1;
  int minWidth_ = 0;
};

}  // namespace plat::ctl
