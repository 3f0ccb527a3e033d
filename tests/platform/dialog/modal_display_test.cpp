// Modal dialogs and their owner on a real X server managed by openbox (a
// private Xvfb), as a person sees and uses them: the window manager knows
// the dialog as modal and transient for its owner; a press or a drag on the
// disabled owner moves nothing and leaves the keyboard with the dialog; the
// owner's bar takes no click while the dialog runs and does again after.
// And a move begun from the program's own caption ends with the button; a
// sizable dialog that draws its own frame is sized by a drag of its edges.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/edit.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "tests/support/screen_windows.h"
#include "tests/support/xvfb_display.h"

namespace plat::testing {
namespace {

constexpr unsigned kLimitMs = 60000;
constexpr unsigned kModalTemplate = 7101;
constexpr unsigned kHiddenModalTemplate = 7102;  // the same, shown when it chooses

// A top-level window that counts the presses it gets and, as the program's
// main window does by its skinned surface, moves by a press anywhere on it
// (which it also calls its caption).
class Surface : public ctl::Control {
 public:
  explicit Surface(bool moves) : moves_(moves) {}
  bool Make(const RECT& rect, HWND owner) { return CreateEx(0, "", WS_POPUP | WS_VISIBLE, rect, owner, 0); }
  int presses = 0;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_NCHITTEST && moves_) return HTCAPTION;
    return ctl::Control::WindowProc(msg, wParam, lParam);
  }

 protected:
  void OnLButtonDown(UINT, POINT p) override {
    ++presses;
    if (moves_) StartSystemMove(ClientToScreen(p));
  }

 private:
  bool moves_;
};

class ModalDialog : public dlg::Dialog {
 public:
  explicit ModalDialog(HWND owner, unsigned templateId = kModalTemplate) : dlg::Dialog(templateId, owner) {
    BindControl(20, &edit);
  }
  ctl::Edit edit;
  std::function<void()> onShown;
  bool cancelled = false;

 protected:
  void OnCancel() override {
    cancelled = true;
    dlg::Dialog::OnCancel();
  }
  bool OnInitDialog() override {
    if (onShown) QTimer::singleShot(0, onShown);
    return true;
  }
};

std::uint32_t XWindowOf(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  return widget != nullptr ? static_cast<std::uint32_t>(widget->window()->winId()) : 0;
}

QRect OnScreen(std::uint32_t id) {
  for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
    if (w.id == id) return w.rect;
  return {};
}

class ModalDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new pntest::XvfbDisplay(pntest::XvfbDisplay::Options{1024, 768, true});
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!display_->ok()) GTEST_SKIP() << display_->error();
    if (pntest::FindOnPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    const char* platform = getenv("QT_QPA_PLATFORM");
    platform_ = platform != nullptr ? platform : "";
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app_ = std::make_unique<Application>();
    dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    t.x = 300;
    t.y = 20;
    t.cx = 120;
    t.cy = 40;
    t.caption = "Modal";
    t.items = {{"Edit", 20, "", WS_VISIBLE | WS_TABSTOP, 4, 4, 100, 12, 0},
               {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 4, 20, 40, 14, 0}};
    dlg::RegisterDialogTemplate(kModalTemplate, t);
    t.style &= ~WS_VISIBLE;
    t.caption = "Progress";
    dlg::RegisterDialogTemplate(kHiddenModalTemplate, t);
  }
  void TearDown() override {
    app_.reset();
    // The next cases of the program run off the screen again.
    if (platform_.empty()) unsetenv("QT_QPA_PLATFORM");
    else setenv("QT_QPA_PLATFORM", platform_.c_str(), 1);
  }

  static bool Xdotool(const std::vector<std::string>& args) { return pntest::Xdotool(display_->name(), args); }
  static bool Until(const std::function<bool()>& done) { return Application::ProcessEventsUntil(done, kLimitMs); }

  static pntest::XvfbDisplay* display_;
  std::unique_ptr<Application> app_;
  std::string platform_;
};

