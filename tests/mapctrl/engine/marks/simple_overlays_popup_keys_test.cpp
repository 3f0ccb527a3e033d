// The pop-up over an icon on a real display (a private Xvfb managed by
// openbox): it shows its text and leaves the keyboard where it was, so the
// keys typed while it shows reach the window under it.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/simple_overlays_popup.h"
#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"

using namespace plat::literals;

namespace {

constexpr unsigned kLimitMs = 30000;

// A top-level window that keeps the keys it is given.
class KeyWindow : public plat::ctl::Control {
 public:
  std::vector<UINT> keys;

 protected:
  bool TakesFocusOnClick() const override { return true; }
  void OnKeyDown(UINT vk, UINT, UINT) override { keys.push_back(vk); }
};

bool Until(const std::function<bool()>& done) { return plat::Application::ProcessEventsUntil(done, kLimitMs); }

bool ActiveOnScreen(const plat::Window& w) {
  const QWidget* top = plat::WidgetOf(w.Handle())->window();
  return pntest::ActiveScreenWindow() == static_cast<std::uint32_t>(top->internalWinId());
}

TEST(PopupKeysTest, ThePopupOverAnIconLeavesTheKeysWithTheWindowUnderIt) {
  PN_REQUIRE_DISPLAY();
  KeyWindow owner;
  ASSERT_TRUE(owner.CreateEx(0, "owner", WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400}, 0, 0));
  plat::WidgetOf(owner.Handle())->window()->activateWindow();
  ASSERT_TRUE(Until([&] { return ActiveOnScreen(owner); })) << "the window did not become active";
  owner.SetFocus();
  ASSERT_TRUE(Until([&] { return plat::GetFocus() == owner.Handle(); }));

  PopupSources sources;
  sources.memberText = "家族 (120m)"_sj;
  UpdatePopupWindow(owner.Handle(), POINT{50, 50}, sources);
  const HWND popup = PopupWindowHandle();
  ASSERT_NE(popup, 0u);
  // On the screen: the manager has mapped it.
  const std::uint32_t popupId = static_cast<std::uint32_t>(plat::WidgetOf(popup)->window()->internalWinId());
  ASSERT_TRUE(Until([&] {
    for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
      if (w.id == popupId) return true;
    return false;
  })) << "the pop-up did not show";
  // Time for the manager to hand the pop-up the focus, were it to take it.
  plat::Application::ProcessEventsUntil([] { return false; }, 1000);
  EXPECT_TRUE(ActiveOnScreen(owner)) << "the pop-up took the activation";
  EXPECT_EQ(plat::GetFocus(), owner.Handle());
  ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(), {"key", "--clearmodifiers", "Down"}));
  EXPECT_TRUE(Until([&] { return !owner.keys.empty(); })) << "the key did not reach the window under the pop-up";
  if (!owner.keys.empty()) {
    EXPECT_EQ(owner.keys.front(), VK_DOWN);
  }
  DeletePopupWindow();
  owner.Destroy();
}

}  // namespace
