// The icon download: the file name made from an image URL of the icon
// answer (it must be refused or stay a plain name in the icon folder), the check of the
// image bytes, and the width read from the stored image's BMP header. The
// first byte splits the input into the URL and the image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/common/icon_list.h"
#include "app/service/search_facility_answer.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pnfuzz::Parts in = pnfuzz::Split(data, size);
  const std::string name = IconFileName(in.first);
  if (!name.empty() && (name == "." || name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
                        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos))
    __builtin_trap();
  if (LooksLikeBitmap(in.second)) {
    std::int32_t width = 0;
    if (!ReadBitmapWidth(pnfuzz::InputFile("icon.bmp", in.second), width)) __builtin_trap();
  }
  return 0;
}
