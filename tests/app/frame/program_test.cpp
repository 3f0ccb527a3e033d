// The program as it runs, with every module joined by its own links: the
// online and offline states of the buttons, and the keys that end the map's
// modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "app/common/setting_texts.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/virtual_keys.h"

#include "app/frame/one_click_bar.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/settings_lock_holder.h"
#include "app/favorites/groups/radar_wnd.h"
#include "app/ui/controls/icon_painter.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kNormal = 0, kDisabled = 3;

// The frame's buttons of the online functions: the position exchange and
// the sync (33, 34), the web page (47), the browser palette (53) and the
// add-on page (54, which has no page before the program sets one).
TEST_F(ProgramTest, AnOfflineStartDisablesTheOnlineButtons) {
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.onlineFlag, 0);
  for (int action : {33, 34, 54}) EXPECT_EQ(ButtonState(action), kDisabled) << action;
}

// The two halves of the communication button, each a click of its own: the
// logout answer of going offline arrives in between.
TEST_F(ProgramTest, GoingOfflineAndOnlineSwitchTheOnlineButtons) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  for (int action : {33, 34, 47, 53}) EXPECT_EQ(ButtonState(action), kNormal) << action;

  frame.GoOffline();
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 0);
  for (int action : {33, 34, 47, 53, 54}) EXPECT_EQ(ButtonState(action), kDisabled) << action;

  frame.GoOnline();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  for (int action : {33, 34, 47, 53}) EXPECT_EQ(ButtonState(action), kNormal) << action;
  EXPECT_EQ(ButtonState(54), kDisabled);
}

// How many messages the program's own message box (with its warning icon,
// not a plain box of the desktop) showed that begin with lead and name path.
int TimesToldInOwnBox(const std::vector<Shown>& shown, std::string_view lead, const std::string& path) {
  return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const Shown& s) {
    return s.text.rfind(std::string(lead.substr(0, 30)), 0) == 0 && s.text.find(path) != std::string::npos &&
           (s.type & 0x70) == MB_ICONEXCLAMATION;
  }));
}

// The user's settings file of random bytes: the start says once that it was
// kept aside, naming the copy, which holds the bytes as they were; the
// file is whole again and nothing more is said or kept.
TEST_F(ProgramTest, ADamagedSettingsFileIsKeptAsideAndToldAtTheStart) {
  std::string random(4096, '\0');
  unsigned seed = 11;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  ASSERT_TRUE(sandbox_->WriteFile("Registry/user.reg", random));
  Start(false);
  const std::string kept = sandbox_->Path("Registry/user.reg.damaged");
  auto tellsKept = [&](const std::string& text) {
    return text.rfind(std::string(kSettingsKeptAside.substr(0, 30)), 0) == 0 &&
           text.find(plat::fs::FromNative(kept)) != std::string::npos;
  };
  const std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), tellsKept), 1) << testing::PrintToString(texts);
  EXPECT_EQ(TimesToldInOwnBox(shown_, kSettingsKeptAside, plat::fs::FromNative(kept)), 1);
  EXPECT_EQ(sandbox_->ReadFile("Registry/user.reg.damaged"), random);

  shown_.clear();
  EXPECT_TRUE(app_->Settings().Registry().SaveBootupFlag(1));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(shown_.empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(sandbox_->ReadFile("Registry/user.reg").rfind("PelmaroNavi Registry 1", 0), 0u);
  EXPECT_FALSE(plat::fs::Exists(sandbox_->Path("Registry/user.reg.damaged2")));
}

