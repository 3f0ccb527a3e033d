// CSkinButton drawing: a cell of the strip, or the flat face.
#include "app/ui/controls/skin_button.h"
#include "app/ui/skin/skin_access.h"
#include "platform/window/input.h"

namespace {

void Line(plat::draw::DC& dc, int x1, int y1, int x2, int y2, COLORREF color) {  // inclusive, straight
  // FillRect leaves out the right and bottom edges, so 1 is added to cover both end points: x 0 to
  // 9 fills ten pixels.
  dc.FillRect(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1},
              plat::draw::Brush::Solid(color));
}

}  // namespace

// Every odd pixel along each edge in `gap`, the others in `dot`.
void CSkinButton::DrawFocusDots(plat::draw::DC& dc, const RECT& f, COLORREF dot, COLORREF gap) {
  for (int x = f.left; x < f.right; ++x) {
    const COLORREF c = ((x - f.left) & 1) != 0 ? gap : dot;
    dc.SetPixel(x, f.top, c);
    dc.SetPixel(x, f.bottom - 1, c);
  }
  // Runs second and so decides the corners: in a frame 10 wide the top right pixel, offset 9, was
  // just set to gap and now becomes dot.
  for (int y = f.top; y < f.bottom; ++y) {
    const COLORREF c = ((y - f.top) & 1) != 0 ? gap : dot;
    dc.SetPixel(f.left, y, c);
    dc.SetPixel(f.right - 1, y, c);
  }
}

void CSkinButton::DrawItem(const DRAWITEMSTRUCT& dis) {
  // Noted before the DC check, so a request that cannot draw still updates the id and the focus
  // flag.
  controlId_ = dis.CtlID;
  focus_ = (dis.itemState & ODS_FOCUS) != 0 ? 1 : 0;
  if (dis.hDC == nullptr) return;
  // DrawStrip returns false only when the strip cannot be loaded; the flat face then stands in.
  if (HasStrip() && DrawStrip(dis)) return;
  DrawFlat(dis);
}

bool CSkinButton::DrawStrip(const DRAWITEMSTRUCT& dis) {
  const plat::draw::Bitmap strip = plat::draw::Bitmap::LoadBmp(imageFile_);
  if (!strip) return false;
  int cell = -1;
  // Disabled comes before press and hover, yet a button toggled on keeps the pressed cell so that
  // its setting still shows.
  if ((dis.itemState & ODS_DISABLED) != 0) {
    cell = ToggledOn() ? 2 : 3;
  } else if (pressed_ && hover_ && (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
    cell = 2;
    if (!ToggledOn()) {
      // Ends the standard button's click tracking: the button sends its command itself.
      plat::ReleaseCapture();
      // Taken straight back, so mouse messages keep coming to the button.
      plat::SetCapture(Handle());
    }
  } else if ((dis.itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)) != 0) {
    // A press whose pointer has left the button shows the normal cell, unless it is toggled on.
    if (hover_ && !pressed_) {
      cell = ToggledOn() ? 2 : 1;
    } else {
      cell = ToggledOn() ? 2 : 0;
    }
  }
  // A selection change without press and hover ends here. Returning true keeps DrawItem from
  // painting the flat face over the strip.
  if (cell < 0) return true;  // nothing to paint for this request
  auto memory = plat::draw::DC::CreateMemory(dis.hDC);
  memory->SelectBitmap(strip);
  dis.hDC->BitBlt(0, 0, cellWidth_, cellHeight_, *memory, cell * cellWidth_, 0, SRCCOPY);
  // A button the keys reach by Tab shows that it has them.
  if ((dis.itemState & ODS_FOCUS) != 0 && (GetStyle() & WS_TABSTOP) != 0) {
    DrawFocusDots(*dis.hDC, RECT{3, 3, cellWidth_ - 3, cellHeight_ - 3}, GetAppSkin().buttonTextDefault,
                  GetAppSkin().buttonFace);
  }
  return true;
}

void CSkinButton::DrawFlat(const DRAWITEMSTRUCT& dis) {
  plat::draw::DC& dc = *dis.hDC;
  const CSkinData& skin = GetAppSkin();
  const RECT r = GetClientRect();
  // The last pixels inside the client area, since Line includes its end points.
  const int right = r.right - 1, bottom = r.bottom - 1;
  dc.FillRect(r, plat::draw::Brush::Solid(skin.buttonFace));

  bool sunken = false, moved = false;
  COLORREF text = skin.buttonTextDefault;
  if ((dis.itemState & ODS_DISABLED) != 0) {
    text = skin.buttonTextDisabled;
  } else if (toggleMode) {
    // A toggle button sinks by its setting alone; holding it down changes neither the edge nor the
    // text position.
    sunken = toggleOn != 0;
    text = sunken ? skin.buttonTextSelected : skin.buttonTextDefault;
  } else if ((dis.itemState & ODS_SELECTED) != 0) {
    sunken = moved = true;
    text = skin.buttonTextSelected;
  }
  // Raised has the light colours at the top left and the dark ones at the bottom right; sunken
  // puts the dark ones at the top left.
  const COLORREF outerTL = sunken ? skin.buttonShadow : skin.buttonLight;
  const COLORREF innerTL = sunken ? skin.buttonDkShadow : skin.buttonHilight;
  const COLORREF outerBR = sunken ? skin.buttonHilight : skin.buttonDkShadow;
  const COLORREF innerBR = sunken ? skin.buttonLight : skin.buttonShadow;
  Line(dc, 0, 0, right, 0, outerTL);
  Line(dc, 0, 0, 0, bottom, outerTL);
  Line(dc, 1, 1, right - 1, 1, innerTL);
  Line(dc, 1, 1, 1, bottom - 1, innerTL);
  // Drawn after the top and left edges, so the bottom left and top right corner pixels take the
  // lower right colour.
  Line(dc, 0, bottom, right, bottom, outerBR);
  Line(dc, right, 0, right, bottom, outerBR);
  Line(dc, 1, bottom - 1, right - 1, bottom - 1, innerBR);
  Line(dc, right - 1, 1, right - 1, bottom - 1, innerBR);

  if ((dis.itemState & ODS_FOCUS) != 0) {
    // The frame shifts by 2 pixels with the text and keeps its size: margins 3 and 5 become 5 and
    // 3.
    const int inTL = moved ? 5 : 3, inBR = moved ? 3 : 5;
    DrawFocusDots(dc, RECT{inTL, inTL, r.right - inBR, r.bottom - inBR}, text, skin.buttonFace);
  }
  if (GetFont()) dc.SelectFont(GetFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text);
  RECT textRect = r;
  if (moved) textRect = RECT{r.left + 2, r.top + 2, r.right + 2, r.bottom + 2};
  dc.DrawText(GetWindowText(), textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
