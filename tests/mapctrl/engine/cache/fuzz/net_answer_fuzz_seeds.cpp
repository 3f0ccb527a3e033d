// Writes seeds for net_answer_fuzz into a folder: a usable-map list, a
// rectangle list in both item sizes, a refusal, and block answers carrying
// frames of the synthetic world.
//
// Usage: net_answer_fuzz_seeds <target> <folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mapctrl/engine/frames/frame_coords.h"
#include "tests/support/synthetic_world.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Low byte first, cut to the asked width: Le(0x1234, 2) gives 34 12 and Le(2, 4) gives 02 00 00
// 00.
std::string Le(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// The header is 12 bytes: status 0, item size and a count of 2. An item takes 2 + 2 + 32 = 36
// bytes; a larger itemSize adds one more word, 7, so 38 is filled exactly.
std::string RectList(std::uint32_t itemSize) {
  std::string out = Le(0, 4) + Le(itemSize, 4) + Le(2, 4);
  for (int n = 0; n < 2; ++n) {
    std::string item = Le(100 + n, 2) + Le(200, 2);
    for (int v = 1; v <= 16; ++v) item += Le(v, 2);
    if (itemSize > 36) item += Le(7, 2);
    item.resize(itemSize, '\0');
    out += item;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: net_answer_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  std::vector<std::string> seeds;
  std::string usable = Le(0, 4) + Le(0, 2) + Le(2, 2);
  for (char kind : {'j', 'k'}) {
    // Items are 40 bytes, with the map number in the first four and the kind letter at offset 10;
    // the two resize calls fill the gaps with zeros.
    std::string item = Le(kind == 'j' ? 3 : 4, 4);
    item.resize(10, '\0');
    item += kind;
    item.resize(40, '\0');
    usable += item;
  }
  seeds.push_back(usable);
  seeds.push_back(RectList(36));
  seeds.push_back(RectList(38));
  // The refusal: a non-zero status and nothing after it.
  seeds.push_back(Le(5, 4));
  uint16_t zx = 0, zy = 0;
  CalcFrameNo('j', pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
  // Both images get the header of a block answer, status 0 and the image's own length, so the
  // length check holds.
  for (const std::string& image : {pntest::BuildWorldBlocks('j', zx, zy, 0x0421, {2, 2}),
                                   pntest::BuildWorldAdminFrame('j', zx, zy)})
    seeds.push_back(Le(0, 4) + Le(static_cast<std::uint32_t>(image.size()), 4) + image);
  return pnfuzz::WriteSeeds(argv[2], seeds);
}
