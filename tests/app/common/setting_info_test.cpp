/*
 * Checks how CSettingInfo merges the registry, the ini files and built-in defaults, and how it
 * stores changes. A test first edits the sandbox's files or registry values, then loads a new
 * object, because the edits are seen through a new Load. For the secure flag and the servers the
 * ini wins over the registry; for the link texts the registry wins and is filled from the ini.
 * Saving goes the other way: the tests read the stored bytes straight from the user key, or load a
 * second object and ask its getters.
 */
#include "app/common/setting_info.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/common/folder_util.h"
#include "app/common/registry_key.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

class SettingInfoTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  // Create keeps the values of a key that already exists, so this serves for reading as well as
  // writing. A test that needs the key to be missing must delete it itself.
  static RegKey User() { return *RegKey::Create(Hive::CurrentUser, kProgramRegistryKey); }
  // Returns the bytes as stored, without undoing the scrambling. A missing value fails the test
  // here, so an empty result in a passing test means a value that is present and empty.
  static std::string StoredBytes(const char* name) {
    std::string bytes;
    EXPECT_TRUE(User().QueryBinary(name, bytes)) << name;
    return bytes;
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

TEST_F(SettingInfoTest, FixtureLoadGivesEveryGetterItsValue) {
  CSettingInfo s;
  ASSERT_EQ(s.Load(), 1);
  EXPECT_TRUE(s.GetLoadMessages().empty());
  EXPECT_EQ(s.GetTestServerFlag(), 1);
  EXPECT_EQ(s.GetID(), "taro");
  EXPECT_EQ(s.GetPassword(), "secret");
  EXPECT_EQ(s.GetPassSaveFlag(), 1);  // absent
  EXPECT_EQ(s.GetDLPID(), "dlpuser");
  EXPECT_EQ(s.GetDLPPassword(), "");  // DLP_PassSaveFlag 0 empties it
  EXPECT_EQ(s.GetFirstBoot(), 409);
  EXPECT_EQ(s.GetUniqueID(), "U0001");
  EXPECT_EQ(s.GetAID(), "");
  // The fixture's FirstBoot of 409 is above 3 and below 410, so only 0x70000 is added, not the
  // 0x1858 that older versions get as well.
  EXPECT_EQ(s.Registry().Values().settingFlag, 0x1e | 0x70000);  // upgrade of a version below 410

  const std::string root = sandbox_->root();
  EXPECT_EQ(s.GetBinPath(), root + "/Bin/");
  EXPECT_EQ(s.GetSkinFolder(), root + "/Skin/");
  EXPECT_EQ(s.GetImageFolder(), root + "/Bin/Image/");
  EXPECT_EQ(s.GetTemplatePath(), root + "/Bin/Templates/Template.html");
  EXPECT_EQ(s.GetStyleSheetPath(), root + "/Bin/style.xsl");
  EXPECT_EQ(s.MakeHelpPath(), 1);
  EXPECT_EQ(s.GetHelpPath(), root + "/help/Xeltonnet.chm");

  EXPECT_EQ(s.GetSecureFlag(), 1);                              // ini 2 is unset: the registry's 1
  EXPECT_EQ(s.GetAuthServer(), "auth.reg.example/navi");        // ini empty
  EXPECT_EQ(s.GetAuthSecureServer(), "secure.ini.example/navi");  // ini wins
  EXPECT_EQ(s.GetEnvServer(), "env.reg.example/navi/env");
  EXPECT_EQ(s.GetAuthCID(), "10001");
  EXPECT_EQ(s.GetMapSID(), "00010");
  EXPECT_EQ(s.GetVICSAuthCID(), "0001000070");
  EXPECT_EQ(s.GetLoginCgi(), "login_test");
  EXPECT_EQ(s.GetLogoutCgi(), "user_logout");
  // The expected folder comes from the same helper the program uses, since it depends on where the
  // sandbox lies.
  char userData[512];
  GetUserDataFolder(userData, sizeof userData);
  EXPECT_EQ(s.GetCachePath(), userData);
  EXPECT_EQ(s.GetCacheSize(), "40");
  EXPECT_EQ(s.GetRouteDLDir(), "/srv/地図"_sj);
  EXPECT_EQ(s.GetSkinName(), "Cool Black");
  EXPECT_EQ(s.GetVersionText(), "6.14");
  EXPECT_EQ(s.GetProxyUserName(), "proxyuser");
  EXPECT_EQ(s.GetProxyPassword(), "pxpass");
  EXPECT_EQ(s.MessageIni().GetTitle().value_or(""), "お知らせ"_sj);
  EXPECT_EQ(s.Contents().searchProuteLimit, 10);
  EXPECT_EQ(s.AppIni().Values().homePage, "member.example/top");  // BUYURL.dat was read
  // The rectangle starts with other numbers, so a left edge of 100 can only have been written by
  // the call.
  RECT rect{5, 6, 0, 0};
  EXPECT_EQ(s.GetDetailWindowRect(&rect), 1);  // the saved rectangle
  EXPECT_EQ(rect.left, 100);
}

TEST_F(SettingInfoTest, LinkGettersPreferTheRegistryAndFillItFromTheIni) {
  CSettingInfo s;
  ASSERT_EQ(s.Load(), 1);
  EXPECT_EQ(s.GetStartURL(), "start.reg.example/top");  // registry wins
  EXPECT_EQ(s.GetToolTip(), "ペルマロ会員ページ"_sj);   // empty registry: the ini's
  EXPECT_EQ(s.GetSupportURL(), "support.ini.example/help");
  EXPECT_EQ(s.GetDodeZezeHP(), "dodezeze.ini.example/top");
  EXPECT_EQ(s.GetPreviewExtraKey(), "extra");
  EXPECT_EQ(s.GetPreviewExtraTitle(), "詳細情報"_sj);
  EXPECT_EQ(s.GetDLPexpURL(), "");
  std::string stored;
  // Reads the user key directly to show that the ini's text was also written there, not merely
  // returned by the getter.
  User().QueryString("ToolTip", stored);
  EXPECT_EQ(stored, "ペルマロ会員ページ"_sj);
  User().QueryString("SupportURL", stored);
  EXPECT_EQ(stored, "support.ini.example/help");

  // From then on the registry copy wins even when the ini changes.
  std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");
  // 24 is the length of the address being replaced. If the fixture's address changes, find returns
  // npos and replace throws.
  ini.replace(ini.find("support.ini.example/help"), 24, "changed.example/x");
  sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini);
  CSettingInfo again;
  ASSERT_EQ(again.Load(), 1);
  // Shows that the new ini text really was read, so the old address from the getter below is due
  // to precedence and not to a stale file.
  EXPECT_EQ(again.AppIni().Values().supportURL, "changed.example/x");
  EXPECT_EQ(again.GetSupportURL(), "support.ini.example/help");
}

