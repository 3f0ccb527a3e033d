// Mouse capture, focus and the cursor shown over windows.
#include <QApplication>
#include <QCursor>
#include <atomic>

#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_impl.h"

namespace plat {

namespace {

// GUI thread only.
struct InputState {
  HWND capture = 0;
  HWND mouse = 0;  // the window the mouse was last over
  HCURSOR cursor = 0;
};

InputState& State() {
  static InputState state;
  return state;
}

std::atomic<HCURSOR> g_shownForTest{0};

}  // namespace

HCURSOR ShownCursorForTest() { return g_shownForTest.load(); }

namespace input {

void NoteMouseWindow(HWND hwnd) { State().mouse = hwnd; }
HWND MouseWindow() { return State().mouse; }

void ForgetWindow(HWND hwnd) {
  if (State().capture == hwnd) State().capture = 0;
  if (State().mouse == hwnd) State().mouse = 0;
}

}  // namespace input

HWND SetCapture(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) return 0;
  const HWND previous = State().capture;
  if (previous == hwnd) return previous;
  State().capture = hwnd;
  widget->grabMouse();  // also ends the grab of the previous window
  if (Window* old = Window::FromHandle(previous)) old->SendMessage(WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return previous;
}

bool ReleaseCapture() {
  const HWND previous = State().capture;
  if (previous == 0) return true;
  State().capture = 0;
  if (QWidget* widget = WidgetOf(previous)) widget->releaseMouse();
  if (Window* old = Window::FromHandle(previous)) old->SendMessage(WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return State().capture; }

bool TrackMouseLeave(HWND hwnd) {
  auto* widget = dynamic_cast<WindowWidget*>(WidgetOf(hwnd));
  if (widget == nullptr || widget->impl() == nullptr) return false;
  widget->impl()->trackLeave = true;
  return true;
}

namespace {

HWND WindowHolding(QWidget* focus) {
  for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
    if (auto* ww = dynamic_cast<WindowWidget*>(w)) return ww->impl() != nullptr ? ww->impl()->hwnd : 0;
  }
  return 0;
}

}  // namespace

HWND GetFocus() { return WindowHolding(QApplication::focusWidget()); }

HWND GetFocusWithin(HWND top) {
  QWidget* widget = WidgetOf(top);
  return widget != nullptr ? WindowHolding(widget->window()->focusWidget()) : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = State().cursor;
  State().cursor = cursor;
  g_shownForTest.store(cursor);
  const HWND target = State().capture != 0 ? State().capture : State().mouse;
  if (QWidget* widget = WidgetOf(target)) input::ApplyCursor(widget, cursor);
  return previous;
}

HCURSOR GetCursor() { return State().cursor; }

bool GetCursorPos(POINT* point) {
  if (point == nullptr || QCoreApplication::instance() == nullptr) return false;
  const QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return true;
}

}  // namespace plat
