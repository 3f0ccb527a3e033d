// A skinned dialog that keeps pane windows stacked directly below itself:
// when it moves or changes size the panes follow, and its height can roll
// up or down in steps. The panes belong to the derived dialog.
// GUI thread only.
#pragma once

#include <vector>

#include "app/ui/dialogs/skin_dlg.h"

class CStackDlg : public CSkinDlg {
 public:
  CStackDlg(unsigned templateId, HWND parent);

  // Appends a pane (not owned) and returns its index.
  int AddPane(plat::Window* pane);
  // Rolls the dialog's height to `target` by `step` pixels a move; a step
  // whose sign points away from the target reaches it in one move. The
  // wait cursor shows meanwhile; queued messages stay queued and only
  // painting happens between the moves. A step of 0 that cannot arrive
  // ends at once.
  void AnimateHeight(int target, int step);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void StackPanes();

  std::vector<plat::Window*> panes_;
};
