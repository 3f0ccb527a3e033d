// The splitter bar of a palette page: a bar between two panes that the
// user drags up or down. Over the bar the cursor is the north-south sizing
// cursor; pressing the left button captures the mouse and a dark line as
// thick as the bar follows it across the page within the limits; on
// release the bar's owner gets the new top of the bar, clamped to the
// limits. The line is a window of its own above the page's controls (the
// page's own drawing would lie under them).
//
// SplitPanes keeps the heights of the two panes: a change of the room
// they share is split half and half (an odd pixel to the lower pane).
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/ui/controls/skin_small_controls.h"
#include "platform/window/window.h"

class CSplitterBar : public CSkinStatic {
 public:
  CSplitterBar() { separatorMode = 1; }
  ~CSplitterBar() override;
  // The range of the bar's top, in the page's client coordinates.
  void SetLimits(int top, int bottom);
  int LimitTop() const { return limitTop_; }
  int LimitBottom() const { return limitBottom_; }
  bool Dragging() const { return line_ != nullptr; }
  // The top of the drag line in the page's client coordinates (-1 when not dragging).
  int LineTop() const { return Dragging() ? lineTop_ : -1; }

  // Told the bar's new top after a drag.
  std::function<void(int top)> onMoved;

  static constexpr COLORREF kLineColor = 0x282828;

  // The bar takes the mouse itself (a plain static lets it through).
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    return msg == WM_NCHITTEST ? HTCLIENT : CSkinStatic::WindowProc(msg, wParam, lParam);
  }

 protected:
  bool OnSetCursor(HWND hwnd, UINT hitTest, UINT msg) override;
  void OnLButtonDown(UINT flags, POINT p) override;
  void OnMouseMove(UINT flags, POINT p) override;
  void OnLButtonUp(UINT flags, POINT p) override;
  void OnCaptureChanged(HWND gaining) override;

 private:
  // The line's top for a mouse position in the bar's client coordinates.
  int TopAt(POINT p) const;
  void MoveLine(int top);
  // Ends the drag and tells the owner where the bar goes.
  void EndDrag();

  std::unique_ptr<plat::Window> line_;
  int limitTop_ = 0, limitBottom_ = 0;
  int grab_ = 0;  // where in the bar it was pressed
  int lineTop_ = 0;
  bool ending_ = false;
};

struct SplitPanes {
  static constexpr int kMinPane = 10;
  int room = -1;  // the height both panes share; -1 before the first layout
  int upper = 0;

  // A new room: the first splits it half and half, later ones share the change.
  void Resize(int newRoom);
  // The upper pane's height after a drag (the lower pane takes the rest).
  void SetUpper(int height);
  int Lower() const { return room - upper; }
};

