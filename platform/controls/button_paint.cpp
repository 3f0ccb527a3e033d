// Drawing of the standard (not owner-drawn) buttons and shared helpers.
#include "platform/controls/button.h"
#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/message_loop.h"

#include <set>
#include <utility>

namespace plat::ctl {

// Draws a ring one pixel wide, `inset` pixels inside r. With r from 0 to 10 and an inset of 1 it
// covers columns and rows 1 to 8. The bottom and right sides are drawn last, so the top right and
// bottom left corners take bottomRight. A rectangle with nothing left inside the inset draws
// nothing.
void DrawEdgeRing(draw::DC& dc, const RECT& r, int inset, COLORREF topLeft, COLORREF bottomRight) {
  const int l = r.left + inset, t = r.top + inset, rr = r.right - inset, b = r.bottom - inset;
  if (rr - l < 1 || b - t < 1) return;
  dc.FillRect(RECT{l, t, rr, t + 1}, draw::Brush::Solid(topLeft));
  dc.FillRect(RECT{l, t, l + 1, b}, draw::Brush::Solid(topLeft));
  dc.FillRect(RECT{l, b - 1, rr, b}, draw::Brush::Solid(bottomRight));
  dc.FillRect(RECT{rr - 1, t, rr, b}, draw::Brush::Solid(bottomRight));
}

void DrawDottedRect(draw::DC& dc, const RECT& r, COLORREF color) {
  // Every second pixel is set. The right and bottom of a rectangle lie outside it, hence the - 1
  // for the far sides.
  for (int x = r.left; x < r.right; x += 2) {
    dc.SetPixel(x, r.top, color);
    dc.SetPixel(x, r.bottom - 1, color);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    dc.SetPixel(r.left, y, color);
    dc.SetPixel(r.right - 1, y, color);
  }
}

draw::Brush ParentColors(const Control& control, UINT ctlColorMsg, draw::DC& dc) {
  // The defaults go in before the parent is asked, so that colours it sets on the DC while
  // handling the message stay in force.
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  const HWND parent = control.GetParentWindow();
  if (parent != 0) {
    const LRESULT r = plat::SendMessage(parent, ctlColorMsg, reinterpret_cast<WPARAM>(&dc), static_cast<LPARAM>(control.Handle()));
    // A nonzero answer is the address of a brush, which must still exist when the parent's handler
    // has returned.
    if (r != 0) return *reinterpret_cast<HBRUSH>(r);
  }
  return draw::Brush::Solid(GetSysColor(COLOR_BTNFACE));
}

namespace {

// The focus frame of a push button: each dot turns the colour under it
// round, so that it shows over the text (a glyph that fills a small
// button) as over the face.
void DrawTurnedDots(draw::DC& dc, const RECT& r) {
  // A set, because corner dots belong to both a horizontal and a vertical side. Turned twice, such
  // a dot would get its old colour back and vanish.
  std::set<std::pair<int, int>> dots;
  for (int x = r.left; x < r.right; x += 2) {
    dots.emplace(x, r.top);
    dots.emplace(x, r.bottom - 1);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    dots.emplace(r.left, y);
    dots.emplace(r.right - 1, y);
  }
  for (const auto& [x, y] : dots) {
    const COLORREF under = dc.GetPixel(x, y);
    // The exclusive or flips each colour bit: 0xC0C0C0 becomes 0x3F3F3F. A pixel the DC cannot
    // read is left out.
    if (under != CLR_INVALID) dc.SetPixel(x, y, under ^ 0xFFFFFF);
  }
}

}  // namespace

void SelectControlFont(const Control& control, draw::DC& dc) {
  // Without a font of its own the control draws with whatever font the DC already has.
  if (control.GetFont()) dc.SelectFont(control.GetFont());
}

void Button::PaintStandard(draw::DC& dc) {
  const RECT client = GetClientRect();
  const std::uint32_t type = ButtonType();
  const bool enabled = IsEnabled();
  const bool pushed = (state_ & BST_PUSHED) != 0;
  SelectControlFont(*this, dc);
  dc.SetBkMode(TRANSPARENT);
  const std::string text = GetWindowText();

  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    // The parent still gets WM_CTLCOLORBTN, but neither its brush nor its text colour shows on a
    // push button, as both are taken from the system colours below.
    ParentColors(*this, WM_CTLCOLORBTN, dc);
    dc.FillRect(client, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
    int inset = 0;
    // The black ring takes the outermost pixel and moves the others inwards. A raised default
    // button has black at 0, highlight and dark shadow at 1, light and shadow at 2.
    if (type == BS_DEFPUSHBUTTON || pushed) {
      DrawEdgeRing(dc, client, 0, RGB(0, 0, 0), RGB(0, 0, 0));
      inset = 1;
    }
    if (pushed) {
      DrawEdgeRing(dc, client, inset, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    } else {
      DrawEdgeRing(dc, client, inset, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
      DrawEdgeRing(dc, client, inset + 1, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    RECT textRect = client;
    // The caption moves one pixel right and down with the press.
    if (pushed) textRect = RECT{client.left + 1, client.top + 1, client.right + 1, client.bottom + 1};
    dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.DrawText(text, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if ((state_ & BST_FOCUS) != 0) {
      // Must follow the text, since it turns the pixels already drawn. Three pixels in, it clears
      // the rings, which reach at most offset 2.
      DrawTurnedDots(dc, RECT{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
    }
    return;
  }

  const draw::Brush back = ParentColors(*this, WM_CTLCOLORSTATIC, dc);
  // A group box is transparent but for its caption; the others fill their rectangle.
  if (type != BS_GROUPBOX) dc.FillRect(client, back);
  // Comes after ParentColors, so a disabled control is grey whatever text colour the parent chose.
  if (!enabled) dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  if (type == BS_GROUPBOX) {
    const draw::Size extent = dc.GetTextExtent(text);
    // The top line of the frame runs through the middle of the caption: with text 12 pixels high
    // it starts 6 pixels down.
    const int mid = extent.cy / 2;
    const RECT frame{client.left, client.top + mid, client.right, client.bottom};
    DrawEdgeRing(dc, frame, 0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    // The same ring one pixel further right and down puts a light line beside the dark one, which
    // makes the frame look engraved.
    DrawEdgeRing(dc, RECT{frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1}, 0,
                 GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!text.empty()) {
      RECT textRect{client.left + 8, client.top, client.left + 10 + extent.cx, client.top + extent.cy};
      // Covers the frame line behind the caption. The text starts at 9 and the filled part runs
      // from 8 to 10 plus the text width, which leaves one pixel free on either side.
      dc.FillRect(textRect, back);
      textRect.left += 1;
      dc.DrawText(text, textRect, DT_LEFT | DT_SINGLELINE);
    }
    return;
  }

  // Check boxes and radio buttons: a 13-pixel mark at the left, the text after it.
  const int size = 13;
  // Centres the mark: in a client area 20 pixels high it starts at (20 - 13) / 2 = 3.
  const int top = client.top + (RectHeight(client) - size) / 2;
  const RECT box{client.left, top, client.left + size, top + size};
  // The mark's inside turns from window colour to face colour while the button is pressed or
  // disabled.
  const COLORREF well = GetSysColor(enabled && !pushed ? COLOR_WINDOW : COLOR_BTNFACE);
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    dc.SelectPen(draw::Pen::Create(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    dc.SelectBrush(draw::Brush::Solid(well));
    dc.Ellipse(box.left, box.top, box.right, box.bottom);
    if (check_ == BST_CHECKED) {
      dc.SelectPen(draw::Pen::Create(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
      dc.SelectBrush(draw::Brush::Solid(GetSysColor(COLOR_BTNTEXT)));
      // Four pixels off each side of 13 leave a dot 5 pixels across.
      dc.Ellipse(box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
  } else {
    dc.FillRect(box, draw::Brush::Solid(well));
    DrawEdgeRing(dc, box, 0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawEdgeRing(dc, box, 1, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    if (check_ == BST_CHECKED) {
      dc.SelectPen(draw::Pen::Create(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
      // The tick is drawn three times, each one pixel lower, to thicken a pen that is one pixel
      // wide.
      for (int d = 0; d < 3; ++d) {
        dc.MoveTo(box.left + 3, box.top + 5 + d);
        dc.LineTo(box.left + 5, box.top + 7 + d);
        dc.LineTo(box.left + 10, box.top + 2 + d);
      }
    }
  }
  RECT textRect{client.left + size + 4, client.top, client.right, client.bottom};
  dc.DrawText(text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if ((state_ & BST_FOCUS) != 0 && !text.empty()) {
    const draw::Size extent = dc.GetTextExtent(text);
    // Repeats the vertical centring of the text, so that the frame fits around the words and not
    // the whole control. With a height of 20 and text of 12, ty is 4 and the frame runs from 3 to
    // 17.
    const int ty = client.top + (RectHeight(client) - extent.cy) / 2;
    DrawDottedRect(dc, RECT{textRect.left - 1, ty - 1, textRect.left + extent.cx + 1, ty + extent.cy + 1}, RGB(0, 0, 0));
  }
}

}  // namespace plat::ctl
