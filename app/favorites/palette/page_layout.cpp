/*
 * Geometry helpers for the palette's pages, working from the controls' current window rectangles,
 * plus the template items of the date rows.
 */
#include "app/favorites/palette/page_layout.h"

#include "app/favorites/palette/mybox_palette.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/text/sjis_literal.h"

int LayoutResultTexts(plat::ctl::Control& caption, plat::ctl::Control& count, int cx, int cy) {
  // Only the height is taken from this screen rectangle, so it needs no conversion to client
  // coordinates; the count text gets the caption's height too.
  const RECT r = caption.GetWindowRect();
  const int height = r.bottom - r.top;
  const int top = cy - 5 - height;
  caption.MoveWindow(RECT{5, top, 5 + (cx - 10) / 2, top + height});
  // The count starts where the caption ends and takes the odd pixel: for cx 201 the caption spans
  // 5 to 100 and the count 100 to 196.
  count.MoveWindow(RECT{5 + (cx - 10) / 2, top, cx - 5, top + height});
  return top;
}

void MoveControlTop(const plat::Window& page, plat::ctl::Control& control, int top) {
  const RECT r = control.GetWindowRect();
  // GetWindowRect answers in screen coordinates while MoveWindow takes the page's client
  // coordinates, hence the conversion.
  const POINT p = page.ScreenToClient(POINT{r.left, r.top});
  control.MoveWindow(RECT{p.x, top, p.x + (r.right - r.left), top + (r.bottom - r.top)});
}

void StretchList(const plat::Window& page, plat::ctl::Control& list, int cx, int bottom) {
  const RECT lr = list.GetWindowRect();
  const POINT lp = page.ScreenToClient(POINT{lr.left, lr.top});
  list.MoveWindow(RECT{5, lp.y, cx - 5, bottom});
}

void AddDateRangeRows(std::vector<plat::dlg::DialogItemTemplate>& items) {
  using namespace plat::literals;
  using namespace mybox_ids;
  using namespace dlgstyle;
  using plat::dlg::Item;
  // Appended after the items already present, which sets their place in the tab order. The combo
  // boxes' height of 80 includes the dropped list, so the rows can stand 14 units apart.
  items.insert(items.end(), {
      Item("ComboBox", kBeginYear, "", kCombo, 3, 30, 40, 80),
      Item("Static", 1410, "年"_sj, kVisible, 44, 32, 8, 8),
      Item("ComboBox", kBeginMonth, "", kCombo, 53, 30, 28, 80),
      Item("Static", 1413, "月"_sj, kVisible, 82, 32, 8, 8),
      Item("ComboBox", kBeginDay, "", kCombo, 91, 30, 28, 80),
      Item("Static", 1414, "日から"_sj, kVisible, 120, 32, 24, 8),
      Item("ComboBox", kEndYear, "", kCombo, 3, 44, 40, 80),
      Item("Static", 1416, "年"_sj, kVisible, 44, 46, 8, 8),
      Item("ComboBox", kEndMonth, "", kCombo, 53, 44, 28, 80),
      Item("Static", 1418, "月"_sj, kVisible, 82, 46, 8, 8),
      Item("ComboBox", kEndDay, "", kCombo, 91, 44, 28, 80),
      Item("Static", 1420, "日まで"_sj, kVisible, 120, 46, 24, 8),
      Item("Button", kSearch, "検索"_sj, kPush, 110, 58, 36, 12),
  });
}
