// The environment service's binary answers (check and get).
#include <cstddef>
#include <cstdint>

#include "app/service/env_facility.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = pnfuzz::Text(data, size);
  int code = 0;
  CheckEnvAnswer check;
  // Data longer than the whole input would mean that the reader trusted an announced size.
  if (ReadCheckEnvAnswer(bytes, code, check) && check.data && check.data->size() > size) __builtin_trap();
  GetEnvAnswer get;
  if (ReadGetEnvAnswer(bytes, code, get)) {
    // The sizes are added because two overlapping tables could each fit: 40 and 40 bytes out of a
    // 50 byte input must trap.
    const std::size_t blocks = (get.serviceTable ? get.serviceTable->size() : 0) + (get.apTable ? get.apTable->size() : 0);
    if (blocks > size) __builtin_trap();
  }
  return 0;
}
