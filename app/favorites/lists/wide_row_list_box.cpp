/*
 * Tracks the widest measured row and the last client width, and sets the horizontal scroll extent
 * from them.
 */
#include "app/favorites/lists/wide_row_list_box.h"

#include <algorithm>

void CWideRowListBox::NoteRowWidth(int width) {
  // The size asked for during WM_CREATE belongs to no row.
  if (creating_) return;
  widest_ = std::max(widest_, width);
  if (widest_ > client_) SetHorizontalExtent(widest_);
}

void CWideRowListBox::ResetRowWidths() {
  widest_ = 0;
  SetHorizontalExtent(0);
}

void CWideRowListBox::OnSize(UINT type, int cx, int cy) {
  ListBox::OnSize(type, cx, cy);
  // A zero size keeps the last real client width.
  if (cx != 0 && cy != 0) {
    client_ = cx;
    SetHorizontalExtent(widest_);
  }
}

LRESULT CWideRowListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Scrolling sideways also gives the list the focus.
  if (msg == WM_HSCROLL) SetFocus();
  if (msg == WM_CREATE) {
    creating_ = true;
    const LRESULT r = ListBox::WindowProc(msg, wParam, lParam);
    creating_ = false;
    return r;
  }
  return ListBox::WindowProc(msg, wParam, lParam);
}
