// The program on a real display (a private Xvfb managed by openbox) and a
// person at its screen: the fixture that needs the display, whether a
// window is the active one, keys typed through the X server, clicks on a
// control, and the messages answered by Enter as each comes on the screen.
#pragma once

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/control.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"

namespace frametest {

// The program's fixture on the display: skipped without one (failed in CI).
class ProgramOnScreenTest : public ProgramTest {
 protected:
  void SetUp() override {
    PN_REQUIRE_DISPLAY();
    ProgramTest::SetUp();
    ready_ = true;
  }
  void TearDown() override {
    if (ready_) ProgramTest::TearDown();
  }

  bool ready_ = false;
};

// Whether the window manager made the window active: the keys typed now go to it.
inline bool IsActiveOnScreen(const plat::ctl::Control& window) {
  const RECT r = window.WindowRect();
  for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
    if (w.id == pntest::ActiveScreenWindow()) return w.rect == QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return false;
}

// A key (xdotool's name) typed at the window that has the focus.
inline bool TypeOnScreen(const std::string& key) {
  return pntest::Xdotool(pntest::DisplayEnvironment::Name(), {"key", "--clearmodifiers", key});
}

// A press and a release of the left button in the middle of a control.
inline void ClickControl(plat::Window& control) {
  const RECT r = control.GetClientRect();
  const LPARAM at = MakeLParam(r.right / 2, r.bottom / 2);
  plat::SendMessage(control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  plat::SendMessage(control.Handle(), WM_LBUTTONUP, 0, at);
  plat::Application::ProcessPendingEvents();
}

// Answers every message box by Enter once it is the active window, from
// within whatever loop runs (a modal dialog's too), keeping the first line
// of each; `otherwise` runs on the ticks when no message box is open.
class MessageAnswers {
 public:
  explicit MessageAnswers(std::function<void()> otherwise = {}) : otherwise_(std::move(otherwise)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(20);
  }
  void Stop() { timer_.stop(); }
  const std::vector<std::string>& Answered() const { return answered_; }

 private:
  void Tick() {
    auto* box = dynamic_cast<CMessageDlg*>(plat::ctl::ControlFromHandle(CMessageDlg::TopOpenDialog()));
    if (box == nullptr) {
      if (otherwise_) otherwise_();
      return;
    }
    if (box->Handle() == last_ || !IsActiveOnScreen(*box)) return;
    last_ = box->Handle();
    answered_.push_back(box->Line(0));
    TypeOnScreen("Return");
  }

  std::function<void()> otherwise_;
  QTimer timer_;
  HWND last_ = 0;
  std::vector<std::string> answered_;
};

}  // namespace frametest
