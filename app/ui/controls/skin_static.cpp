// CSkinStatic and CSkinGroupBox: self-painted text, separator and frame.
#include "app/ui/controls/skin_font.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/skin/skin_access.h"
#include "platform/window/window_dc.h"

namespace {

void Segment(plat::draw::DC& dc, const POINT* points, int count) {
  dc.MoveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) dc.LineTo(points[i].x, points[i].y);
}

}  // namespace

// The window is destroyed here, while the object is still a CSkinStatic, so a virtual call made
// meanwhile finds this class's overrides.
CSkinStatic::~CSkinStatic() {
  brush_ = plat::draw::Brush();
  Destroy();
}

// A null text counts as empty. The result tells whether the window exists, not whether the
// painting succeeded.
bool CSkinStatic::SetText(const char* text) {
  SetWindowText(text != nullptr ? text : "");
  Invalidate(true);
  Update();
  return Handle() != 0;
}

int CSkinStatic::GetTextWidth() {
  if (Handle() == 0) return 0;
  plat::WindowDC dc(Handle());
  if (!dc) return 0;
  dc->SelectFont(SkinControlFont(RectHeight(GetClientRect())));
  return dc->GetTextExtent(GetWindowText()).cx;
}

// Gives 0 while fontHeight is 0; OnPaint replaces that 0 with the client height when it first
// draws text.
int CSkinStatic::WrappedTextHeight(int width) {
  if (Handle() == 0 || fontHeight <= 0) return 0;
  plat::WindowDC dc(Handle());
  if (!dc) return 0;
  dc->SelectFont(SkinControlFont(fontHeight));
  RECT r{0, 0, width, 0};
  // DT_CALCRECT makes DrawText set the rectangle's height instead of drawing. The break flags are
  // those OnPaint uses for wordWrap, so the rows break alike; DT_NOPREFIX is taken over because it
  // changes how wide a text with an ampersand is.
  dc->DrawText(GetWindowText(), r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | (extraFormat & DT_NOPREFIX));
  return r.bottom - r.top;
}

bool CSkinStatic::OnChildNotify(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
  if (msg != WM_CTLCOLORSTATIC) return false;
  const CSkinData& skin = GetAppSkin();
  if (auto* dc = reinterpret_cast<HDC>(wParam)) {
    dc->SetBkColor(skin.dialogBG);
    dc->SetTextColor(skin.textDefault);
  }
  // Kept in a member because the result is its address, which is read after this method has
  // returned.
  brush_ = plat::draw::Brush::Solid(skin.dialogBG);
  *result = reinterpret_cast<LRESULT>(&brush_);
  return true;
}

void CSkinStatic::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const CSkinData& skin = GetAppSkin();
  const RECT r = GetClientRect();
  if (separatorMode != 0) {
    using plat::draw::Pen;
    dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.buttonHilight));
    const POINT light[] = {{r.right - 2, r.top}, {r.left + 1, r.top}, {r.left + 1, r.bottom}};
    Segment(dc, light, 3);
    dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.buttonDkShadow));
    const POINT dark[] = {{r.right - 2, r.top + 1}, {r.right - 2, r.bottom}, {r.left, r.bottom}};
    Segment(dc, dark, 3);
    return;
  }
  COLORREF background = skin.dialogBG, text = skin.buttonTextDefault;
  tagSSKINTPIMAGE* entry = nullptr;
  // If the skin does not answer for the entry, none of the branches below matches and the defaults
  // set above stay.
  if (colorScheme >= 1 && colorScheme <= 3 && skin.GetDodeZezeImage(colorScheme - 1, &entry) == 0) {
    background = entry->bgColor;
    text = entry->textColor;
  } else if (colorScheme == 4) {
    background = RGB(128, 128, 128);
    text = skin.textDefault;
  } else if (colorScheme == 5) {
    background = skin.buttonFace;
    text = skin.textDefault;
  } else if (colorScheme == 6) {
    background = RGB(255, 255, 255);
    text = RGB(0, 0, 0);
  }
  dc.SetTextColor(text);
  dc.FillRect(r, plat::draw::Brush::Solid(background));
  const int clientHeight = RectHeight(r);
  // The corrected height is stored: a fontHeight of 0 in a window 16 high becomes 16, and stays 16
  // when the window later grows to 30.
  if (fontHeight == 0 || fontHeight > clientHeight) fontHeight = clientHeight;
  dc.SetBkColor(background);
  dc.SetBkMode(OPAQUE);
  dc.SelectFont(SkinControlFont(fontHeight));
  RECT textRect = r;
  if (topOffset != 0) textRect.top += topOffset;
  unsigned format = extraFormat | (wordWrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
  if ((GetStyle() & SS_RIGHT) != 0) {
    format |= DT_RIGHT;
  } else if ((GetStyle() & SS_CENTER) != 0) {
    format |= DT_CENTER;
  }
  dc.DrawText(GetWindowText(), textRect, format);
}

void CSkinGroupBox::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const CSkinData& skin = GetAppSkin();
  const RECT r = GetClientRect();
  const std::string caption = GetWindowText();
  dc.SelectFont(SkinControlFont(kSkinLabelHeight));
  dc.SetTextColor(skin.textDefault);
  dc.SetBkMode(TRANSPARENT);
  // Centred between y 0 and 20, the caption stands on the frame's top line at y 10.
  RECT captionRect{15, 0, pc.rcPaint.right, 20};
  dc.DrawText(caption, captionRect, DT_SINGLELINE | DT_VCENTER);
  const int w = caption.empty() ? 0 : dc.GetTextExtent(caption).cx;

  using plat::draw::Pen;
  dc.SelectPen(Pen::Create(PS_SOLID, 2, skin.dialogHilight));
  // An open line that starts left of the caption, runs round the box and ends right of the
  // caption. A caption 60 wide leaves a gap from 14 to 78; without a caption the line ends at 15
  // and the gap closes.
  const POINT light[] = {{14, 10}, {r.left + 1, 10}, {r.left + 1, r.bottom - 1}, {r.right - 1, r.bottom - 1},
                         {r.right - 1, 10}, {w > 0 ? w + 18 : 15, 10}};
  dc.Polyline(light, 6);
  dc.SelectPen(Pen::Create(PS_SOLID, 1, skin.dialogShadow));
  // Runs one pixel up and left of the light line and is drawn after it, which gives the frame its
  // etched look.
  const POINT dark[] = {{13, 9}, {r.left, 9}, {r.left, r.bottom - 2}, {r.right - 2, r.bottom - 2},
                        {r.right - 2, 9}, {w > 0 ? w + 16 : 13, 9}};
  dc.Polyline(dark, 6);
}
