// The settings log, the runtime log and the masking of secrets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

class SettingLogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_->ok());
    ASSERT_EQ(settings_.Load(), 1);
  }
  std::string LogText(const char* name) const { return sandbox_->ReadFile(std::string("UserData/") + name); }
  std::string LogPath(const char* name) const { return sandbox_->Path(std::string("UserData/") + name); }

  // Declared before settings_, so the sandbox is built before the settings object and destroyed
  // after it.
  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  CSettingInfo settings_;
};

TEST(MaskLogSecretsTest, MasksTheValuesOfSecretParameters) {
  // A name counts only as a whole and in either case: "AID" is masked, but "said" and "cidx" are
  // not. The value runs up to a separator such as "&", "]", a blank, ";" or ",", which stays in
  // the text.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"cid=00010&sid=00020&aid=ABCDEF&endian=L", "cid=****&sid=****&aid=****&endian=L"},
      {"Login URL:[https://h/login.cgi?cid=1&sid=2&uid=taro&password=s3cret&limit=86400]",
       "Login URL:[https://h/login.cgi?cid=****&sid=****&uid=taro&password=****&limit=86400]"},
      {"x.cgi?AID=Q1 PASS=abc pwd=x;sessionid=9,ssid=8", "x.cgi?AID=**** PASS=**** pwd=****;sessionid=****,ssid=****"},
      {"aid=&sid=", "aid=&sid="},                         // nothing to hide
      {"uid=1&said=2&cidx=3&Auth_CID = 4", "uid=1&said=2&cidx=3&Auth_CID = 4"},  // other names
      {"password=\x82\xa0\x82\xa2&x=1", "password=****&x=1"},  // a double-byte value
      {"\x83\x63id=1", "\x83\x63id=1"},  // a trail byte "c" does not start a name
  };
  // In the last case 0x63 is the second byte of a Shift-JIS character. A search byte by byte would
  // take it for the "c" of "cid" and mask the 1.
  for (const Case& c : cases) EXPECT_EQ(MaskLogSecrets(c.in), c.out) << c.in;
  // An empty value stays empty, so a log still shows whether a secret was set at all.
  EXPECT_EQ(MaskedLogValue(""), "");
  EXPECT_EQ(MaskedLogValue("x"), kMaskedLogValue);
  EXPECT_TRUE(std::regex_match(LogLinePrefix(), std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : )")));
}

