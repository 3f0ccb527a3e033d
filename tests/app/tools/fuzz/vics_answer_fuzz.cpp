// libFuzzer target: the traffic service's answer after its HTTP head (its
// status and announced size, then the traffic data whose first bytes hold
// the data's time), handed over in pieces of a size the input chooses and
// stored in a sandbox cache as current traffic or, by the first byte, as
// traffic at the data's own time. What is stored lies in the store's
// folder, under a twelve-digit stamp, and holds the data bytes as they came.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/common/map_service_table.h"
#include "app/common/registry_info.h"
#include "app/tools/vics_request.h"
#include "app/tools/vics_store.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CRegistryInfo registry;
  static CMapServiceTable services(registry);
  const std::string cache = pnfuzz::Box().Path("cache");
  plat::fs::RemoveTree(cache);
  if (!plat::fs::MakeDirectories(cache)) __builtin_trap();
  if (size == 0) return 0;
  const int mode = data[0] & 1;
  CVicsStore store;
  store.SetCacheFolder(cache);
  store.SetMode(mode);
  store.SetLimitMegabytes(1);
  CVicsRequest request(services, store);
  tagSVICSREQPARAM param;
  param.ld2 = "533946";
  const std::string_view answer = pnfuzz::Text(data + 1, size - 1);
  const std::size_t piece = 1 + data[0] / 2 % 64;
  std::size_t at = 0;
  std::uint32_t announced = 0;
  const int result = request.ReadAnswer(
      param,
      [&](char* out, std::size_t n) -> std::ptrdiff_t {
        const std::size_t k = std::min({n, piece, answer.size() - at});
        std::memcpy(out, answer.data() + at, k);
        at += k;
        return static_cast<std::ptrdiff_t>(k);
      },
      &announced);
  if (result != 0) return 0;
  // Stored: the data after the head, under a stamp of twelve digits.
  const std::string& stamp = store.DataTime();
  if (stamp.size() != 12 || stamp.find_first_not_of("0123456789") != std::string::npos) __builtin_trap();
  const std::string file =
      mode == 0 ? plat::fs::Join(store.GetFolderPath(), CVicsStore::kCurrentFile)
                : plat::fs::Join(plat::fs::Join(plat::fs::Join(store.GetFolderPath(), stamp), "5339"), "533946.dat");
  std::string stored;
  if (!plat::fs::ReadFile(file, stored) || stored != answer.substr(8)) __builtin_trap();
  return 0;
}
