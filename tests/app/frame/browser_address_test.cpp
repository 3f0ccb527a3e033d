// The browser button's address: the placeholders filled with the user id
// and the map centre, and the addresses the palette shows.
#include "app/frame/browser_address.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(BrowserAddressTest, PlaceholdersGetTheUserIdAndTheMapCentre) {
  // 139°45'30.250" E, 35°40'15.500" N.
  const int lon = 503130250, lat = 128415500;
  const struct {
    const char* address;
    const char* filled;
  } cases[] = {
      {"http://a.example/p?uid=&lon=&lat=", "http://a.example/p?uid=taro&lon=139,45,30.250&lat=35,40,15.500"},
      // Capitals are found; the address keeps its own spelling.
      {"http://a.example/P?UID=&Lon=&LAT=", "http://a.example/P?UID=taro&Lon=139,45,30.250&LAT=35,40,15.500"},
      // Only the first occurrence, in the address as it stands after the
      // previous placeholder.
      {"http://a.example/?uid=&x_uid=&lat=", "http://a.example/?uid=taro&x_uid=&lat=35,40,15.500"},
      {"http://a.example/plain", "http://a.example/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillBrowserAddress(c.address, "taro", lon, lat), c.filled) << c.address;
}

TEST(BrowserAddressTest, DegreesAreTheSameUnderEveryLocale) {
  EXPECT_EQ(BrowserDegreesText(0), "0,0,0.000");
  EXPECT_EQ(BrowserDegreesText(-250), "0,0,-0.250");
  EXPECT_EQ(BrowserDegreesText(3600000 + 60000 + 5), "1,1,0.005");
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(BrowserDegreesText(503130250), "139,45,30.250");
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST(BrowserAddressTest, OnlyWebAddressesAreShown) {
  for (const char* ok : {"http://a.example/", "HTTPS://a.example/x"}) EXPECT_TRUE(IsBrowserWebAddress(ok)) << ok;
  for (const char* no : {"javascript:alert(1)", "file:///etc/passwd", "ftp://a.example/", "", "about:blank"})
    EXPECT_FALSE(IsBrowserWebAddress(no)) << no;
}

}  // namespace
