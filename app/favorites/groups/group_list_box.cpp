/*
 * Draws the rows of an owner-drawn list of groups or, in member mode, of group members. AddRow
 * stores the text in a Row and hands the control only its address, from which MeasureItem works
 * out the size; SetRowData then attaches the caller's record and makes the item data point at the
 * Row. DrawItem finds the Row by its index and takes marks and text from it. This works only while
 * positions in rows_ match the control's, so rows are appended and cleared together. The records
 * themselves stay with the caller.
 */
#include "app/favorites/groups/group_list_box.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "app/favorites/lists/mybox_list_box.h"
#include "app/service/group_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/icon_painter.h"
#include "platform/controls/trackbar.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using Lines = fav::RowLines;

// The role mark's cell: 0 owner, 2 invited, 1 taking part, 3 not taking
// part (members only); -1 for no mark.
int RoleCell(char role, int status, bool member) {
  // The role wins over the status: role 'A' with status 10 gives cell 0, not 2. Status 31 has a
  // mark for members only; a group with it gives -1.
  if (role == 'A') return 0;
  if (status == 10) return 2;
  if (status == 30) return 1;
  if (member && status == 31) return 3;
  return -1;
}

}  // namespace

CGroupListBox::~CGroupListBox() = default;

const CGroupListBox::Row* CGroupListBox::RowAt(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<std::size_t>(index)].get();
}

int CGroupListBox::AddRow(const char* text) {
  std::unique_ptr<Row> row;
  try {
    row = std::make_unique<Row>();
    row->text = text != nullptr ? text : "";
    // Room is made before the control learns of the row, so the push_back below cannot throw and
    // leave the control with an item that has no Row.
    rows_.reserve(rows_.size() + 1);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The control keeps no strings: the text pointer is what it measures.
  const int index = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row->text.c_str())));
  if (index < 0) return -1;
  row->index = index;
  rows_.push_back(std::move(row));
  return index;
}

int CGroupListBox::SetRowData(int index, const void* data) {
  Row* row = const_cast<Row*>(RowAt(index));
  if (row == nullptr) return -1;
  row->data = data;
  // From here on the item data is the Row, no longer the text pointer that MeasureItem reads, so
  // the size has to be taken while the row is added.
  return SetItemData(index, reinterpret_cast<std::uintptr_t>(row));
}

const void* CGroupListBox::GetRowData(int index) const {
  const Row* row = RowAt(index);
  return row != nullptr ? row->data : nullptr;
}

void CGroupListBox::ResetContent() {
  // The control is emptied first, because its items still point at the rows freed below.
  ListBox::ResetContent();
  ResetRowWidths();
  rows_.clear();
}

bool CGroupListBox::MeasureItem(MEASUREITEMSTRUCT& mis) {
  if (mis.CtlType != ODT_LISTBOX) return false;
  const char* data = reinterpret_cast<const char*>(mis.itemData);
  const Lines lines = fav::SplitRowText(data != nullptr ? std::string_view(data) : std::string_view());
  const bool group = mode != kMemberMode;
  const bool two = !group || lines.two;
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectFont(CreateFixedFont("ＭＳ ゴシック"_sj, two ? 10 : 13));
  const int textWidth = std::max(dc->GetTextExtent(lines.first).cx, dc->GetTextExtent(lines.second).cx);
  const int lineHeight = dc->GetTextMetrics().height;
  // The extra width covers the furthest text start in DrawItem plus 7 pixels: 59 + 7 = 66 for
  // groups, 39 + 7 = 46 for members.
  const int width = textWidth + (group ? 66 : 46);
  mis.itemWidth = static_cast<UINT>(width);
  mis.itemHeight = static_cast<UINT>((two ? 2 * lineHeight : lineHeight) + 6);
  NoteRowWidth(width);
  return true;
}



bool CGroupListBox::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.CtlType != ODT_LISTBOX) return false;
  const Row* row = RowAt(static_cast<int>(dis.itemID));
  if (row == nullptr || row->text.empty()) return true;
  plat::draw::DC& dc = *dis.hDC;
  const RECT& r = dis.rcItem;
  const auto [fore, back, fill] =
      GridRowColours(r, dis.itemID, (dis.itemState & ODS_DISABLED) != 0, (dis.itemState & ODS_SELECTED) != 0);
  dc.FillRect(fill, plat::draw::Brush::Solid(back));
  const fav::RowFrame frame = fav::MyBoxRowFrame(r, WidestRow(), ClientWidth());
  fav::DrawRowFrame(dc, frame);

  // A vertical tab marks a group the user's position is published to.
  std::string_view text = row->text;
  bool published = false;
  if (const std::size_t tab = text.find('\v'); tab != std::string_view::npos) {
    text.remove_prefix(tab + 1);
    published = true;
  }
  CIconPainter& painter = GetIconPainter();
  const bool group = mode != kMemberMode;
  const auto* groupRecord = group ? static_cast<const tagSGROUPDATA*>(row->data) : nullptr;
  int start = 3;
  if (group) {
    painter.DrawSprite(&dc, kPublishMarkSheet, published ? 0 : 1, r.left + 3, r.top + 5);
    start = 23;
    if (groupRecord != nullptr) {
      start = 59;
      // Text starts at 59 to leave room for the role mark and falls back to 23 when RoleCell gives
      // none. With audit at 1 no role mark is drawn, but the room stays.
      if (groupRecord->audit != 1) {
        const int cell = RoleCell(groupRecord->ulank, groupRecord->ustat, false);
        if (cell >= 0) {
          painter.DrawSprite(&dc, kRoleMarkSheet, cell, r.left + 23, r.top + 7);
        } else {
          start = 23;
        }
      }
    }
  } else if (const auto* member = static_cast<const tagSGROUPMEMBER*>(row->data); member != nullptr) {
    start = 39;
    if (member->attr6 != 1) {  // not under audit
      const int cell = RoleCell(member->ulank, member->ustat, true);
      if (cell >= 0) {
        painter.DrawSprite(&dc, kRoleMarkSheet, cell, r.left + 3, r.top + 7);
      } else {
        start = 3;
      }
    }
  }

  const Lines lines = fav::SplitRowText(text);
  dc.SelectFont(CreateFixedFont("ＭＳ ゴシック"_sj, lines.two || !group ? 10 : 13));
  dc.SetTextColor(fore);
  dc.SetBkMode(TRANSPARENT);
  const int x = r.left + start;
  if (!lines.two) {
    dc.TextOut(x, r.top + (group ? 3 : 6), lines.first);
  } else {
    dc.TextOut(x, r.top + 3, lines.first);
    if (groupRecord != nullptr) {
      // The state marks follow the first line: new or updated, then full.
      int mark = x + dc.GetTextExtent(lines.first).cx + 10;
      if (groupRecord->attr7 != 0) {
        painter.DrawSprite(&dc, kStateMarkSheet, 0, mark, r.top + 3);
        mark += 20;
      } else if (groupRecord->attr8 != 0) {
        painter.DrawSprite(&dc, kStateMarkSheet, 1, mark, r.top + 3);
        mark += 35;
      }
      if (groupRecord->attr9 != 0) painter.DrawSprite(&dc, kStateMarkSheet, 2, mark, r.top + 3);
    }
    dc.TextOut(x + 2, (r.top + r.bottom) / 2, lines.second);
  }
  if ((dis.itemState & ODS_FOCUS) != 0) DrawDotFrame(&dc, r, fore, WidestRow());
  return true;
}
