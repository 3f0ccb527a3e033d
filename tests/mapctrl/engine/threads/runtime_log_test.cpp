/*
 * Runs the runtime-log writer inside a sandboxed install and checks when it appends, when it
 * refuses and what it masks. Both tests set the RuntimeLogout registry value, call WriteRuntimeLog
 * and then look at the file under UserData. The writer does not create that file, so a test that
 * expects output has to call CreateLogFile first.
 */
#include "mapctrl/engine/threads/runtime_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/common/registry_key.h"
#include "app/common/runtime_log.h"
#include "platform/registry/registry.h"
#include "tests/support/sandbox.h"

namespace {

class ControlRuntimeLogTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  // An empty optional deletes the value, so a missing switch is covered as well as one set to 0.
  void SetLogout(std::optional<std::uint32_t> value) {
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(key.has_value());
    if (value) key->SetDword("RuntimeLogout", *value); else key->DeleteValue("RuntimeLogout");
  }
  bool LogExists() const { return access(sandbox_->Path("UserData/PelmaroNavi_runtime.log").c_str(), F_OK) == 0; }
  std::string LogText() const { return sandbox_->ReadFile("UserData/PelmaroNavi_runtime.log"); }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

TEST_F(ControlRuntimeLogTest, WritesOnlyWhileTheSwitchIsOnAndTheLogExists) {
  ASSERT_TRUE(CreateLogFile(kRuntimeLogFileName, "head\n"));
  for (std::optional<std::uint32_t> off : {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{0u}}) {
    SetLogout(off);
    EXPECT_FALSE(WriteRuntimeLog("line\n"));
    EXPECT_EQ(LogText(), "head\n");
  }
  SetLogout(1);
  EXPECT_FALSE(WriteRuntimeLog(nullptr));
  // The three id values must come out masked, while the prefix and the trailing status stay
  // readable.
  const std::string line = LogLinePrefix() + "map request cid=00010&sid=00010&aid=SESSION9 status 404\n";
  EXPECT_TRUE(WriteRuntimeLog(line.c_str()));
  EXPECT_EQ(LogText(), "head\n" + line.substr(0, line.find("cid=")) + "cid=****&sid=****&aid=**** status 404\n");
}

TEST_F(ControlRuntimeLogTest, NeverCreatesTheLog) {
  SetLogout(1);
  EXPECT_FALSE(WriteRuntimeLog("line\n"));
  EXPECT_FALSE(LogExists());
}

}  // namespace
