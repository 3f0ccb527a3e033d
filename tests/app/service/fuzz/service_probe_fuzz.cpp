// The favourites service's session probe: its answer's code and whether
// the session still counts as valid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/service/answer_framing.h"
#include "app/service/mybox_facility_wire.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  std::string code = "unset";
  const int valid = ReadMyBoxProbeAnswer(answer, code);
  if (valid != 0 && valid != 1) __builtin_trap();
  // The code is a token of the answer (no BEL inside) or the failure code.
  if (code.find(kBel) != std::string::npos || code.empty()) __builtin_trap();
  if (code != kV4CommFailure && answer.find(code) == std::string_view::npos) __builtin_trap();
  return 0;
}
