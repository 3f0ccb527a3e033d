// libFuzzer target: the icon package's index "GenreIconInfo.ini", its
// number-to-cell list ("VICSSymbol.ini" form) and its picture (a BMP file,
// used as picture and mask), read and drawn as the icon dialog and the map
// draw them. Input: two 16-bit lengths (the index, the list), then the
// three parts. A cell given for an icon lies inside the picture, and
// drawing every icon, at scale and not, touches only the picture's pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "mapctrl/overlays/icons/icon_sets.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plat::Application* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new plat::Application();
  }();
  (void)app;
  if (size < 4) return 0;
  const std::size_t iniBytes = std::min<std::size_t>(data[0] | data[1] << 8, size - 4);
  const std::size_t pairBytes = std::min<std::size_t>(data[2] | data[3] << 8, size - 4 - iniBytes);
  const std::string_view ini = pnfuzz::Text(data + 4, iniBytes);
  const std::string_view pairs = pnfuzz::Text(data + 4 + iniBytes, pairBytes);
  const std::string_view bmp = pnfuzz::Text(data + 4 + iniBytes + pairBytes, size - 4 - iniBytes - pairBytes);
  const std::string picture = pnfuzz::InputFile("Image/GenreIconImage.bmp", bmp);

  iconset::GenreIcons genre;
  genre.info = iconset::ParseGenreIconInfo(ini);
  genre.sheet = iconset::LoadSheet(picture, picture, nullptr);
  iconset::NumberedCells symbols;
  symbols.pairs = iconset::ParseCellPairs(pairs);
  symbols.sheet = genre.sheet;

  auto dc = plat::draw::DC::CreateMemory();
  plat::draw::Bitmap target = plat::draw::Bitmap::CreateDibSection(96, 96);
  dc->SelectBitmap(target);
  int drawn = 0;
  for (const iconset::GenreIconEntry& entry : genre.info.icons) {
    if (const auto cell = genre.CellOf(entry); cell && !iconset::CellFits(genre.sheet, *cell)) __builtin_trap();
    if (++drawn > 64) break;  // enough to draw for one input
    genre.Draw(*dc, 48, 48, entry.code, 1.0, 1.0);
    genre.Draw(*dc, 10, 90, entry.code, 0.75, 1.5);
  }
  drawn = 0;
  for (const iconset::CellPair& pair : symbols.pairs) {
    if (++drawn > 64) break;
    symbols.Draw(*dc, 48, 48, pair.number, 1.0, 1.0);
  }
  return 0;
}
