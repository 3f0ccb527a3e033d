// libFuzzer target: the car route result file reader, with guide points
// (pictures go to a private temporary folder).
#include <cstddef>
#include <cstdint>
#include <string>

#include "mapctrl/overlays/route/route_file.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    char name[] = "/tmp/route_fuzz_XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made ? made : "");
  }();
  RouteFileContent route;
  const int status = ParseRouteFile(pnfuzz::Text(data, size), false, folder, folder, route);
  if (status == kRouteUnreadable && !route.links.empty()) __builtin_trap();
  for (const CRouteLink& link : route.links)
    if (link.Points().empty()) __builtin_trap();
  return 0;
}
