/*
 * Turns favourite and import records into row texts, measures those texts and paints the rows.
 * Measuring and painting both split the text with SplitRowText and pick the font by its line
 * count, so a row's height fits what is later drawn in it. Painting runs in a fixed order:
 * PaintRowBase lays down fill and frame, the list's own DrawItem adds the icon, and PaintRowText
 * puts the text and focus frame on top. The widest row noted while measuring decides where the
 * frames end.
 */
#include "app/favorites/lists/mybox_list_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/rules/field_rules.h"
#include "app/favorites/rules/import_point_array.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/icon_painter.h"
#include "mapctrl/overlays/icons/own_icon_image.h"
#include "platform/draw/dc.h"
#include "platform/controls/trackbar.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr unsigned kLabelIcon = 2019;       // a numbered route point; its number comes from the genre code
constexpr unsigned kExpiringFileIcon = 2015;
constexpr unsigned kImportedPointIcon = 2014;
constexpr COLORREF kFrameLight = RGB(192, 192, 192);

const char* RowFace() { return "ＭＳ ゴシック"_sj; }

using Lines = fav::RowLines;

// Two-line rows take the smaller font. Measuring and drawing must both ask here, or the text no
// longer fits the measured row.
int RowFontHeight(const Lines& l) { return l.two ? 10 : 13; }

// Month and day of a date text "yyyy-mm-dd-hh-mm-ss"; 0 for what cannot be read.
void MonthDay(std::string_view date, int& month, int& day) {
  // The view need not end in a null, which sscanf requires, hence the copy.
  const std::string text(date);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Three numbers are enough, so the time may be missing: "2024-05-17" gives 5 and 17. "2024-05"
  // reads only two, and both results become 0 rather than a month without a day.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d-%2d-%2d-%2d", &y, &mo, &d, &h, &mi, &s) < 3) mo = d = 0;
  month = mo;
  day = d;
}

// Joins title and date without zero padding, as in "Title  5/17"; an unreadable date shows as 0/0.
std::string FirstLine(const tagSMYBOXDATA& r) {
  int month = 0, day = 0;
  MonthDay(fav::FieldView(r.lstupdt), month, day);
  return std::string(fav::FieldView(r.title)) + "  " + std::to_string(month) + "/" + std::to_string(day);
}

bool IsMemo(const tagSMYBOXDATA& r) { return fav::FieldView(r.gnrcd) == fav::kGenreMemo; }

void DrawLines(plat::draw::DC& dc, const std::vector<POINT>& points, COLORREF color) {
  if (points.size() < 2) return;
  dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, color));
  dc.Polyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace

plat::draw::Font CreateFixedFont(std::string_view face, int height) {
  plat::draw::FontSpec spec;
  spec.height = height;
  spec.width = 0;
  spec.weight = FW_NORMAL;
  spec.face = std::string(face);
  return plat::draw::Font::Create(spec);
}

