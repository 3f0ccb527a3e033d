// Writes a seed corpus of frames of the synthetic world into a folder.
// For frame_fuzz: frames with a merged answer, and administrative frames,
// each prefixed with the byte that splits the two images. For
// frame_draw_fuzz: each frame of the world behind two bytes that choose its
// kind, level and drawing filter.
//
// Usage: frame_fuzz_seeds <target> <folder>
#include <cstdio>
#include <string>

#include "mapctrl/engine/frames/frame_coords.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/synthetic_world.h"

namespace {

void WriteDraw(const std::string& folder, int n, char kind, int filter, const std::string& frame) {
  pnfuzz::WriteSeed(folder, n, std::string{static_cast<char>(kind - 'g'), static_cast<char>(filter)} + frame);
}

void Write(const std::string& folder, int n, const std::string& a, const std::string& b) {
  const std::size_t total = a.size() + b.size();
  const int split = total == 0 ? 0 : static_cast<int>((a.size() * 255 + total - 1) / total);
  pnfuzz::WriteSeed(folder, n, std::string(1, static_cast<char>(split)) + a + b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frame_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  const std::string target = argv[1], folder = argv[2];
  const bool draw = target == "frame_draw_fuzz";
  int n = 0;
  for (char kind : std::string("ghijklmnopq")) {
    uint16_t zx = 0, zy = 0;  // the frame at the world's centre
    CalcFrameNo(kind, pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
    const std::string frame = pntest::BuildWorldFrame(kind, zx, zy);
    if (draw) {
      WriteDraw(folder, n++, kind, 0x1F, frame);
      WriteDraw(folder, n++, kind, 0x33, pntest::BuildWorldAdminFrame(kind, zx, zy));
      continue;
    }
    Write(folder, n++, frame, pntest::BuildWorldBlocks(kind, zx, zy, 0x0421, {2, 2}));
    Write(folder, n++, pntest::BuildWorldAdminFrame(kind, zx, zy), frame);
  }
  return 0;
}
