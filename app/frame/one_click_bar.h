// The one-click bar: a small floating skinned window of the main frame that
// carries the skin's tool buttons ("Vn_ToolBtnList"). Its look and shape
// come from the skin's tool bar ("Vn_ToolBar"): with a background bitmap
// the window is cut out of it and is dragged by any point of the
// background; without one it keeps a caption and the skinned frame.
//
// A released button runs its action through the owner's callback; a
// refused action (0) sets that action's buttons back to normal.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "app/ui/controls/skin_button_bar.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "app/ui/dialogs/window_shape.h"

inline constexpr unsigned kOneClickBarTemplate = 215;

class COneClickBar : public CSkinDlg {
 public:
  // Runs a clicked action with the clicked button's genre codes; 0: refused.
  using RunAction = std::function<int(int actionId, const char* genre, const char* subGenre)>;

  COneClickBar(HWND parent, RunAction run);
  ~COneClickBar() override;

  // Where the window opens (screen coordinates); set before Create.
  void SetStartPosition(POINT position) { start_ = position; }
  // Called when the window's shape cannot be set (out of memory).
  void SetShapeFailed(std::function<void()> failed) { shapeFailed_ = std::move(failed); }
  // Called on Escape over the bar, before the dialog's own handling.
  void SetEscape(std::function<void()> escape) { escape_ = std::move(escape); }
  // Sizes the window to the shape's window size (or to the buttons' own
  // size without a background), moves it to `position` when given and
  // repaints it with its frame.
  void UpdateLayout(const POINT* position);

  CSkinButtonBarEx& Buttons() { return buttons_; }
  CToolBarShape& Shape() { return shape_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  // A bar, not a dialog to answer: Enter and Escape end nothing (the bar
  // stays shown while its setting says so).
  void OnOK() override {}
  void OnCancel() override {}
  int OnCreate(const plat::CreateStruct& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;

 private:
  void Invalidate(const RECT& rect, bool erase);
  void ButtonUp(POINT p);
  // The tooltip of the button under the point (none off the buttons).
  void UpdateTip(POINT p);

  RunAction run_;
  std::function<void()> shapeFailed_;
  std::function<void()> escape_;
  CSkinButtonBarEx buttons_;
  CToolBarShape shape_;
  POINT start_{0, 0};
  std::string tip_;
};
