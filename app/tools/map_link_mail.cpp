/*
 * Builds web links and mail drafts from a map position or a point file, as the current mode
 * decides. In modes 1 and 2 MakeLink stores the link in link_ and passes a percent-escaped body to
 * Mail, which opens it as a mailto: address; Copy later reads the same link_. SendMail is a
 * separate path that leaves link_ alone and hands a file to the mail program. Failures on both
 * paths end in a message box shown by the host.
 */
#include "app/tools/map_link_mail.h"

#include <cstdio>

#include "app/common/mobile_link.h"
#include "app/common/open_failure_text.h"
#include "platform/controls/control.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

// The outside map pages the links lead to.
constexpr const char* kPhoneHost = kMobileMapHost;
constexpr char kPhoneServiceCode[] = "00830";
constexpr char kPcHost[] = "map.pelmaro.jp";
constexpr char kPcClientCode[] = "10830001";

std::string Format(const char* format, auto... values) {
  // Room for 255 characters and the terminator; snprintf cuts off the rest.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Works in one pass into a new string, so inserted text is not searched again and may itself
// contain the character replaced.
std::string ReplaceAll(std::string text, char from, std::string_view to) {
  std::string out;
  for (char c : text) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

}  // namespace

void CMailLinkPanel::Open() {
  // The prompt sits where a link would, and Copy takes whatever link_ holds, so the button has to
  // stay off until MakeLink stores a real link.
  link_ = "送信する地点を選択してください。"_sj;
  copyEnabled_ = false;
}

void CMailLinkPanel::SetMode(unsigned mode) {
  if (mode != mode_) copyEnabled_ = false;
  // A mode outside 1 to 5 is stored but leaves the button's visibility as it was.
  if (mode >= 1 && mode <= 5) copyShown_ = mode <= 2;
  mode_ = mode;
}

// Levels run against the map types: 6 gives 10 and 12 gives 4. Types outside 6 to 12 give 3.
int CMailLinkPanel::MapLevel(int mapType) { return mapType >= 6 && mapType <= 12 ? 16 - mapType : 3; }

std::string CMailLinkPanel::PhoneLink(int32_t lon, int32_t lat) {
  // Latitude goes in before longitude, the reverse of the parameter order.
  return Format("http://%s/MapToLink/p1?sid=%s&an=%d&ae=%d", kPhoneHost, kPhoneServiceCode, lat, lon);
}

std::string CMailLinkPanel::PhoneMailBody(int32_t lon, int32_t lat) {
  // The text is written already escaped: each %% prints one percent sign, so %%3a becomes %3a.
  // Only the dots of the host still need replacing.
  return Format("http%%3a%%2f%%2f%s%%2fMapToLink%%2fp1%%3fscd=%s%%26an=%d%%26ae=%d",
                ReplaceAll(kPhoneHost, '.', "%2e").c_str(), kPhoneServiceCode, lat, lon);
}

std::string CMailLinkPanel::PcLink(int32_t lon, int32_t lat, int mapType) {
  return Format("http://%s/mapsearch.htm?ido=%d&kdo=%d&mlv=%d&cls1=999&cls2=999&cid=%s", kPcHost, lat, lon,
                MapLevel(mapType), kPcClientCode);
}

// Escaping & matters most: left bare, it would end the body field of the mailto: address and cut
// the link short. The order of the replacements is free, since none inserts a character that
// another one looks for.
std::string CMailLinkPanel::PcMailBody(std::string_view pcLink) {
  std::string body(pcLink);
  body = ReplaceAll(body, ':', "%3a");
  body = ReplaceAll(body, '/', "%2f");
  body = ReplaceAll(body, '.', "%2e");
  body = ReplaceAll(body, '&', "%26");
  return ReplaceAll(body, '?', "%3f");
}

// The link is stored and copying enabled before the mail is opened, so both remain if no mail
// program starts. Other modes change nothing and still return 1.
int CMailLinkPanel::MakeLink(int32_t lon, int32_t lat, int mapType) {
  if (mode_ == 1) {
    link_ = PhoneLink(lon, lat);
    copyEnabled_ = true;
    Mail(PhoneMailBody(lon, lat));
  } else if (mode_ == 2) {
    link_ = PcLink(lon, lat, mapType);
    copyEnabled_ = true;
    Mail(PcMailBody(link_));
  }
  return 1;
}

void CMailLinkPanel::Mail(const std::string& body) {
  const std::string address = "mailto:?body=" + body;
  if (!plat::shell::OpenUrl(address)) host_.ShowMessageBox(OpenFailureText(OpenFailure::MailProgram, address), MB_OK);
}

std::string CMailLinkPanel::Recipient(std::string_view name, std::string_view address) {
  if (address.empty()) return {};
  if (name.empty()) return std::string(address);
  return std::string(name) + " <" + std::string(address) + ">";
}

bool CMailLinkPanel::SendMail(const std::string& path) {
  plat::shell::MailDraft draft;
  // Mode 3 sets no recipient, which leaves it for the user to fill in.
  if (mode_ == 4 || mode_ == 5) {
    std::string name, address;
    host_.MailRecipient(mode_, &name, &address);
    draft.to = Recipient(name, address);
  }
  draft.attachment = path;
  host_.ClosePopup();
  switch (plat::shell::ComposeMail(draft)) {
    case plat::shell::MailResult::Opened:
      return true;
    case plat::shell::MailResult::NoMailer:
      host_.ShowMessageBox("mapi32.dllがロードできませんでした。送信に失敗しました。"_sj, MB_OK);
      return false;
    case plat::shell::MailResult::Refused:
      break;
  }
  // The file or the recipient could not be handed over: the general
  // failure code of the mail interface.
  constexpr unsigned kMailFailure = 2;
  // Reached only when the draft was refused; the code prints as [0x2].
  host_.ShowMessageBox(Format("メーラがMAPI対応ではないか メーラを終了したため\n送信を取り止めました。[0x%x]"_sj, kMailFailure), MB_OK);
  return false;
}

void CMailLinkPanel::Copy() {
  if (!plat::ctl::SetClipboardText(link_))
    host_.ShowMessageBox("クリップボードにデータをセット出来ません。"_sj, MB_OK);
}
