/*
 * Finds static controls whose text is cut off by measuring what they actually draw. FindCutTexts
 * walks the child windows from the top handle, and Walk renders each visible static twice, at its
 * own size and enlarged, and compares the ink of both pictures. The controls are really moved for
 * this and then put back, so the window must not be in use elsewhere meanwhile. Describe turns the
 * findings into text.
 */
#include "tests/support/text_fit.h"

#include <cstdlib>
#include <map>

#include "platform/controls/control.h"
#include "platform/controls/static_control.h"
#include "platform/text/text.h"
#include "platform/window/window_image.h"

namespace pntest {

namespace {

// The text's ink: how far each pixel is from the most common colour (the
// background), summed over the image.
long long Ink(HWND hwnd) {
  plat::WindowImage image;
  if (!plat::RenderWindow(hwnd, &image) || image.pixels.empty()) return 0;
  std::map<COLORREF, int> counts;
  for (COLORREF c : image.pixels) ++counts[c];
  COLORREF background = 0;
  // Starting below zero lets the first colour win at once. On a tie the lower COLORREF stays,
  // since the map is ordered and the test is strict.
  int most = -1;
  for (const auto& [colour, n] : counts) {
    if (n > most) most = n, background = colour;
  }
  long long ink = 0;
  for (COLORREF c : image.pixels) {
    const int dr = std::abs(GetRValue(c) - GetRValue(background));
    const int dg = std::abs(GetGValue(c) - GetGValue(background));
    const int db = std::abs(GetBValue(c) - GetBValue(background));
    // The largest channel difference counts, so a pixel adds 0 to 255.
    ink += std::max(dr, std::max(dg, db));
  }
  return ink;
}

void Walk(const plat::Window& parent, std::vector<CutText>& out) {
  for (HWND h : plat::ctl::ChildControls(parent)) {
    auto* control = plat::ctl::ControlFromHandle(h);
    // A control without the visible style is skipped together with its children.
    if (control == nullptr || (control->GetStyle() & WS_VISIBLE) == 0) continue;
    auto* text = dynamic_cast<plat::ctl::Static*>(control);
    if (text != nullptr && !control->GetWindowText().empty()) {
      const RECT screen = control->WindowRect();
      // WindowRect is in screen coordinates while MoveWindow is given the parent's client
      // coordinates. Without the conversion the control would not return to its old place.
      const POINT at = plat::Window::FromHandle(control->Parent())->ScreenToClient(POINT{screen.left, screen.top});
      const int w = screen.right - screen.left, ht = screen.bottom - screen.top;
      const RECT own{at.x, at.y, at.x + w, at.y + ht};
      const long long shown = Ink(control->Handle());
      control->MoveWindow(RECT{own.left, own.top, own.left + 4 * w, own.top + 4 * ht});
      const long long whole = Ink(control->Handle());
      control->MoveWindow(own);
      // A little slack for the smoothing of glyph edges.
      if (shown * 100 < whole * 98) {
        // With a whole ink of 1500 the limit is 1470: a shown ink of 1470 passes and 1469 is
        // reported.
        out.push_back(CutText{control->GetDlgCtrlID(), control->GetWindowText(), shown,
                              whole});
      }
    }
    Walk(*control, out);
  }
}

}  // namespace

std::vector<CutText> FindCutTexts(HWND top) {
  std::vector<CutText> out;
  if (const plat::Window* w = plat::Window::FromHandle(top)) Walk(*w, out);
  return out;
}

std::string Describe(const std::vector<CutText>& cuts) {
  std::string s;
  for (const CutText& c : cuts) {
    s += "id " + std::to_string(c.id) + " \"" + plat::text::ToUtf8(c.text) + "\" (ink " + std::to_string(c.shownInk) +
         " of " + std::to_string(c.wholeInk) + ")\n";
  }
  return s;
}

}  // namespace pntest
