#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"
#include "tests/support/u8_text.h"

using namespace plat::literals;

namespace plat::shell {
namespace {

using pntest::U8;

TEST(ShellTest, WebAndMailAddressesReachTheOpener) {
  struct Case {
    const char* url;
    const char* opened;
  };
  const Case cases[] = {
      {"http://support.example/help", "http://support.example/help"},
      {"https://www.example.jp/a?b=1&c=2#top", "https://www.example.jp/a?b=1&c=2#top"},
      {"HTTP://Example.COM/Path", "http://example.com/Path"},
      {"mailto:user@example.jp?subject=map", "mailto:user@example.jp?subject=map"},
      {"http://example.jp/a b", "http://example.jp/a%20b"},
  };
  for (const Case& c : cases) {
    RecordingOpener opener;
    EXPECT_TRUE(IsOpenableUrl(c.url)) << c.url;
    EXPECT_TRUE(OpenUrl(c.url)) << c.url;
    ASSERT_EQ(opener.Urls().size(), 1u) << c.url;
    EXPECT_EQ(opener.Urls()[0], c.opened);
  }
}

TEST(ShellTest, OtherSchemesFilesAndBrokenAddressesAreRefused) {
  const char* refused[] = {
      "",
      "file:///etc/passwd",
      "/etc/passwd",
      "C:\\Program Files\\help.chm",
      "help/Xeltonnet.chm",
      "support.example/help",  // no scheme: a relative name
      "javascript:alert(1)",
      "ftp://files.example/x",
      "data:text/html,<b>x</b>",
      "smb://server/share",
      "http://",
      "https:///path-only",
      "http://example.jp/a\r\nHost: other",
      "http://example.jp/\x7f",
  };
  RecordingOpener opener;
  for (const char* url : refused) {
    EXPECT_FALSE(IsOpenableUrl(url)) << url;
    EXPECT_FALSE(OpenUrl(url)) << url;
  }
  EXPECT_TRUE(opener.Urls().empty());
}

TEST(ShellTest, OpenerFailureIsReportedAndOpenersNest) {
  RecordingOpener outer;
  {
    RecordingOpener inner(false);
    EXPECT_FALSE(OpenUrl("http://a.example/"));
    inner.SetSucceed(true);
    EXPECT_TRUE(OpenUrl("http://b.example/"));
    EXPECT_EQ(inner.Urls().size(), 2u);
  }
  EXPECT_TRUE(OpenUrl("http://c.example/"));
  ASSERT_EQ(outer.Urls().size(), 1u);
  EXPECT_EQ(outer.Urls()[0], "http://c.example/");
}

TEST(ShellTest, OnlyAnExistingFileByAbsolutePathIsOpened) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("out/Debrix Info.txt", "x"));
  RecordingOpener opener;
  EXPECT_TRUE(OpenLocalFile(box.Path("out/Debrix Info.txt")));
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(opener.Urls()[0], "file://" + box.Path("out/Debrix%20Info.txt"));
  const std::string refused[] = {"", "out/Debrix Info.txt", box.Path("out"), box.Path("missing.txt"),
                                 box.Path("out/Debrix Info.txt\n")};
  for (const std::string& path : refused) EXPECT_FALSE(OpenLocalFile(path)) << path;
  EXPECT_EQ(opener.Urls().size(), 1u);
}

// A mail with an attachment goes to xdg-email as an argument vector: texts
// in UTF-8, empty subject and body left out, the recipient last. Nothing
// starts for a file that is not there or a recipient that reads as an
// option; a mail program that cannot be started is told apart.
TEST(ShellTest, MailWithAttachmentStartsXdgEmailWithAnArgumentVector) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("out/point.poix", "<poix/>"));
  const std::string file = box.Path("out/point.poix");
  RecordingLauncher launcher;
  struct Case {
    MailDraft draft;
    MailResult result;
    std::vector<std::string> argv;  // empty: nothing started
  };
  const std::vector<Case> cases = {
      {{"", "", "", file}, MailResult::Opened, {"xdg-email", "--utf8", "--attach", file}},
      {{"地点 <a@example.com>"_sj, "件名"_sj, "本文; rm -rf ~"_sj, file},
       MailResult::Opened,
       {"xdg-email", "--utf8", "--subject", U8(u8"件名"), "--body", U8(u8"本文; rm -rf ~"), "--attach", file,
        U8(u8"地点 <a@example.com>")}},
      {{"--help", "", "", file}, MailResult::Refused, {}},
      {{"", "", "", "out/point.poix"}, MailResult::Refused, {}},
      {{"", "", "", box.Path("out")}, MailResult::Refused, {}},
      {{"", "", "", box.Path("missing.poix")}, MailResult::Refused, {}},
      {{"", "", "", file + "\n"}, MailResult::Refused, {}},
  };
  for (const Case& c : cases) {
    const std::size_t before = launcher.Runs().size();
    EXPECT_EQ(ComposeMail(c.draft), c.result) << c.draft.to << " " << c.draft.attachment;
    if (c.argv.empty()) {
      EXPECT_EQ(launcher.Runs().size(), before) << c.draft.attachment;
    } else {
      ASSERT_EQ(launcher.Runs().size(), before + 1);
      EXPECT_EQ(launcher.Runs().back(), c.argv);
    }
  }
  RecordingLauncher missing(false);
  EXPECT_EQ(ComposeMail({"", "", "", file}), MailResult::NoMailer);
  EXPECT_EQ(missing.Runs().size(), 1u);
}

}  // namespace
}  // namespace plat::shell
