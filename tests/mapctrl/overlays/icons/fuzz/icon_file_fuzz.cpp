// libFuzzer target: an own-icon file (.ico or PNG) as the map control reads
// the icons an outside command names or a package brings, and the picture
// it then draws. Every image read has a sane size and its pixels; the
// picked image has exactly the size asked for.
#include <cstddef>
#include <cstdint>
#include <span>

#include "mapctrl/overlays/icons/icon_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<iconset::IconPicture> images = iconset::DecodeIconImages(std::span<const std::uint8_t>(data, size));
  for (const iconset::IconPicture& p : images) {
    if (p.width < 1 || p.height < 1 || p.width > 1024 || p.height > 1024) __builtin_trap();
    if (p.argb.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height)) __builtin_trap();
  }
  for (int side : {16, 32}) {
    const auto picked = iconset::PickIconImage(images, side);
    if (picked.has_value() == images.empty()) __builtin_trap();
    if (picked && (picked->width != side || picked->height != side || picked->argb.size() != 
                   static_cast<std::size_t>(side) * static_cast<std::size_t>(side)))
      __builtin_trap();
  }
  return 0;
}
