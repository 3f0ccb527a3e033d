// The about box's texts and the staff roll's scrolling credits.
#include "app/frame/about_dlg.h"

#include <gtest/gtest.h>

#include "app/data/program_icons.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/app_frame_test.h"
#include "tests/support/text_fit.h"

using namespace plat::literals;

namespace frametest {
namespace {

// Runs the about box and the staff roll as real dialogs owned by the main frame of a started
// application, and checks their texts, the icon's pixels and the scrolling. Start() brings the
// application up with the login cancelled and keeps it in app_, which the base class ends at
// TearDown. Tests that need other files in the sandbox write them before Start().
class AboutDlgTest : public AppFrameTest {
 protected:
  // Call this once per test: a second call would replace app_ without the ExitInstance that
  // TearDown gives it.
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    return *app_->MainFrame();
  }
  // ASSERT macros need a void function, so a missing control is reported by EXPECT and the null
  // check then returns an empty text.
  std::string AboutVersionLine() {
    CMainFrame& frame = Start();
    CAboutDlg about(frame.Handle(), app_->Settings().GetVersionText());
    EXPECT_TRUE(about.Create());
    const auto* name = about.GetDlgItemControl(kAboutProductName);
    const auto* version = about.GetDlgItemControl(kAboutVersion);
    EXPECT_TRUE(name != nullptr && version != nullptr);
    if (name == nullptr || version == nullptr) return {};
    EXPECT_EQ(name->GetWindowText(), "ペルマロNAVI(PC)"_sj);
    return version->GetWindowText();
  }
};

TEST_F(AboutDlgTest, TheAboutBoxShowsTheDisplayVersion) { EXPECT_EQ(AboutVersionLine(), "Version 6.14"); }

TEST_F(AboutDlgTest, TheAboutBoxShowsItsTextsWhole) {
  CMainFrame& frame = Start();
  CAboutDlg about(frame.Handle(), app_->Settings().GetVersionText());
  ASSERT_TRUE(about.Create());
  const auto cuts = pntest::FindCutTexts(about.Handle());
  EXPECT_TRUE(cuts.empty()) << pntest::Describe(cuts);
}

// The program icon is painted where the hidden icon control stands.
TEST_F(AboutDlgTest, TheAboutBoxPaintsTheProgramIcon) {
  std::string error;
  ASSERT_TRUE(pndata::WriteProgramIcons(sandbox_->Path("Bin"), &error)) << error;
  CMainFrame& frame = Start();
  CAboutDlg about(frame.Handle(), app_->Settings().GetVersionText());
  ASSERT_TRUE(about.Create());
  const auto* place = about.GetDlgItemControl(kAboutIcon);
  ASSERT_NE(place, nullptr);
  EXPECT_FALSE(place->IsWindowVisible());
  const RECT at = place->WindowRect();
  // WindowRect is in screen coordinates, while the pixels below are read in client coordinates.
  const POINT topLeft = about.ScreenToClient(POINT{at.left, at.top});
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(about.Handle(), &image));
  // The dialog's background just left of the place; the icon's 32 x 32
  // pixels from the place's top-left corner.
  const COLORREF background = image.Pixel(topLeft.x - 3, topLeft.y + 16);
  int drawn = 0;
  for (int y = topLeft.y; y < topLeft.y + 32 && y < image.height; ++y)
    for (int x = topLeft.x; x < topLeft.x + 32 && x < image.width; ++x) drawn += image.Pixel(x, y) != background ? 1 : 0;
  // More than 256 of the 1024 pixels must differ from the background, which leaves room for
  // transparent parts of the icon.
  EXPECT_GT(drawn, 32 * 32 / 4);
}

TEST_F(AboutDlgTest, AnIniWithoutAVersionShowsTheDefault) {
  std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");
  // Each key is erased with its line end, so no blank line stays behind; a key not found fails the
  // test instead of leaving the ini unchanged.
  for (const char* key : {"ver=6.1.4\r\n", "DispVersion=6.14\r\n"}) {
    const std::size_t at = ini.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    ini.erase(at, std::string_view(key).size());
  }
  ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  EXPECT_EQ(AboutVersionLine(), "Version ?.?.?");
}

TEST_F(AboutDlgTest, TheCreditsRiseAPixelATickAndStopAtTheMiddle) {
  CStaffRollDlg roll(Start().Handle());
  ASSERT_TRUE(roll.Create());
  EXPECT_EQ(roll.GetWindowText(), "スタッフ"_sj);
  EXPECT_EQ(roll.Credits().GetWindowText(), "スタッフ1 \nスタッフ2\nスタッフ3\nスタッフ4 \nスタッフ5 \nスタッフ6"_sj);
  const RECT client = roll.GetClientRect(), window = roll.WindowRect();
  // One line height for each of the six lines in the text above.
  const int height = 6 * CStaffRollDlg::kLineHeight;
  ASSERT_EQ(roll.CreditsTop(), client.bottom);
  ASSERT_TRUE(roll.IsRolling());
  // The last line reaches half the window's height after this many ticks.
  const int ticks = client.bottom + height - (window.bottom - window.top) / 2;
  ASSERT_GT(ticks, 0);
  // Sending the timer message directly makes the number of ticks exact; the loop stops one short
  // to catch a roll that ends early.
  for (int i = 0; i < ticks - 1; ++i) roll.SendMessage(WM_TIMER, CStaffRollDlg::kTimerId, 0);
  EXPECT_TRUE(roll.IsRolling());
  EXPECT_EQ(roll.CreditsTop(), client.bottom - (ticks - 1));
  roll.SendMessage(WM_TIMER, CStaffRollDlg::kTimerId, 0);
  EXPECT_FALSE(roll.IsRolling());
  const int stopped = roll.CreditsTop();
  // A late tick after the stop must not move the credits.
  roll.SendMessage(WM_TIMER, CStaffRollDlg::kTimerId, 0);
  EXPECT_EQ(roll.CreditsTop(), stopped);
  const RECT at = roll.Credits().WindowRect();
  const POINT topLeft = roll.ScreenToClient(POINT{at.left, at.top});
  EXPECT_EQ(topLeft.x, 100);
  EXPECT_EQ(topLeft.y, stopped);
}

}  // namespace
}  // namespace frametest