TEST_F(SettingInfoTest, SecureFlagAndServerPrecedence) {
  // An ini flag of 0 or 1 decides. Otherwise a registry flag of 0 or 1 does, and failing both the
  // result is -1. So ini "2" with registry 0 gives 0, and ini "7" with registry 3 gives -1.
  struct Case {
    const char* iniFlag;                  // nullptr: key absent
    std::optional<std::uint32_t> regFlag;  // machine value
    int expected;
  } cases[] = {
      {"0", 1u, 0}, {"1", 0u, 1}, {"2", 0u, 0}, {"", 1u, 1}, {nullptr, std::nullopt, -1}, {"7", 3u, -1},
  };
  for (const Case& c : cases) {
    std::string text = "[SERVERINFO]\n";
    if (c.iniFlag) text += std::string("SecureFlag=") + c.iniFlag + "\n";
    sandbox_->WriteFile("Bin/Serverinfo.ini", text);
    RegKey machine = *RegKey::Open(Hive::LocalMachine, kProgramRegistryKey);
    // The value has to be deleted when a case has none, or the flag set by an earlier case would
    // still be found.
    if (c.regFlag) machine.SetDword("SecureFlag", *c.regFlag); else machine.DeleteValue("SecureFlag");
    CSettingInfo s;
    ASSERT_EQ(s.Load(), 1);
    EXPECT_EQ(s.GetSecureFlag(), c.expected) << (c.iniFlag ? c.iniFlag : "absent");
  }
  // No server in the ini or the registry: the built-in endpoints.
  RegKey machine = *RegKey::Open(Hive::LocalMachine, kProgramRegistryKey);
  // The loop above has left Serverinfo.ini with a SecureFlag line alone, so the fixture's secure
  // server is already gone from it. Deleting these two registry values removes the remaining
  // sources, and the defaults show.
  machine.DeleteValue("Auth_Server");
  machine.DeleteValue("Env_Server");
  CSettingInfo s;
  ASSERT_EQ(s.Load(), 1);
  EXPECT_EQ(s.GetAuthServer(), kDefaultAuthServer);
  EXPECT_EQ(s.GetAuthSecureServer(), kDefaultAuthSecureServer);
  EXPECT_EQ(s.GetEnvServer(), kDefaultEnvServer);
}

