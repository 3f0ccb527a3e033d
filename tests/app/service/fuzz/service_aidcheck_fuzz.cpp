// The session check's answer: the input's first line is the signed-in
// user id, the rest is read as the client reads the answer (its first line
// up to and including LF, CR bytes dropped, at most 1022 bytes kept).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/service/aid_check_facility.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = pnfuzz::Text(data, size);
  const std::size_t cut = input.find('\n');
  const std::string_view user = input.substr(0, cut);
  const std::string_view answer = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  std::string line;
  for (char c : answer) {
    if (line.size() >= 1022) break;
    if (c == '\r') continue;
    line += c;
    if (c == '\n') break;
  }
  const int result = ReadAidCheckLine(line, user);
  // The user's own session needs the user id in the line; a line of commas
  // only is no answer.
  if (result == 0 && (user.empty() || line.find(user) == std::string::npos)) __builtin_trap();
  if (line.find_first_not_of(',') == std::string::npos && result != kAidCheckFailed) __builtin_trap();
  return 0;
}
