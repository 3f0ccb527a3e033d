// Writes seeds for cache_index_fuzz into a folder: index files with their
// side logs as the index writes them (records only in the file, changes
// only in the log, both).
//
// Usage: cache_index_fuzz_seeds <target> <folder>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mapctrl/engine/cache/cache_index.h"
#include "tests/mapctrl/engine/cache/fuzz/cache_index_fuzz_hooks.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_seeds.h"

namespace {

std::string Le32(std::size_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

CacheIndexHooks Hooks() { return FuzzCacheIndexHooks(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cache_index_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  const std::string out = argv[2];
  const std::string cache = out + "/.cache";
  int n = 0;
  // Records saved to the file, then (for the later seeds) more changes in the log.
  for (int changes : {0, 3, 9}) {
    plat::fs::RemoveTree(cache);
    {
      CCacheUpdInfo index(Hooks());
      index.SetFolder(cache);
      index.Load();
      for (std::uint16_t i = 0; i < 6; ++i) {
        const std::uint16_t record[19] = {static_cast<std::uint16_t>(100 + i), 200, 1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 1, 1, 1, 1, 0};
        index.Update(i % 2 ? 'g' : 'h', record, 3000 + i, i == 5 ? 1 : 0, 3, nullptr);
      }
      index.Save();
      for (int c = 0; c < changes; ++c) {
        const std::uint16_t record[19] = {static_cast<std::uint16_t>(100 + c), 201, 2, 2, 2, 2, 2, 2, 2, 2,
                                          2, 2, 2, 2, 2, 2, 2, 2, 0};
        index.Update('g', record, 9000, 0, 3, nullptr);
      }
      // Keep the log as it stands: the index is not destroyed (which would fold it).
      std::string inf, log;
      plat::fs::ReadFile(cache + "/MapData_P2/CACHEUPD.INF", inf);
      plat::fs::ReadFile(cache + "/MapData_P2/CACHEUPD.LOG", log);
      if (!pnfuzz::WriteSeed(out, n++, Le32(inf.size()) + inf + log)) return 1;
    }
  }
  plat::fs::RemoveTree(cache);
  return 0;
}
