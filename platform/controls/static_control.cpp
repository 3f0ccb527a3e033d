// Static: painting and click notification.
#include "platform/controls/static_control.h"

#include <memory>

#include "platform/draw/dc.h"

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

// Draws a text, an icon or a two-pixel etched line according to the style's type bits, and reports
// clicks to the parent. Creation comes first: WM_CREATE settles whether the mouse passes through
// the widget. Painting then takes its colours from the parent, except for etched lines. OnPaint
// and TextHeight build their flags with the same TextFormat and use the same font, so a measured
// height fits the text as drawn.
bool Static::Create(std::string_view text, std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, text, style | WS_CHILD, rect, parent, id);
}

LRESULT Static::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Etched lines leave the parent showing; text statics fill themselves.
      EraseWithParentBackground(*this);
      // Non-zero tells the sender that the background is done, and the base class is not asked.
      return 1;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return (GetStyle() & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
    case WM_CREATE: {
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      // The base class handles creation first; -1 from it refuses the window, and then there is no
      // widget to set up.
      if (r != -1 && Handle() != 0) {
        const RECT w = GetWindowRect();
        // Sent as a message rather than worked out from the style, so that a derived class's
        // override of WindowProc has its say. Qt picks the widget under the mouse by itself, hence
        // the attribute.
        const bool through = SendMessage(WM_NCHITTEST, 0, MakeLParam(w.left, w.top)) == HTTRANSPARENT;
        if (QWidget* widget = WidgetOf(Handle())) widget->setAttribute(Qt::WA_TransparentForMouseEvents, through);
      }
      return r;
    }
    case STM_SETICON: {
      // The old handle goes back to the sender and is not freed here.
      const HICON before = icon_;
      icon_ = static_cast<HICON>(wParam);
      Invalidate(true);
      return static_cast<LRESULT>(before);
    }
    case STM_GETICON: return static_cast<LRESULT>(icon_);
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

namespace {

// The type is a number within SS_TYPEMASK, not a set of bits, so it is compared as a whole.
// SS_CENTER with SS_NOPREFIX gives DT_CENTER | DT_WORDBREAK | DT_NOPREFIX.
unsigned TextFormat(std::uint32_t style) {
  const std::uint32_t type = style & SS_TYPEMASK;
  unsigned format = DT_LEFT;
  if (type == SS_CENTER) format = DT_CENTER;
  if (type == SS_RIGHT) format = DT_RIGHT;
  // Left, centred and right-aligned texts break into lines at the width.
  if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) format |= DT_WORDBREAK;
  if ((style & SS_EDITCONTROL) != 0) format |= DT_EDITCONTROL;
  if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
  return format;
}

}  // namespace

void Static::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  const std::uint32_t type = GetStyle() & SS_TYPEMASK;
  if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT) {
    const draw::Brush shadow = draw::Brush::Solid(GetSysColor(COLOR_BTNSHADOW));
    const draw::Brush light = draw::Brush::Solid(GetSysColor(COLOR_BTNHIGHLIGHT));
    if (type == SS_ETCHEDHORZ) {
      dc.FillRect(RECT{client.left, client.top, client.right, client.top + 1}, shadow);
      dc.FillRect(RECT{client.left, client.top + 1, client.right, client.top + 2}, light);
    } else {
      dc.FillRect(RECT{client.left, client.top, client.left + 1, client.bottom}, shadow);
      dc.FillRect(RECT{client.left + 1, client.top, client.left + 2, client.bottom}, light);
    }
    return;
  }
  const draw::Brush back = ParentColors(*this, WM_CTLCOLORSTATIC, dc);
  dc.FillRect(client, back);
  if (type == SS_ICON) {
    if (icon_ != 0) DrawIcon(dc, 0, 0, icon_);
    return;
  }
  SelectControlFont(*this, dc);
  dc.SetBkMode(TRANSPARENT);
  // Set after the parent was asked for its colours, so that grey wins over a text colour the
  // parent chose.
  if (!IsEnabled()) dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  RECT textRect = client;
  dc.DrawText(GetWindowText(), textRect, TextFormat(GetStyle()));
}

// DT_CALCRECT draws nothing and moves the rectangle's bottom to where the broken lines end. A
// memory DC serves, so this works outside painting; 0 if none can be made.
int Static::TextHeight(int width) const {
  if (Handle() == 0) return 0;
  const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
  if (!dc) return 0;
  SelectControlFont(*this, *dc);
  RECT r{0, 0, width, 0};
  dc->DrawText(GetWindowText(), r, TextFormat(GetStyle()) | DT_CALCRECT);
  return r.bottom - r.top;
}

// The low word carries the control's id and the high word the code, as WM_COMMAND has it.
void Static::OnLButtonDown(UINT, POINT) {
  const HWND parent = GetParentWindow();
  if ((GetStyle() & SS_NOTIFY) != 0 && parent != 0) {
    plat::SendMessage(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(), STN_CLICKED), static_cast<LPARAM>(Handle()));
  }
}

}  // namespace plat::ctl