TEST_F(SettingInfoTest, SettingsUpgradeByLastVersion) {
  // The borders lie at 4 and 410: a version of 3 or less, or none, gets both masks, 4 to 409 gets
  // 0x70000, and 410 gets nothing. With the stored 0x100, version 3 therefore loads as 0x71958.
  struct Case {
    std::optional<std::uint32_t> firstBoot;
    int added;
  } cases[] = {{std::nullopt, 0x1858 | 0x70000}, {3u, 0x1858 | 0x70000}, {4u, 0x70000}, {409u, 0x70000}, {410u, 0}};
  for (const Case& c : cases) {
    RegKey user = User();
    // 0x100 is in neither mask, so it shows that stored bits survive the upgrade. It is set again
    // for each case to give all of them the same start.
    user.SetDword("SettingFlag", 0x100);
    if (c.firstBoot) user.SetDword("FirstBoot", *c.firstBoot); else user.DeleteValue("FirstBoot");
    CSettingInfo s;
    ASSERT_EQ(s.Load(), 1);
    EXPECT_EQ(s.Registry().Values().settingFlag, 0x100 | c.added);
    // An absent FirstBoot reads as 1, which agrees with its getting the same bits as version 3.
    EXPECT_EQ(s.GetFirstBoot(), c.firstBoot ? static_cast<int>(*c.firstBoot) : 1);
    std::uint32_t stored = 0;
    User().QueryDword("SettingFlag", stored);
    EXPECT_EQ(stored, 0x100u);  // in memory only
  }
}

TEST_F(SettingInfoTest, LoadFailuresReturnMessagesForTheStartUp) {
  // Contents.ini inconsistent: its own message, then the file's.
  sandbox_->WriteFile("Bin/Contents.ini", "[ROUTEMAPSCALE]\nScaleNum=1\n");
  // The file announces one scale but lists none, which is the mismatch the first message reports.
  CSettingInfo broken;
  EXPECT_EQ(broken.Load(), 0);
  const std::string contents = broken.GetBinPath() + "Contents.ini";
  EXPECT_EQ(broken.GetLoadMessages(),
            (std::vector<std::string>{"縮尺情報の個数が一致しません"_sj, contents + "の読み込みに失敗しました"_sj}));
  EXPECT_EQ(kInitialInfoFailed, "初期情報取得に失敗しました。"_sjv);
  EXPECT_EQ(kProductCaption, "ペルマロNAVI(PC)"_sjv);

  // A missing program ini is reported but does not fail the load.
  std::remove(sandbox_->Path("Bin/PelmaroNavi.ini").c_str());
  std::remove(sandbox_->Path("Bin/Contents.ini").c_str());
  CSettingInfo missing;
  EXPECT_EQ(missing.Load(), 0);  // a missing Contents.ini has no size bounds
  // Must be an ASSERT, as the next line indexes the list. The program ini's message stands first.
  ASSERT_EQ(missing.GetLoadMessages().size(), 2u);
  EXPECT_EQ(missing.GetLoadMessages()[0], missing.GetBinPath() + "PelmaroNavi.ini" + "の読み込みに失敗しました"_sj);

  // No machine key: nothing more is read.
  ASSERT_TRUE(plat::reg::DeleteKey(Hive::LocalMachine, kProgramRegistryKey));
  CSettingInfo noKey;
  EXPECT_EQ(noKey.Load(), 0);
  EXPECT_EQ(noKey.GetID(), "");
  // This failure leaves the list empty, so a caller has to judge by Load's result and not by
  // whether there are messages.
  EXPECT_TRUE(noKey.GetLoadMessages().empty());
}

