// The link scan over CP932 texts, and the link rich edit: formats, the
// links under the pointer and the addresses its clicks hand to the opener.
#include "app/ui/controls/link_rich_edit.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

struct ScanCase {
  const char* name;
  std::string text;
  std::vector<LinkRange> mail;
  std::vector<LinkRange> web;
};

TEST(LinkScan, FindsMailRunsAndWebAddressesInCp932Text) {
  const std::string kan = "日"_sj;  // two bytes
  const std::string katakanaTrailAt = "ァ"_sj;  // 0x83 0x40: a trail byte that looks like '@'
  const ScanCase cases[] = {
      {"mail run between double-byte characters keeps its spaces", kan + " a@b.jp " + kan, {{2, 10}}, {}},
      {"single-byte text is one mail link end to end", "abc@def.com", {{0, 11}}, {}},
      {"no '@' no mail", kan + "abc" + kan, {}, {}},
      {"a trail byte 0x40 is no '@'", katakanaTrailAt + "abc", {}, {}},
      {"half-width katakana is single-byte", "\xB1@x", {{0, 3}}, {}},
      {"second scheme in one run drops the first", "xhttp://a.jp/http://b.jp/" + kan, {}, {{13, 25}}},
      {"web link ends at white space", "see http://a.jp/x y", {}, {{4, 17}}},
      {"web link ends at a line break", "http://a.jp\r\nnext", {}, {{0, 11}}},
      {"https is a web link", kan + "https://a.jp/" + kan, {}, {{2, 15}}},
      {"web link to the end of the text", "http://a.jp/", {}, {{0, 12}}},
      {"text without scheme is no web link", "www.a.jp http:/x", {}, {}},
      {"empty text", "", {}, {}},
  };
  for (const ScanCase& c : cases) {
    const LinkScanResult r = ScanLinks(c.text);
    EXPECT_EQ(r.mail, c.mail) << c.name;
    EXPECT_EQ(r.web, c.web) << c.name;
  }
}

TEST(LinkScan, AddressesOfClicks) {
  EXPECT_EQ(LinkAddress("http://a.jp/x", true), "http://a.jp/x");
  EXPECT_EQ(LinkAddress(" a@b.jp\r\n", false), "mailto:a@b.jp");
}

// A mail run is whatever single-byte text holds an '@', so a memo can carry
// "a@b.jp?attach=..." or "&cc=": the whole run must reach the mail program
// as its address, never as header fields of the mailto: URL.
TEST(LinkScan, MailRunCannotAddHeaderFieldsToTheMailtoAddress) {
  const struct {
    const char* text;
    const char* url;
  } cases[] = {
      {"a@b.jp?attach=/home/u/.ssh/id_rsa", "mailto:a@b.jp%3Fattach%3D%2Fhome%2Fu%2F.ssh%2Fid_rsa"},
      {"a@b.jp&cc=c@d.jp", "mailto:a@b.jp%26cc%3Dc@d.jp"},
      {"to a@b.jp#x", "mailto:to%20a@b.jp%23x"},
      {"first.last+tag@b-c.jp", "mailto:first.last+tag@b-c.jp"},
      {"%3Fattach@b.jp", "mailto:%253Fattach@b.jp"},
  };
  plat::shell::RecordingOpener opener;
  for (const auto& c : cases) {
    EXPECT_EQ(LinkAddress(c.text, false), c.url) << c.text;
    // The opener gets the address as encoded: nothing decodes a '?' back.
    ASSERT_TRUE(plat::shell::OpenUrl(LinkAddress(c.text, false))) << c.text;
    EXPECT_EQ(opener.Urls().back(), c.url) << c.text;
  }
}

class LinkRichEditTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
    ASSERT_TRUE(dlg_.Create());
    ASSERT_TRUE(edit_.Create(WS_VISIBLE, RECT{0, 0, 280, 140}, dlg_.Handle(), 300));
    edit_.SetEventMask(ENM_CHANGE);
  }
  void TearDown() override {
    edit_.Destroy();
    dlg_.Destroy();
    UiTest::TearDown();
  }
  // A client point inside the character at `pos`.
  POINT Inside(int pos) {
    const POINT p = edit_.PosFromChar(pos);
    return POINT{p.x + 2, p.y + 3};
  }
  void Click(POINT p) { edit_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y)); }

  RecordingDlg dlg_;
  CLinkRichEdit edit_;
};

