// The two bulk blocks of the map control: copying a caller's block within
// its real size.
#include <cstring>

#include "mapctrl/engine/frames/le_bytes.h"
#include "mapctrl/engine/control/vistrel_ctrl_types.h"

namespace vistrel {

std::string_view BulkBlockBytes(HGLOBAL block) {
  const std::size_t real = plat::GlobalSize(block);
  const auto* p = static_cast<const char*>(plat::GlobalLock(block));
  if (p == nullptr) return {};
  plat::GlobalUnlock(block);  // the pointer stays valid until the block is freed
  if (real < 4) return {};
  const std::size_t claimed = LoadLE32(reinterpret_cast<const uint8_t*>(p));
  return std::string_view(p, claimed < real ? claimed : real);
}

HGLOBAL CopyBulkBlock(HGLOBAL from) {
  const std::string_view bytes = BulkBlockBytes(from);
  if (bytes.empty()) return 0;
  const HGLOBAL copy = plat::GlobalAlloc(GHND, bytes.size());
  if (void* dst = plat::GlobalLock(copy)) {
    std::memcpy(dst, bytes.data(), bytes.size());
    plat::GlobalUnlock(copy);
    return copy;
  }
  plat::GlobalFree(copy);
  return 0;
}

}  // namespace vistrel