// A damaged settings file that cannot be kept aside (every name for a kept
// file taken) is told once at the start, naming it, in the program's own
// message box, and is left byte for byte; a settings write that fails (a
// full disk) is told once for the run with the file's path. Neither is
// told again by the writes that follow.
TEST_F(ProgramTest, SettingsThatCannotBeSavedAreToldOnce) {
  const std::string file = sandbox_->Path("Registry/user.reg");
  const std::string path = plat::fs::FromNative(file);
  struct Case {
    const char* name;
    bool damaged;
    std::string_view told;
  };
  for (const Case& c : {Case{"a full disk", false, kSettingsWriteFailed},
                        Case{"a damaged file that cannot be kept aside", true, kSettingsUnkept}}) {
    SCOPED_TRACE(c.name);
    std::string damaged;
    const auto prepare = [&] {
      damaged = sandbox_->ReadFile("Registry/user.reg") + "garbage\n";
      if (c.damaged) {
        ASSERT_TRUE(sandbox_->WriteFile("Registry/user.reg", damaged));
        for (int n = 1; n < 1000; ++n)
          ASSERT_TRUE(sandbox_->WriteFile("Registry/user.reg.damaged" + (n == 1 ? std::string() : std::to_string(n)), "x"));
      }
      shown_.clear();
    };
    if (app_ == nullptr) {
      prepare();
      Start(false);
    } else {
      Restart(prepare);
    }
    if (!c.damaged) plat::fs::SetFullDiskForTest(plat::fs::DirName(path));
    for (const std::uint32_t flag : {7u, 8u}) {
      EXPECT_FALSE(app_->Settings().Registry().SaveBootupFlag(flag));
      plat::Application::ProcessPendingEvents();
    }
    plat::fs::SetFullDiskForTest("");
    EXPECT_EQ(TimesToldInOwnBox(shown_, c.told, path), 1) << testing::PrintToString(ShownTexts());
    const std::vector<std::string> texts = ShownTexts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(path) != std::string::npos; }), 1)
        << testing::PrintToString(texts);
    if (c.damaged) EXPECT_EQ(sandbox_->ReadFile("Registry/user.reg"), damaged);
  }
}

// Another program holding the settings file's lock (stopped in a debugger,
// say) holds a settings write up for the limit only, and the running
// program says why the setting was not saved. Later writes, the close's
// among them, do not wait the limit again while the lock is held (the
// holder lets go after a minute at most, far within the limit set then);
// what the close could not save is told once more, at the close.
TEST_F(ProgramTest, ASettingsWriteHeldUpByAnotherProgramIsTold) {
  Start(false);
  SettingsLockHolder holder(sandbox_->Path("Registry/user.reg.lock"));
  ASSERT_TRUE(holder.Held());
  plat::reg::SetHiveLockWaitForTest(std::chrono::milliseconds(300));
  shown_.clear();
  // The cursor the program shows when its wait begins, and after it.
  std::vector<HCURSOR> cursors;
  const auto program = std::make_shared<plat::reg::HiveLockWaitListener>(plat::reg::SetHiveLockWaitListener({}));
  ASSERT_TRUE(*program) << "a settings write waits without a wait cursor";
  plat::reg::SetHiveLockWaitListener([&cursors, program](bool waiting) {
    (*program)(waiting);
    cursors.push_back(plat::GetCursor());
  });
  const HCURSOR before = plat::GetCursor();
  EXPECT_FALSE(app_->Settings().Registry().SaveBootupFlag(7));  // a changed value: a write
  plat::reg::SetHiveLockWaitListener(*program);
  EXPECT_EQ(cursors, (std::vector<HCURSOR>{plat::LoadStandardCursor(IDC_WAIT), before}));
  auto toldBusy = [&] {
    int told = 0;
    for (const std::string& text : ShownTexts())
      if (text.find(plat::fs::FromNative(sandbox_->Path("Registry/user.reg"))) != std::string::npos &&
          text.rfind(std::string(kSettingsBusy.substr(0, 30)), 0) == 0)
        ++told;
    return told;
  };
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return toldBusy() > 0; }, 60000))
      << testing::PrintToString(ShownTexts());
  EXPECT_EQ(toldBusy(), 1);

  plat::reg::SetHiveLockWaitForTest(std::chrono::minutes(10));
  shown_.clear();
  EXPECT_FALSE(app_->Settings().Registry().SaveBootupFlag(9));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(toldBusy(), 0);  // told already
  const HWND frame = app_->MainFrame()->Handle();
  CloseProgram(app_.get());
  EXPECT_FALSE(plat::IsWindow(frame));
  EXPECT_EQ(toldBusy(), 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(holder.Held());  // the close did not outwait the holder

  plat::reg::SetHiveLockWaitForTest(std::chrono::milliseconds(0));
  holder.Release();
  EXPECT_TRUE(app_->Settings().Registry().SaveBootupFlag(8));
}

// Settings that cannot be written at the start (another program holds the
// file's lock) are told, and the login goes on: the program comes up
// online, and switched offline and online again it is online once more.
TEST_F(ProgramTest, AnOnlineStartWithTheSettingsHeldElsewhereGoesOnline) {
  SettingsLockHolder holder(sandbox_->Path("Registry/user.reg.lock"));
  ASSERT_TRUE(holder.Held());
  plat::reg::SetHiveLockWaitForTest(std::chrono::milliseconds(300));
  CMainFrame& frame = Start(true);
  auto toldBusy = [&] {
    int told = 0;
    for (const std::string& text : ShownTexts()) told += text.rfind(std::string(kSettingsBusy.substr(0, 30)), 0) == 0;
    return told;
  };
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return toldBusy() > 0; }, 60000));
  EXPECT_EQ(toldBusy(), 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_NE(frame.netStatus, 1);  // online, or fetching the map
  ClickSwitchHalf(frame, 2);
  EXPECT_EQ(frame.onlineFlag, 0) << testing::PrintToString(ShownTexts());
  ClickSwitchHalf(frame, 1);
  EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_NE(frame.netStatus, 1);  // online, or fetching the map
  plat::reg::SetHiveLockWaitForTest(std::chrono::milliseconds(0));
}

