// libFuzzer target: the frame cache index "CACHEUPD.INF" with its side log
// "CACHEUPD.LOG", loaded as the map control opens its cache. Input: a
// 32-bit length of the index, the index, then the log. What loads writes
// back as an index that loads the same (count and total); a frame then
// recorded is found with its versions, and survives the next load.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mapctrl/engine/cache/cache_index.h"
#include "tests/mapctrl/engine/cache/fuzz/cache_index_fuzz_hooks.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

CacheIndexHooks Hooks() { return FuzzCacheIndexHooks(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t indexBytes =
      std::min<std::size_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24, size - 4);
  const std::string folder = pnfuzz::Box().Path("cache");
  plat::fs::RemoveTree(folder);
  pnfuzz::InputFile("cache/MapData_P2/CACHEUPD.INF", pnfuzz::Text(data + 4, indexBytes));
  pnfuzz::InputFile("cache/MapData_P2/CACHEUPD.LOG", pnfuzz::Text(data + 4 + indexBytes, size - 4 - indexBytes));

  int count = 0;
  std::uint32_t total = 0;
  const std::uint16_t record[19] = {7, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};
  {
    CCacheUpdInfo index(Hooks());
    index.SetFolder(folder);
    if (index.Load() != 0) return 0;  // an index file that cannot be read stays as it is
    if (index.Save() != 0) __builtin_trap();
    count = index.Count();
    total = index.Total();
  }
  {
    CCacheUpdInfo again(Hooks());
    again.SetFolder(folder);
    if (again.Load() != 0 || again.Count() != count || again.Total() != total) __builtin_trap();
    int result = 0;
    if (again.Update('g', record, 5000, 0, 3, &result) != 0) __builtin_trap();
    const tagSCACHEUPD found = again.Find('g', 7, 9, 0);
    if (found.kind != 'g' || found.versions[15] != 16) __builtin_trap();
  }  // the recording is in the log, or folded into the index
  CCacheUpdInfo last(Hooks());
  last.SetFolder(folder);
  if (last.Load() != 0 || last.Find('g', 7, 9, 0).versions[0] != 1) __builtin_trap();
  return 0;
}
