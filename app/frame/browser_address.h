// The address of a browser button's page: the user id and the map centre
// filled in after its "uid=", "lon=" and "lat=" placeholders, and which
// addresses the browser palette shows.
//
// Plain functions; no window.
#pragma once

#include <string>
#include <string_view>

// A position in milliseconds of arc as "degrees,minutes,seconds" with the
// seconds to three decimals (integer divisions truncate).
std::string BrowserDegreesText(int milliseconds);

// Each placeholder, in the order "uid=", "lon=", "lat=", is searched
// without regard to case in the address as it stands after the previous
// one, and its value inserted directly after its first occurrence; the
// rest of the address keeps its own spelling.
std::string FillBrowserAddress(std::string_view address, std::string_view userId, int lon, int lat);

// The browser palette shows web pages only: http and https addresses.
bool IsBrowserWebAddress(std::string_view address);