// The connection band's scale table is the map's: on the slower line the
// map changes to road maps ("i") at 1:20,000 already, where the faster
// line's table still shows city maps there.
TEST_F(ProgramTest, TheConnectionBandChoosesTheMapsScaleTable) {
  plat::reg::RegKey user = *plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(user.SetDword("BandIndex", 0));
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.MapView().Vistrel().GetMapType(20000.0), 'i' - 'a');
  EXPECT_EQ(frame.MapView().Vistrel().GetMapType(50000.0), 'j' - 'a');
}

// A band whose scale table the install lacks leaves the map on its start-up
// table, and the start says which file it could not read.
TEST_F(ProgramTest, AMissingScaleTableOfTheBandIsTold) {
  plat::reg::RegKey user = *plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(user.SetDword("BandIndex", 1));
  ASSERT_TRUE(plat::fs::RemoveFile(sandbox_->Path("Bin/Scale01.inf")));
  Start(true);
  const std::string told = app_->Settings().GetScaleFilePath(1) + "の読み込みに失敗しました"_sj;
  const std::vector<std::string> shown = ShownTexts();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), told), 1) << testing::PrintToString(shown);
}

// Escape while a memo is being written ends the writing, over the map and
// over the one-click bar alike.
TEST_F(ProgramTest, EscapeEndsMemoWriting) {
  CMainFrame& frame = Start(false);
  ASSERT_NE(frame.OneClickBar(), nullptr);
  for (HWND where : {frame.MapView().Handle(), frame.OneClickBar()->Handle()}) {
    frame.RunOneClickButton(11, "", "");
    ASSERT_NE(frame.MapView().GetFavoriteMode() & favourite_mode::kMemo, 0);
    PressKey(where, VK_ESCAPE);
    EXPECT_EQ(frame.MapView().GetFavoriteMode(), 0) << (where == frame.MapView().Handle() ? "map" : "one-click bar");
  }
}

// The program's start builds the genre icons of its "Image" folder and
// installs the painter every list, tree and the radar draw with: a
// favourite's genre icon (code 1101, the set's second cell) comes out in the
// cell's colour, at full size and at the lists' 0.9.
TEST_F(ProgramTest, TheListsDrawTheProgramsGenreIcons) {
  Start(false);
  const uint32_t rgb = vistrel::tools::GenreCellColour(2);
  const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  for (double scale : {1.0, 0.9}) {
    plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(40, 40);
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    dc->SelectBitmap(bitmap);
    EXPECT_EQ(GetIconPainter().DrawIcon(dc.get(), 20, 20, 1101, scale, scale), 1) << scale;
    EXPECT_EQ(dc->GetPixel(20, 20), colour) << scale;
    EXPECT_EQ(GetIconPainter().DrawIcon(dc.get(), 20, 20, 999999, scale, scale), 0) << scale;
  }
}

// The sprite sheets come from the program's numbered pictures: the radar's
// figure of the user (cell 0, red) and of another member (yellow) over a
// white ground that shows through around them.
TEST_F(ProgramTest, TheRadarDrawsItsMemberFigures) {
  Start(false);
  plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(40, 20);
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(bitmap);
  dc->FillRect(RECT{0, 0, 40, 20}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
  ASSERT_EQ(GetIconPainter().DrawSprite(dc.get(), kRadarMemberSheet, 0, 0, 0), 1);
  ASSERT_EQ(GetIconPainter().DrawSprite(dc.get(), kRadarMemberSheet, 3, 20, 0), 1);
  EXPECT_EQ(dc->GetPixel(8, 12), RGB(230, 30, 30));
  EXPECT_EQ(dc->GetPixel(28, 12), RGB(250, 210, 30));
  EXPECT_EQ(dc->GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetIconPainter().DrawSprite(dc.get(), kRadarMemberSheet, 8, 0, 0), 0);
}

}  // namespace
}  // namespace frametest
