// The position-publication flags: the id list's rules and the flags file.
#include "app/favorites/groups/pos_file.h"

#include <gtest/gtest.h>

#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

std::string MemberId(int n) {
  char text[24];
  std::snprintf(text, sizeof text, "G%017d", n);
  return text;
}

std::string Ids(int from, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + MemberId(from + i);
  return text;
}

std::vector<std::string> Listed(const CPosFile& flags) {
  std::vector<std::string> out;
  for (int i = 0; flags.GetAt(i) != nullptr; ++i) out.push_back(flags.GetAt(i));
  return out;
}

TEST(PosFile, AddRemoveAndLookUp) {
  struct Case {
    std::string add;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {MemberId(1) + "," + MemberId(1) + ",," + MemberId(2), {MemberId(1), MemberId(2)}},     // duplicates and empty pieces skipped
      {MemberId(3) + "XYZ", {MemberId(3)}},                                  // cut to 18 bytes
      {Ids(1, 11), [] { std::vector<std::string> v; for (int i = 1; i <= 11; ++i) v.push_back(MemberId(i)); return v; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    CPosFile flags;
    flags.Add(c.add);
    EXPECT_EQ(Listed(flags), c.expected);
  }

  CPosFile flags;
  flags.Add(Ids(1, 3));
  flags.Add(Ids(20, 12));  // twelve ids: every flag goes, also the earlier ones
  EXPECT_EQ(flags.Count(), 0);

  flags.Add(Ids(1, 4));
  flags.Remove(MemberId(2) + "," + MemberId(4) + "," + MemberId(9));
  EXPECT_EQ(Listed(flags), (std::vector<std::string>{MemberId(1), MemberId(3)}));
  EXPECT_TRUE(flags.Contains(MemberId(3)));
  EXPECT_TRUE(flags.Contains(MemberId(3) + "tail"));
  EXPECT_FALSE(flags.Contains(""));
  EXPECT_FALSE(flags.Contains(MemberId(2)));
  EXPECT_EQ(flags.GetAt(-1), nullptr);
  EXPECT_EQ(flags.Joined(), MemberId(1) + "," + MemberId(3));
}

TEST(PosFile, LoadsTheFirstLineAndSavesOneLine) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  const std::string folder = sandbox.root() + "/";
  CPosFile flags;
  EXPECT_FALSE(flags.Load("", "taro"));
  EXPECT_TRUE(flags.Load(folder, "taro"));  // no file: no flags
  EXPECT_EQ(flags.Path(), folder + "PosFile_taro.ini");
  EXPECT_EQ(flags.Count(), 0);

  ASSERT_TRUE(sandbox.WriteFile("PosFile_taro.ini", MemberId(1) + "," + MemberId(2) + "\r\n" + MemberId(3) + "\n"));
  flags.Add(MemberId(9));  // dropped by the load
  ASSERT_TRUE(flags.Load(folder, "taro"));
  EXPECT_EQ(Listed(flags), (std::vector<std::string>{MemberId(1), MemberId(2)}));

  flags.Add(MemberId(5));
  ASSERT_TRUE(flags.Save());
  EXPECT_EQ(sandbox.ReadFile("PosFile_taro.ini"), MemberId(1) + "," + MemberId(2) + "," + MemberId(5));

  CPosFile two;
  ASSERT_TRUE(two.Load(folder, "taro"));
  two.Clear();
  two.Add(Ids(1, 2));
  ASSERT_TRUE(two.Save());
  EXPECT_EQ(sandbox.ReadFile("PosFile_taro.ini").size(), 37u);

  two.Clear();
  ASSERT_TRUE(two.Save());  // an empty list is no file
  EXPECT_FALSE(plat::fs::Exists(folder + "PosFile_taro.ini"));
}

// The file is text: a NUL byte ends it, as a line end does, so no id is
// listed that reads as empty or as another id where it is used as text.
TEST(PosFile, ANulByteEndsTheText) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  const std::string folder = sandbox.root() + "/";
  const struct {
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {std::string("\0\x02", 2), {}},
      {MemberId(1) + ",EG" + std::string("\0\0", 2) + ",EG" + std::string("\0x", 2) + "," + MemberId(2), {MemberId(1), "EG"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sandbox.WriteFile("PosFile_taro.ini", c.text));
    CPosFile flags;
    ASSERT_TRUE(flags.Load(folder, "taro"));
    EXPECT_EQ(Listed(flags), c.expected);
    EXPECT_EQ(static_cast<std::size_t>(flags.Count()), c.expected.size());
  }
}

// A save that stops before it is complete (a crash, a full disk) keeps the
// flags stored before; it never leaves the user without them.
TEST(PosFile, AnInterruptedSaveKeepsTheStoredFlags) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  const std::string folder = sandbox.root() + "/";
  ASSERT_TRUE(sandbox.WriteFile("PosFile_taro.ini", Ids(1, 2)));
  CPosFile flags;
  ASSERT_TRUE(flags.Load(folder, "taro"));
  flags.Add(MemberId(7));
  plat::fs::SetFailBeforeRenameForTest(true);
  const bool saved = flags.Save();
  plat::fs::SetFailBeforeRenameForTest(false);
  EXPECT_FALSE(saved);
  EXPECT_EQ(sandbox.ReadFile("PosFile_taro.ini"), Ids(1, 2));
}

}  // namespace