namespace fav {

const char* NoDataText() { return "該当するデータはありません。"_sj; }

std::string MyBoxRowText(const tagSMYBOXDATA* r, bool listHasRows) {
  // A null record is a message row. In a list without rows the text is empty, which makes DrawItem
  // paint nothing.
  if (r == nullptr) return listHasRows ? NoDataText() : std::string();
  // Without an update stamp the row is the title alone, with no CR LF, so it is measured and drawn
  // as one line.
  if (FieldView(r->lstupdt).empty()) return std::string(FieldView(r->title));
  // A memo's comment is left out, but the blank second line keeps the row at two-line height.
  if (IsMemo(*r)) return FirstLine(*r) + "\r\n ";
  return FirstLine(*r) + "\r\n  " + std::string(FieldView(r->cmt));
}

// Builds the text as MyBoxRowText does, except that a record without an update stamp still gets
// two lines, with 0/0 as its date. CImportDataListBox::DrawItem relies on this when it places the
// icon at one fixed height.
std::string ImportRowText(const tagSIMPORTLISTDATA* r, bool listHasRows) {
  if (r == nullptr) return listHasRows ? NoDataText() : std::string();
  std::string text = FirstLine(r->item);
  if (r->noEdit != 0) text += "    ( 編集不可 )"_sj;
  if (IsMemo(r->item)) return text + (r->noEdit != 0 ? "\r\n " : " \r\n ");
  return text + "\r\n  " + std::string(FieldView(r->item.cmt));
}

void DrawRowFrame(plat::draw::DC& dc, const RowFrame& frame) {
  DrawLines(dc, frame.light, kFrameLight);
  DrawLines(dc, frame.dark, RGB(0, 0, 0));
}

RowLines SplitRowText(std::string_view text) {
  RowLines l;
  const std::size_t crlf = text.find("\r\n");
  // A CR LF at the very start does not split: the whole text, break included, stays in the first
  // line. "A\r\nB" has it at index 1 and gives "A" and "B".
  if (crlf == std::string_view::npos || crlf == 0) {
    l.first = text;
  } else {
    l.first = text.substr(0, crlf);
    l.second = text.substr(crlf + 2);
    l.two = true;
  }
  return l;
}

// W is the widest row and C the client width. With W = 150 and C = 200 the row fits, and all four
// edges are drawn. With W = 300 and C = 200, a rectangle ending at 300 gets top, bottom and right
// edges, one ending at 200 gets top, bottom and left, and one ending at 250 only top and bottom.
RowFrame MyBoxRowFrame(const RECT& rc, int W, int C) {
  const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
  // A right edge one pixel short of the widest row still counts as the row's real end.
  const bool atWidest = R == W || R == W - 1;
  RowFrame f;
  if (C >= W || R <= C + 1) {
    f.light = {{R, T + 1}, {L + 1, T + 1}, {L + 1, B - 1}};
  } else {
    f.light = {{L, T + 1}, {atWidest ? R - 2 : R, T + 1}};
  }
  if (W <= C) {
    f.dark = {{L, B - 1}, {R - 2, B - 1}, {R - 2, T + 1}};
  } else if (atWidest) {
    f.dark = {{L, B - 1}, {R - 2, B - 1}, {R - 2, T + 2}};
  } else if (R <= C + 1) {
    f.dark = {{L + 2, B - 1}, {R, B - 1}};
  } else {
    f.dark = {{L, B - 1}, {R, B - 1}};
  }
  return f;
}

}  // namespace fav

void CMyBoxListBox::ResetItems() {
  ResetContent();
  ResetRowWidths();
}

const tagSMYBOXDATA* CMyBoxListBox::RowRecord(int row) const {
  const std::uintptr_t data = GetItemData(row);
  // LB_ERR is the list's answer for a row that does not exist; without this test it would be cast
  // to a record pointer.
  if (data == 0 || data == static_cast<std::uintptr_t>(LB_ERR)) return nullptr;
  return reinterpret_cast<const tagSMYBOXDATA*>(data);
}

// While a row is being added its item data is still the display text, not a record as in DrawItem,
// so it is read as a string here. A text 120 pixels wide gives a row of 160, and two lines of
// height 10 give 2 * 10 + 6 = 26.
bool CMyBoxListBox::MeasureItem(MEASUREITEMSTRUCT& mis) {
  if (mis.CtlType != ODT_LISTBOX) return false;
  const char* data = reinterpret_cast<const char*>(mis.itemData);
  const Lines lines = fav::SplitRowText(data != nullptr ? std::string_view(data) : std::string_view());
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectFont(CreateFixedFont(RowFace(), RowFontHeight(lines)));
  int textWidth = dc->GetTextExtent(lines.first).cx;
  if (lines.two) textWidth = std::max(textWidth, dc->GetTextExtent(lines.second).cx);
  const int lineHeight = dc->GetTextMetrics().height;
  const int width = textWidth + 40;  // an icon column of 26 pixels and 14 of margin
  mis.itemWidth = static_cast<UINT>(width);
  mis.itemHeight = static_cast<UINT>((lines.two ? 2 * lineHeight : lineHeight) + 6);
  // Feeds the horizontal scroll range and the widest-row value that the frames are drawn by.
  NoteRowWidth(width);
  return true;
}



CMyBoxListBox::RowPaint CMyBoxListBox::PaintRowBase(const DRAWITEMSTRUCT& dis) const {
  plat::draw::DC& dc = *dis.hDC;
  const auto [fore, back, fill] = GridRowColours(dis.rcItem, dis.itemID, (dis.itemState & ODS_DISABLED) != 0,
                                                 (dis.itemState & ODS_SELECTED) != 0);
  RowPaint paint{fore, CLR_INVALID};
  // A disabled row gets no focus frame even when it has the focus.
  if ((dis.itemState & (ODS_FOCUS | ODS_DISABLED)) == ODS_FOCUS) paint.focus = paint.fore;
  dc.FillRect(fill, plat::draw::Brush::Solid(back));
  dc.SetBkColor(back);
  dc.SetTextColor(paint.fore);
  const fav::RowFrame frame = fav::MyBoxRowFrame(dis.rcItem, WidestRow(), ClientWidth());
  fav::DrawRowFrame(dc, frame);
  return paint;
}

