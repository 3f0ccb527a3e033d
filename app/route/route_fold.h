// The folding of the stacked route panes (conditions, route search and
// simulation, top to bottom below the summary pane): each folds to its
// caption row and unfolds again, by its fold button or a click on its
// caption. A pane that unfolds where the map leaves no room folds the
// panes beside it first, by the rules of each pane (its ToggleFold); the
// panes below move with every change of height.
//
// GUI thread only.
#pragma once

#include <functional>
#include <initializer_list>

#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/stack_dlg.h"
#include "platform/controls/button.h"

// The caption row of a folding pane, in the heading style: a click (the
// button pressed and released at one point) calls onClick.
class CFoldCaption : public CSkinStatic {
 public:
  CFoldCaption();
  std::function<void()> onClick;

  // The caption takes the mouse itself (a plain static lets it through).
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    return msg == WM_NCHITTEST ? HTCLIENT : CSkinStatic::WindowProc(msg, wParam, lParam);
  }

 protected:
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;

 private:
  bool pressed_ = false;
  POINT down_{0, 0};
};

class CFoldingPane : public CStackDlg {
 public:
  // The margin the unfolded panes keep above the bottom of the map.
  static constexpr int kRoomMargin = 15;

  using CStackDlg::CStackDlg;

  // 0 toggles, 1 folds only when there is no room, -1 folds.
  virtual void ToggleFold(int how) = 0;
  bool IsFolded() const;
  int ClientHeight() const;
  int UnfoldedHeight() const { return unfoldedHeight_; }
  // The screen bottom the pane has when unfolded.
  int UnfoldedBottom() const;

 protected:
  // The panes live as long as the route tool: Enter (which also ends the
  // typing in a field) and Escape never close one.
  void OnOK() override {}
  void OnCancel() override {}
  // At initialisation: the client height is the unfolded height, the fold
  // button's height + 1 the folded one; then the pane folds.
  void MeasureAndFold(plat::ctl::Button& fold, CFoldCaption& caption);
  // The pane to `fold`ed or unfolded height in one step, the fold button
  // reading "▼" (folded) or "▲".
  void SetFolded(bool fold);
  // Folds, of the given panes, the first (alone) that is unfolded and
  // higher than `overflow`; else all of them when all are unfolded and
  // together higher; false when none of that frees the room.
  static bool FoldForRoom(int overflow, std::initializer_list<CFoldingPane*> panes);

 private:
  plat::ctl::Button* fold_ = nullptr;
  int unfoldedHeight_ = 0, foldedHeight_ = 0;
};
