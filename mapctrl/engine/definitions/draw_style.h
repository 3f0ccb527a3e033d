// The drawing style of one map record: turns a drawing definition of the
// layer file into pens, brushes and fonts and draws with them. Lines have a
// casing drawn first and a core over it, each solid, styled, dashed by hand
// with a 16-bit mask whose run goes on across vertices, or drawn as two
// thin parallel lines; areas are filled solid or hatched, painted or
// darkening (AND); labels are drawn horizontally or as vertical Japanese
// columns with an optional box, frame, darkening box and halo.
//
// Colours arrive as they are to be drawn (the caller has already passed
// them through ConvColorMode). One object serves one record or one cell on
// one thread; the DC given to a set-up must outlive the drawing calls that
// follow it. Set-ups of a line and a fill style combine (an area sets its
// fill and then its outline as a line style).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/draw/dc.h"

// Line draw flags (CDrawStyle::LineFlags).
inline constexpr int kLineCasingOnly = 0x01;   // core equals casing: only the casing
inline constexpr int kLineCorePen = 0x02;      // core with its pen
inline constexpr int kLineCoreMask = 0x04;     // core by hand with its dash mask and width
inline constexpr int kLineCoreDouble = 0x08;   // core as a double line
inline constexpr int kLineCasingPen = 0x10;
inline constexpr int kLineCasingMask = 0x20;
inline constexpr int kLineCasingDouble = 0x40;

// Style kinds.
inline constexpr int kStyleNone = -1;
inline constexpr int kStyleLine = 1;
inline constexpr int kStyleText = 2;

// Font size modes (the upper half of the definition's font flags).
inline constexpr int kSizeNormal = 0;
inline constexpr int kSizeNarrow = 0x10000;  // width a quarter of the height
inline constexpr int kSizeDouble = 0x20000;  // twice the height
inline constexpr int kSizeSquare = 0x40000;  // width equal to the height

// Hatch background colour meaning "leave the gaps as they are".
inline constexpr COLORREF kNoHatchBack = 0xFFFFFFFF;

class CDrawStyle {
 public:
  using DC = plat::draw::DC;

  CDrawStyle();
  ~CDrawStyle();
  CDrawStyle(const CDrawStyle&) = delete;
  CDrawStyle& operator=(const CDrawStyle&) = delete;

  void Release();      // every pen, brush and font
  void DeletePens();   // the line pens and flags; kind none
  void DeleteFonts();  // kind none
  void DeleteFill();

  // Style indexes: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot. Returns 1.
  int SetLineStyle(DC* dc, int coreDouble, int casingDouble, int coreStyle, int casingStyle, int coreWidth,
                   int casingWidth, COLORREF coreColor, COLORREF casingColor);
  // 0 without drawing when the kind is not a line or count < 2, else 1.
  int DrawPolyline(const POINT* points, int count);
  // Pixel by pixel: the mask is read from bit 0x8000 on, one bit per step
  // along each segment's major axis, the run going on across vertices;
  // drawn steps are widened across the minor axis to `width` pixels.
  static void DrawDashedPolyline(DC& dc, COLORREF color, uint16_t mask, int width, int count, const POINT* points);
  // Two polylines at width / 2 on either side of the path, with the pen
  // selected in dc; corners are kept within `width` of their vertex.
  static void DrawDoublePolyline(DC& dc, const POINT* points, int count, int width);

  // Pattern 0 solid, 1..6 hatches, other values no fill; a pen when penFlag
  // is set and penWidth > 0. hatchBack kNoHatchBack leaves the gaps. Returns 1.
  int SetFillStyle(DC* dc, int pattern, COLORREF fillColor, COLORREF hatchBack, int penFlag, int penStyle,
                   int penWidth, COLORREF penColor);
  // Fills with the fill brush and pen; the DC's background is restored. 1,
  // or 0 without a DC.
  int FillPolygon(const POINT* points, int count);
  // Darkens what lies under the polygon (AND with the fill); clip is the
  // drawn area, its origin at the DC's origin. 1, or 0 without a DC.
  int FillPolygonMultiply(const POINT* points, int count, const RECT& clip);
  static void GetPointsBounds(const POINT* points, int count, RECT* rect);

  // Decoration bits: 0 halo, 1 box, 2 frame, 3 darkening box. Returns 1.
  int SetTextStyle(DC* dc, int decoration, std::string_view face, int size, int sizeMode, int bold, int italic,
                   int underline, COLORREF textColor, COLORREF boxColor, COLORREF frameColor, COLORREF haloColor,
                   double multiplier);
  // The rectangle a text (lines at CR or LF) covers with the DC's font when
  // drawn at (x, y), horizontal lines hanging from their bottom or vertical
  // columns left of x. 0 for a null rect, else 1.
  static int MeasureText(DC& dc, std::string_view text, int x, int y, bool horizontal, RECT* rect, int* lineCount);
  // Draws (or only measures into *out) a label at (x, y). Placement beside
  // a symbol of symbolSize: 0 centred, 1 right of it, 3 above, 4 below;
  // not beside a symbol, 1 centres and others anchor at the point. 1, or 0
  // when the kind is not text or a font is missing.
  int DrawLabel(bool horizontal, int placement, std::string_view text, int x, int y, bool besideSymbol,
                plat::draw::Size symbolSize, bool measureOnly, RECT* out);

  int Kind() const { return kind_; }
  int LineFlags() const { return lineFlags_; }
  const plat::draw::Font& HorizontalFont() const { return horizontalFont_; }
  const plat::draw::Font& VerticalFont() const { return verticalFont_; }

 private:
  void DrawLinePart(DC& dc, const POINT* points, int count, bool casing);
  void PaintPolygon(DC& dc, const POINT* points, int count) const;
  void DrawTextLines(DC& dc, bool horizontal, std::string_view text, int x, int y, int lineHeight);

  DC* dc_ = nullptr;
  plat::draw::Pen corePen_, casingPen_, fillPen_;
  plat::draw::Brush fillBrush_;
  plat::draw::Font horizontalFont_, verticalFont_;
  int kind_ = kStyleNone;
  int coreStyle_ = 0, casingStyle_ = 0, coreWidth_ = 0, casingWidth_ = 0;
  COLORREF coreColor_ = 0, casingColor_ = 0;
  int lineFlags_ = 0;
  int pattern_ = 0, fillPenStyle_ = 0, fillPenWidth_ = 0;
  COLORREF fillColor_ = 0, hatchBack_ = kNoHatchBack, fillPenColor_ = 0;
  int decoration_ = -1;
  COLORREF textColor_ = 0, boxColor_ = 0, frameColor_ = 0, haloColor_ = 0;
};
