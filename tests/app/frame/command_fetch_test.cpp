/*
 * Drives FetchCommandFile against a test HTTP service and against files in a sandbox, then looks
 * at the result code, the reported path and what lies in the work folder. The fixture sets up one
 * route for each kind of answer, and the tests ask for them through Url. A successful fetch leaves
 * a file named after the source or the rename text; a refused one leaves the caller's path as it
 * was. The name rule behind kFetchBadName is also tested directly, through IsPlainFileName.
 */
#include "app/frame/command_fetch.h"

#include <gtest/gtest.h>

#include "platform/fs/fs.h"
#include "tests/service/test_service.h"
#include "tests/support/sandbox.h"

namespace {

using testservice::Reply;
using testservice::TestService;

class CommandFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    service_.Route("GET", "/files/points.csv", [](const auto&) { return Reply(200, "name,lon,lat\n"); });
    // The body is a page too, yet the expected result is kFetchNetError, so the status has to be
    // judged before the content.
    service_.Route("GET", "/files/moved.csv", [](const auto&) { return Reply(302, "<HTML>moved</HTML>"); });
    service_.Route("GET", "/files/big.csv", [](const auto&) { return Reply(200, std::string(5000, 'x')); });
    // A page in place of the file, its tag at the start or deep inside.
    service_.Route("GET", "/files/page.csv", [](const auto&) { return Reply(200, "<HTML><BODY>Not here</BODY></HTML>"); });
    // The tag takes up bytes 1998 to 2003 of a 2014-byte body. That is below the 4096 cap used in
    // the test, so the size cannot be the reason for the refusal.
    service_.Route("GET", "/files/late.csv",
                   [](const auto&) { return Reply(200, std::string(1998, 'x') + "<HTML>" + std::string(10, 'x')); });
    service_.Route("GET", "/files/lower.csv", [](const auto&) { return Reply(200, "a,<html>,b\n"); });
    // This route and the next answer 200, so a refusal of these names cannot be put down to a
    // missing file.
    service_.Route("GET", "/files/a:b.csv", [](const auto&) { return Reply(200, "x"); });
    service_.Route("GET", "/files/..", [](const auto&) { return Reply(200, "x"); });
    ASSERT_TRUE(service_.Start());
  }
  std::string Url(const char* path) const { return service_.BaseUrl() + path; }

  pntest::Sandbox box_;
  TestService service_;
};

TEST_F(CommandFetch, DownloadsOnlyWholeAnswersWithStatus200IntoThePrivateFolder) {
  std::string folder, path;
  ASSERT_EQ(FetchCommandFile(Url("/files/points.csv"), &folder, "", false, &path), kFetchDone);
  EXPECT_EQ(folder, CommandWorkFolder(false));
  EXPECT_EQ(path, folder + "points.csv");
  std::string bytes;
  ASSERT_TRUE(plat::fs::ReadFile(path, bytes));
  EXPECT_EQ(bytes, "name,lon,lat\n");
  EXPECT_NE(folder.find("pelmaro_importfile"), std::string::npos);
  // rfind with position 0 can match only at the start, which makes this a starts-with check.
  EXPECT_EQ(folder.rfind(plat::fs::RootFolder(plat::fs::Root::Temp), 0), 0u);

  // Kept under the rename name's last part, in the icon folder.
  ASSERT_EQ(FetchCommandFile(Url("/files/points.csv"), &folder, "\\CenterIcon.ico", true, &path), kFetchDone);
  EXPECT_EQ(path, CommandWorkFolder(true) + "CenterIcon.ico");

  struct Case {
    std::string source;
    std::string rename;
    int result;
  } cases[] = {
      {Url("/files/missing.csv"), "", kFetchNetError},  // 404
      {Url("/files/moved.csv"), "", kFetchNetError},    // any status but 200, whatever the body
      {Url("/files/big.csv"), "", kFetchTooLarge},      // over the cap given below
      {Url("/files/page.csv"), "", kFetchHtmlAnswer},   // a page, not the file
      {Url("/files/late.csv"), "", kFetchHtmlAnswer},
      {Url("/files/a:b.csv"), "", kFetchBadName},
      {Url("/files/.."), "", kFetchBadName},
      {Url("/files/"), "", kFetchBadName},
      {Url("/files/points.csv"), "..", kFetchBadName},
      {Url("/files/points.csv"), "a\\", kFetchBadName},
      {Url("/files/points.csv"), std::string("a\tb"), kFetchBadName},
      {"http://127.0.0.1:1/points.csv", "", kFetchNetError},  // nothing listens there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " as " + c.rename);
    // A marker value: it must survive each failure, which shows that the path is written on
    // success only.
    std::string out = "unchanged";
    // The cap of 4096 bytes lies below the 5000 of big.csv and above the other bodies. The folder
    // output may be null.
    EXPECT_EQ(FetchCommandFile(c.source, nullptr, c.rename, false, &out, 4096), c.result);
    EXPECT_EQ(out, "unchanged");
  }
  // Nothing of the refused answers was left in the folder.
  EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "moved.csv"));
  EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "big.csv"));
  EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "page.csv"));
  EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "late.csv"));
  // Only the tag as written counts.
  EXPECT_EQ(FetchCommandFile(Url("/files/lower.csv"), nullptr, "", false, nullptr, 4096), kFetchDone);
}

TEST_F(CommandFetch, LocalFilesAreCopiedUnderTheirOwnName) {
  ASSERT_TRUE(box_.WriteFile("in/my points.csv", "a,b\n"));
  std::string path;
  ASSERT_EQ(FetchCommandFile(box_.Path("in/my points.csv"), nullptr, "", false, &path), kFetchDone);
  std::string bytes;
  ASSERT_TRUE(plat::fs::ReadFile(path, bytes));
  EXPECT_EQ(bytes, "a,b\n");
  EXPECT_EQ(FetchCommandFile(box_.Path("in/none.csv"), nullptr, "", false), kFetchNoFile);
  EXPECT_EQ(FetchCommandFile("points.csv", nullptr, "", false), kFetchBadName);  // no folder part
  EXPECT_EQ(FetchCommandFile(box_.Path("in"), nullptr, "", false), kFetchNoFile);  // a folder
}

// Separators, the colon and control characters, 0x7F included, are refused anywhere in a name.
// Dots are refused only as the whole names "." and "..", so "..." passes.
TEST(PlainFileName, RefusesNamesThatCouldLeaveTheFolder) {
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "a\nb", "\x7f"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  for (const char* good : {"a.csv", "...", "my points.csv", "get.cgi?f=1"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

}  // namespace
