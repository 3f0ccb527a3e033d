// libFuzzer target: the icon list file "IconMng.dat" as the icon tree and
// the map control read it, and an append to it, which must keep every
// entry it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/common/icon_list.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = pnfuzz::InputFile("pelmaroIcon/IconMng.dat", pnfuzz::Text(data, size));
  IconListMap before;
  if (!ReadIconList(file, before)) __builtin_trap();  // the file exists
  for (const auto& [id, entry] : before)
    if (entry.path.size() > kIconListLineMax) __builtin_trap();

  const std::string line = FormatIconListLine(99999, 16, "/icons/new.bmp");
  if (!AppendIconList(file, line)) __builtin_trap();
  IconListMap after;
  if (!ReadIconList(file, after)) __builtin_trap();
  for (const auto& [id, entry] : before) {
    if (id == 99999) continue;
    const auto it = after.find(id);
    if (it == after.end() || it->second.path != entry.path || it->second.width != entry.width) __builtin_trap();
  }
  const auto added = after.find(99999);
  if (added == after.end() || added->second.path != "/icons/new.bmp") __builtin_trap();
  return 0;
}
