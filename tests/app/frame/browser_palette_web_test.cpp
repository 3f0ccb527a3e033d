// The browser palette in the web engine against the service's web pages:
// a browser button opens the start page with the user id and the map
// centre filled in, the page's move to another web page is followed in the
// palette, and a second press of the button returns it to the blank page.
// Skipped (with the reason) when the build has no web engine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame/browser_palette.h"
#include "app/frame/navi_app.h"
#include "platform/controls/browser_view.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/service/web_page_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

// The engine's own code (built without the sanitizers) frees some objects
// through a base of another size, which AddressSanitizer reports as a
// type mismatch of new and delete; that check stays off in this program.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace frametest {
namespace {

class BrowserPaletteWebTest : public FrameTest {
 protected:
  void SetUp() override {
    // The engine's own sandbox cannot start for the root user of a test
    // machine, and there is no GPU offscreen.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage", 0);
    FrameTest::SetUp();
    if (!plat::ctl::CreateBrowserView(plat::ctl::BrowserEngine::Web))
      GTEST_SKIP() << "this build has no web engine (Qt WebEngine was not found)";
  }
  void TearDown() override {
    browser_.reset();
    if (app_) app_->ExitInstance();
    app_.reset();
    FrameTest::TearDown();
  }
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    browser_ = std::make_unique<CBrowserPaletteLinks>();
    return *app_->MainFrame();
  }
  // Runs the loop until the palette shows the text, within a bound fit for
  // a loaded machine.
  bool Shows(const std::string& text) {
    CBrowserPalette* palette = browser_->Palette(*app_->MainFrame());
    const bool r = plat::Application::ProcessEventsUntil(
        [&] { return palette->View()->PlainText().find(text) != std::string::npos; }, 60000);
    return r;
  }
  std::size_t RequestsOf(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  std::unique_ptr<CNaviApp> app_;
  std::unique_ptr<CBrowserPaletteLinks> browser_;
};

TEST_F(BrowserPaletteWebTest, OpensTheServicePageFollowsItOnAndClosesToTheBlankPage) {
  CMainFrame& frame = Start();
  const std::string user = app_->Settings().GetID();
  const std::string addon = webPages_->StartUrl() + "?moveon&uid=&lon=&lat=";
  browser_->Open(frame, 53, addon, 5);
  CBrowserPalette* palette = browser_->Palette(frame);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->Engine(), plat::ctl::BrowserEngine::Web);
  // The start page with the placeholders filled, then the boot-up page of
  // the link its script clicked, followed in the palette.
  ASSERT_TRUE(Shows(testservice::WebPageService::kBootupHeading));
  ASSERT_EQ(RequestsOf(testservice::WebPageService::kStartPath), 1u);
  for (const auto& r : service_.Requests()) {
    if (r.path == testservice::WebPageService::kStartPath)
      EXPECT_EQ(r.query, "moveon&uid=" + user + "&lon=0,0,0.000&lat=0,0,0.000");
  }
  EXPECT_EQ(RequestsOf(testservice::WebPageService::kBootupPath), 1u);
  EXPECT_EQ(palette->Address(), webPages_->BootupUrl());
  EXPECT_EQ(palette->View()->Location(), webPages_->BootupUrl());
  EXPECT_EQ(browser_->pageShown, addon);

  // The same button closes it: the blank start page, no page shown.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(app_->Settings().GetBinPath() + kBrowserBlankPage,
                                        "<html><body><p>BLANKPAGE</p></body></html>"));
  browser_->Open(frame, 53, addon, 5);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  EXPECT_EQ(palette->Address(), app_->Settings().GetBinPath() + kBrowserBlankPage);
  EXPECT_TRUE(Shows("BLANKPAGE"));
}

}  // namespace
}  // namespace frametest
