// The main frame's side of the settings: the skin change between two
// installed skins, the settings written at the close and the start of a
// downloaded installer.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "app/frame/tool_buttons.h"
#include "app/ui/skin/skin_data.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/app_frame_test.h"

using namespace plat::literals;

namespace frametest {
namespace {

using FrameSettingsTest = OfflineFrameTest;

TEST_F(FrameSettingsTest, SkinChangesBetweenTwoInstalledSkinsAndAFailedLoadKeepsTheCurrentOne) {
  namespace sfs = std::filesystem;
  sfs::copy(PN_SKIN_FIXTURE_DIR, sfs::path(sandbox_->Path("Skin/Simple")), sfs::copy_options::recursive);
  CMainFrame& frame = Start();
  CSettingInfo& settings = app_->Settings();
  ASSERT_EQ(settings.GetSkinName(), "Simple");  // the install's configured skin
  const std::string standard = "標準"_sj;

  EXPECT_FALSE(frame.ChangeSkin("Missing"));
  EXPECT_EQ(settings.GetSkinName(), "Simple");
  EXPECT_NE(app_->Skin().GetFrameRect().right, 0);  // the current skin is loaded again

  // Buttons the program has disabled (as the online ones offline) come up
  // disabled in the new skin too, not usable.
  std::vector<int> disabled;
  ASSERT_TRUE(frame.GetToolButtonsByState(toolbutton::kNormal, &disabled));
  ASSERT_FALSE(disabled.empty());
  for (const int id : disabled) frame.EnableToolButton(id, 0);
  ASSERT_TRUE(frame.ChangeSkin(standard));
  EXPECT_EQ(settings.GetSkinName(), standard);
  int found = 0;
  for (const int id : disabled) {
    const tagSSKINBUTTON* button = frame.FindToolButton(id);
    if (button == nullptr) continue;
    ++found;
    EXPECT_EQ(button->state, toolbutton::kDisabled) << "action " << id;
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(frame.GetStyle() & WS_CAPTION, WS_CAPTION);  // a "標準" skin keeps the standard caption
  EXPECT_EQ(app_->CustomFrame(), 0);
  EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_ChangeSkin));  // the frame lays itself out anew

  ASSERT_TRUE(frame.ChangeSkin("Simple"));
  EXPECT_EQ(frame.GetStyle() & WS_CAPTION, 0u);
  EXPECT_EQ(app_->CustomFrame(), 1);
}

TEST_F(FrameSettingsTest, OnlyAVerifiedInstallerIsStarted) {
  CMainFrame& frame = Start();
  UpdateCheckOutcome outcome;
  outcome.result = IDOK;
  outcome.installChosen = 1;
  outcome.downloadFile = "/tmp/setup.bin";
  EXPECT_FALSE(frame.StartDownloadedInstaller(outcome));
  EXPECT_TRUE(links_.calls.empty());
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_EQ(ShownTexts()[0], "ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sj);

  outcome.verified = 1;
  EXPECT_TRUE(frame.StartDownloadedInstaller(outcome));
  EXPECT_EQ(links_.calls, std::vector<std::string>{"shell:/tmp/setup.bin"});
}

TEST_F(FrameSettingsTest, TheCloseWritesTheSettingsKeptInMemory) {
  CMainFrame& frame = Start();
  CRegistryInfo& reg = app_->Settings().Registry();
  reg.SetSettingFlag(reg.Values().settingFlag | 0x40000);
  frame.SaveSettingsAtClose();
  const auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key.has_value());
  std::uint32_t stored = 0;
  ASSERT_TRUE(key->QueryDword("SettingFlag", stored));
  EXPECT_NE(stored & 0x40000u, 0u);
}

}  // namespace
}  // namespace frametest
