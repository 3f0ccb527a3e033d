/*
 * Decodes a JPEG file with libjpeg into packed RGB values, turning the library's fatal errors into
 * a false result. DecodeJpeg owns the file handle, and Decode owns the decompressor and releases
 * it on both ways out. After a failure the output may already be partly filled.
 */
#include "tests/support/jpeg_reader.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace pntest {
namespace {

// manager must stay the first member: libjpeg knows only its address, and Fail casts that back to
// the whole Trap to find the jump target.
struct Trap {
  jpeg_error_mgr manager{};
  std::jmp_buf back{};
};

// libjpeg's error_exit must not return, and the default one ends the process.
[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Trap*>(info->err)->back, 1); }
void Quiet(j_common_ptr) {}

bool Decode(std::FILE* file, DecodedJpeg& out) {
  jpeg_decompress_struct info{};
  Trap trap;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Fail;
  trap.manager.output_message = Quiet;
  // Set before the decompressor is created; info starts zeroed, so destroying it is valid even
  // then.
  if (setjmp(trap.back) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Must come after the header is read, which sets the default, and before decompression starts.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.densityUnit = info.density_unit;
  out.xDensity = info.X_density;
  out.yDensity = info.Y_density;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(out.width) * 3);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, which advances output_scanline.
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          (uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(const std::string& path, DecodedJpeg& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool ok = Decode(file, out);
  std::fclose(file);
  return ok;
}

}  // namespace pntest
