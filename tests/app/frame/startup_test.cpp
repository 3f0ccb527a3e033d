// The start-up of the application object and of the main frame, run
// against the local test service.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/common/registry_key.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

enum class Login { Ok, Cancelled, Refused, Unreachable };
enum class Update { Service, Cancelled, InstallChosen, ServiceEnded, OnlineRefused };

// One start-up run: the first two choices set up the login and the update check, the rest is what
// must come out. For a row with started false the online value is not compared, as there the frame
// is not looked at.
struct Scenario {
  const char* name;
  Login login;
  Update update;
  bool started;  // InitInstance's result
  int online;
  std::vector<std::string> shown;
  bool updateChecked;
  bool tableFromEnvironment;  // else from Service.dat (or not loaded: "")
  // "<service>" stands for the test service's own host, which the test fills in at run time. An
  // empty string means that the table has no host for service 1.
  std::string serviceHost;    // host of service 1 in the endpoint table
};

const std::string kOffline = "オフラインモードで起動します。"_sj;
const std::string kEnvMissing = "環境情報の読み込みに失敗しました。オフラインモードで起動します。"_sj;

class StartupTest : public FrameTest {};

TEST_F(StartupTest, ScenariosGiveTheOnlineFlagResultAndCalls) {
  // Rows whose login fails expect no update check: the start goes offline before it. The missing
  // environment answers still count as a login, but the table then comes from Service.dat, hence
  // the host svc.test.example.
  const Scenario scenarios[] = {
      {"login ok", Login::Ok, Update::Service, true, 1, {}, true, true, "<service>"},
      {"login cancelled", Login::Cancelled, Update::Service, true, 0, {kOffline}, false, false, ""},
      {"wrong password", Login::Refused, Update::Service, true, 0, {kOffline}, false, false, ""},
      {"server unreachable", Login::Unreachable, Update::Service, true, 0,
       {"サーバにアクセスできませんでした。"_sj + kOffline}, false, false, ""},
      {"environment answers missing", Login::Ok, Update::Cancelled, true, 0, {kEnvMissing}, true, false,
       "svc.test.example"},
      {"update offered and installed", Login::Ok, Update::InstallChosen, false, 1, {}, true, false, ""},
      {"service ended", Login::Ok, Update::ServiceEnded, false, 1, {}, true, false, ""},
      {"old version declined", Login::Ok, Update::OnlineRefused, true, 0, {}, true, false, ""},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Every row starts from a fresh install and fresh links, because the messages and recorded
    // calls below are compared as the result of this row alone.
    ResetInstall();
    links_ = RecordingLinks();
    login_.cancel = s.login == Login::Cancelled;
    // The account gets another password than the one the login sends, so the service itself
    // refuses it.
    if (s.login == Login::Refused) accounts_->AddAccount(kUser, "other");
    if (s.login == Login::Unreachable) UseServer("127.0.0.1:1");
    // The Service rows run the real check against the test service. The others take the outcome
    // set below, and Cancelled keeps the one that fresh links start with.
    links_.realUpdateCheck = s.update == Update::Service;
    if (s.update == Update::InstallChosen) links_.outcome = {IDOK, 1, 0, 1, "/dl/VORNUPDATE.EXE", 1};  // verified by the update check
    if (s.update == Update::ServiceEnded) links_.outcome = {IDCANCEL, 0, 1, 1, ""};
    if (s.update == Update::OnlineRefused) links_.outcome = {IDCANCEL, 0, 0, 0, ""};

    auto app = MakeApp("9 3");
    EXPECT_EQ(app->InitInstance(), s.started);
    EXPECT_EQ(ShownTexts(), s.shown);
    // Messages carry the exclamation icon; the environment message has the help button.
    for (const Shown& m : shown_) EXPECT_EQ(m.type, (m.text == kEnvMissing ? kMessageOkHelp : MB_OK) | MB_ICONEXCLAMATION);
    const bool checked = std::find(links_.calls.begin(), links_.calls.end(), "update-check") != links_.calls.end();
    EXPECT_EQ(checked, s.updateChecked);
    const std::string expectedHost = s.serviceHost == "<service>" ? accounts_->Host() : s.serviceHost;
    EXPECT_EQ(app->ServiceTable().GetServiceHost(1), expectedHost);
    if (s.update == Update::InstallChosen) {
      EXPECT_NE(std::find(links_.calls.begin(), links_.calls.end(), "shell:/dl/VORNUPDATE.EXE"), links_.calls.end());
    }
    if (s.started) {
      CMainFrame& frame = *app->MainFrame();
      EXPECT_EQ(frame.onlineFlag, s.online);
      // loggedIn follows the login and not the online flag: with missing environment answers or a
      // declined old version the user is logged in (1) while the program is offline (0).
      EXPECT_EQ(frame.loggedIn, s.login == Login::Ok ? 1 : 0);
      EXPECT_EQ(frame.GetWindowText(), std::string(kProductCaption));
      EXPECT_TRUE(frame.IsWindowVisible());
      EXPECT_TRUE(frame.MapView().IsVisible());
      // Online: the user id of the login is taken over; the news fetch starts.
      EXPECT_EQ(frame.GetUserID(), s.online ? kUser : "");
      const std::string news = s.online ? "news-online" : "news-offline";
      EXPECT_NE(std::find(links_.calls.begin(), links_.calls.end(), news), links_.calls.end());
      // An offline start must switch off both the online buttons and the new login, so both calls
      // have to be found.
      const bool offlineButtons =
          std::find(links_.calls.begin(), links_.calls.end(), "online-buttons-off") != links_.calls.end() &&
          std::find(links_.calls.begin(), links_.calls.end(), "relogin-off") != links_.calls.end();
      EXPECT_EQ(offlineButtons, s.online == 0);
      EXPECT_EQ(links_.commandLines, std::vector<std::string>{"9 3"});
      EXPECT_EQ(app->StartupComplete(), 1);
    }
    // This stands outside the started block because it concerns the stored settings: the service
    // table text must have been kept there exactly as the service sent it.
    if (s.tableFromEnvironment) {
      ASSERT_TRUE(app->Settings().GetServiceInfoCopy().has_value());
      EXPECT_EQ(*app->Settings().GetServiceInfoCopy(), accounts_->ServiceTableText());
    }
    app->ExitInstance();
  }
}

