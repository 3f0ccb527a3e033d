// Writes seed corpora for the icon fuzz targets: icon files of the
// control's own pictures (and the same as cursor files), and the genre
// icon set of the demo with its traffic-symbol list and picture.
//
// Usage: icon_fuzz_seeds <target> <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "mapctrl/tools/control_pictures.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// An icon file turned into a cursor file with its hot spot.
std::string AsCursor(std::string ico, int x, int y) {
  if (ico.size() < 22) return ico;
  ico[2] = 2;
  ico[6 + 4] = static_cast<char>(x), ico[6 + 5] = 0;
  ico[6 + 6] = static_cast<char>(y), ico[6 + 7] = 0;
  return ico;
}

std::string Le16(std::size_t n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  using namespace vistrel::tools;
  const std::string target = argv[1];
  std::vector<std::string> seeds;
  const std::string pin = EncodeIco(PinMarkPicture()), ring = EncodeIco(ReferenceIconPicture());
  if (target == "icon_file_fuzz") {
    seeds = {pin, ring, EncodeIco(IconStripPicture())};
  } else if (target == "cursor_file_fuzz") {
    seeds = {std::string(1, '\0') + AsCursor(pin, 4, 31), std::string(1, '\1') + ring,
             std::string(1, '\0') + AsCursor(ring, 200, 200)};
  } else if (target == "genre_icon_fuzz") {
    const std::string folder = std::string(argv[2]) + "/.program";
    std::string error;
    if (!WriteIconSets(folder, &error)) return 1;
    std::string ini, pairs, bmp;
    plat::fs::ReadFile(folder + "/Image/GenreIconInfo.ini", ini);
    plat::fs::ReadFile(folder + "/Image/VICSSymbol.ini", pairs);
    plat::fs::ReadFile(folder + "/Image/GenreIconImage.bmp", bmp);
    plat::fs::RemoveTree(folder);
    if (ini.size() > 0xFFFF || pairs.size() > 0xFFFF) return 1;
    seeds = {Le16(ini.size()) + Le16(pairs.size()) + ini + pairs + bmp,
             Le16(ini.size()) + Le16(0) + ini + EncodeBmp(PinMarkPicture())};
  }
  return pnfuzz::WriteSeeds(argv[2], seeds);
}
