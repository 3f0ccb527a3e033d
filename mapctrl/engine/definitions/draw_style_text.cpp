// Text styles: the horizontal and vertical fonts, measuring and labels.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mapctrl/engine/definitions/definition_text.h"
#include "mapctrl/engine/definitions/draw_style.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::Font;
using plat::draw::FontSpec;
using plat::draw::Pen;

namespace {

// A vertical column shows "｜" as "ー", which the vertical face turns into
// the long vertical stroke readers expect.
std::string VerticalText(std::string_view line) {
  constexpr std::string_view kBar = "｜"_sjv, kLong = "ー"_sjv;
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    // Steps by whole characters, since the second byte of a Shift_JIS character can look like a
    // character of its own.
    std::size_t len = plat::text::CharLength(line, i);
    out += line.substr(i, len) == kBar ? kLong : line.substr(i, len);
    i += len;
  }
  return out;
}

RECT Grown(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// ANDs a rectangle of the colour into the DC.
void DarkenRect(plat::draw::DC& dc, const RECT& r, COLORREF color) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  Bitmap bitmap = Bitmap::CreateCompatible(dc, width, height);
  if (!bitmap) return;
  auto memory = plat::draw::DC::CreateMemory(&dc);
  memory->SelectBitmap(bitmap);
  memory->FillRect(RECT{0, 0, width, height}, Brush::Solid(color));
  dc.BitBlt(r.left, r.top, width, height, *memory, 0, 0, SRCAND);
}

}  // namespace

int CDrawStyle::SetTextStyle(DC* dc, int decoration, std::string_view face, int size, int sizeMode, int bold,
                             int italic, int underline, COLORREF textColor, COLORREF boxColor, COLORREF frameColor,
                             COLORREF haloColor, double multiplier) {
  // Unlike a line style, a text style keeps nothing of the earlier set-ups. The kind is set at the
  // end because these calls reset it to none.
  DeleteFill();
  DeleteFonts();
  DeletePens();
  dc_ = dc;
  const double scaled = size * multiplier;
  // Converting a double outside the range of int is undefined, hence the check and the clamp
  // before the cast. Size 12 times 1.5 gives 18, and the narrow mode then a width of 18 / 4 = 4.
  const int h = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -4000.0, 4000.0)) : 0;
  FontSpec spec;
  switch (sizeMode) {
    case kSizeNormal: spec.height = h; break;
    case kSizeNarrow:
      spec.height = h;
      spec.width = h / 4;
      break;
    case kSizeDouble: spec.height = 2 * h; break;
    case kSizeSquare:
      spec.height = h;
      spec.width = h;
      break;
    default: break;  // the face's own size
  }
  spec.weight = bold != 0 ? FW_BOLD : FW_NORMAL;
  spec.italic = italic != 0;
  spec.underline = underline != 0;
  spec.face = std::string(face);
  horizontalFont_ = Font::Create(spec);
  // In Windows a face name with "@" in front gives Japanese glyphs lying on their side; the turn
  // by -900 tenths of a degree stands them upright again. The horizontal font must be made before
  // spec is changed here.
  spec.face = "@" + std::string(face);
  spec.escapement = spec.orientation = -900;  // the column runs downward
  verticalFont_ = Font::Create(spec);
  decoration_ = decoration;
  textColor_ = textColor;
  boxColor_ = boxColor;
  frameColor_ = frameColor;
  haloColor_ = haloColor;
  if (dc_ != nullptr) dc_->SetTextColor(textColor);
  kind_ = kStyleText;
  return 1;
}

// Lines of 40 x 12 and 60 x 12 at (0, 0) give {0, -12, 60, 12} horizontally: the first line sits
// above y and the next below it. As columns they give {-24, 0, 0, 60}, since each extent is used
// crosswise. Text without lines gives an empty rectangle at (x, y).
int CDrawStyle::MeasureText(DC& dc, std::string_view text, int x, int y, bool horizontal, RECT* rect,
                            int* lineCount) {
  if (rect == nullptr) return 0;
  RECT r{0, 0, 0, 0};
  int lines = 0;
  for (std::string_view line : mapdef::SplitLines(text)) {
    const plat::draw::Size s = dc.GetTextExtent(line);
    if (!horizontal) {
      r.left -= s.cy;
      r.bottom = std::max(r.bottom, s.cx);
    } else if (lines == 0) {
      r = RECT{0, -s.cy, s.cx, 0};
    } else {
      r.right = std::max(r.right, s.cx);
      r.bottom += s.cy;
    }
    ++lines;
  }
  *rect = RECT{r.left + x, r.top + y, r.right + x, r.bottom + y};
  if (lineCount != nullptr) *lineCount = lines;
  return 1;
}

void CDrawStyle::DrawTextLines(DC& dc, bool horizontal, std::string_view text, int x, int y, int lineHeight) {
  int i = 0;
  // Uses the same split as MeasureText, so empty lines take no room in either and the counts
  // agree.
  for (std::string_view line : mapdef::SplitLines(text)) {
    if (horizontal)
      dc.TextOut(x, y + i * lineHeight, line);
    else
      dc.TextOut(x - i * lineHeight, y, VerticalText(line));
    ++i;
  }
}

