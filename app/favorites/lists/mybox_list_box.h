// The owner-drawn result lists of favourites (CMyBoxListBox) and of
// imported points (CImportDataListBox): two-line rows with a genre icon,
// the title and date on the first line and the comment on the second.
//
// The lists own no records. A page adds a row's display text (which sets
// the row's height and width, the list keeping no strings), then replaces
// the row's item data with a pointer to its own record (tagSMYBOXDATA, or
// tagSIMPORTLISTDATA for the imported-point list), or with null for a
// message row. Drawing rebuilds the row text from the record. The owner
// reflects WM_MEASUREITEM and WM_DRAWITEM to the list (a dialog does so).
//
// The icons are drawn through the application's icon painter (genre icon
// set) and, for an imported point with its own icon file, from that file.
//
// GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/lists/wide_row_list_box.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"

struct tagSMYBOXDATA;
struct tagSIMPORTLISTDATA;

// The row font of every owner-drawn list of the program: the face at a cell
// height, normal weight, fixed pitch.
plat::draw::Font CreateFixedFont(std::string_view face, int height);

namespace fav {

// The text a message row shows when the list holds rows.
const char* NoDataText();
// The row texts; listHasRows decides the message row's text.
std::string MyBoxRowText(const tagSMYBOXDATA* record, bool listHasRows);
std::string ImportRowText(const tagSIMPORTLISTDATA* record, bool listHasRows);

// The lines of a row's frame, each a polyline (empty when not drawn).
struct RowFrame {
  std::vector<POINT> light;  // 0xC0C0C0: top (and left)
  std::vector<POINT> dark;   // black: bottom (and right)
};
// The frame of row rectangle r when the widest row is `widest` pixels and
// the client area `client` pixels wide: the right and left edges only where
// the row really ends there.
RowFrame MyBoxRowFrame(const RECT& r, int widest, int client);
// Draws a row's frame lines in their colours.
void DrawRowFrame(plat::draw::DC& dc, const RowFrame& frame);

// A row text: one line, or two when CR LF stands at index 1 or later.
struct RowLines {
  std::string_view first, second;
  bool two = false;
};
RowLines SplitRowText(std::string_view text);

}  // namespace fav

class CMyBoxListBox : public CWideRowListBox {
 public:
  CMyBoxListBox() = default;
  ~CMyBoxListBox() override = default;

  // Empties the list and its horizontal scroll range.
  virtual void ResetItems();
  // The favourite row `row` shows; null for a message row or no such row.
  const tagSMYBOXDATA* RowRecord(int row) const;

 protected:
  bool DrawItem(const DRAWITEMSTRUCT& dis) override;
  bool MeasureItem(MEASUREITEMSTRUCT& mis) override;

  // Everything of a row but its icon and text: colours, fill and frame;
  // then the icon and text by the derived list. Returns the text colour.
  struct RowPaint {
    COLORREF fore;
    COLORREF focus;  // CLR_INVALID: no focus frame
  };
  RowPaint PaintRowBase(const DRAWITEMSTRUCT& dis) const;
  // Draws the text at x (one or two lines) with the row font, then the focus frame.
  void PaintRowText(const DRAWITEMSTRUCT& dis, std::string_view text, int x, const RowPaint& paint) const;

 private:
};

class CImportDataListBox : public CMyBoxListBox {
 protected:
  bool DrawItem(const DRAWITEMSTRUCT& dis) override;
};
