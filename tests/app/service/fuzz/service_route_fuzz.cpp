// The route answer's stream: its 8-byte head and the first bytes of a
// pedestrian body that carry the route length.
#include <cstddef>
#include <cstdint>

#include "app/service/route_request.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  if (answer.size() >= kRouteHeadBytes) {
    pnfuzz::Keep(ReadRouteAnswerHead(answer));
    const int length = PedestrianRouteLength(answer.substr(kRouteHeadBytes));
    if (length < 0 || length > 0xFFFF) __builtin_trap();
  }
  return 0;
}