int CDrawStyle::DrawLabel(bool horizontal, int placement, std::string_view text, int x, int y, bool besideSymbol,
                          plat::draw::Size symbolSize, bool measureOnly, RECT* out) {
  // Tested before the DC is touched, so this early return has nothing to restore.
  if (kind_ != kStyleText || !horizontalFont_ || !verticalFont_ || dc_ == nullptr) return 0;
  DC& dc = *dc_;
  const Font oldFont = dc.SelectFont(horizontal ? horizontalFont_ : verticalFont_);
  const unsigned oldAlign = dc.SetTextAlign(horizontal ? TA_LEFT | TA_BOTTOM : TA_LEFT | TA_TOP);
  dc.SetBkMode(TRANSPARENT);

  RECT all{}, first{};
  int lines = 0;
  // Measured at the origin, so the rectangles are plain offsets; the placement below only has to
  // move x and y.
  MeasureText(dc, text, 0, 0, horizontal, &all, &lines);
  const std::vector<std::string_view> split = mapdef::SplitLines(text);
  MeasureText(dc, split.empty() ? std::string_view{} : split.front(), 0, 0, horizontal, &first, nullptr);
  const int firstMidX = (first.left + first.right) >> 1, firstMidY = (first.top + first.bottom) >> 1;
  // Guarded against text without lines. Only the horizontal placements use it, as for columns the
  // height isn't a sum over the lines.
  const int lineStep = lines > 0 ? (all.bottom - all.top) / lines : 0;
  // Centring goes by the first line alone; further lines follow below it, or to its left as
  // columns.
  if (besideSymbol ? placement == 0 : placement == 1) {
    x -= firstMidX;
    y -= firstMidY;
  } else if (besideSymbol && placement == 1) {
    // Columns grow to the left of x, so their whole width is added to clear the symbol: with a
    // symbol 16 wide and columns 24 wide, x moves by 32 and the left edge lands 8 from the point.
    x += (symbolSize.cx >> 1) + (horizontal ? 0 : all.right - all.left);
    y -= firstMidY;
  } else if (besideSymbol && horizontal && placement == 3) {
    x -= firstMidX;
    // Lifts the block until its last line rests on the symbol: with three lines of 12 and a symbol
    // 16 high, y moves up by 8 + 24 = 32, and the last line's bottom is 8 above the point.
    y -= (symbolSize.cy >> 1) + (lines > 1 ? lineStep * (lines - 1) : 0);
  } else if (besideSymbol && horizontal && placement == 4) {
    x -= firstMidX;
    // One line step more than half the symbol, because y is the bottom of the first line and its
    // top has to clear the symbol.
    y += (symbolSize.cy >> 1) + lineStep;
  }
  const RECT placed{all.left + x, all.top + y, all.right + x, all.bottom + y};
  // The halo reaches one pixel beyond the text, so the box grows by one as well.
  const int margin = (decoration_ & 0x01) ? 3 : 2;

  if (measureOnly) {
    if (out != nullptr) *out = (decoration_ & 0x02) ? Grown(placed, margin) : placed;
  } else {
    // The order matters from here on: box, frame, darkening, halo and text each go over what came
    // before.
    if (decoration_ & 0x02) dc.FillRect(Grown(placed, margin), Brush::Solid(boxColor_));
    if (decoration_ & 0x04) {
      // FillRect in GDI leaves out the right and bottom edges, hence b is one less than a. With a
      // halo the frame runs just outside the box of margin 3; without one it lies on the outermost
      // pixels of the box of margin 2.
      const int a = (decoration_ & 0x01) ? 4 : 2, b = (decoration_ & 0x01) ? 3 : 1;
      // The fifth point repeats the first because Polyline doesn't close the figure.
      const POINT frame[5] = {{placed.left - a, placed.top - a}, {placed.right + b, placed.top - a},
                              {placed.right + b, placed.bottom + b}, {placed.left - a, placed.bottom + b},
                              {placed.left - a, placed.top - a}};
      const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, frameColor_));
      dc.Polyline(frame, 5);
      dc.SelectPen(oldPen);
    }
    if (decoration_ & 0x08) DarkenRect(dc, Grown(placed, margin), boxColor_);
    const int lineHeight = dc.GetTextMetrics().height;
    if (decoration_ & 0x01) {
      dc.SetTextColor(haloColor_);
      // Eight copies, each shifted by one pixel, form the halo; the unshifted place is left to the
      // text itself.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) DrawTextLines(dc, horizontal, text, x + dx, y + dy, lineHeight);
    }
    dc.SetTextColor(textColor_);
    DrawTextLines(dc, horizontal, text, x, y, lineHeight);
  }
  // Reached when only measuring too, since measuring needs the label's font selected.
  dc.SelectFont(oldFont);
  dc.SetTextAlign(oldAlign);
  return 1;
}
