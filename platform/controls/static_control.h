// The static control: a text (SS_LEFT, SS_CENTER, SS_RIGHT), an etched
// line (SS_ETCHEDHORZ, SS_ETCHEDVERT) or an icon (SS_ICON, set with
// STM_SETICON, drawn at its top-left corner), in the colours its parent
// answers to WM_CTLCOLORSTATIC. With SS_NOTIFY a click sends STN_CLICKED.
// Without it the static answers WM_NCHITTEST with HTTRANSPARENT and the
// mouse goes through it to its parent, as if it were not there; a derived
// static that takes the mouse itself answers HTCLIENT. The answer is asked
// when the window is made. With SS_EDITCONTROL a word wider than the
// control breaks between its characters.
// GUI thread only.
#pragma once

#include <string_view>

#include "platform/controls/control.h"
#include "platform/controls/icon.h"

namespace plat::ctl {

class Static : public Control {
 public:
  // A child static (WS_CHILD is added).
  bool Create(std::string_view text, std::uint32_t style, const RECT& rect, HWND parent, int id = IDC_STATIC);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The height the text takes when drawn as the control draws it, broken
  // into lines at `width` pixels; 0 without a window.
  int TextHeight(int width) const;

 protected:
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;

 private:
  HICON icon_ = 0;
};

}  // namespace plat::ctl
