// The program's boot-up notice: shown once, it ticks the display settings'
// start-up box, so that the following starts open the browser palette on
// the program ini's Button2 page in its place.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/registry_key.h"
#include "app/frame/bootup_dlg.h"
#include "app/frame/news_list_dlg.h"
#include "app/frame/links/setting_links.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "platform/dialog/dialog.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/window/message_loop.h"
#include "app/common/registered_messages.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/gui_environment.h"

namespace frametest {
namespace {

constexpr int kBootupSettingsAction = 4;
constexpr int kBootupBrowserAction = 53;
constexpr std::uint32_t kStartBrowserBit = 0x100000;

class ProgramBootupTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Button2 names the page of the skin's browser button, and a notice is waiting.
    std::string ini;
    ASSERT_TRUE(plat::fs::ReadFile(sandbox_->Path("Bin/PelmaroNavi.ini"), ini));
    const std::string old = "Button2=button2.ini.example";
    const std::size_t at = ini.find(old);
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, old.size(), "Button2=" + webPages_->StartUrl() + "?uid=&lon=&lat=");
    ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Message.ini", "[Bootup]\r\ntitle=T1\r\nmessage1=first\r\nmessage2=second\r\n"));
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(key && key->SetDword("BootupFlag", 0) && key->SetDword("SettingFlag", 0x1f));
  }

  std::uint32_t Stored(const char* name) {
    std::uint32_t value = 0;
    auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    EXPECT_TRUE(key && key->QueryDword(name, value)) << name;
    return value;
  }

  // Answers the notice with "いいえ" once it shows, and waits until it is gone.
  void AnswerTheNotice(CMainFrame& frame) {
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return frame.BootupDialog() != nullptr && frame.BootupDialog()->IsWindowVisible(); }, 60000));
    const HWND notice = frame.BootupDialog()->Handle();
    frame.BootupDialog()->GetDlgItemControl(IDCANCEL)->SendMessage(BM_CLICK, 0, 0);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(notice); }, 60000));
  }
};

// The settings palette never opened: the box is kept with the other
// settings, and the next start shows no notice but the Button2 page.
TEST_F(ProgramBootupTest, TheNoticeIsShownOnceAndTheNextStartOpensTheBrowserPalette) {
  CMainFrame& first = Start(false);
  ASSERT_NO_FATAL_FAILURE(AnswerTheNotice(first));
  EXPECT_NE(first.FindToolButton(kBootupBrowserAction)->state, toolbutton::kChecked);
  ASSERT_NO_FATAL_FAILURE(Restart());
  EXPECT_EQ(Stored("BootupFlag"), 1u);
  EXPECT_EQ(Stored("SettingFlag") & kStartBrowserBit, kStartBrowserBit);

  CMainFrame& next = *app_->MainFrame();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return next.FindToolButton(kBootupBrowserAction)->state == toolbutton::kChecked; }, 60000))
      << "the browser palette did not open at the second start";
  EXPECT_EQ(next.BootupDialog(), nullptr);
  EXPECT_TRUE(next.MapView().IsCmdWindowShown());
}

// The notice closed by its window's close (as Alt+F4 closes it) is
// answered いいえ, as Escape answers it: the second notice shows, and the
// notice goes.
TEST_F(ProgramBootupTest, TheNoticesWindowCloseAnswersNo) {
  std::vector<std::string> shown;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    if (auto* content = dynamic_cast<CNewsContentDlg*>(&d)) shown.push_back(content->Text());
    return IDCANCEL;
  });
  CMainFrame& frame = Start(false);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.BootupDialog() != nullptr && frame.BootupDialog()->IsWindowVisible(); }, 60000));
  const HWND notice = frame.BootupDialog()->Handle();
  plat::PostMessage(notice, WM_CLOSE, 0, 0);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(notice); }, 60000));
  EXPECT_EQ(shown, std::vector<std::string>{"second"});
}

// With the display settings page open, its box is ticked where the user sees it.
TEST_F(ProgramBootupTest, AnOpenSettingsPageShowsItsStartUpBoxTicked) {
  CMainFrame& frame = Start(false);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.BootupDialog() != nullptr; }, 60000));
  frame.RunToolButton(kBootupSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  // The notice again, now that the page exists.
  app_->Settings().Registry().SaveBootupFlag(0);
  app_->Settings().Registry().Read();
  frame.SendMessage(VornNetForPC_BootupDialog, 0, 0);
  EXPECT_EQ(settings->Display().Check(setting_ids::kNews).GetCheck(), 1);
  ASSERT_NO_FATAL_FAILURE(AnswerTheNotice(frame));
  CloseProgram(app_.get());
  EXPECT_EQ(Stored("SettingFlag") & kStartBrowserBit, kStartBrowserBit);
}

}  // namespace
}  // namespace frametest
