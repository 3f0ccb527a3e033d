// The message box on a real X server managed by openbox (a private Xvfb),
// as the window manager gets it, with an owner or without: a dialog of a
// fixed size that asks for a title and a close button only, which the
// manager lets close and move but neither resize nor maximise. (Openbox
// keeps a minimise button on every dialog whatever the window asks: it
// lets no window's hints take that button away.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTimer>
#include <memory>
#include <string>

#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "tests/support/screen_windows.h"
#include "tests/support/xvfb_display.h"

namespace plat::testing {
namespace {

using namespace plat::literals;

constexpr unsigned kLimitMs = 60000;

// _MOTIF_WM_HINTS: which of its values are given, the functions and the
// decorations.
constexpr std::uint32_t kMotifFunctionsGiven = 1, kMotifDecorationsGiven = 2;
constexpr std::uint32_t kMotifAll = 1, kMotifMinimize = 8, kMotifMaximize = 16, kMotifClose = 32;
constexpr std::uint32_t kMotifDecorTitle = 8, kMotifDecorMinimize = 32, kMotifDecorMaximize = 64;

class Owner : public ctl::Control {
 public:
  bool Make(const RECT& rect) { return CreateEx(0, "", WS_POPUP | WS_VISIBLE, rect, 0, 0); }
};

class MessageBoxDisplayTest : public ::testing::Test {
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
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app_ = std::make_unique<Application>();
  }
  void TearDown() override { app_.reset(); }

  static pntest::XvfbDisplay* display_;
  std::unique_ptr<Application> app_;
};

pntest::XvfbDisplay* MessageBoxDisplayTest::display_ = nullptr;

// What the window manager got of the box, read while it is open.
struct Seen {
  bool shown = false, canClose = false, canResize = true, canMaximise = true;
  std::vector<std::uint32_t> motif;
};

TEST_F(MessageBoxDisplayTest, TheBoxHasATitleAndACloseButtonOnly) {
  Owner owner;
  ASSERT_TRUE(owner.Make(RECT{0, 0, 600, 400}));
  struct Case {
    const char* name;
    HWND owner;
  };
  const Case cases[] = {{"owned by a window", owner.Handle()}, {"without an owner", 0}};
  const std::string caption = "ボックス"_sj, title = text::ToUtf8(caption);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    QTimer::singleShot(0, [&] {
      std::uint32_t id = 0;
      seen.shown = Application::ProcessEventsUntil(
          [&] {
            const auto titled = pntest::ScreenWindowsTitled(title);
            // Managed once the manager has said what it allows.
            if (titled.size() == 1 && pntest::AllowsAction(titled[0].id, "_NET_WM_ACTION_MOVE")) id = titled[0].id;
            return id != 0;
          },
          kLimitMs);
      if (seen.shown) {
        seen.canClose = pntest::AllowsAction(id, "_NET_WM_ACTION_CLOSE");
        seen.canResize = pntest::AllowsAction(id, "_NET_WM_ACTION_RESIZE");
        seen.canMaximise = pntest::AllowsAction(id, "_NET_WM_ACTION_MAXIMIZE_HORZ") ||
                           pntest::AllowsAction(id, "_NET_WM_ACTION_MAXIMIZE_VERT");
        seen.motif = pntest::MotifWmHints(id);
        Application::ProcessEventsUntil([&] { return pntest::ActiveScreenWindow() == id; }, kLimitMs);
      }
      pntest::Xdotool(display_->name(), {"key", "--clearmodifiers", "Return"});
    });
    EXPECT_EQ(MessageBox(c.owner, "本文"_sjv, caption, MB_OK), IDOK);
    ASSERT_TRUE(seen.shown) << "the box never came up managed";
    EXPECT_TRUE(seen.canClose);
    EXPECT_FALSE(seen.canResize) << "the box can be resized";
    EXPECT_FALSE(seen.canMaximise) << "the box can be maximised";
    ASSERT_EQ(seen.motif.size(), 5u);
    ASSERT_EQ(seen.motif[0] & (kMotifFunctionsGiven | kMotifDecorationsGiven),
              kMotifFunctionsGiven | kMotifDecorationsGiven);
    EXPECT_EQ(seen.motif[1] & (kMotifAll | kMotifMinimize | kMotifMaximize | kMotifClose), kMotifClose)
        << "the box asks for more than closing";
    EXPECT_NE(seen.motif[2] & kMotifDecorTitle, 0u) << "the box has no title";
    EXPECT_EQ(seen.motif[2] & (kMotifDecorMinimize | kMotifDecorMaximize), 0u) << "minimise or maximise buttons";
  }
}

}  // namespace
}  // namespace plat::testing
