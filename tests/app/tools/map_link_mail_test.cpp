// The map link mail panel: the link texts for phones and PCs, the mail
// handed to the desktop's mail handler, the clipboard, and point files
// attached to a mail by mode.
#include "app/tools/map_link_mail.h"

#include <gtest/gtest.h>

#include "platform/controls/control.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"
#include "tests/support/u8_text.h"
#include "tests/support/links/tool_hosts_double.h"

using namespace plat::literals;

namespace {

// The desktop gets the address in a normal form (escapes of unreserved
// characters decoded, hex in capitals); compare the decoded texts.
std::string Decoded(std::string_view url) {
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out += static_cast<char>(std::stoi(std::string(url.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

using pntest::U8;

using MailHost = linkstest::RecordingMailLinkHost;

TEST(MailLinkPanel, PhoneLinkIsShownMailedAndCopied) {
  MailHost host;
  CMailLinkPanel panel(host);
  plat::shell::RecordingOpener opener;
  panel.Open();
  EXPECT_EQ(panel.LinkText(), "送信する地点を選択してください。"_sj);
  panel.SetMode(1);
  EXPECT_FALSE(panel.IsCopyEnabled());
  EXPECT_TRUE(panel.IsCopyShown());
  EXPECT_EQ(panel.MakeLink(502920000, 128448000, 8), 1);
  EXPECT_EQ(panel.LinkText(), "http://m.pelmaro.jp/MapToLink/p1?sid=00830&an=128448000&ae=502920000");
  EXPECT_TRUE(panel.IsCopyEnabled());
  const std::string body = "http%3a%2f%2fm%2epelmaro%2ejp%2fMapToLink%2fp1%3fscd=00830%26an=128448000%26ae=502920000";
  EXPECT_EQ(CMailLinkPanel::PhoneMailBody(502920000, 128448000), body);
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(Decoded(opener.Urls()[0]), Decoded("mailto:?body=" + body));
  // The copy is the shown link, not the mailed body.
  panel.Copy();
  EXPECT_EQ(plat::ctl::GetClipboardText(), panel.LinkText());
  EXPECT_TRUE(host.messages.empty());
  // No mail program can be started: the user is told, with the address.
  opener.SetSucceed(false);
  panel.MakeLink(502920000, 128448000, 8);
  EXPECT_EQ(host.messages,
            std::vector<std::string>{"メールソフトを起動できませんでした。\nmailto:?body="_sj + body});
}

TEST(MailLinkPanel, PcLinkCarriesTheMapLevel) {
  struct Case {
    int mapType, level;
  };
  for (const Case& c : {Case{6, 10}, Case{7, 9}, Case{9, 7}, Case{12, 4}, Case{13, 3}, Case{5, 3}, Case{0, 3}})
    EXPECT_EQ(CMailLinkPanel::MapLevel(c.mapType), c.level) << c.mapType;

  MailHost host;
  CMailLinkPanel panel(host);
  plat::shell::RecordingOpener opener;
  panel.Open();
  panel.SetMode(2);
  panel.MakeLink(487778400, 124974000, 13);
  const std::string link = "http://map.pelmaro.jp/mapsearch.htm?ido=124974000&kdo=487778400&mlv=3&cls1=999&cls2=999"
                           "&cid=10830001";
  EXPECT_EQ(panel.LinkText(), link);
  const std::string body = "http%3a%2f%2fmap%2epelmaro%2ejp%2fmapsearch%2ehtm%3fido=124974000%26kdo=487778400%26mlv=3"
                           "%26cls1=999%26cls2=999%26cid=10830001";
  EXPECT_EQ(CMailLinkPanel::PcMailBody(link), body);
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(Decoded(opener.Urls()[0]), Decoded("mailto:?body=" + body));
  // Point-file modes: no link on a click, the copy button hidden and off.
  panel.SetMode(3);
  EXPECT_FALSE(panel.IsCopyShown());
  EXPECT_FALSE(panel.IsCopyEnabled());
  panel.MakeLink(1, 2, 8);
  EXPECT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(panel.LinkText(), link);
}

// Modes 3-5: the point file goes to the desktop's mail program as an
// attachment, to nobody in mode 3 and to the mode's service in 4 and 5 (a
// name without an address reaches nobody); the map's pop-up closes first.
// A mail program that cannot be started and a file that is not there are
// told to the user.
TEST(MailLinkPanel, PointFileIsAttachedToAMailByMode) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("point.poix", "<poix/>"));
  const std::string file = box.Path("point.poix");
  MailHost host;
  host.carName = "カーナビ"_sj;
  host.carAddress = "car@example.com";
  host.interName = "inter";  // no address
  CMailLinkPanel panel(host);
  plat::shell::RecordingLauncher launcher;
  struct Case {
    unsigned mode;
    std::string to;  // the last argument; empty: no recipient
  };
  for (const Case& c : {Case{3, ""}, Case{4, U8(u8"カーナビ <car@example.com>")}, Case{5, ""}}) {
    panel.SetMode(c.mode);
    ASSERT_TRUE(panel.SendMail(file)) << c.mode;
    std::vector<std::string> argv{"xdg-email", "--utf8", "--attach", file};
    if (!c.to.empty()) argv.push_back(c.to);
    ASSERT_FALSE(launcher.Runs().empty());
    EXPECT_EQ(launcher.Runs().back(), argv) << c.mode;
  }
  EXPECT_EQ(launcher.Runs().size(), 3u);
  EXPECT_EQ(host.popupCloses, 3);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(CMailLinkPanel::Recipient("", "a@b.c"), "a@b.c");

  EXPECT_FALSE(panel.SendMail(box.Path("missing.poix")));
  {
    plat::shell::RecordingLauncher missing(false);
    EXPECT_FALSE(panel.SendMail(file));
  }
  EXPECT_EQ(host.messages, (std::vector<std::string>{
                               "メーラがMAPI対応ではないか メーラを終了したため\n送信を取り止めました。[0x2]"_sj,
                               "mapi32.dllがロードできませんでした。送信に失敗しました。"_sj}));
}

}  // namespace
