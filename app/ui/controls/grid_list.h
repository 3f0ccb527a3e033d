// The skinned lists: the grid list box (one- or two-line rows with
// alternating colours, grid lines and, in picture mode, a small picture per
// row) and the report list (comma-separated column texts with a genre icon
// in the first column). Both draw their rows themselves; their parent
// reflects WM_MEASUREITEM and WM_DRAWITEM to them (a dialog does so).
// GUI thread only.
#pragma once

#include <memory>

#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"

// Colours of both lists.
inline constexpr COLORREF kGridRowEven = RGB(255, 255, 255);
inline constexpr COLORREF kGridRowOdd = RGB(255, 255, 230);
inline constexpr COLORREF kGridText = RGB(61, 61, 61);
inline constexpr COLORREF kGridSelText = RGB(230, 230, 230);
inline constexpr COLORREF kGridSelBack = RGB(61, 61, 61);
inline constexpr COLORREF kGridDisabledText = RGB(96, 96, 96);
inline constexpr COLORREF kGridDisabledBack = RGB(128, 128, 128);
inline constexpr COLORREF kGridLine = RGB(192, 192, 192);

// How a row of these lists and of the favourites' lists is painted: rows
// alternate white and cream with dark text; a disabled row is grey; a
// selected row is dark with light text and its background leaves the row's
// top and left pixel line unfilled.
struct GridRowPaint {
  COLORREF fore, back;
  RECT fill;  // the part of the row the background fills
};
GridRowPaint GridRowColours(const RECT& item, UINT itemId, bool disabled, bool selected);

// In picture mode a row's data points to a record that begins with the row
// text and holds the picture number as a 32-bit integer at this offset.
inline constexpr int kGridPictureOffset = 400;

// Rows of one line, or two lines separated by CR LF (a line too wide for
// the list is shown on two lines, broken between characters). The row data is a
// pointer to the text (the owner keeps it); LBS_OWNERDRAWVARIABLE.
class CGridListBox : public plat::ctl::ListBox {
 public:
  void ResetContent();
  int WidestRow() const { return widest_; }

  int pictureMode = 0;  // 1: rows point to records with a picture number

 protected:
  bool DrawItem(const DRAWITEMSTRUCT& dis) override;
  bool MeasureItem(MEASUREITEMSTRUCT& mis) override;

 private:
  // The width a row's text may take; a one-line text wider than that is
  // shown on two lines, so that none is cut at the list's edge.
  int TextRoom() const;

  int widest_ = 0;
  int totalHeight_ = 0;
};

// The seven 16 x 16 pictures of the grid list's picture mode, side by side
// (one per kind of search in the history).
const plat::draw::Bitmap& GridListPictures();

// The favourite-list record a report row points to.
struct tagSMYBOXDATA;

class CReportListCtrl : public plat::ctl::ListView {
 public:
  CReportListCtrl();
  // The text of the one row the owner adds without a record when there are no results.
  static const char* NoDataText();
  // Assigned by the owner (SetImageList(..., LVSIL_SMALL)) so rows are 16 pixels high.
  plat::ctl::ImageListSize RowHeightImages() const { return rowHeight_; }

  int genreIcon = 1;       // draw a genre icon in the first column
  int iconFromGenre = 0;   // bit 0: the icon number from the row's genre code

 protected:
  bool DrawItem(const DRAWITEMSTRUCT& dis) override;

 private:
  plat::ctl::ImageListSize rowHeight_{1, 16};
};

// A dotted frame two pixels inside the row in `color` (every other pixel);
// the right side only when the row ends beyond widest - 2.
void DrawDotFrame(HDC dc, const RECT& item, COLORREF color, int widest);
