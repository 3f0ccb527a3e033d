// Canvas: shapes and text over a memory DC.
#include "app/data/program_canvas.h"

#include <algorithm>
#include <cmath>

#include "mapctrl/tools/control_pictures.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/draw/font.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace pndata {

namespace {

// A COLORREF holds red in bits 0-7, green in 8-15 and blue in 16-23, hence the shifts 0, 8 and 16.
// The int result lets Mix form negative differences.
int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

// Each channel is blended and rounded by itself: 100 towards 200 at t 0.25 gives 125. t isn't
// clamped, so callers must keep it within 0 to 1 for the channels to stay in 0 to 255.
COLORREF Mix(COLORREF a, COLORREF b, double t) {
  auto mix = [&](int shift) {
    return static_cast<int>(std::lround(Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t));
  };
  return RGB(mix(0), mix(8), mix(16));
}

Canvas::Canvas(int width, int height, COLORREF background)
    : bitmap_(plat::draw::Bitmap::CreateDibSection(width, height)), dc_(plat::draw::DC::CreateMemory()) {
  // The bitmap must be selected before Fill, which paints through the DC; from then on every shape
  // lands in bitmap_.
  dc_->SelectBitmap(bitmap_);
  Fill(RECT{0, 0, width, height}, background);
}

void Canvas::Fill(const RECT& r, COLORREF colour) { dc_->FillRect(r, plat::draw::Brush::Solid(colour)); }

void Canvas::VerticalGradient(const RECT& r, COLORREF top, COLORREF bottom) {
  // Dividing by the height less one makes the last row reach `bottom` exactly: 11 rows give steps
  // of 1/10. The minimum of 1 avoids a division by zero for a single row, which gets `top`.
  const int rows = std::max(1, static_cast<int>(r.bottom - r.top) - 1);
  for (int y = r.top; y < r.bottom; ++y) {
    Fill(RECT{r.left, y, r.right, y + 1}, Mix(top, bottom, static_cast<double>(y - r.top) / rows));
  }
}

// The edges lie inside r, whose right and bottom are exclusive, so the last column and row are at
// right - 1 and bottom - 1.
void Canvas::Frame(const RECT& r, COLORREF colour) {
  Fill(RECT{r.left, r.top, r.right, r.top + 1}, colour);
  Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

void Canvas::RoundBox(const RECT& r, int radius, COLORREF fill, COLORREF edge) {
  const plat::draw::Pen oldPen = dc_->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, edge));
  const plat::draw::Brush oldBrush = dc_->SelectBrush(plat::draw::Brush::Solid(fill));
  // RoundRect takes the full width and height of the corner ellipse, so the radius is doubled.
  dc_->RoundRect(r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius);
  dc_->SelectPen(oldPen);
  dc_->SelectBrush(oldBrush);
}

void Canvas::Ellipse(const RECT& r, COLORREF fill, COLORREF edge) {
  const plat::draw::Pen oldPen = dc_->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, edge));
  const plat::draw::Brush oldBrush = dc_->SelectBrush(plat::draw::Brush::Solid(fill));
  dc_->Ellipse(r.left, r.top, r.right, r.bottom);
  dc_->SelectPen(oldPen);
  dc_->SelectBrush(oldBrush);
}

void Canvas::Polygon(const POINT* points, int count, COLORREF fill, COLORREF edge) {
  const plat::draw::Pen oldPen = dc_->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, edge));
  const plat::draw::Brush oldBrush = dc_->SelectBrush(plat::draw::Brush::Solid(fill));
  dc_->Polygon(points, count);
  dc_->SelectPen(oldPen);
  dc_->SelectBrush(oldBrush);
}

void Canvas::Line(int x0, int y0, int x1, int y1, COLORREF colour, int width) {
  const plat::draw::Pen old = dc_->SelectPen(plat::draw::Pen::Create(PS_SOLID, width, colour));
  dc_->MoveTo(x0, y0);
  dc_->LineTo(x1, y1);
  dc_->SelectPen(old);
}

void Canvas::Text(const RECT& r, std::string_view text, int pixels, COLORREF colour, bool bold, unsigned align) {
  plat::draw::FontSpec spec;
  // A negative height asks for character height; a positive one would mean the cell height,
  // including internal leading.
  spec.height = -pixels;
  spec.weight = bold ? FW_BOLD : FW_NORMAL;
  spec.face = "ＭＳ Ｐゴシック"_sj;
  const plat::draw::Font old = dc_->SelectFont(plat::draw::Font::Create(spec));
  dc_->SetBkMode(TRANSPARENT);
  dc_->SetTextColor(colour);
  RECT box = r;
  // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an "&" in the text
  // from becoming an underline.
  dc_->DrawText(text, box, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc_->SelectFont(old);
}

void Canvas::Paste(int x, int y, Canvas& from) {
  dc_->BitBlt(x, y, from.Width(), from.Height(), from.dc(), 0, 0, SRCCOPY);
}

bool WriteCanvasBitmap(std::string_view programFolder, int id, const char* file, const Canvas& canvas,
                       std::string* error) {
  vistrel::tools::Picture picture(canvas.Width(), canvas.Height());
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const COLORREF v = canvas.bitmap().GetPixel(x, y);
      // Red and blue swap places, because the picture wants 0xAARRGGBB, and alpha is set to
      // opaque: RGB(214, 48, 40), stored as 0x002830D6, becomes 0xFFD63028.
      picture.At(x, y) = 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
  }
  return vistrel::tools::WriteNumberedPicture(programFolder, "Bitmap", std::to_string(id), file,
                                              vistrel::tools::EncodeBmp(picture), error);
}

}  // namespace pndata