TEST_F(LinkRichEditTest, ChangeFormatsLinksAndTypingGoesOnPlain) {
  const std::string text = std::string("連絡 a@b.jp "_sj) + "以上 http://x.jp/ です"_sj;
  edit_.SetWindowText(text);
  ASSERT_EQ(edit_.MailRanges().size(), 1u);
  ASSERT_EQ(edit_.WebRanges().size(), 1u);
  const LinkRange mail = edit_.MailRanges()[0];
  const LinkRange web = edit_.WebRanges()[0];
  EXPECT_EQ(text.substr(mail.start, mail.end - mail.start), " a@b.jp ");
  EXPECT_EQ(text.substr(web.start, web.end - web.start), "http://x.jp/");

  EXPECT_EQ(edit_.CharFormatAt(mail.start + 2).crTextColor, CLinkRichEdit::kMailColor);
  EXPECT_EQ(edit_.CharFormatAt(mail.start + 2).dwEffects, CFE_UNDERLINE);
  EXPECT_EQ(edit_.CharFormatAt(web.start + 1).crTextColor, CLinkRichEdit::kWebColor);
  EXPECT_EQ(edit_.CharFormatAt(0).crTextColor, RGB(0, 0, 0));
  EXPECT_EQ(edit_.CharFormatAt(0).dwEffects, 0u);

  // Deleting everything and typing gives plain text.
  edit_.SetSel(0, -1);
  edit_.ReplaceSel("");
  EXPECT_TRUE(edit_.MailRanges().empty());
  edit_.ReplaceSel("abc");
  EXPECT_EQ(edit_.GetWindowText(), "abc");
  EXPECT_EQ(edit_.CharFormatAt(1).crTextColor, RGB(0, 0, 0));
  EXPECT_EQ(edit_.CharFormatAt(1).dwEffects, 0u);
}

TEST_F(LinkRichEditTest, ClicksOpenWebLinksAsTheyAreAndMailLinksAsMailto) {
  plat::shell::RecordingOpener opener;
  edit_.SetWindowText("メール a@b.jp です\r\nウェブ http://x.jp/p?q=1 ここ"_sj);
  ASSERT_EQ(edit_.WebRanges().size(), 1u);
  ASSERT_EQ(edit_.MailRanges().size(), 1u);

  Click(Inside(edit_.WebRanges()[0].start + 3));
  Click(Inside(edit_.MailRanges()[0].start + 3));
  Click(Inside(0));  // plain text opens nothing
  ASSERT_EQ(opener.Urls().size(), 2u);
  EXPECT_EQ(opener.Urls()[0], "http://x.jp/p?q=1");
  EXPECT_EQ(opener.Urls()[1], "mailto:a@b.jp");
}

TEST_F(LinkRichEditTest, WrappedLinkAnswersOnEveryLineButNotOnItsLastCharacter) {
  edit_.MoveWindow(RECT{0, 0, 90, 140});
  const std::string url = "http://example.jp/abcdefghijklmnopqrstuvwxyz0123456789";
  edit_.SetWindowText(url);
  ASSERT_EQ(edit_.WebRanges().size(), 1u);
  ASSERT_GE(edit_.GetLineCount(), 2);
  const std::vector<RECT> rects = edit_.GetRangeRects(0, static_cast<int>(url.size()));
  ASSERT_EQ(rects.size(), static_cast<std::size_t>(edit_.GetLineCount()));
  const int second = edit_.LineIndex(1);
  EXPECT_NE(edit_.GetLinkAtPoint(Inside(1).x, Inside(1).y), nullptr);
  EXPECT_NE(edit_.GetLinkAtPoint(Inside(second + 1).x, Inside(second + 1).y), nullptr);
  const POINT last = edit_.PosFromChar(static_cast<int>(url.size()) - 1);
  EXPECT_EQ(edit_.GetLinkAtPoint(last.x, last.y + 3), nullptr);      // the right edge is excluded
  EXPECT_NE(edit_.GetLinkAtPoint(last.x - 1, last.y + 3), nullptr);  // the character before it answers
}

}  // namespace
}  // namespace uitest
