/*
 * Checks on the real disk how folder trees are made, looked up and deleted. Each test works under
 * its own fresh temporary folder, calls the helper with backslash, slash or mixed paths, and then
 * looks at the result through plat::fs. The helpers answer 1 or 0, so the tests compare numbers,
 * not booleans.
 */
#include "importstore/folder_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace pn::folders;

namespace {

class FolderHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and root_
    // takes the finished name afterwards.
    std::string tmpl = ::testing::TempDir() + "folders-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string root_;
};

TEST_F(FolderHelpersTest, MakeFolderPathCreatesEachLevel) {
  EXPECT_EQ(MakeFolderPath(root_ + "\\a\\b/c", 0), 1);
  EXPECT_TRUE(plat::fs::IsDirectory(root_ + "/a/b/c"));
  // With the flag the last component is a file name.
  EXPECT_EQ(MakeFolderPath(root_ + "\\d\\e\\file.txt", 1), 1);
  EXPECT_TRUE(plat::fs::IsDirectory(root_ + "/d/e"));
  EXPECT_FALSE(plat::fs::Exists(root_ + "/d/e/file.txt"));
  EXPECT_EQ(MakeFolderPath(root_ + "/f/", 1), 1);  // a final separator ends a folder
  EXPECT_TRUE(plat::fs::IsDirectory(root_ + "/f"));
  // "表" ends in byte 0x5C, which is not a separator there.
  const std::string hyo = "表"_sj;
  EXPECT_EQ(MakeFolderPath(root_ + "/" + hyo + "/x", 0), 1);
  EXPECT_TRUE(plat::fs::IsDirectory(root_ + "/" + hyo + "/x"));
  // The character is the bytes 0x95 0x5C; a split at every 0x5C byte would leave a folder named by
  // the lone 0x95.
  EXPECT_FALSE(plat::fs::Exists(root_ + "/\x95"));
}

TEST_F(FolderHelpersTest, MakeFolderPathStopsAtTheFirstLevelItCannotMake) {
  ASSERT_TRUE(plat::fs::MakeDirectories(root_ + "/a"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(root_ + "/a/file", "x"));
  // A regular file stands where a folder is needed, so b cannot be made below it.
  EXPECT_EQ(MakeFolderPath(root_ + "/a/file/b/c", 0), 0);
  EXPECT_EQ(MakeFolderPath(root_ + "/new/file/b", 0), 1);
  EXPECT_EQ(PathExists(root_ + "/a/file"), 1);
  EXPECT_EQ(PathExists(root_ + "/a"), 1);
  EXPECT_EQ(PathExists(root_ + "/a/none"), 0);
}

TEST_F(FolderHelpersTest, RemoveFolderTreeDeletesTheTreeButNotWhatLinksPointTo) {
  const std::string tree = root_ + "/tree";
  ASSERT_TRUE(plat::fs::MakeDirectories(tree + "/sub/deeper"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(tree + "/f1", "1"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(tree + "/sub/deeper/f2", "2"));
  const std::string outside = root_ + "/outside";
  ASSERT_TRUE(plat::fs::MakeDirectories(outside));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(outside + "/keep", "k"));
  // A delete that followed this link would take outside/keep with it.
  ASSERT_EQ(::symlink(outside.c_str(), (tree + "/sub/link").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (root_ + "/linked").c_str()), 0);

  EXPECT_EQ(RemoveFolderTree(tree + "\\"), 1);
  EXPECT_FALSE(plat::fs::Exists(tree));
  // A trailing slash makes the system resolve the link to its target, so the link itself must be
  // addressed without it.
  EXPECT_EQ(RemoveFolderTree(root_ + "/linked/"), 1);  // the link goes, its target stays
  EXPECT_TRUE(plat::fs::IsFile(outside + "/keep"));
  EXPECT_FALSE(plat::fs::Exists(root_ + "/linked"));
  EXPECT_EQ(RemoveFolderTree(root_ + "/missing"), 0);
}

}  // namespace
