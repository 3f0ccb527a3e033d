// The program's web pages in its own preview windows, with the web engine
// the browser palette uses: the web-page button and the start page open
// the service's page in a new detail preview window of the program (not
// in the desktop's browser), and a link of the page is followed there.
// Skipped (with the reason) when the build has no web engine. The
// program's sanitizer options for the engine are set beside the browser
// palette's web test, which joins the same program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "platform/window/input.h"
#include "platform/registry/registry.h"
#include "app/frame/bootup_dlg.h"
#include "platform/controls/browser_view.h"
#include "platform/shell/shell.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/service/web_page_service.h"
#include "tests/support/gui_environment.h"

namespace frametest {
namespace {

class ProgramWebTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The engine's own sandbox cannot start for the root user of a test
    // machine, and there is no GPU offscreen.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage", 0);
    ProgramTest::SetUp();
    if (!plat::ctl::CreateBrowserView(plat::ctl::BrowserEngine::Web))
      GTEST_SKIP() << "this build has no web engine (Qt WebEngine was not found)";
  }

  // The preview windows open now.
  const std::vector<std::unique_ptr<CDetailPreviewDlg>>& Previews() {
    return app_->MainFrame()->MapView().DetailPreviews();
  }
  // Runs the loop until the last preview window shows the text, within a
  // bound fit for a loaded machine.
  bool LastPreviewShows(const std::string& text) {
    return plat::Application::ProcessEventsUntil(
        [&] {
          return !Previews().empty() &&
                 Previews().back()->Browser()->PlainText().find(text) != std::string::npos;
        },
        60000);
  }
};

// The web-page button (action 47) and the start page at start-up both post
// the frame its browser message with the page: each opens a new preview
// window of the program on the service's page, never the desktop's browser,
// and a link of the page is followed in its window.
TEST_F(ProgramWebTest, TheWebPageOpensInANewPreviewWindowOfTheProgram) {
  CMainFrame& frame = Start(false);
  plat::shell::RecordingOpener opener;
  ASSERT_TRUE(Previews().empty());
  const std::string address = webPages_->StartUrl() + "?first";
  for (std::size_t n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    frame.SendMessage(VornNetForPC_ExecuteBrowser, reinterpret_cast<WPARAM>(address.c_str()), 0);
    ASSERT_TRUE(LastPreviewShows(testservice::WebPageService::kStartHeading));
    ASSERT_EQ(Previews().size(), n);
    CDetailPreviewDlg& preview = *Previews().back();
    EXPECT_EQ(preview.Engine(), plat::ctl::BrowserEngine::Web);
    EXPECT_TRUE(preview.IsVisible());
    EXPECT_EQ(preview.Browser()->Location(), address);
  }
  // The start page's script clicks its link to the boot-up page: followed
  // in the same window.
  ASSERT_TRUE(Previews().back()->Navigate(webPages_->StartUrl() + "?moveon"));
  ASSERT_TRUE(LastPreviewShows(testservice::WebPageService::kBootupHeading));
  EXPECT_EQ(Previews().size(), 2u);
  EXPECT_EQ(Previews().back()->Browser()->Location(), webPages_->BootupUrl());
  EXPECT_TRUE(opener.Urls().empty()) << opener.Urls().front();
}

// The boot-up notice shows before the start page opens in its preview
// window: the notice, waiting for its answer, keeps the keys above the page.
TEST_F(ProgramWebTest, TheBootUpNoticeStaysAboveTheStartPage) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Message.ini", "[Bootup]\r\ntitle=T1\r\nmessage1=first\r\nmessage2=second\r\n"));
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetDword("BootupFlag", 0));
  key.reset();
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(LastPreviewShows(testservice::WebPageService::kStartHeading));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.BootupDialog() != nullptr && frame.BootupDialog()->IsWindowVisible(); }, 60000));
  plat::Application::ProcessPendingEvents();
  const HWND notice = frame.BootupDialog()->Handle();
  HWND focus = plat::GetFocus();
  while (focus != 0 && focus != notice) focus = plat::ctl::GetParent(focus);
  EXPECT_EQ(focus, notice) << "the keys are not with the notice";
}

}  // namespace
}  // namespace frametest
