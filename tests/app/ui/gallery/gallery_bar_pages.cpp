// The gallery's pages of the tool-button bar, the ticker and the sliders.
#include <cstdio>

#include "app/ui/controls/skin_button_bar.h"
#include "app/ui/skin/skin_access.h"
#include "platform/fs/fs.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/gallery/gallery.h"

namespace {

bool SaveImage(HWND hwnd, const std::string& out, const char* file) {
  const bool ok = plat::SaveWindowImage(hwnd, plat::fs::Join(out, file));
  if (!ok) std::fprintf(stderr, "could not write %s\n", file);
  return ok;
}

// A dark window the bar paints its buttons into.
class BarWindow : public plat::Window {
 public:
  CSkinButtonBarEx bar;

 protected:
  void OnPaint(plat::PaintContext& pc) override { bar.Paint(pc.dc, pc.rcPaint); }
};

}  // namespace

bool ToolButtonBarPage(const std::string& out) {
  BarWindow window;
  window.SetBackgroundColor(RGB(40, 56, 80));
  // 10 pixels wider than the buttons need: the last button (fix x) moves along.
  if (!window.Create(0, RECT{0, 0, 200, 40}, WS_POPUP | WS_VISIBLE)) return false;
  window.bar.SetOwner(window.Handle());
  window.bar.SetGrowth(10, 0);
  // Normal, hover, pressed, disabled and hover again (the moved one).
  RECT r;
  window.bar.OnMouseEvent(CSkinButtonBar::kHoverTest, 45, 10, &r);
  window.bar.SetButtonState(37, 0);
  tagSSKINTOOLBUTTON* button = nullptr;
  if (GetAppSkin().GetToolButton(2, &button) == 0) button->state = 2;
  if (GetAppSkin().GetToolButton(3, &button) == 0) button->state = 3;
  if (GetAppSkin().GetToolButton(4, &button) == 0) button->state = 1;
  window.Invalidate(true);
  const bool ok = SaveImage(window.Handle(), out, "tool_button_bar.png");
  for (int i = 0; GetAppSkin().GetToolButton(i, &button) == 0; ++i) button->state = 0;
  return ok;
}
