/*
 * Draws one owner-drawn row of the report list: background and edges, an optional genre icon, then
 * the comma-separated fields of the record's text, one per column. A row without a record shows
 * the no-data message through the same path.
 */
#include <cstdlib>
#include <memory>

#include "app/common/token_splitter.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/icon_painter.h"
#include "app/ui/controls/pen_line.h"
#include "app/ui/controls/skin_font.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr unsigned kLabelIcon = 2019;  // its label number comes from the genre code

}  // namespace

CReportListCtrl::CReportListCtrl() = default;

const char* CReportListCtrl::NoDataText() { return "該当するデータはありません。"_sj; }

bool CReportListCtrl::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.CtlType != ODT_LISTVIEW) return false;
  const auto* record = reinterpret_cast<const tagSMYBOXDATA*>(dis.itemData);
  // The row text: drawn from the record's comment without changing it.
  std::string_view text;
  if (record != nullptr) {
    text = record->cmt;
  } else if (GetItemCount() > 0) {
    text = NoDataText();
  }
  // An empty text counts as drawn, though nothing is painted.
  if (text.empty()) return true;

  plat::draw::DC& dc = *dis.hDC;
  const RECT item = dis.rcItem;
  const auto [fore, back, fill] = GridRowColours(item, dis.itemID, !IsEnabled(), (dis.itemState & ODS_SELECTED) != 0);
  const plat::draw::Brush backBrush = plat::draw::Brush::Solid(back);
  dc.FillRect(fill, backBrush);
  const int L = item.left, T = item.top, R = item.right, B = item.bottom;
  PenLine(dc, {POINT{R, T + 1}, POINT{L + 1, T + 1}, POINT{L + 1, B - 2}}, kGridLine);
  PenLine(dc, {POINT{L, B - 2}, POINT{R - 2, B - 2}, POINT{R - 2, T + 1}}, RGB(0, 0, 0));

  dc.SelectFont(SkinControlFont(12));
  dc.SetTextColor(fore);
  dc.SetBkMode(TRANSPARENT);

  // Text starts 3 pixels in, or 29 when an icon takes the room before it.
  int start = 3;
  if (genreIcon != 0 && record != nullptr) {
    // Bit 0 of iconFromGenre decides whether the code comes from the genre or from the number in
    // mkid.
    unsigned code = (iconFromGenre & 1) != 0 ? static_cast<unsigned>(GetIconPainter().GetGenreIconNo(record->gnrcd))
                                             : static_cast<unsigned>(std::atoi(record->mkid));
    // The label number goes into the top byte: genre code "5" gives 0x050007E3, where 0x7E3 is
    // 2019.
    if (code == kLabelIcon) code |= static_cast<unsigned>(std::atoi(record->gnrcd) & 0xFF) << 24;
    const bool lower = record->title[0] != '\0';
    GetIconPainter().DrawIcon(&dc, L + 16, lower ? T + 14 : T + 10, code, 0.9, 0.9);
    start = 29;
  }

  const int hs = GetScrollPosH();
  CTokenSplitter splitter;
  std::optional<std::string_view> field = splitter.SplitToken(text, ",");
  int x = 0;
  // Ends when fields or columns run out; surplus fields are not shown.
  for (int column = 0; field && column < GetColumnCount(); ++column) {
    const int w = GetColumnWidth(column);
    // Column 0 follows the row's rectangle and leaves room for the icon. The others follow the
    // summed widths less the scroll position: after a first column of 100, a 60 wide one scrolled
    // by 20 spans 81 to 138.
    const RECT cell = column == 0 ? RECT{L + start + 1, T + 2, L + w, T + 14}
                                  : RECT{x - hs + 1, T + 2, x - hs + w - 2, T + 14};
    dc.FillRect(cell, backBrush);
    RECT textRect = cell;
    dc.DrawText(*field, textRect, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    x += w;
    // Without a text the splitter goes on where it stopped in the last one.
    field = splitter.SplitToken(std::nullopt, ",");
  }
  // Drawn last, or the cell fills would cover it.
  if ((dis.itemState & ODS_FOCUS) != 0) DrawDotFrame(&dc, item, fore, R + 2);
  return true;
}
