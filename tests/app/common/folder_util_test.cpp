#include "app/common/folder_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;
namespace stdfs = std::filesystem;

namespace {

// Every test works in a fresh temporary folder that is also the sandbox of
// the program's root folders.
class FolderUtilTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "folder_util_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("PELMARO_SANDBOX", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PELMARO_SANDBOX");
    std::error_code ec;
    stdfs::remove_all(root_, ec);
  }

  // A path inside the sandbox (ASCII names are the same on disk and inside
  // the program).
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

  std::string root_;
};

TEST_F(FolderUtilTest, UserDataFolderIsPrivateAndEndsInASeparator) {
  char buffer[4096];
  const int length = GetUserDataFolder(buffer, sizeof buffer);
  ASSERT_GT(length, 0);
  EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buffer));
  EXPECT_EQ(buffer[length - 1], '/');
  EXPECT_EQ(std::string(buffer).rfind(root_ + "/", 0), 0u) << buffer << " lies outside the sandbox";

  struct stat st;
  ASSERT_EQ(stat(buffer, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Exactly large enough, then one byte short: nothing is written past the
  // buffer and a folder that does not fit gives 0 and an empty text.
  std::vector<char> exact(length + 1 + 8, '#');
  EXPECT_EQ(GetUserDataFolder(exact.data(), length + 1), length);
  EXPECT_STREQ(exact.data(), buffer);
  std::vector<char> small(length + 8, '#');
  EXPECT_EQ(GetUserDataFolder(small.data(), length), 0);
  EXPECT_EQ(small[0], '\0');
  for (int i = length; i < length + 8; ++i) EXPECT_EQ(small[i], '#');
}

TEST_F(FolderUtilTest, CreateFolderPathLeavesOutTheFileName) {
  // Mixed separators, doubled separators and a trailing file name.
  EXPECT_EQ(CreateFolderPath(root_ + "\\A\\\\B/file.txt", true), 1);
  EXPECT_TRUE(stdfs::is_directory(At("A/B")));
  EXPECT_FALSE(stdfs::exists(At("A/B/file.txt")));

  EXPECT_EQ(CreateFolderPath(At("A/B/C"), false), 1);
  EXPECT_TRUE(stdfs::is_directory(At("A/B/C")));
  EXPECT_EQ(CreateFolderPath(At("A/B/C"), false), 1);  // nothing left to create
}

TEST_F(FolderUtilTest, CreateFolderPathKeepsAnAbsolutePathAbsolute) {
  // Work from another folder, so that a path made relative would land there.
  ASSERT_TRUE(stdfs::create_directory(At("cwd")));
  const stdfs::path previous = stdfs::current_path();
  stdfs::current_path(At("cwd"));
  const int result = CreateFolderPath(At("Abs/Sub"), false);
  stdfs::current_path(previous);

  EXPECT_EQ(result, 1);
  EXPECT_TRUE(stdfs::is_directory(At("Abs/Sub")));
  EXPECT_TRUE(stdfs::is_empty(At("cwd")));
}

TEST_F(FolderUtilTest, CreateFolderPathSplitsByCharacters) {
  // "表" and "予" end in the byte of "\": they are no separators.
  EXPECT_EQ(CreateFolderPath(root_ + "/" + "表予\\x"_sj, false), 1);
  EXPECT_TRUE(stdfs::is_directory(At(reinterpret_cast<const char*>(u8"表予/x"))));
}

TEST_F(FolderUtilTest, CreateFolderPathStopsAtAFolderItCannotCreate) {
  Touch(At("file"));
  EXPECT_EQ(CreateFolderPath(At("file/X/Y"), false), 0);
  EXPECT_FALSE(stdfs::exists(At("file/X")));

  // A name longer than the system allows fails after "Made" was created.
  EXPECT_EQ(CreateFolderPath(At("Made/" + std::string(300, 'n') + "/Y"), false), 0);
  EXPECT_TRUE(stdfs::is_directory(At("Made")));  // created before the failure, kept
}

TEST_F(FolderUtilTest, CreateFolderTreeReportsTheLastCreation) {
  EXPECT_EQ(CreateFolderTree(At("T1\\T2/T3\\\\")), 1);
  EXPECT_TRUE(stdfs::is_directory(At("T1/T2/T3")));
  EXPECT_EQ(CreateFolderTree(At("T1/T2/T3")), 0);  // it already exists
  EXPECT_EQ(CreateFolderTree(At("T1/T2/T4")), 1);  // only the last level was missing

  Touch(At("file"));
  EXPECT_EQ(CreateFolderTree(At("file/X")), 0);
  EXPECT_FALSE(stdfs::exists(At("file/X")));

  EXPECT_EQ(CreateFolderTree("/"), 0);
  EXPECT_EQ(CreateFolderTree("\\"), 0);
  EXPECT_EQ(CreateFolderTree(""), 0);
}

TEST_F(FolderUtilTest, DeleteFolderRemovesTheWholeTree) {
  ASSERT_TRUE(stdfs::create_directories(At("D/sub/subsub")));
  Touch(At("D/f1"));
  Touch(At("D/sub/f2"));
  Touch(At("D/sub/subsub/f3"));
  CFolderUtil util;
  EXPECT_TRUE(util.DeleteFolder(At("D")));
  EXPECT_FALSE(stdfs::exists(At("D")));

  // A trailing separator of either kind names the same folder.
  ASSERT_TRUE(stdfs::create_directories(At("E/sub")));
  Touch(At("E/sub/f"));
  EXPECT_TRUE(CFolderUtil::DeleteFolder(At("E") + "\\"));
  EXPECT_FALSE(stdfs::exists(At("E")));
}

TEST_F(FolderUtilTest, DeleteFolderOfAMissingFolderFails) {
  EXPECT_FALSE(CFolderUtil::DeleteFolder(At("missing")));
  EXPECT_FALSE(CFolderUtil::DeleteFolder(""));
}

TEST_F(FolderUtilTest, DeleteFolderRemovesLinksButNotWhatTheyPointTo) {
  ASSERT_TRUE(stdfs::create_directories(At("outside/inner")));
  Touch(At("outside/keep.txt"));
  Touch(At("outside/inner/keep2.txt"));
  ASSERT_TRUE(stdfs::create_directories(At("D/sub")));
  ASSERT_EQ(symlink(At("outside").c_str(), At("D/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(At("outside/keep.txt").c_str(), At("D/sub/filelink").c_str()), 0);
  ASSERT_EQ(symlink(At("nowhere").c_str(), At("D/dangling").c_str()), 0);

  EXPECT_TRUE(CFolderUtil::DeleteFolder(At("D")));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(At("D"))));
  EXPECT_TRUE(stdfs::exists(At("outside/keep.txt")));
  EXPECT_TRUE(stdfs::exists(At("outside/inner/keep2.txt")));
}

}  // namespace
