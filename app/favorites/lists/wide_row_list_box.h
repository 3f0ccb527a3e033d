// An owner-drawn list box whose rows may be wider than its client area: it
// keeps the widest row measured and sets the horizontal scroll range from
// it. GUI thread only.
#pragma once

#include "platform/controls/list_box.h"

class CWideRowListBox : public plat::ctl::ListBox {
 public:
  int WidestRow() const { return widest_; }
  int ClientWidth() const { return client_; }

 protected:
  // Counts a measured row's width; the default height the control asks for
  // while it is created is no row and sets no width.
  void NoteRowWidth(int width);
  // Forgets the rows' widths and the scroll range.
  void ResetRowWidths();

  void OnSize(UINT type, int cx, int cy) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  int widest_ = 0;
  int client_ = 0;
  bool creating_ = false;
};
