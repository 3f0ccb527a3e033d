/*
 * Checks which addresses, local files and mails are handed on to the desktop's programs, and what
 * the caller learns when that fails. A RecordingOpener or RecordingLauncher takes the place of the
 * real start for as long as it is in scope, so a test makes the call and then reads back what
 * would have been started. The last test installs neither: it puts shell scripts on PATH, lets
 * them run as real processes and collects their results through the outcome handler while events
 * are processed.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text/sjis_literal.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"
#include "tests/support/u8_text.h"

using namespace plat::literals;

namespace plat::shell {
namespace {

using pntest::U8;

// The opener gets a normalised address, not the caller's text: scheme and host become lower case
// while the path keeps its case, and a space becomes %20. Query, fragment and mailto parts pass
// unchanged.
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
    // A fresh recorder for each case, so the single entry at index 0 belongs to this address.
    RecordingOpener opener;
    EXPECT_TRUE(IsOpenableUrl(c.url)) << c.url;
    EXPECT_TRUE(OpenUrl(c.url)) << c.url;
    ASSERT_EQ(opener.Urls().size(), 1u) << c.url;
    EXPECT_EQ(opener.Urls()[0], c.opened);
  }
}

TEST(ShellTest, OtherSchemesFilesAndBrokenAddressesAreRefused) {
  // Besides foreign schemes and file names, this covers web addresses with no host and ones
  // holding control characters. A space is escaped, but CR, LF or 0x7f makes the whole address
  // refused.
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

// The innermost live recorder receives the calls, and the enclosing one takes over again when it
// is destroyed.
TEST(ShellTest, OpenerFailureIsReportedAndOpenersNest) {
  RecordingOpener outer;
  {
    RecordingOpener inner(false);
    EXPECT_FALSE(OpenUrl("http://a.example/"));
    inner.SetSucceed(true);
    EXPECT_TRUE(OpenUrl("http://b.example/"));
    // The failed attempt is recorded too, so both addresses count.
    EXPECT_EQ(inner.Urls().size(), 2u);
  }
  EXPECT_TRUE(OpenUrl("http://c.example/"));
  // One entry only: neither a.example nor b.example reached the outer recorder.
  ASSERT_EQ(outer.Urls().size(), 1u);
  EXPECT_EQ(outer.Urls()[0], "http://c.example/");
}

TEST(ShellTest, OnlyAnExistingFileByAbsolutePathIsOpened) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("out/Debrix Info.txt", "x"));
  RecordingOpener opener;
  EXPECT_TRUE(OpenLocalFile(box.Path("out/Debrix Info.txt")));
  ASSERT_EQ(opener.Urls().size(), 1u);
  // Only the file name is written escaped here, so the comparison relies on the sandbox's own
  // directory needing no escaping.
  EXPECT_EQ(opener.Urls()[0], "file://" + box.Path("out/Debrix%20Info.txt"));
  // In order: empty, relative, a directory, a missing file, and an existing file's path with a
  // newline added.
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
  // The body with "; rm -rf ~" has to arrive as one unchanged argument, which shows that no shell
  // splits or interprets it.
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
    // The launcher is shared by all cases, so each one is judged by how much the list grew: by one
    // when opened, by nothing when refused.
    const std::size_t before = launcher.Runs().size();
    EXPECT_EQ(ComposeMail(c.draft), c.result) << c.draft.to << " " << c.draft.attachment;
    if (c.argv.empty()) {
      EXPECT_EQ(launcher.Runs().size(), before) << c.draft.attachment;
    } else {
      ASSERT_EQ(launcher.Runs().size(), before + 1);
      EXPECT_EQ(launcher.Runs().back(), c.argv);
    }
  }
  // This launcher records the attempt but reports failure. One recorded run together with NoMailer
  // separates this from Refused, where nothing is attempted.
  RecordingLauncher missing(false);
  EXPECT_EQ(ComposeMail({"", "", "", file}), MailResult::NoMailer);
  EXPECT_EQ(missing.Runs().size(), 1u);
}

// The desktop's programs run as processes of their own; when one ends, the
// outcome reaches the handler on the GUI thread with what it was given, as
// the caller gave it: a failure is an opener that found no program for it.
// Programs are looked up on PATH; without them nothing can be started.
TEST(ShellTest, TheEndOfTheDesktopsProgramIsReportedWithWhatItWasGiven) {
  pntest::Sandbox box;
  // Exits with 3 if any argument contains "fails", otherwise with 0, so the names passed below
  // decide each outcome.
  const char* script = "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in *fails*) exit 3;; esac; done\nexit 0\n";
  ASSERT_TRUE(box.WriteFile("bin/xdg-open", script));
  ASSERT_TRUE(box.WriteFile("bin/xdg-email", script));
  ASSERT_TRUE(box.WriteFile("out/fails.txt", "x"));
  ASSERT_TRUE(box.WriteFile("out/report.txt", "x"));
  // The execute bit is needed for the scripts to be started as programs.
  ASSERT_EQ(chmod(box.Path("bin/xdg-open").c_str(), 0755), 0);
  ASSERT_EQ(chmod(box.Path("bin/xdg-email").c_str(), 0755), 0);
  // Copied into a string because setenv may invalidate the pointer getenv returned, and the value
  // is needed again at the end.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The sandbox directory comes first, so its scripts hide any installed programs of the same
  // names.
  setenv("PATH", (box.Path("bin") + ":" + path).c_str(), 1);

  struct Outcome {
    OpenKind kind;
    std::string target;
    bool opened;
  };
  std::vector<Outcome> outcomes;
  const OutcomeHandler previous = SetOutcomeHandler([&](OpenKind kind, const std::string& target, bool opened) {
    outcomes.push_back({kind, target, opened});
  });
  // True here means only that the program was started; its exit code 3 arrives later through the
  // handler.
  EXPECT_TRUE(OpenUrl("http://fails.example/a b"));
  EXPECT_TRUE(OpenLocalFile(box.Path("out/fails.txt")));
  EXPECT_EQ(ComposeMail({"", "", "", box.Path("out/fails.txt")}), MailResult::Opened);
  EXPECT_TRUE(OpenLocalFile(box.Path("out/report.txt")));
  EXPECT_TRUE(outcomes.empty());  // never inside the call
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return outcomes.size() == 4; }, 60000));
  ASSERT_EQ(outcomes.size(), 4u);
  // The processes may end in any order, so sorting by kind and then target gives fixed positions;
  // of the two files, fails.txt comes before report.txt.
  std::sort(outcomes.begin(), outcomes.end(), [](const Outcome& a, const Outcome& b) {
    return std::tie(a.kind, a.target) < std::tie(b.kind, b.target);
  });
  EXPECT_EQ(outcomes[0].kind, OpenKind::Address);
  EXPECT_EQ(outcomes[0].target, "http://fails.example/a b");
  EXPECT_FALSE(outcomes[0].opened);
  EXPECT_EQ(outcomes[1].kind, OpenKind::File);
  EXPECT_EQ(outcomes[1].target, box.Path("out/fails.txt"));
  EXPECT_FALSE(outcomes[1].opened);
  EXPECT_EQ(outcomes[2].target, box.Path("out/report.txt"));
  EXPECT_TRUE(outcomes[2].opened);
  EXPECT_EQ(outcomes[3].kind, OpenKind::Mail);
  // For a mail the reported target is the attachment's path.
  EXPECT_EQ(outcomes[3].target, box.Path("out/fails.txt"));
  EXPECT_FALSE(outcomes[3].opened);

  // With PATH naming only a directory that was never created, no program is found and the calls
  // themselves report the failure.
  setenv("PATH", box.Path("none").c_str(), 1);
  EXPECT_FALSE(OpenUrl("http://a.example/"));
  EXPECT_FALSE(OpenLocalFile(box.Path("out/report.txt")));
  EXPECT_EQ(ComposeMail({"", "", "", box.Path("out/report.txt")}), MailResult::NoMailer);
  setenv("PATH", path.c_str(), 1);
  SetOutcomeHandler(previous);
}

}  // namespace
}  // namespace plat::shell
