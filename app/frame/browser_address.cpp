// The browser button's address: placeholders and the schemes shown.
#include "app/frame/browser_address.h"

#include <cstdio>

#include "app/frame/news_items.h"

namespace {

// Folds only the letters A to Z; any other byte is returned unchanged, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the bytes of text are folded, so what must be passed in lower case or its capitals never
// match. Returns the first match, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view what) {
  if (what.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < what.size() && Lower(text[i + k]) == what[k]) ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

void InsertAfter(std::string& address, std::string_view placeholder, std::string_view value) {
  const std::size_t at = FindNoCase(address, placeholder);
  if (at != std::string::npos) address.insert(at + placeholder.size(), value);
}

}  // namespace

// One degree is 3600000 and one minute 60000: 488112345 gives 135, then 35, then 12345 left over,
// so "135,35,12.345".
std::string BrowserDegreesText(int milliseconds) {
  const int degrees = milliseconds / 3600000;
  const int minutes = (milliseconds % 3600000) / 60000;
  // The seconds with three decimals, formatted from integers so that the
  // locale's decimal mark never enters the address.
  const int thousandths = milliseconds % 60000;
  // The sign of the seconds is written separately because the whole part can be 0: -500 would
  // otherwise lose its minus and read "0.500". Each non-zero part carries its own sign, so -90500
  // gives "0,-1,-30.500".
  const int magnitude = thousandths < 0 ? -thousandths : thousandths;
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%s%d.%03d", degrees, minutes, thousandths < 0 ? "-" : "", magnitude / 1000,
                magnitude % 1000);
  return text;
}

std::string FillBrowserAddress(std::string_view address, std::string_view userId, int lon, int lat) {
  std::string filled(address);
  InsertAfter(filled, "uid=", userId);
  InsertAfter(filled, "lon=", BrowserDegreesText(lon));
  InsertAfter(filled, "lat=", BrowserDegreesText(lat));
  return filled;
}

bool IsBrowserWebAddress(std::string_view address) { return IsNewsWebAddress(address); }
