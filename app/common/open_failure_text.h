// The message that tells the user the desktop could not open an address or
// a file (no browser, mail program or viewer for it), with the address or
// the path, so that the user can open it another way (CP932).
#pragma once

#include <string>
#include <string_view>

#include "platform/text/sjis_literal.h"

enum class OpenFailure {
  Browser,      // a web address
  MailProgram,  // a mail address or a mail with a file attached
  Viewer,       // a file
  Missing,      // a file that is not there
};

// The program an address needed: the mail program for "mailto:", else the
// browser.
inline OpenFailure AddressFailure(std::string_view address) {
  constexpr std::string_view kMail = "mailto:";
  const bool mail = address.size() >= kMail.size() && [&] {
    for (std::size_t i = 0; i < kMail.size(); ++i)
      if ((address[i] | 0x20) != kMail[i]) return false;
    return true;
  }();
  return mail ? OpenFailure::MailProgram : OpenFailure::Browser;
}

inline std::string OpenFailureText(OpenFailure what, std::string_view target) {
  using namespace plat::literals;
  std::string text;
  switch (what) {
    case OpenFailure::Browser: text = "ブラウザの起動に失敗しました。"_sj; break;
    case OpenFailure::MailProgram: text = "メールソフトを起動できませんでした。"_sj; break;
    case OpenFailure::Viewer: text = "ファイルを開くプログラムが見つかりませんでした。"_sj; break;
    case OpenFailure::Missing: text = "ファイルが見つかりませんでした。"_sj; break;
  }
  text += '\n';
  // The message lines read "&" as the mark of an underlined letter.
  for (const char c : target) text += c == '&' ? std::string("&&") : std::string(1, c);
  return text;
}
