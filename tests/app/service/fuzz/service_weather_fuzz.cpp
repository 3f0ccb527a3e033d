// The weather and area-address answers.
#include <cstddef>
#include <cstdint>

#include "app/service/weather_facility.h"
#include "tests/support/fuzz_input.h"

// Reads the same input as a weather answer and as an area address, and traps when either text
// exceeds its byte limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  if (ReadWeatherAnswer(answer).text.size() > kWeatherTextBytes) __builtin_trap();
  if (ReadAreaAddressAnswer(answer).text.size() > kAreaAddressBytes) __builtin_trap();
  return 0;
}