pntest::XvfbDisplay* ModalDisplayTest::display_ = nullptr;

TEST_F(ModalDisplayTest, TheDisabledOwnerPassesClicksAndKeysToItsModalDialog) {
  Surface owner(true), bar(false);
  ASSERT_TRUE(owner.Make(RECT{0, 0, 600, 400}, 0));
  ASSERT_TRUE(bar.Make(RECT{650, 0, 750, 60}, owner.Handle()));
  ASSERT_TRUE(Until([&] { return !OnScreen(XWindowOf(bar.Handle())).isEmpty(); }));
  const QRect ownerPlace = OnScreen(XWindowOf(owner.Handle()));
  ASSERT_FALSE(ownerPlace.isEmpty());

  ModalDialog dialog(owner.Handle());
  bool modalHint = false, transient = false, keysReached = false, barIdle = false;
  dialog.onShown = [&] {
    const std::uint32_t id = XWindowOf(dialog.Handle());
    if (!Until([&] { return pntest::ActiveScreenWindow() == id && GetFocus() == dialog.edit.Handle(); })) {
      dialog.EndDialog(-2);
      return;
    }
    modalHint = pntest::HasNetWmState(id, "_NET_WM_STATE_MODAL");
    transient = pntest::TransientFor(id) == XWindowOf(owner.Handle());
    // A drag on the owner's surface, then a click on its bar.
    EXPECT_TRUE(Xdotool({"mousemove", "200", "300", "mousedown", "1", "mousemove", "320", "380", "mouseup", "1"}));
    EXPECT_TRUE(Xdotool({"mousemove", "670", "15", "click", "1"}));
    // The keyboard stays with the dialog: a letter typed lands in its edit.
    if (Until([&] { return pntest::ActiveScreenWindow() == id; })) {
      EXPECT_TRUE(Xdotool({"key", "--clearmodifiers", "x"}));
      keysReached = Until([&] { return dialog.edit.GetWindowText() == "x"; });
    }
    barIdle = bar.presses == 0;
    EXPECT_TRUE(Xdotool({"key", "--clearmodifiers", "Escape"}));
    if (!Until([&] { return dialog.cancelled; })) dialog.EndDialog(-3);
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(modalHint) << "the window manager was not told the dialog is modal";
  EXPECT_TRUE(transient) << "the dialog does not stand for its owner";
  EXPECT_TRUE(keysReached) << "a key typed after the click on the owner went elsewhere";
  EXPECT_EQ(owner.presses, 0);
  EXPECT_EQ(OnScreen(XWindowOf(owner.Handle())), ownerPlace) << "the disabled owner moved";
  EXPECT_TRUE(barIdle) << "the owner's bar took a click under the modal dialog";

  // The bar takes clicks again once the dialog is gone (far enough from
  // the first click not to make a double click of it).
  EXPECT_TRUE(owner.IsEnabled());
  ASSERT_TRUE(Xdotool({"mousemove", "730", "45", "click", "1"}));
  EXPECT_TRUE(Until([&] { return bar.presses == 1; }));
}

// A modal dialog that starts hidden and shows itself late (a progress that
// waited) while a box its work opened runs over it: the box stays the one
// that takes the keys, and the dialog shows, and takes them, once the box
// is gone.
TEST_F(ModalDisplayTest, ADialogShownLateDoesNotCoverTheBoxThatRunsOverIt) {
  Surface owner(false);
  ASSERT_TRUE(owner.Make(RECT{0, 0, 600, 400}, 0));
  ASSERT_TRUE(Until([&] { return !OnScreen(XWindowOf(owner.Handle())).isEmpty(); }));
  ModalDialog progress(owner.Handle(), kHiddenModalTemplate);
  progress.SetStartHidden(true);
  ModalDialog box(owner.Handle());
  bool boxActive = false, waited = false, keysReached = false, progressActive = false;
  std::string screen;
  box.onShown = [&] {
    const std::uint32_t id = XWindowOf(box.Handle());
    boxActive = Until([&] { return pntest::ActiveScreenWindow() == id && GetFocus() == box.edit.Handle(); });
    if (!boxActive) {
      box.EndDialog(-2);
      return;
    }
    progress.ShowWindow(true);
    waited = !progress.IsWindowVisible();
    if (Until([&] { return pntest::ActiveScreenWindow() == id; })) {
      EXPECT_TRUE(Xdotool({"key", "--clearmodifiers", "x"}));
      keysReached = Until([&] { return box.edit.GetWindowText() == "x"; });
    }
    for (const pntest::ScreenWindow& w : pntest::ScreenWindows()) screen += "[" + w.title + "] ";
    EXPECT_TRUE(Xdotool({"key", "--clearmodifiers", "Escape"}));
    if (!Until([&] { return box.cancelled; })) box.EndDialog(-3);
  };
  progress.onShown = [&] {
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    const std::uint32_t id = XWindowOf(progress.Handle());
    progressActive = Until([&] { return progress.IsWindowVisible() && pntest::ActiveScreenWindow() == id; });
    progress.EndDialog(IDOK);
  };
  EXPECT_EQ(progress.DoModal(), IDOK);
  ASSERT_TRUE(boxActive) << "the box never took the keys";
  EXPECT_TRUE(waited) << "the late dialog came up over the box";
  EXPECT_TRUE(keysReached) << "a key typed at the box went elsewhere; the screen shows " << screen;
  EXPECT_TRUE(progressActive) << "the dialog did not show, or take the keys, after the box";
}

// What holds the program up is shown when asked: a progress that runs
// modally while hidden (waiting to show) comes up and takes the front.
TEST_F(ModalDisplayTest, RaisingTheRunningDialogsShowsAHiddenProgress) {
  Surface owner(false);
  ASSERT_TRUE(owner.Make(RECT{0, 0, 600, 400}, 0));
  ASSERT_TRUE(Until([&] { return !OnScreen(XWindowOf(owner.Handle())).isEmpty(); }));
  ModalDialog progress(owner.Handle(), kHiddenModalTemplate);
  progress.SetStartHidden(true);
  bool shown = false, active = false;
  progress.onShown = [&] {
    EXPECT_FALSE(progress.IsWindowVisible());
    ModalLoop::RaiseRunningDialogs();
    const std::uint32_t id = XWindowOf(progress.Handle());
    shown = Until([&] { return progress.IsWindowVisible() && !OnScreen(id).isEmpty(); });
    active = Until([&] { return pntest::ActiveScreenWindow() == id; });
    progress.EndDialog(IDOK);
  };
  EXPECT_EQ(progress.DoModal(), IDOK);
  EXPECT_TRUE(shown) << "the hidden progress stayed hidden";
  EXPECT_TRUE(active) << "the progress did not come to the front";
}

// A move begun by a press on the window's own caption ends when the button
// is up, also when the button went up before the window manager took the
// pointer (a quick click): the window does not follow the pointer after it.
// (The manager handles requests in turn: once it made another window
// active, it has seen the pointer move before.)
TEST_F(ModalDisplayTest, AMoveFromTheCaptionEndsWithTheButton) {
  Surface window(true), other(false);
  ASSERT_TRUE(window.Make(RECT{100, 100, 400, 300}, 0));
  ASSERT_TRUE(other.Make(RECT{600, 100, 700, 200}, 0));
  const std::uint32_t id = XWindowOf(window.Handle()), otherId = XWindowOf(other.Handle());
  ASSERT_TRUE(Until([&] { return !OnScreen(id).isEmpty() && !OnScreen(otherId).isEmpty(); }));
  const auto activate = [&](Surface& w, std::uint32_t wid) {
    w.BringToFront();
    return Until([&] { return pntest::ActiveScreenWindow() == wid; });
  };

  // Held, the button moves the window with the pointer until it is up.
  const QRect first = OnScreen(id);
  ASSERT_TRUE(Xdotool({"mousemove", "200", "150", "mousedown", "1"}));
  ASSERT_TRUE(Until([&] { return window.presses == 1; }));
  int step = 0;
  EXPECT_TRUE(Until([&] {
    Xdotool({"mousemove", std::to_string(230 + (++step % 2) * 10), "180"});
    return OnScreen(id) != first;
  })) << "a drag with the button held moved nothing";
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(activate(other, otherId)) << "the move went on after the button was up";
  const QRect place = OnScreen(id);

  // A quick click: the button is up before the manager takes the pointer.
  ASSERT_TRUE(Xdotool({"mousemove", "300", "200", "click", "1"}));
  ASSERT_TRUE(Until([&] { return window.presses == 2; }));
  EXPECT_TRUE(activate(other, otherId));
  ASSERT_TRUE(Xdotool({"mousemove", "450", "500"}));
  EXPECT_TRUE(activate(window, id));
  EXPECT_EQ(OnScreen(id), place) << "the window followed the pointer";
}

// A sizable dialog that draws its own frame without the caption (as the
// skinned dialogs do) is sized by a drag of its edges, as the window system
// sizes any window with a sizing border.
class OwnFrameDialog : public dlg::Dialog {
 public:
  static constexpr unsigned kTemplate = 7102;
  OwnFrameDialog() : dlg::Dialog(kTemplate, 0) {}
  std::function<void()> onShown;

 protected:
  void PreSubclassWindow() override { ModifyStyle(WS_CAPTION, 0); }
  bool OnInitDialog() override {
    if (onShown) QTimer::singleShot(0, onShown);
    return true;
  }
};

TEST_F(ModalDisplayTest, ASizableDialogWithItsOwnFrameIsSizedByItsEdges) {
  dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
  t.x = 100;
  t.y = 100;
  t.cx = 200;
  t.cy = 120;
  t.caption = "Sizable";
  t.items = {{"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP, 4, 4, 40, 14, 0}};
  dlg::RegisterDialogTemplate(OwnFrameDialog::kTemplate, t);
  OwnFrameDialog dialog;
  QRect before, afterRight, afterBottom;
  dialog.onShown = [&] {
    const std::uint32_t id = XWindowOf(dialog.Handle());
    if (!Until([&] { return pntest::ActiveScreenWindow() == id && !OnScreen(id).isEmpty(); })) {
      dialog.EndDialog(-2);
      return;
    }
    before = OnScreen(id);
    // Pressed on the edge, held while the pointer goes out and on until the
    // window follows (or the limit), then let go.
    const auto drag = [&](int x, int y, int dx, int dy) {
      Xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
      const QRect start = OnScreen(id);
      int step = 0;
      Until([&] {
        ++step;
        Xdotool({"mousemove", std::to_string(x + dx + step % 2), std::to_string(y + dy + step % 2)});
        return OnScreen(id).size() != start.size();
      });
      Xdotool({"mouseup", "1"});
      return OnScreen(id);
    };
    afterRight = drag(before.right(), before.center().y(), 80, 0);
    afterBottom = drag(afterRight.center().x(), afterRight.bottom(), 0, 60);
    dialog.EndDialog(IDOK);
  };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_FALSE(before.isEmpty()) << "the dialog never became active";
  EXPECT_GT(afterRight.width(), before.width() + 40) << "a drag of the right edge did not widen the dialog";
  EXPECT_GT(afterBottom.height(), before.height() + 30) << "a drag of the bottom edge did not make it higher";
}

// The window manager's close request for the owner while a modal dialog
// runs (its close button, WM_DELETE_WINDOW) reaches the owner's own
// WM_CLOSE, which decides; here it only counts and the dialog goes on.
class ClosingSurface : public ctl::Control {
 public:
  bool Make(const RECT& rect) { return CreateEx(0, "", WS_POPUP | WS_VISIBLE, rect, 0, 0); }
  int closes = 0;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return ctl::Control::WindowProc(msg, wParam, lParam);
  }
};

TEST_F(ModalDisplayTest, TheCloseRequestOfABlockedOwnerReachesItsOwnCloseHandling) {
  ClosingSurface owner;
  ASSERT_TRUE(owner.Make(RECT{0, 0, 600, 400}));
  const std::uint32_t ownerId = XWindowOf(owner.Handle());
  ASSERT_TRUE(Until([&] { return !OnScreen(ownerId).isEmpty(); }));
  ModalDialog dialog(owner.Handle());
  bool requestCame = false, closed = false, dialogStayed = false;
  dialog.onShown = [&] {
    const std::uint32_t id = XWindowOf(dialog.Handle());
    if (!Until([&] { return pntest::ActiveScreenWindow() == id; })) {
      dialog.EndDialog(-2);
      return;
    }
    const pntest::CloseRequestWatch watch(ownerId);
    EXPECT_TRUE(pntest::AskWindowToClose(ownerId));
    requestCame = Until([&] { return watch.Seen(); });
    closed = Until([&] { return owner.closes == 1; });
    dialogStayed = dialog.IsWindowVisible();
    dialog.EndDialog(IDOK);
  };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_TRUE(requestCame) << "the close request never came";
  EXPECT_TRUE(closed) << "the blocked owner never heard of the close request";
  EXPECT_TRUE(dialogStayed);
  EXPECT_EQ(owner.closes, 1);
}

// A file dialog asked without an owner (the print's PDF file, say) stands
// for the window the person works in and opens over it, not in the middle
// of the screen.
TEST_F(ModalDisplayTest, AFileDialogWithoutAnOwnerOpensOverTheActiveWindow) {
  Surface window(false);
  ASSERT_TRUE(window.Make(RECT{624, 368, 1024, 768}, 0));
  const std::uint32_t id = XWindowOf(window.Handle());
  window.BringToFront();
  // Active as the manager and the program see it, as when the person works in it.
  ASSERT_TRUE(Until([&] { return pntest::ActiveScreenWindow() == id && WidgetOf(window.Handle())->isActiveWindow(); }));
  const QRect owner = OnScreen(id);

  std::uint32_t transient = 0;
  QRect place;
  QTimer::singleShot(0, [&] {
    Until([&] {
      const std::uint32_t active = pntest::ActiveScreenWindow();
      if (active == 0 || active == id || OnScreen(active).isEmpty()) return false;
      transient = pntest::TransientFor(active);
      place = OnScreen(active);
      return true;
    });
    dlg::CancelFileDialogs();
  });
  dlg::FileDialogSpec spec;
  spec.open = false;
  spec.fileName = "print.pdf";
  EXPECT_FALSE(dlg::RunFileDialog(spec).ok);
  ASSERT_FALSE(place.isEmpty()) << "the file dialog never became active";
  EXPECT_EQ(transient, id) << "the dialog does not stand for the active window";
  // Centred over the window as far as the screen allows (the dialog is
  // larger than the room beside the window).
  const QRect screen(0, 0, 1024, 768);
  QRect expected(QPoint(0, 0), place.size());
  expected.moveCenter(owner.center());
  expected.moveTo(std::clamp(expected.left(), 0, screen.width() - place.width()),
                  std::clamp(expected.top(), 0, screen.height() - place.height()));
  EXPECT_LE((place.topLeft() - expected.topLeft()).manhattanLength(), 60)
      << "opened at " << place.x() << "," << place.y() << ", not over the window";
}

}  // namespace
}  // namespace plat::testing
