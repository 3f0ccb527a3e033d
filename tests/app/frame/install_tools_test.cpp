// The install tools given folders whose names the system's text cannot
// hold (an accented Latin letter): they write into the folder as given,
// never into a folder of its lossy name, and a library there is not
// registered under a lossy path.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int RunTool(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallTools, AFolderOfAnUnheldNameIsUsedAsGiven) {
  std::string root = ::testing::TempDir() + "install-tools-XXXXXX";
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  const std::string install = root + "/Caf\xC3\xA9";  // Café
  const std::string env = "QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 PELMARO_SANDBOX='" + root + "/sandbox' ";
  EXPECT_EQ(RunTool(env + "'" PN_MAKE_CONTROL_RESOURCES "' '" + install + "/Bin' >/dev/null 2>&1"), 0);
  EXPECT_EQ(RunTool(env + "'" PN_MAKE_PROGRAM_DATA "' '" + install + "' >/dev/null 2>&1"), 0);
  EXPECT_TRUE(std::filesystem::exists(install + "/Bin/Res"));
  EXPECT_TRUE(std::filesystem::exists(install + "/Skin"));
  // A library there cannot be named in the registry: refused, not
  // registered under another folder's name.
  std::filesystem::create_directories(install + "/Bin");
  std::filesystem::copy_file(PN_VISTREL_PATH, install + "/Bin/libVistrel.so");
  EXPECT_NE(RunTool(env + "'" PN_REGISTER_COMPONENT "' '" + install + "/Bin/libVistrel.so' >/dev/null 2>&1"), 0);
  for (const auto& entry : std::filesystem::directory_iterator(root))
    EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
  std::filesystem::remove_all(root);
}

}  // namespace