TEST_F(SettingInfoTest, MissingUserKeyIsCreatedWithDefaults) {
  // Removes the fixture's stored account along with the key, so the values below are pure
  // defaults.
  ASSERT_TRUE(plat::reg::DeleteKey(Hive::CurrentUser, kProgramRegistryKey));
  CSettingInfo s;
  ASSERT_EQ(s.Load(), 1);
  EXPECT_TRUE(RegKey::Open(Hive::CurrentUser, kProgramRegistryKey).has_value());
  EXPECT_EQ(s.GetPassword(), "");
  EXPECT_EQ(s.GetPassSaveFlag(), 1);
  EXPECT_EQ(s.GetDLPPassSaveFlag(), 1);
  EXPECT_EQ(s.GetFirstBoot(), 1);
}

TEST_F(SettingInfoTest, PasswordsAreStoredScrambledAndReadBack) {
  CSettingInfo s;
  ASSERT_EQ(s.Load(), 1);
  // Only changes the object. The name reaches the registry with the SaveLoginInfo call that
  // follows, as the SkinName check shows.
  s.SetSkinName("Simple");
  EXPECT_EQ(s.SaveLoginInfo("hanako", "pw9", 1), 1);
  const std::string stored = StoredBytes("Password");
  // One stored byte for each typed one: the value has no terminator, and its length is that of the
  // password.
  EXPECT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored.find("pw9"), std::string::npos);
  // Each byte is the typed one XORed with the key. The casts make both sides unsigned, so bytes
  // from 0x80 up compare correctly.
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(stored[i]), static_cast<unsigned char>("pw9"[i] ^ kPasswordScrambleKey));
  EXPECT_EQ(StoredBytes("SkinName"), "Simple");
  CSettingInfo reread;
  ASSERT_EQ(reread.Load(), 1);
  EXPECT_EQ(reread.GetID(), "hanako");
  EXPECT_EQ(reread.GetPassword(), "pw9");

  // Save flag 0: an empty value is stored, and it loads as no password.
  EXPECT_EQ(s.SaveLoginInfo("hanako", "pw9", 0), 1);
  // StoredBytes also requires the value to exist, so this tells an emptied password from a deleted
  // one.
  EXPECT_EQ(StoredBytes("Password"), "");
  CSettingInfo cleared;
  ASSERT_EQ(cleared.Load(), 1);
  EXPECT_EQ(cleared.GetPassword(), "");
  EXPECT_EQ(cleared.GetPassSaveFlag(), 0);

  EXPECT_EQ(s.SaveDLPLoginInfo("loc", "lpw", 1), 1);
  EXPECT_EQ(StoredBytes("DLP_Password").find("lpw"), std::string::npos);
  CSettingInfo dlp;
  ASSERT_EQ(dlp.Load(), 1);
  EXPECT_EQ(dlp.GetDLPPassword(), "lpw");

  // This password is read back as a registry string, where a zero byte would end the text. That is
  // why the stored form must hold none, unlike the two passwords kept as binary values.
  EXPECT_TRUE(s.SaveProxyAccount("proxy2", "p\xA7q"));
  std::string proxy;
  User().QueryString("ProxyUserPasswd", proxy);
  EXPECT_EQ(proxy.find('\0'), std::string::npos);
  EXPECT_NE(proxy, "p\xA7q");
  // The saving object itself answers with the new plain password; no second Load is needed.
  EXPECT_EQ(s.GetProxyPassword(), "p\xA7q");
  EXPECT_EQ(s.GetProxyUserName(), "proxy2");
}

