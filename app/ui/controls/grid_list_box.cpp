/*
 * Measures and paints the rows of the grid list box straight from the text the row data points to,
 * and supplies the row colours, dotted focus frame and picture strip used for it. MeasureItem sets
 * a row's size and raises widest_, which DrawItem then reads to decide how the right border is
 * drawn. Both split the text and break wide lines with the same helpers, fonts and room, so the
 * drawn lines match the measured height while the list keeps its width.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/pen_line.h"
#include "app/ui/controls/skin_font.h"
#include "platform/draw/dc.h"
#include "platform/text/text.h"

namespace {

// Views into the owner's text, not copies, so they are good only while that text lives. twoLines
// is also true for a text ending in CR LF, whose second line is empty.
struct RowText {
  std::string_view first;
  std::string_view second;
  bool twoLines = false;
};

RowText Split(const char* text) {
  RowText r;
  const std::string_view all = text != nullptr ? std::string_view(text) : std::string_view();
  const std::size_t crlf = all.find("\r\n");
  if (crlf == std::string_view::npos) {
    r.first = all;
  } else {
    r.first = all.substr(0, crlf);
    r.second = all.substr(crlf + 2);
    r.twoLines = true;
  }
  return r;
}

const char* RowTextOf(std::uintptr_t data) { return reinterpret_cast<const char*>(data); }

// A one-line row wider than the room the row has is shown on two lines,
// broken between two characters where the first line still fits: the
// byte where the second line starts (0: the line fits).
std::size_t BreakOf(plat::draw::DC& dc, std::string_view line, int room) {
  // A room of 0 or less means no limit, which is how picture rows stay unbroken.
  if (room <= 0 || dc.GetTextExtent(line).cx <= room) return 0;
  std::size_t fits = 0;
  for (std::size_t at = 0; at < line.size();) {
    // Steps by whole characters, so a multi-byte one is not cut in half.
    const std::size_t next = at + plat::text::CharLength(line, at);
    if (dc.GetTextExtent(line.substr(0, next)).cx > room) break;
    fits = at = next;
  }
  // Also 0 when not even the first character fits, as a break there would leave the first line
  // empty.
  return fits > 0 && fits < line.size() ? fits : 0;
}

int PictureOf(std::uintptr_t data) {
  std::int32_t n = 0;
  // Copied bytewise, so the number need not be aligned; the record must be at least 404 bytes
  // long.
  std::memcpy(&n, reinterpret_cast<const char*>(data) + kGridPictureOffset, sizeof n);
  return n;
}

}  // namespace

void DrawDotFrame(HDC dc, const RECT& item, COLORREF color, int widest) {
  const RECT r{item.left + 2, item.top + 2, item.right - 2, item.bottom - 2};
  const bool right = item.right > widest - 2;
  // The | 1 puts the dots on odd coordinates, so the sides share one grid and meet at the corners:
  // a row starting at 0 has its first dot at 3.
  for (int x = r.left | 1; x < r.right; x += 2) {
    dc->SetPixel(x, r.top | 1, color);
    dc->SetPixel(x, (r.bottom - 1) | 1, color);
  }
  for (int y = r.top | 1; y < r.bottom; y += 2) {
    dc->SetPixel(r.left | 1, y, color);
    if (right) dc->SetPixel((r.right - 1) | 1, y, color);
  }
}

const plat::draw::Bitmap& GridListPictures() {
  // Drawn once: seven coloured tiles, each with its own mark.
  static const plat::draw::Bitmap strip = [] {
    plat::draw::Bitmap bmp = plat::draw::Bitmap::CreateDibSection(7 * 16, 16);
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    dc->SelectBitmap(bmp);
    dc->FillRect(RECT{0, 0, 7 * 16, 16}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    const COLORREF colors[7] = {RGB(200, 60, 60), RGB(60, 140, 60), RGB(60, 90, 200), RGB(210, 150, 40),
                                RGB(140, 70, 170), RGB(40, 150, 160), RGB(120, 120, 120)};
    for (int i = 0; i < 7; ++i) {
      const int x = i * 16;
      dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, RGB(40, 40, 40)));
      dc->SelectBrush(plat::draw::Brush::Solid(colors[i]));
      dc->RoundRect(x + 1, 1, x + 15, 15, 4, 4);
      dc->SelectBrush(plat::draw::Brush::Solid(RGB(255, 255, 255)));
      // The mark: i + 1 white dots in a row of the tile.
      for (int d = 0; d <= i; ++d) dc->FillRect(RECT{x + 3 + (d % 4) * 3, 5 + (d / 4) * 4, x + 5 + (d % 4) * 3, 7 + (d / 4) * 4},
                                                plat::draw::Brush::Solid(RGB(255, 255, 255)));
    }
    dc->SelectBitmap(plat::draw::Bitmap());
    return bmp;
  }();
  return strip;
}

int CGridListBox::TextRoom() const {
  if (pictureMode != 0) return 0;  // picture rows keep their one line
  // MeasureItem adds the same 14 to the text width: in a client area 200 wide, a text of 186 just
  // fits and measures 200.
  return static_cast<int>(GetClientRect().right) - 14;  // the row's margins
}

void CGridListBox::ResetContent() {
  // widest_ only grows while rows are measured, so without this a new, narrower content would keep
  // the old scroll width and border position.
  widest_ = 0;
  totalHeight_ = 0;
  SetHorizontalExtent(0);
  ListBox::ResetContent();
}

bool CGridListBox::MeasureItem(MEASUREITEMSTRUCT& mis) {
  if (mis.CtlType != ODT_LISTBOX || mis.itemData == 0) return false;
  const RowText row = Split(RowTextOf(mis.itemData));
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectFont(SkinControlFont(row.twoLines ? 10 : 13));
  const plat::draw::Size a = dc->GetTextExtent(row.first);
  const plat::draw::Size b = dc->GetTextExtent(row.second);
  const int textHeight = dc->GetTextMetrics().height;
  int width = std::max(a.cx, row.twoLines ? b.cx : 0) + 14;
  int height = (row.twoLines ? 2 * textHeight : textHeight) + 6;
  // A line that would be cut at the list's edge goes on two lines.
  if (const std::size_t at = row.twoLines ? 0 : BreakOf(*dc, row.first, TextRoom()); at != 0) {
    // Both parts keep the one-line font. The second is not broken again, so it can still exceed
    // the room and widen the scroll extent.
    width = std::max(dc->GetTextExtent(row.first.substr(0, at)).cx, dc->GetTextExtent(row.first.substr(at)).cx) + 14;
    height = 2 * textHeight + 6;
  }
  if (pictureMode != 0) {
    width += 19;
    height = std::max(height, 26);
  }
  mis.itemWidth = static_cast<UINT>(width);
  mis.itemHeight = static_cast<UINT>(height);
  totalHeight_ += height;
  widest_ = std::max(widest_, width);
  if (widest_ > 0) SetHorizontalExtent(widest_);
  return true;
}

GridRowPaint GridRowColours(const RECT& item, UINT itemId, bool disabled, bool selected) {
  GridRowPaint paint{kGridText, (itemId % 2) != 0 ? kGridRowOdd : kGridRowEven, item};
  // Disabled wins over selected, so a row in both states is grey and filled whole.
  if (disabled) {
    paint.fore = kGridDisabledText;
    paint.back = kGridDisabledBack;
  } else if (selected) {
    paint.fore = kGridSelText;
    paint.back = kGridSelBack;
    ++paint.fill.left;
    ++paint.fill.top;
  }
  return paint;
}

bool CGridListBox::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.CtlType != ODT_LISTBOX || dis.itemData == 0) return false;
  const char* text = RowTextOf(dis.itemData);
  if (*text == '\0') return true;
  plat::draw::DC& dc = *dis.hDC;
  const RECT item = dis.rcItem;
  const auto [fore, back, fill] = GridRowColours(item, dis.itemID, (dis.itemState & ODS_DISABLED) != 0,
                                                 (dis.itemState & ODS_SELECTED) != 0);
  dc.FillRect(fill, plat::draw::Brush::Solid(back));

  const int L = item.left, T = item.top, R = item.right, B = item.bottom, W = widest_;
  // A row that reaches the widest width gets a closing line down its right side: with widest_ 200,
  // a right edge of 200 puts that line at 198.
  const bool edge = R == W || R == W - 1;
  PenLine(dc, {POINT{L, T + 1}, POINT{edge ? R - 2 : R, T + 1}}, kGridLine);
  if (edge) {
    PenLine(dc, {POINT{L, B - 1}, POINT{R - 2, B - 1}, POINT{R - 2, T + 1}}, RGB(0, 0, 0));
  } else {
    PenLine(dc, {POINT{L, B - 1}, POINT{R, B - 1}}, RGB(0, 0, 0));
  }

  const RowText row = Split(text);
  dc.SelectFont(SkinControlFont(row.twoLines ? 10 : 13));
  dc.SetTextColor(fore);
  dc.SetBkMode(TRANSPARENT);
  if (pictureMode != 0) {
    int n = PictureOf(dis.itemData);
    // Keeps the source column inside the seven tiles; a number out of range shows the first.
    if (n < 0 || n >= 7) n = 0;
    const std::unique_ptr<plat::draw::DC> src = plat::draw::DC::CreateMemory(&dc);
    src->SelectBitmap(GridListPictures());
    dc.BitBlt(L + 3, T + 5, 16, 16, *src, 16 * n, 0, SRCCOPY);
    if (row.twoLines) {
      dc.TextOut(L + 22, T + 3, row.first);
      dc.TextOut(L + 24, (T + B) / 2, row.second);
    } else {
      dc.TextOut(L + 22, T + (B - T) / 4, row.first);
    }
  } else if (row.twoLines) {
    dc.TextOut(L + 3, T + 3, row.first);
    dc.TextOut(L + 5, (T + B) / 2, row.second);
  } else if (const std::size_t at = BreakOf(dc, row.first, TextRoom()); at != 0) {
    dc.TextOut(L + 3, T + 3, row.first.substr(0, at));
    dc.TextOut(L + 3, T + 3 + dc.GetTextMetrics().height, row.first.substr(at));
  } else {
    dc.TextOut(L + 3, T + 5, row.first);
  }
  // Drawn last so nothing covers it, and in the text colour so that it shows on a dark selected
  // row too.
  if ((dis.itemState & ODS_FOCUS) != 0) DrawDotFrame(&dc, item, fore, widest_);
  return true;
}
