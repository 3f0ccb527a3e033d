/*
 * Turns the bytes of an icon file into top-down 0xAARRGGBB pictures and picks one for a wanted
 * size. ReadIconImages loads a file and hands its bytes to DecodeIconImages, which either decodes
 * a plain PNG or walks an .ico directory and sends each entry to DecodePng or DecodeDib. A
 * directory entry that fails to decode is skipped, so one bad image does not lose the others. The
 * byte accessors of the reader class do not check bounds, so a Has call covering the range must
 * come before them.
 */
#include "mapctrl/overlays/icons/icon_file_reader.h"

#include <png.h>

#include <cstring>
#include <string>

#include "platform/fs/fs.h"

namespace iconset {

namespace {

constexpr std::size_t kMaxFile = 4u << 20;
constexpr int kMaxIconSide = 256;
constexpr int kMaxPngSide = 1024;
constexpr int kMaxEntries = 64;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  // Compares by subtraction because offset + length could wrap where size_t is 32 bits: offset
  // 0xFFFFFFF0 with length 0x20 would add up to 0x10 and pass.
  bool Has(std::size_t offset, std::size_t length) const { return offset <= b_.size() && length <= b_.size() - offset; }
  std::uint32_t U8(std::size_t o) const { return b_[o]; }
  // Builds the value byte by byte in little-endian order, so the result does not depend on the
  // host and the offset need not be aligned.
  std::uint32_t U16(std::size_t o) const { return b_[o] | (b_[o + 1] << 8); }
  std::uint32_t U32(std::size_t o) const { return U16(o) | (U16(o + 2) << 16); }
  std::span<const std::uint8_t> Sub(std::size_t o, std::size_t n) const { return b_.subspan(o, n); }

 private:
  std::span<const std::uint8_t> b_;
};

bool IsPng(std::span<const std::uint8_t> b) {
  static const std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), kSig, 8) == 0;
}

std::optional<IconPicture> DecodePng(std::span<const std::uint8_t> b, int maxSide) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, b.data(), b.size())) return std::nullopt;
  // The header alone has been read here, so an oversized image is refused before memory for its
  // pixels is reserved.
  if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
      image.height > static_cast<png_uint_32>(maxSide)) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
  IconPicture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.argb.resize(static_cast<std::size_t>(p.width) * p.height);
  // Row stride 0 lets libpng use the tightly packed row width, which matches the size given to
  // argb.
  if (!png_image_finish_read(&image, nullptr, p.argb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Packs the bytes B, G, R, A into a number whatever the host's byte order: bytes 10 20 30 FF
  // (hex) become 0xFF302010. On a little-endian host the value stays the same.
  for (std::uint32_t& px : p.argb) {
    const auto* c = reinterpret_cast<const std::uint8_t*>(&px);
    px = (static_cast<std::uint32_t>(c[3]) << 24) | (c[2] << 16) | (c[1] << 8) | c[0];
  }
  return p;
}

// A DIB image of an .ico entry: header, palette, colour rows, AND mask rows.
std::optional<IconPicture> DecodeDib(std::span<const std::uint8_t> b) {
  const Reader r(b);
  if (!r.Has(0, 40)) return std::nullopt;
  const std::uint32_t headerSize = r.U32(0);
  const auto width = static_cast<std::int32_t>(r.U32(4));
  // The stored height counts the colour rows and the mask rows together, so a 32 x 32 icon holds
  // 64 here. Hence it must be even and is halved below; negative heights are refused.
  const auto height2 = static_cast<std::int32_t>(r.U32(8));
  const std::uint32_t bits = r.U16(14), compression = r.U32(16);
  std::uint32_t colours = r.U32(32);
  if (headerSize < 40 || headerSize > b.size() || width <= 0 || width > kMaxIconSide || height2 <= 0 ||
      height2 % 2 != 0 || height2 / 2 > kMaxIconSide || compression != 0)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const int height = height2 / 2;
  if (bits <= 8) {
    // A count of 0 stands for the full palette, for example 16 colours at 4 bits. Larger counts
    // are cut to what an index of that width can reach.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
  } else {
    colours = 0;
  }
  const std::size_t palette = headerSize;
  const std::size_t colourRows = palette + 4 * static_cast<std::size_t>(colours);
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, so 32 bytes instead of 30.
  const std::size_t colourStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t maskRows = colourRows + colourStride * height;
  const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  // The palette lies before the colour rows, so this one check also covers every palette read in
  // the loop below.
  if (!r.Has(colourRows, colourStride * height)) return std::nullopt;
  const bool hasMask = r.Has(maskRows, maskStride * height);
  // Only a 32-bit image can do without mask rows, since it may carry its own alpha.
  if (!hasMask && bits != 32) return std::nullopt;

  IconPicture p;
  p.width = width;
  p.height = height;
  p.argb.resize(static_cast<std::size_t>(width) * height);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so output row 0 comes from the last stored row.
    const std::size_t row = colourRows + colourStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t argb = 0;
      if (bits == 32) {
        argb = r.U32(row + 4 * x);
        anyAlpha = anyAlpha || (argb >> 24) != 0;
      } else if (bits == 24) {
        argb = 0xFF000000u | r.U8(row + 3 * x) | (r.U8(row + 3 * x + 1) << 8) | (r.U8(row + 3 * x + 2) << 16);
      } else {
        const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
        const std::uint32_t byte = r.U8(row + bitPos / 8);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives bitPos 8 and a shift
        // of 4 (high half of byte 1), and x = 3 gives bitPos 12 and a shift of 0 (low half).
        const std::uint32_t index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        // A short palette can leave some index values without a colour; one such pixel rejects the
        // whole image rather than reading past the palette.
        if (index >= colours) return std::nullopt;
        argb = 0xFF000000u | (r.U32(palette + 4 * index) & 0xFFFFFF);
      }
      p.argb[static_cast<std::size_t>(y) * width + x] = argb;
    }
  }
  // 32-bit images with an alpha channel use it; the others their AND mask.
  if (bits == 32 && anyAlpha) return p;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = maskRows + maskStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t& px = p.argb[static_cast<std::size_t>(y) * width + x];
      const bool transparent = hasMask && ((r.U8(row + x / 8) >> (7 - x % 8)) & 1) != 0;
      // Alpha is forced to opaque because a 32-bit image gets here only when all its alpha bytes
      // are 0; without this it would be invisible.
      px = transparent ? 0 : (px | 0xFF000000u);
    }
  }
  return p;
}

}  // namespace

