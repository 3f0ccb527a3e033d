// Encoding of the control's pictures (BMP, ICO: little-endian headers) and
// their installation into a program folder.
#include "mapctrl/tools/control_resources.h"

#include <cstdint>

#include "mapctrl/tools/control_pictures.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

namespace vistrel::tools {

namespace {

// Writes the low byte first whatever the machine's own byte order, so 0x1234 becomes 34 12; bits
// above the sixteenth are dropped.
void U16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void U32(std::string& out, std::uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}

// BITMAPINFOHEADER of an uncompressed bottom-up picture.
void InfoHeader(std::string& out, int width, int height, unsigned bits, std::uint32_t imageSize) {
  U32(out, 40);
  U32(out, static_cast<std::uint32_t>(width));
  U32(out, static_cast<std::uint32_t>(height));
  U16(out, 1);
  U16(out, bits);
  U32(out, 0);  // BI_RGB
  U32(out, imageSize);
  U32(out, 2835);  // 72 dpi
  U32(out, 2835);
  U32(out, 0);
  U32(out, 0);
}

// The one threshold both encoders use: alpha 0x80 and above counts as fully opaque, 0x7F and below
// as fully transparent, so no partial transparency reaches a file.
bool Opaque(std::uint32_t argb) { return (argb >> 24) >= 0x80; }

// kind and id become the section and key in Resource.ini, file the value stored there; icon
// chooses between EncodeIco and EncodeBmp.
struct Resource {
  const char* kind;
  const char* id;
  const char* file;
  Picture (*draw)();
  bool icon;
};

constexpr Resource kResources[] = {
    {"Bitmap", "203", "IconStrip.bmp", IconStripPicture, false},
    {"Bitmap", "212", "PinMark.bmp", PinMarkPicture, false},
    {"Bitmap", "223", "CentreMark.bmp", CentreMarkPicture, false},
    {"Bitmap", "224", "TurnIcons.bmp", TurnIconsPicture, false},
    {"Icon", "204", "ReferenceMark.ico", ReferenceIconPicture, true},
    {"Icon", "205", "BlinkMark.ico", BlinkIconPicture, true},
    {"Icon", "206", "RoutePointFlag.ico", RoutePointIconPicture, true},
    {"Icon", "207", "MoveMark.ico", MoveMarkIconPicture, true},
};

}  // namespace

std::string EncodeBmp(const Picture& picture) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
  // while a width of 32 needs 96 and gets no padding.
  const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(picture.height);
  std::string out = "BM";
  // The file size covers the 14-byte file header, the 40-byte info header and the padded rows; a
  // 32 x 32 picture gives 54 + 3072 = 3126.
  U32(out, 14 + 40 + imageSize);
  U32(out, 0);
  U32(out, 14 + 40);
  InfoHeader(out, picture.width, picture.height, 24, imageSize);
  // The height in the header is positive, which means bottom-up rows, so the last row goes out
  // first; writing from row 0 would turn the picture upside down.
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t argb = picture.At(x, y);
      // 24-bit pixels carry no alpha, so transparency survives only as the key colour. A picture
      // must not use that colour for an opaque pixel, as the two look the same in the file.
      const std::uint32_t rgb = Opaque(argb) ? argb & 0xFFFFFF : kKeyColour;
      out += static_cast<char>(rgb & 0xFF);
      out += static_cast<char>((rgb >> 8) & 0xFF);
      out += static_cast<char>((rgb >> 16) & 0xFF);
    }
    // Fills the row with the 0 to 3 zero bytes that are still short of the stride.
    out.append(start + stride - out.size(), '\0');
  }
  return out;
}

std::string EncodeIco(const Picture& picture) {
  // The mask has one bit per pixel, with rows padded to 32 bits: a width of 32 takes 4 bytes, a
  // width of 33 takes 8.
  const std::uint32_t maskStride = ((static_cast<std::uint32_t>(picture.width) + 31) / 32) * 4;
  const std::uint32_t colourSize = static_cast<std::uint32_t>(picture.width * picture.height) * 4;
  const std::uint32_t imageSize = colourSize + maskStride * static_cast<std::uint32_t>(picture.height);
  std::string out;
  // ICONDIR and its one entry; a size of 256 is written as 0.
  U16(out, 0);
  U16(out, 1);
  U16(out, 1);
  out += static_cast<char>(picture.width & 0xFF);
  out += static_cast<char>(picture.height & 0xFF);
  out += '\0';  // no palette
  out += '\0';
  U16(out, 1);
  U16(out, 32);
  // Byte count and offset of the image: the count includes its 40-byte header, and the data starts
  // right after the 6-byte directory and its 16-byte entry. For 32 x 32 the count is 40 + 4096 +
  // 128 = 4264.
  U32(out, 40 + imageSize);
  U32(out, 6 + 16);
  // The image: its header counts the colour rows and the mask rows.
  InfoHeader(out, picture.width, picture.height * 2, 32, imageSize);
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      // A transparent pixel is written as all zeros, colour included, to go with its set bit in
      // the AND mask below.
      const std::uint32_t argb = Opaque(picture.At(x, y)) ? picture.At(x, y) | 0xFF000000u : 0;
      U32(out, argb);  // blue, green, red, alpha
    }
  }
  // The AND mask: a set bit leaves the background.
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < picture.width; ++x) {
      // The leftmost pixel sits in the highest bit of its byte: x = 10 sets 0x20 in byte 1.
      if (!Opaque(picture.At(x, y))) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

// The picture is written before its table entry, so a failed picture write never leaves a new
// entry naming it. If only the table write fails, the new picture file stays in the folder. error
// may be null, in which case the message is dropped.
bool WriteNumberedPicture(std::string_view programFolder, const char* kind, const std::string& id, const char* file,
                          std::string_view bytes, std::string* error) {
  auto fail = [&](std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  const std::string folder = plat::fs::Join(programFolder, "Res");
  if (!plat::fs::MakeDirectories(folder)) return fail("cannot create the folder " + folder);
  const std::string path = plat::fs::Join(folder, file);
  if (!plat::fs::WriteFileAtomic(path, bytes)) return fail("cannot write " + path);
  const std::string table = plat::fs::Join(folder, "Resource.ini");
  if (!plat::ini::WritePrivateProfileString(kind, id.c_str(), file, table.c_str()))
    return fail("cannot write " + table);
  return true;
}

// Goes through kResources in order and stops at the first failure; pictures and entries written
// before it remain.
bool WriteControlResources(std::string_view programFolder, std::string* error) {
  for (const Resource& r : kResources) {
    const Picture picture = r.draw();
    if (!WriteNumberedPicture(programFolder, r.kind, r.id, r.file, r.icon ? EncodeIco(picture) : EncodeBmp(picture),
                              error))
      return false;
  }
  return true;
}

}  // namespace vistrel::tools
