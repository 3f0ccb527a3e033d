// Writes a seed corpus for frame_fuzz into the folder given as argument:
// frames of the synthetic world with a merged answer, and administrative
// frames, each prefixed with the byte that splits the two images.
#include <cstdio>
#include <fstream>
#include <string>

#include "mapctrl/engine/frames/frame_coords.h"
#include "tests/support/synthetic_world.h"

namespace {

void Write(const std::string& folder, int n, const std::string& a, const std::string& b) {
  const std::size_t total = a.size() + b.size();
  const int split = total == 0 ? 0 : static_cast<int>((a.size() * 255 + total - 1) / total);
  std::ofstream out(folder + "/seed" + std::to_string(n), std::ios::binary);
  out.put(static_cast<char>(split));
  out << a << b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_fuzz_seeds <folder>\n");
    return 2;
  }
  int n = 0;
  for (char kind : std::string("ghijklmnopq")) {
    uint16_t zx = 0, zy = 0;  // the frame at the world's centre
    CalcFrameNo(kind, pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
    const std::string frame = pntest::BuildWorldFrame(kind, zx, zy);
    Write(argv[1], n++, frame, pntest::BuildWorldBlocks(kind, zx, zy, 0x0421, {2, 2}));
    Write(argv[1], n++, pntest::BuildWorldAdminFrame(kind, zx, zy), frame);
  }
  return 0;
}
