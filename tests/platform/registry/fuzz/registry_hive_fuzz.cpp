// libFuzzer target: the registry's hive file text. What is read must be
// written so that it reads back the same, and writing that again gives the
// same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry/hive_format.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plat::reg::detail;
  const HiveData hive = Parse(pnfuzz::Text(data, size));
  for (const auto& [path, key] : hive) {
    for (const std::string& name : SplitPath(path))
      if (!IsValidKeyName(name)) __builtin_trap();
  }
  const std::string text = Serialize(hive);
  const HiveData again = Parse(text);
  if (again.size() != hive.size() || Serialize(again) != text) __builtin_trap();
  return 0;
}