TEST_F(StartupTest, StandardSkinFrameDownloadFolderAndCacheFolder) {
  const std::string download = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Temp), "VORN_DOWNLOAD");
  // A nested folder with a file in it, so that the start has to remove the download folder with
  // all its contents, not just an empty one.
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::Join(download, "part")));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(download, "part/VORNUPDATE.EXE"), "x"));
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetString("CachePath", ""));  // no cache folder configured
  // The key is closed before the application object is made, so the start reads the setting
  // through a key of its own.
  key.reset();
  // A cancelled login still starts the program, offline, which is all that the checks of skin and
  // folders need.
  login_.cancel = true;
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  EXPECT_FALSE(plat::fs::Exists(download));
  EXPECT_EQ(app->CustomFrame(), 0);
  EXPECT_EQ(app->Settings().GetSkinName(), "標準"_sj);
  EXPECT_EQ(app->Settings().GetCachePath(), plat::fs::RootFolder(plat::fs::Root::Temp));
  // The standard frame: a sizing border and a caption.
  EXPECT_NE(app->MainFrame()->GetStyle() & WS_THICKFRAME, 0u);
  EXPECT_NE(app->MainFrame()->GetStyle() & WS_CAPTION, 0u);
  app->ExitInstance();
}

TEST_F(StartupTest, SkinChoiceFallsBackToTheDefaultThenTheFirstSkin) {
  namespace sfs = std::filesystem;
  const sfs::path skins = sandbox_->Path("Skin");
  // The standard skin stays installed in every row, yet it is not the fallback. With Aqua
  // installed and Gone configured, neither Gone nor the ini's default Cool Black is found, and
  // Aqua is taken. customFrame is 0 for the standard skin and 1 for the others.
  struct Case {
    std::vector<std::string> installed;  // besides 標準
    std::string configured;
    std::string chosen;
    int customFrame;
  };
  const Case cases[] = {
      {{"Cool Black"}, "", "Cool Black", 1},          // empty: the ini's default
      {{"Cool Black"}, "Gone", "Cool Black", 1},      // not installed: the default
      {{"Aqua"}, "Gone", "Aqua", 1},                  // no default: the first listed
      {{"Aqua", "Zinc"}, "Zinc", "Zinc", 1},          // installed: kept
      {{}, "標準"_sj, "標準"_sj, 0},
  };
  login_.cancel = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Skins copied by the row before are removed, or they would be found again and change the
    // choice. The standard folder is kept.
    for (const auto& entry : sfs::directory_iterator(skins)) {
      if (entry.path().filename() != sfs::path(u8"標準")) sfs::remove_all(entry.path());
    }
    for (const std::string& name : c.installed) sfs::copy(PN_SKIN_FIXTURE_DIR, skins / name, sfs::copy_options::recursive);
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(key && key->SetString("SkinName", c.configured));
    key.reset();
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->Settings().GetSkinName(), c.chosen);
    EXPECT_EQ(app->CustomFrame(), c.customFrame);
    app->ExitInstance();
  }
}

TEST_F(StartupTest, MissingSkinFolderOrBrokenSkinEndsTheStart) {
  namespace sfs = std::filesystem;
  const sfs::path standard = sfs::path(sandbox_->Path("Skin")) / sfs::path(u8"標準");
  // This file keeps the Skin folder from being empty once the standard skin is removed further
  // down, so the second half meets a Skin folder with no skin in it.
  ASSERT_TRUE(sandbox_->WriteFile("Skin/.keep", ""));
  // The skin's folder stays and just its XML file goes: the skin is still chosen, and reading it
  // then fails.
  sfs::remove(standard / "Vn-XML.xml");
  auto broken = MakeApp();
  EXPECT_FALSE(broken->InitInstance());
  ASSERT_EQ(shown_.size(), 1u);
  // rfind with position 0 tests for a prefix, since the message goes on after the bracket with
  // text that is not compared.
  EXPECT_EQ(shown_[0].text.rfind("xmlファイル読み込みに失敗しました。["_sj, 0), 0u);
  EXPECT_EQ(broken->MainFrame(), nullptr);
  // The first application object is gone before the next one is made, so two never exist at once.
  broken.reset();

  shown_.clear();
  sfs::remove_all(standard);
  auto none = MakeApp();
  EXPECT_FALSE(none->InitInstance());
  // With no skin at all the start ends without a message, unlike the broken skin above, which
  // reports one.
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace frametest