TEST_F(SettingLogTest, SettingsLogHoldsTheValuesWithSecretsMasked) {
  // The fixture's AID is empty and would be logged as empty. It needs a value here for the mask to
  // appear.
  settings_.SetAID("AID-SECRET-1");
  ASSERT_EQ(settings_.WriteSettingLog(), 1);
  const std::string log = LogText(kSettingLogFileName);
  // Only the time between head and tail varies, so both are compared exactly and what is left over
  // is matched by a pattern.
  const std::string head = "[ ペルマロNAVI 設定情報 ログファイル ]\n\n\t出力："_sj;
  ASSERT_EQ(log.compare(0, head.size(), head), 0) << log;
  const std::string tail =
      "\nID: taro\nPassword: ****\nAID: ****\n"
      "\n[LINKURL]\nSupportURL = support.ini.example/help\nDLPexpURL = \nDodeZeze_HP = dodezeze.ini.example/top\n"
      "\n[VERSION]\nClientVersion = 615\n"
      "\n[SERVERINFO]\nSecureFlag = 1\nAuth_Server = auth.reg.example/navi\nAuth_SecureServer = secure.ini.example/navi\n"
      "Env_Server = env.reg.example/navi/env\n"
      "\n[NETINFO]\nAuth_CID = ****\nAuth_SID = ****\nEnv_CID = ****\nEnv_SID = ****\nMap_CID = ****\nMap_SID = ****\n"
      "Search_CID = ****\nSearch_SID = ****\nMyBox_CID = ****\nMyBox_SID = ****\n"
      "\n[CGI]\nlogin = login_test\nlogout = user_logout\n";
  // Has to stop the test: with a shorter log the unsigned subtractions below would wrap around to
  // huge positions.
  ASSERT_GE(log.size(), head.size() + tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  const std::string time = log.substr(head.size(), log.size() - head.size() - tail.size());
  EXPECT_TRUE(std::regex_match(time, std::regex("\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\n"))) << time;
  // Searches the whole log, so a secret would be found in any line, not just in the one meant for
  // it.
  for (const char* secret : {"secret", "AID-SECRET-1", "10001", "20001", "10002", "20004"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  struct stat st;
  ASSERT_EQ(stat(LogPath(kSettingLogFileName).c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingLogTest, RuntimeLogIsCreatedThenAppended) {
  // The second argument chooses the mode: 0 appends to a log that exists, 1 starts a new one with
  // just the header and drops the text passed along.
  EXPECT_EQ(settings_.WriteRuntimeLog("line\n", 0), 0);  // not created yet: nothing written
  EXPECT_FALSE(access(LogPath(kRuntimeLogFileName).c_str(), F_OK) == 0);
  EXPECT_EQ(settings_.WriteRuntimeLog(nullptr, 0), 0);
  ASSERT_EQ(settings_.WriteRuntimeLog("ignored", 1), 1);
  const std::string header = "[ ペルマロNAVI RUNTIME ログファイル ]\n\n"_sj;
  EXPECT_EQ(LogText(kRuntimeLogFileName), header);
  const std::string line = LogLinePrefix() + "Login URL:[https://h/l.cgi?cid=1&sid=2&uid=u&password=pw&limit=1]\n";
  ASSERT_EQ(settings_.WriteRuntimeLog(line.c_str(), 0), 1);
  ASSERT_EQ(settings_.WriteRuntimeLog("second\n", 0), 1);
  // Built from the line already written, so the time is the same even if the clock has moved on.
  // The uid and the limit stay readable.
  const std::string masked = line.substr(0, line.find("cid=")) + "cid=****&sid=****&uid=u&password=****&limit=1]\n";
  EXPECT_EQ(LogText(kRuntimeLogFileName), header + masked + "second\n");
  // Starting anew empties the existing log: the two lines appended above are gone.
  ASSERT_EQ(settings_.WriteRuntimeLog(nullptr, 1), 1);  // created anew
  EXPECT_EQ(LogText(kRuntimeLogFileName), header);
}

TEST_F(SettingLogTest, NothingIsWrittenUnlessLoggingIsOne) {
  sandbox_->WriteFile("Bin/Serverinfo.ini", "[LOG]\ninilog=2\n");
  // A second object is needed because settings_ was loaded in SetUp, while the fixture's file
  // still had logging on.
  CSettingInfo off;
  ASSERT_EQ(off.Load(), 1);
  EXPECT_EQ(off.WriteSettingLog(), 0);
  EXPECT_EQ(off.WriteRuntimeLog("x", 1), 0);
  EXPECT_FALSE(access(LogPath(kRuntimeLogFileName).c_str(), F_OK) == 0);
  EXPECT_FALSE(access(LogPath(kSettingLogFileName).c_str(), F_OK) == 0);
}

TEST_F(SettingLogTest, LogsAreNeverWrittenThroughALinkOrIntoAFifo) {
  sandbox_->WriteFile("victim.txt", "keep");
  const std::string victim = sandbox_->Path("victim.txt");
  // The folder must exist before the links can be made in it. The log created along with it is
  // then removed, since symlink fails on a name already taken.
  ASSERT_EQ(settings_.WriteRuntimeLog(nullptr, 1), 1);  // makes the folder
  std::remove(LogPath(kRuntimeLogFileName).c_str());
  ASSERT_EQ(symlink(victim.c_str(), LogPath(kRuntimeLogFileName).c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), LogPath(kSettingLogFileName).c_str()), 0);
  EXPECT_EQ(settings_.WriteRuntimeLog("x\n", 0), 0);
  // Starting a new log is tried as well as appending, because this is the mode that would empty
  // the file behind the link.
  EXPECT_EQ(settings_.WriteRuntimeLog(nullptr, 1), 0);
  EXPECT_EQ(settings_.WriteSettingLog(), 0);
  EXPECT_EQ(sandbox_->ReadFile("victim.txt"), "keep");

  // Removes the link itself and not the file it points to, which frees the name for the FIFO.
  std::remove(LogPath(kRuntimeLogFileName).c_str());
  ASSERT_EQ(mkfifo(LogPath(kRuntimeLogFileName).c_str(), 0600), 0);
  // Opening a FIFO for writing normally waits until a reader appears. None does here, so a
  // blocking open would hang the test instead of failing it.
  EXPECT_EQ(settings_.WriteRuntimeLog("x\n", 0), 0);  // returns at once instead of blocking
}

}  // namespace