std::vector<IconPicture> DecodeIconImages(std::span<const std::uint8_t> bytes) {
  std::vector<IconPicture> out;
  if (bytes.size() > kMaxFile) return out;
  if (IsPng(bytes)) {
    if (auto p = DecodePng(bytes, kMaxPngSide)) out.push_back(std::move(*p));
    return out;
  }
  const Reader r(bytes);
  // An icon directory starts with a reserved 0 and the type 1; anything else, such as a cursor
  // file of type 2, gives an empty list.
  if (!r.Has(0, 6) || r.U16(0) != 0 || r.U16(2) != 1) return out;
  const std::uint32_t count = r.U16(4);
  if (count == 0 || count > kMaxEntries || !r.Has(6, 16 * static_cast<std::size_t>(count))) return out;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    // The size and colour fields of the directory entry are not consulted; dimensions come from
    // the image data itself.
    const std::uint32_t size = r.U32(entry + 8), offset = r.U32(entry + 12);
    if (size == 0 || !r.Has(offset, size)) continue;
    const std::span<const std::uint8_t> image = r.Sub(offset, size);
    std::optional<IconPicture> p = IsPng(image) ? DecodePng(image, kMaxIconSide) : DecodeDib(image);
    if (p) out.push_back(std::move(*p));
  }
  return out;
}

std::vector<IconPicture> ReadIconImages(std::string_view path) {
  std::string bytes;
  // The size is tested before reading so that a huge file is never loaded into memory.
  if (!plat::fs::IsFile(path) || plat::fs::FileSize(path) > kMaxFile || !plat::fs::ReadFile(path, bytes)) return {};
  return DecodeIconImages(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The fallback is the first image in the list, not the nearest in size, and it is stretched to a
// square even when it is not one.
std::optional<IconPicture> PickIconImage(const std::vector<IconPicture>& images, int side) {
  if (images.empty() || side <= 0) return std::nullopt;
  for (const IconPicture& p : images)
    if (p.width == side && p.height == side) return p;
  const IconPicture& first = images.front();
  IconPicture scaled;
  scaled.width = scaled.height = side;
  scaled.argb.resize(static_cast<std::size_t>(side) * side);
  // Integer division keeps the source position inside the image: from 48 to 32 pixels, x = 31
  // reads column 31 * 48 / 32 = 46.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) scaled.argb[static_cast<std::size_t>(y) * side + x] = first.At(x * first.width / side, y * first.height / side);
  return scaled;
}

}  // namespace iconset
