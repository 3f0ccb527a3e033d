// Serverinfo.ini and Message.ini.
#include <gtest/gtest.h>

#include "app/common/message_ini.h"
#include "app/common/server_info.h"
#include "app/common/setting_texts.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

// Fixture whose tests start from the "install" files. GoogleTest builds a new fixture object for
// each test, so a test may overwrite Serverinfo.ini through sandbox_ and then load it.
class ServerInfoTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test reads files from a
  // sandbox that was not set up.
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  // Replaces the whole Serverinfo.ini, so a key absent from text is absent for the load too. The
  // check is EXPECT because ASSERT needs a function returning void.
  CServerInfo LoadText(std::string_view text) {
    sandbox_->WriteFile("Bin/Serverinfo.ini", text);
    CServerInfo info;
    EXPECT_EQ(info.Load(sandbox_->Path("Bin/Serverinfo.ini")), 1);
    return info;
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

TEST_F(ServerInfoTest, FixtureValues) {
  CServerInfo info;
  EXPECT_EQ(info.Load(sandbox_->Path("Bin/Serverinfo.ini")), 1);
  EXPECT_EQ(info.GetAuthCID(), "10001");
  EXPECT_EQ(info.GetAuthSID(), "20001");
  EXPECT_EQ(info.GetEnvCID(), "10005");
  EXPECT_EQ(info.GetEnvSID(), "20005");
  EXPECT_EQ(info.GetMapCID(), "10002");
  EXPECT_EQ(info.GetMapSID(), "00010");  // present but empty: the default stays
  EXPECT_EQ(info.GetSearchCID(), "10003");
  EXPECT_EQ(info.GetSearchSID(), "20003");
  EXPECT_EQ(info.GetMyBoxCID(), "10004");
  EXPECT_EQ(info.GetMyBoxSID(), "20004");
  EXPECT_EQ(info.GetVICSAuthCID(), "0001000070");
  EXPECT_EQ(info.GetVICSAuthSID(), "00400");
  EXPECT_EQ(info.GetSecureFlag(), -1);  // 2 counts as unset
  EXPECT_EQ(info.GetAuthServer(), "");
  EXPECT_EQ(info.GetAuthSecureServer(), "secure.ini.example/navi");
  EXPECT_EQ(info.GetEnvServer(), "");
  EXPECT_EQ(info.GetClientVersion(), 615);
  EXPECT_EQ(info.GetLoginCgi(), "login_test");
  EXPECT_EQ(info.GetLogoutCgi(), "user_logout");
  EXPECT_TRUE(info.IsLogOn());
}

TEST_F(ServerInfoTest, MissingFileKeepsTheDefaults) {
  CServerInfo info;
  // Load answers 1 for a missing file too, so its result does not tell whether anything was read.
  EXPECT_EQ(info.Load(sandbox_->Path("Bin/None.ini")), 1);
  for (const std::string& id : {info.GetAuthCID(), info.GetAuthSID(), info.GetEnvCID(), info.GetEnvSID(),
                                info.GetMapCID(), info.GetMapSID(), info.GetSearchCID(), info.GetSearchSID(),
                                info.GetMyBoxCID(), info.GetMyBoxSID()})
    EXPECT_EQ(id, "00010");
  // The two VICS values have defaults of their own, which is why they stay out of the "00010"
  // loop.
  EXPECT_EQ(info.GetVICSAuthCID(), "0001000070");
  EXPECT_EQ(info.GetVICSAuthSID(), "00400");
  EXPECT_EQ(info.GetClientVersion(), 614);
  EXPECT_FALSE(info.IsLogOn());
  EXPECT_EQ(info.GetSecureFlag(), -1);
  EXPECT_EQ(info.GetAuthServer(), "");
  EXPECT_EQ(info.GetLoginCgi(), "user_login_boxrid_ext");
}

TEST_F(ServerInfoTest, NumberRules) {
  // An empty number counts as absent and keeps its default (-1 or 614), while text without digits
  // reads as 0: "ClientVersion=abc" gives 0, "ClientVersion=" gives 614. Logging is on for 1
  // alone; 2 and "x" leave it off.
  struct Case {
    const char* text;
    int secureFlag, clientVersion;
    bool logOn;
  } cases[] = {
      {"[SERVERINFO]\nSecureFlag=\n[LOG]\ninilog=2\n", -1, 614, false},
      {"[SERVERINFO]\nSecureFlag=0\n[LOG]\ninilog=1\n", 0, 614, true},
      {"[SERVERINFO]\nSecureFlag=1\n[VERSION]\nClientVersion=abc\n", 1, 0, false},
      {"[SERVERINFO]\nSecureFlag=-1\n[VERSION]\nClientVersion=\n[LOG]\ninilog=x\n", -1, 614, false},
      {"[VERSION]\nClientVersion=99999999999\n", -1, 2147483647, false},  // saturates instead of overflowing
  };
  for (const Case& c : cases) {
    // Each case loads into a new object, so a value left out of its text shows the default and not
    // the value of the case before.
    CServerInfo info = LoadText(c.text);
    EXPECT_EQ(info.GetSecureFlag(), c.secureFlag) << c.text;
    EXPECT_EQ(info.GetClientVersion(), c.clientVersion) << c.text;
    EXPECT_EQ(info.IsLogOn(), c.logOn) << c.text;
  }
}

TEST_F(ServerInfoTest, BootupNoticeTexts) {
  CMessageIni notice;
  // Before the first Load the title has no value at all. The "-" given to value_or below keeps
  // that state apart from an empty or blank text.
  EXPECT_FALSE(notice.GetTitle().has_value());
  notice.Load(sandbox_->Path("Bin/Message.ini"));
  EXPECT_EQ(notice.GetTitle().value_or("-"), "お知らせ"_sj);
  EXPECT_EQ(notice.GetTitle2().value_or("-"), kProductCaption);  // missing: the product caption
  EXPECT_EQ(notice.GetMessage1().value_or("-"), "ようこそペルマロNAVIへ"_sj);
  EXPECT_EQ(notice.GetMessage2().value_or("-"), " ");  // missing: a single blank

  // A file without a title keeps the title read before; an empty message is a blank.
  sandbox_->WriteFile("Bin/Message2.ini", "[Bootup]\ntitle2=t2\nmessage1=\n");
  // The same object is loaded again on purpose: only then can the title of the first file be seen
  // to survive.
  notice.Load(sandbox_->Path("Bin/Message2.ini"));
  EXPECT_EQ(notice.GetTitle().value_or("-"), "お知らせ"_sj);
  EXPECT_EQ(notice.GetTitle2().value_or("-"), "t2");
  EXPECT_EQ(notice.GetMessage1().value_or("-"), " ");
  // The path follows the latest Load, even though the title still comes from the earlier file.
  EXPECT_EQ(notice.GetIniPath().value_or("-"), sandbox_->Path("Bin/Message2.ini"));

  // Values are cut to 260 bytes without splitting a character.
  std::string longText;
  // The character takes two bytes in Shift-JIS, so 200 of them make 400 bytes, and the limit of
  // 260 keeps the first 130.
  for (int i = 0; i < 200; ++i) longText += "あ"_sj;
  sandbox_->WriteFile("Bin/Message3.ini", "[Bootup]\nmessage1=" + longText + "\n");
  notice.Load(sandbox_->Path("Bin/Message3.ini"));
  EXPECT_EQ(notice.GetMessage1().value_or(""), longText.substr(0, 260));
}

}  // namespace
