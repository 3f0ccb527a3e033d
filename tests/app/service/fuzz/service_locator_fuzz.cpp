// The phone locator's answers: the reference answer's code, and the
// position answer with its positions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/service/dlp_facility.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  pnfuzz::Keep(ReadDLPReferenceAnswer(answer));
  std::vector<tagSDLPPOSITION> positions;
  pnfuzz::Keep(ReadDLPPositionAnswer(answer, positions));
  for (const tagSDLPPOSITION& p : positions)
    if (p.time[sizeof p.time - 1] != '\0') __builtin_trap();  // the time field stays a C text
  return 0;
}