// Switching "save password" off clears the stored password even when no
// password was typed with it; with the flag on, an empty password keeps the
// stored one.
TEST_F(SettingInfoTest, SaveFlagOffClearsTheStoredPasswordEvenWithoutATypedOne) {
  // Member pointers let both accounts run through the same steps. A further account needs only a
  // row with its registry value, save method and getter.
  const struct {
    const char* value;
    int (CSettingInfo::*save)(std::string_view, std::string_view, int);
    std::string (CSettingInfo::*get)() const;
  } accounts[] = {
      {"Password", &CSettingInfo::SaveLoginInfo, &CSettingInfo::GetPassword},
      {"DLP_Password", &CSettingInfo::SaveDLPLoginInfo, &CSettingInfo::GetDLPPassword},
  };
  for (const auto& a : accounts) {
    SCOPED_TRACE(a.value);
    CSettingInfo s;
    ASSERT_EQ(s.Load(), 1);
    // The inner parentheses are required, because a call binds more tightly than .* does. This
    // save puts three bytes in place, so the next two can show them being kept and then cleared.
    ASSERT_EQ((s.*a.save)("hanako", "pw9", 1), 1);
    ASSERT_EQ((s.*a.save)("hanako", "", 1), 1);
    EXPECT_EQ(StoredBytes(a.value).size(), 3u);  // flag on, nothing typed: kept
    ASSERT_EQ((s.*a.save)("hanako", "", 0), 1);
    EXPECT_EQ(StoredBytes(a.value), "");
    CSettingInfo reread;
    ASSERT_EQ(reread.Load(), 1);
    EXPECT_EQ((reread.*a.get)(), "");
  }
}

TEST_F(SettingInfoTest, ScrambleIsItsOwnInverse) {
  // Holds each byte value from 1 to 255 once, and so also the byte equal to the key, the one that
  // a plain XOR turns into zero.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(CSettingInfo::ScrambleText(CSettingInfo::ScrambleText(all)), all);
  EXPECT_NE(CSettingInfo::ScrambleText(all), all);
  // The variant for string values has to avoid the zero and still be undone by a second pass over
  // all 255 bytes.
  const std::string keepNul = CSettingInfo::ScrambleTextKeepNul(all);
  EXPECT_EQ(keepNul.find('\0'), std::string::npos);
  EXPECT_EQ(CSettingInfo::ScrambleTextKeepNul(keepNul), all);
  // The plain variant does yield a zero byte here, so its result must be stored and read by
  // length, never as a terminated string.
  EXPECT_EQ(CSettingInfo::ScrambleText(std::string(1, static_cast<char>(kPasswordScrambleKey))), std::string(1, '\0'));
}

TEST_F(SettingInfoTest, TableBlocksAreWrittenAndCopied) {
  CSettingInfo s;
  ASSERT_EQ(s.Load(), 1);
  EXPECT_EQ(s.SaveServiceInfo(""), 0);
  // The copy does not come from Load: after loading and a refused empty save it has no value.
  EXPECT_FALSE(s.GetServiceInfoCopy().has_value());
  // The length is spelled out because the text contains a zero byte: 8 for the tag, 2 for the line
  // end, 6 for "host=h", then the zero and the "x" make 18. Without it the block would stop at 16.
  const std::string block("<GetMap>\r\nhost=h\0x", 18);
  EXPECT_EQ(s.SaveServiceInfo(block), 1);
  EXPECT_EQ(StoredBytes("ServiceInfo"), block);
  EXPECT_EQ(s.GetServiceInfoCopy().value_or(""), block);
  EXPECT_EQ(s.SaveApInfo("<ap>"), 1);
  EXPECT_EQ(s.GetApInfoCopy().value_or(""), "<ap>");
  // Sets the ID in the object only; SaveUniqueID must follow for the next Load to find it.
  s.SetUniqueID("U0002");
  EXPECT_TRUE(s.SaveUniqueID());
  EXPECT_TRUE(s.SaveFirstBoot(615));
  CSettingInfo reread;
  ASSERT_EQ(reread.Load(), 1);
  EXPECT_EQ(reread.GetUniqueID(), "U0002");
  EXPECT_EQ(reread.GetFirstBoot(), 615);
}

}  // namespace
