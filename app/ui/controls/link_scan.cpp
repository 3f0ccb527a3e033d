#include "app/ui/controls/link_scan.h"

#include "platform/text/text.h"

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool WebStartsAt(std::string_view text, std::size_t i) {
  const std::string_view rest = text.substr(i);
  return rest.starts_with("http://") || rest.starts_with("https://");
}

}  // namespace

LinkScanResult ScanLinks(std::string_view text) {
  LinkScanResult out;
  const int n = static_cast<int>(text.size());

  // Mail: runs of single-byte characters, ended by double-byte ones.
  int start = -1;
  bool at = false;
  for (int i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if (plat::text::IsLeadByte(b)) {
      if (at && start >= 0) out.mail.push_back({start, i});
      at = false;
      start = -1;
      ++i;  // the trail byte
      continue;
    }
    if (start < 0) start = i;
    if (b == '@') at = true;
  }
  if (at && start >= 0) out.mail.push_back({start, n});

  // Web: from a scheme to a double-byte character or white space.
  int open = -1;
  for (int i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if (plat::text::IsLeadByte(b) || IsWhite(static_cast<char>(b))) {
      if (open >= 0) out.web.push_back({open, i});
      open = -1;
      if (plat::text::IsLeadByte(b)) ++i;
      continue;
    }
    if (WebStartsAt(text, static_cast<std::size_t>(i))) open = i;
  }
  if (open >= 0) out.web.push_back({open, n});
  return out;
}

std::string LinkAddress(std::string_view linkText, bool web) {
  if (web) return std::string(linkText);
  std::size_t b = 0, e = linkText.size();
  while (b < e && IsWhite(linkText[b])) ++b;
  while (e > b && IsWhite(linkText[e - 1])) --e;
  // The run is outside text (a memo, a favourite's comment): every byte but
  // the plain address characters is percent-encoded, so a '?', '&' or '#' in
  // it stays part of the address instead of adding header fields such as
  // "attach=" to the mail the click opens.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "mailto:";
  for (const char ch : linkText.substr(b, e - b)) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '@' || c == '.' || c == '-' || c == '_' || c == '+' || c == '~';
    if (plain) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}