void CMyBoxListBox::PaintRowText(const DRAWITEMSTRUCT& dis, std::string_view text, int x,
                                 const RowPaint& paint) const {
  plat::draw::DC& dc = *dis.hDC;
  const Lines lines = fav::SplitRowText(text);
  const RECT& r = dis.rcItem;
  dc.SelectFont(CreateFixedFont(RowFace(), RowFontHeight(lines)));
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(x, r.top + 3, lines.first);
  // The second line starts at the middle of the row, indented two pixels from the first.
  if (lines.two) dc.TextOut(x + 2, (r.top + r.bottom) / 2, lines.second);
  // The focus frame comes last so that neither fill nor text covers it.
  if (paint.focus != CLR_INVALID) DrawDotFrame(&dc, r, paint.focus, WidestRow());
}

bool CMyBoxListBox::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.CtlType != ODT_LISTBOX) return false;
  const auto* record = reinterpret_cast<const tagSMYBOXDATA*>(dis.itemData);
  const std::string text = fav::MyBoxRowText(record, GetCount() > 0);
  // Returning true reports the item as handled although nothing was painted.
  if (text.empty()) return true;
  const RowPaint paint = PaintRowBase(dis);
  const RECT& r = dis.rcItem;
  int x = r.left + 3;
  if (record != nullptr) {
    unsigned code = static_cast<unsigned>(std::atoi(std::string(fav::FieldView(record->mkid)).c_str()));
    if (code == kLabelIcon) {
      const unsigned label = static_cast<unsigned>(std::atoi(std::string(fav::FieldView(record->gnrcd)).c_str()));
      // The route point's number travels in the top byte of the icon code: number 3 gives (3 <<
      // 24) + 2019 = 50333667. The painter thus receives icon and number in one value.
      code = (label << 24) + kLabelIcon;
    }
    const bool oneLine = fav::FieldView(record->lstupdt).empty();
    // A one-line row is lower, so its icon centre sits four pixels higher.
    GetIconPainter().DrawIcon(dis.hDC, r.left + 16, oneLine ? r.top + 10 : r.top + 14, code, 0.9, 0.9);
    // Text starts right of the icon column; a message row has no icon and keeps the small margin
    // of 3.
    x = r.left + 29;
  }
  PaintRowText(dis, text, x, paint);
  return true;
}

bool CImportDataListBox::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.CtlType != ODT_LISTBOX) return false;
  const auto* record = reinterpret_cast<const tagSIMPORTLISTDATA*>(dis.itemData);
  const std::string text = fav::ImportRowText(record, GetCount() > 0);
  if (text.empty()) return true;
  const RowPaint paint = PaintRowBase(dis);
  const RECT& r = dis.rcItem;
  int x = r.left + 3;
  if (record != nullptr) {
    const int cx = r.left + 16, cy = r.top + 14;
    const int code = std::atoi(std::string(fav::FieldView(record->item.mkid)).c_str());
    const std::string_view own = fav::FieldView(record->iconFile);
    // The icon is chosen in order: a positive code in the record, then the point's own icon file,
    // then a default picked by kind2. A text that is not a number reads as 0 and falls through to
    // the file.
    if (code > 0) {
      GetIconPainter().DrawIcon(dis.hDC, cx, cy, static_cast<unsigned>(code), 0.9, 0.9);
    } else if (!own.empty() && plat::fs::IsFile(own)) {
      CIconImage image;
      const std::string path(own);
      image.LoadFromFile(path.c_str());
      image.Draw(*dis.hDC, cx, cy, 0.6, 0.6);
    } else {
      GetIconPainter().DrawIcon(dis.hDC, cx, cy, record->kind2 == 1 ? kExpiringFileIcon : kImportedPointIcon, 0.9,
                                0.9);
    }
    x = r.left + 29;
  }
  PaintRowText(dis, text, x, paint);
  return true;
}
