// Layout steps the favourites palette's pages share: the page's answer to a
// size change, the caption and count line along the bottom and the result
// list stretched above it. GUI thread only.
#pragma once

#include <vector>

#include "app/ui/dialogs/skin_dlg.h"
#include "platform/dialog/dialog_template.h"
#include "platform/controls/control.h"

// A page's WM_SIZE: the skinned dialog handles the message first, then
// layout(cx, cy) runs for the new client size unless either side is 0.
// Returns what the dialog answered.
template <class Layout>
LRESULT SizePage(CSkinDlg& page, WPARAM wParam, LPARAM lParam, Layout layout) {
  const LRESULT r = page.CSkinDlg::WindowProc(WM_SIZE, wParam, lParam);
  const int cx = LoWord(static_cast<WPARAM>(lParam)), cy = HiWord(static_cast<WPARAM>(lParam));
  if (cx > 0 && cy > 0) layout(cx, cy);
  return r;
}

// Places a page's result caption and count text side by side across the
// page's width less 10 pixels, their bottoms 5 pixels above the bottom of
// a page cy high; returns their top.
int LayoutResultTexts(plat::ctl::Control& caption, plat::ctl::Control& count, int cx, int cy);

// Moves a control of `page` to `top`, keeping its left edge and size.
void MoveControlTop(const plat::Window& page, plat::ctl::Control& control, int top);

// The list keeps its top and spans the page's width but 5 pixels a side,
// down to bottom (page client coordinates).
void StretchList(const plat::Window& page, plat::ctl::Control& list, int cx, int bottom);

// The two date rows of the date pages' templates (year, month and day lists
// with their labels, "から" and "まで"), one under the other from y 30, and
// the search button below them.
void AddDateRangeRows(std::vector<plat::dlg::DialogItemTemplate>& items);
