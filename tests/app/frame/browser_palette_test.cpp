// The browser palette of the main frame: a browser button opens it on its
// page with the placeholders filled, the same button closes it back to the
// blank start page, another page of the same kind switches it, a pending
// address is used once, only web pages are shown, and the palette keeps
// the layout of its close button and page. The simple viewer stands in for
// the web engine.
#include "app/frame/browser_palette.h"

#include <gtest/gtest.h>

#include "app/frame/navi_app.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"
#include "tests/app/frame/app_frame_test.h"

namespace frametest {
namespace {

class BrowserPaletteTest : public AppFrameTest {
 protected:
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    browser_.SetEngine(plat::ctl::BrowserEngine::Simple);
    return *app_->MainFrame();
  }
  std::string Blank() const { return app_->Settings().GetBinPath() + kBrowserBlankPage; }

  CBrowserPaletteLinks browser_;
};

TEST_F(BrowserPaletteTest, TheButtonOpensSwitchesAndClosesThePalette) {
  CMainFrame& frame = Start();
  const std::string user = app_->Settings().GetID();
  const std::string first = "http://127.0.0.1:1/start?UID=&lon=&lat=";
  const std::string second = "https://127.0.0.1:1/boot";
  // Opened: the palette of the button's kind, its page with the user id
  // and the map centre filled in.
  browser_.Open(frame, 53, first, 5);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 53);
  EXPECT_EQ(browser_.pageShown, first);
  EXPECT_EQ(browser_.lastAddress, "http://127.0.0.1:1/start?UID=" + user + "&lon=0,0,0.000&lat=0,0,0.000");
  ASSERT_NE(browser_.Palette(frame), nullptr);
  EXPECT_EQ(browser_.Palette(frame)->Address(), browser_.lastAddress);
  // Another page of the same kind switches without closing.
  browser_.Open(frame, 53, second, 5);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 53);
  EXPECT_EQ(browser_.pageShown, second);
  EXPECT_EQ(browser_.Palette(frame)->Address(), second);
  // The button of the page shown closes it: the blank start page, no page.
  browser_.Open(frame, 53, second, 5);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  EXPECT_EQ(browser_.pageShown, "");
  EXPECT_EQ(browser_.Palette(frame)->Address(), Blank());
  // Reopen 0 closes it on any page of its kind.
  browser_.Open(frame, 54, first, 5);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 54);
  browser_.Open(frame, 54, second, 0);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  EXPECT_EQ(browser_.Palette(frame)->Address(), Blank());
}

TEST_F(BrowserPaletteTest, APendingAddressIsUsedOnceAndOnlyWebPagesAreShown) {
  CMainFrame& frame = Start();
  browser_.pendingAddress = "https://127.0.0.1:1/news";
  browser_.Open(frame, 53, "http://127.0.0.1:1/start", 5);
  EXPECT_EQ(browser_.pageShown, "http://127.0.0.1:1/start");  // the button's page decides the next press
  EXPECT_EQ(browser_.Palette(frame)->Address(), "https://127.0.0.1:1/news");
  EXPECT_EQ(browser_.pendingAddress, "");
  // A button whose address is no web page leaves the palette as it was.
  browser_.Open(frame, 54, "javascript:alert(1)", 5);
  EXPECT_EQ(browser_.Palette(frame)->Address(), "https://127.0.0.1:1/news");
  EXPECT_FALSE(browser_.Palette(frame)->Navigate("file:///etc/passwd"));
}

TEST_F(BrowserPaletteTest, TheCloseButtonAndThePageFollowTheSizeAndRightClicksAreSwallowed) {
  CMainFrame& frame = Start();
  CBrowserPalette* palette = browser_.Palette(frame);
  ASSERT_NE(palette, nullptr);
  palette->MoveWindow(RECT{0, 0, 200, 300});
  const RECT client = palette->GetClientRect();
  const auto* close = palette->GetDlgItemControl(kBrowserPaletteClose);
  ASSERT_NE(close, nullptr);
  const RECT c = close->WindowRect();
  const POINT closeAt = palette->ScreenToClient(POINT{c.left, c.top});
  EXPECT_EQ(c.right - c.left, 16);
  EXPECT_EQ(c.bottom - c.top, 16);
  EXPECT_EQ(closeAt.x + 16, client.right - 5);
  ASSERT_NE(palette->View(), nullptr);
  const RECT v = palette->View()->WindowRect();
  const POINT viewAt = palette->ScreenToClient(POINT{v.left, v.top});
  EXPECT_EQ(viewAt.x, 3);
  EXPECT_EQ(viewAt.y, closeAt.y + 16 + 3);
  EXPECT_EQ(v.right - v.left, client.right - 6);
  EXPECT_EQ(v.bottom - v.top, client.bottom - (closeAt.y + 16) - 6);
  EXPECT_EQ(palette->SendMessage(WM_RBUTTONDOWN, 0, 0), 0);
  EXPECT_EQ(palette->SendMessage(WM_RBUTTONUP, 0, 0), 0);
}

}  // namespace
}  // namespace frametest
