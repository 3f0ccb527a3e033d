// JPEG output of bitmaps through libjpeg.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/draw/jpeg.h"
#include "platform/draw/internal.h"
#include "platform/fs/fs.h"

namespace plat::draw {
namespace {

// libjpeg reports a fatal error through error_exit; it jumps back here
// instead of ending the process.
struct ErrorTrap {
  jpeg_error_mgr manager{};
  std::jmp_buf back{};
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->back, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Compresses the surface into file; false on any error. No C++ object with
// a destructor lives between setjmp and a possible longjmp.
bool Compress(const detail::Surface& surface, std::FILE* file, int quality, int dpi, std::vector<uint8_t>& row) {
  jpeg_compress_struct info{};
  ErrorTrap trap;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = OnFatalError;
  trap.manager.output_message = IgnoreMessage;
  if (setjmp(trap.back) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(surface.width);
  info.image_height = static_cast<JDIMENSION>(surface.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  info.write_JFIF_header = TRUE;
  info.density_unit = 1;  // dots per inch
  info.X_density = info.Y_density = static_cast<UINT16>(std::clamp(dpi, 1, 65535));
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < surface.width; ++x) {
      const uint32_t rgb = surface.Get(x, y);
      row[3 * x] = static_cast<uint8_t>(rgb >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(rgb);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool SaveJpeg(const Bitmap& bitmap, std::string_view path, int quality, int dpi) {
  if (!bitmap) return false;
  const std::string native = plat::fs::ToNative(path);
  if (native.empty()) return false;
  static std::atomic<unsigned> counter{0};
  const std::string temp = native + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) return false;
  std::vector<uint8_t> row(static_cast<std::size_t>(bitmap.Width()) * 3);
  bool ok = Compress(detail::Access::Data(bitmap)->AsSurface(), file, quality, dpi, row);
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), native.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace plat::draw
