// The gallery's pages of the tool-button bar, the ticker and the sliders.
#include <stdlib.h>

#include <cstdio>

#include "app/data/telop_marks.h"
#include "app/ui/controls/skin_button_bar.h"
#include "app/ui/controls/skin_slider.h"
#include "app/ui/controls/telop_wnd.h"
#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "app/ui/skin/skin_access.h"
#include "platform/fs/fs.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/gallery/gallery.h"

using namespace plat::literals;

namespace {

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

bool TickerPage(const std::string& out) {
  // The marker strip comes from the program folder: the gallery's own.
  const std::string program = plat::fs::Join(out, "program");
  setenv("PELMARO_PROGRAM_DIR", program.c_str(), 1);
  setenv("PELMARO_OVERLAY_DIR", plat::fs::Join(out, "overlay").c_str(), 1);
  std::string error;
  if (!pndata::WriteTelopMarks(program, &error)) {
    std::fprintf(stderr, "marker strip: %s\n", error.c_str());
    return false;
  }
  plat::ctl::Control parent;
  if (!parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 360, 72}, 0, 0)) return false;
  parent.SetBackgroundColor(RGB(200, 200, 200));
  parent.Invalidate(true);
  // The weather ticker: standing at the margin, markers, close button.
  CTelopWnd weather;
  if (!weather.Create(parent.Handle(), RECT{0, 0, 360, 20})) return false;
  weather.SetTelopKind(2);
  weather.SetText("#01 東京 晴れ  #03 大阪 雨  #04 札幌 雪  #05"_sj);
  weather.Start();
  // The traffic ticker: too long for the window, so it scrolls; here a
  // little after its first pause.
  CTelopWnd traffic;
  if (!traffic.Create(parent.Handle(), RECT{0, 24, 360, 44})) return false;
  traffic.SetTelopKind(1);
  traffic.SetText("渋滞情報: 首都高速 都心環状線 内回り 3km 渋滞、東名高速 上り 横浜町田付近 5km 渋滞"_sj);
  traffic.Start();
  for (int i = 0; i < 40; ++i) traffic.SendMessage(WM_TIMER, traffic.RunningTimer(), 0);
  // The news ticker: no style bits, coming in from the right edge.
  CTelopWnd news;
  if (!news.Create(parent.Handle(), RECT{0, 48, 360, 68})) return false;
  news.SetTelopKind(0);
  news.SetText("お知らせ: 新しい地図データを公開しました"_sj);
  news.Start();
  for (int i = 0; i < 60; ++i) news.SendMessage(WM_TIMER, news.RunningTimer(), 0);
  return SaveImage(parent.Handle(), out, "ticker.png");
}

namespace {

// Hands WM_NOTIFY back to the control, as dialogs do.
class ReflectingParent : public plat::ctl::Control {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    if (msg == WM_NOTIFY && plat::ctl::ReflectMessage(*this, msg, wParam, lParam, &result)) return result;
    return Control::WindowProc(msg, wParam, lParam);
  }
};

}  // namespace

bool SlidersPage(const std::string& out) {
  ReflectingParent parent;
  if (!parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 260, 70}, 0, 0)) return false;
  parent.SetBackgroundColor(GetAppSkin().dialogBG);
  parent.Invalidate(true);
  // The cache size slider, 10 to 50 MB, at 30.
  CSliderWnd cache;
  cache.SetRange(50, 10, 1, 30, 1);
  if (!cache.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{10, 8, 218, 32}, parent.Handle(), 1200)) return false;
  // The half-hour time slider at 13:30 (position 27).
  CSkinSliderCtrl time;
  if (!time.Create(TBS_AUTOTICKS | WS_VISIBLE, RECT{10, 38, 250, 66}, parent.Handle(), 1300)) return false;
  time.SetRange(0, 47);
  time.SetPos(27);
  return SaveImage(parent.Handle(), out, "sliders.png");
}
