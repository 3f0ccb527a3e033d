/*
 * Draws the icon sheets as flat coloured cells, composes their index texts and writes both into
 * the "Image" folder. Each sheet pairs a colour picture with a mask of the same size, and both are
 * changed together, pixel by pixel, before EncodeBmp turns them into files. The genre set is built
 * in memory by GenreIconSet, so a caller can have its bytes without touching the disk;
 * WriteIconSets stores its first version along with the three sets made from GridSheet. Cell
 * colours come from arithmetic on the cell number, so the same number gives the same colour in
 * each run.
 */
#include "mapctrl/tools/icon_set_pictures.h"

#include <vector>

#include "mapctrl/tools/control_pictures.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace vistrel::tools {

namespace {

// GenreIconIndex repeats these sizes as text (30 icons, 24 x 24 cells, 240 x 72 in total), so a
// change here has to be made there as well.
constexpr int kGenreCell = 24, kGenrePerRow = 10, kGenreRows = 3;
constexpr int kGridCell = 32, kGridPerRow = 8;

// The colour picture (black where transparent) and the mask (black where
// opaque) of a sheet, as 24-bit pictures.
struct Sheet {
  Picture image, mask;
  Sheet(int w, int h) : image(w, h), mask(w, h) {
    // A new Picture is all alpha 0, which EncodeBmp would turn into the key colour; full alpha
    // makes the background come out as true black in the image and true white in the mask.
    for (auto& px : image.pixels) px = 0xFF000000u;
    for (auto& px : mask.pixels) px = 0xFFFFFFFFu;
  }
  // Coordinates are sheet pixels and are not checked, so the caller must stay within the sheet.
  void Put(int x, int y, std::uint32_t rgb) {
    image.At(x, y) = 0xFF000000u | rgb;
    mask.At(x, y) = 0xFF000000u;
  }
};

bool Write(std::string_view folder, const char* name, std::string_view bytes, std::string* error) {
  const std::string path = plat::fs::Join(folder, name);
  if (plat::fs::WriteFileAtomic(path, bytes)) return true;
  if (error != nullptr) *error = "cannot write " + path;
  return false;
}

Sheet GridSheet(int cells) {
  // The row count is rounded up: 8 cells give a 256 x 32 sheet, 9 or 16 cells give 256 x 64.
  Sheet s(kGridPerRow * kGridCell, ((cells + kGridPerRow - 1) / kGridPerRow) * kGridCell);
  for (int i = 0; i < cells; ++i) {
    const int ox = i % kGridPerRow * kGridCell, oy = i / kGridPerRow * kGridCell;
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x) s.Put(ox + x, oy + y, GridCellColour(i));
  }
  return s;
}

bool WriteSheet(std::string_view folder, const char* image, const char* mask, const Sheet& s, std::string* error) {
  return Write(folder, image, EncodeBmp(s.image), error) && Write(folder, mask, EncodeBmp(s.mask), error);
}

}  // namespace

// The remainders keep each channel within a byte for cells from 0 up: red 40 to 239, green 21 to
// 200, blue 30 to 189. Cell 1 gives (47, 195, 43), and cell 30 gives (50, 50, 100), red having
// wrapped from 210 to 10 before the 40 is added.
std::uint32_t GenreCellColour(int cell) {
  return (static_cast<std::uint32_t>(40 + cell * 7 % 200) << 16) | (static_cast<std::uint32_t>(200 - cell * 5 % 180) << 8) |
         static_cast<std::uint32_t>(30 + cell * 13 % 160);
}

// As with the genre cells, the remainders bound the channels: index 0 gives (220, 60, 90) and
// index 8 gives (60, 150, 90).
std::uint32_t GridCellColour(int index) {
  return (static_cast<std::uint32_t>(220 - index * 20 % 200) << 16) | (static_cast<std::uint32_t>(60 + index * 30 % 150) << 8) |
         static_cast<std::uint32_t>(90 + index * 40 % 160);
}

// Each entry reads IconN=genre,code, N being the 1-based cell of the sheet. Cells 5 to 10 are
// drawn but get no entry, so TotalIconNum counts the 30 cells and not the 24 entries.
std::string GenreIconIndex() {
  std::string t = "; genre icons of the demo sets\r\n[BitmapInfo]\r\n";
  t += "Genre1="_sjv;
  t += "施設"_sjv;
  t += "\r\nGenre2="_sjv;
  t += "グループ"_sjv;
  t += "\r\nTotalIconNum=30\r\nIconSizeX=24\r\nIconSizeY=24\r\nTotalSizeX=240\r\nTotalSizeY=72\r\n\r\n[IconInfo]\r\n";
  // Genre 1: facilities, each code once.
  t += "Icon1=1,1100\r\nIcon2=1,1101\r\nIcon3=1,1102\r\n";
  // Genre 2: members, the imported points (those of a genre the genre list
  // lacks 2017), the temporary mark, the labelled icon, the route's enlarged
  // crossing, guide picture and service area, the imported photos.
  t += "Icon11=2,2000\r\nIcon12=2,2001\r\nIcon13=2,2014\r\nIcon14=2,2015\r\nIcon15=2,2016\r\nIcon16=2,2019\r\n";
  t += "Icon4=2,2017\r\n";
  t += "Icon17=2,2002\r\nIcon18=2,2020\r\nIcon19=2,2021\r\nIcon20=2,2018\r\n";
  // The phone positions 2004 (newest) .. 2013, cells 21 .. 30.
  for (int i = 0; i < 10; ++i) t += "Icon" + std::to_string(21 + i) + "=2," + std::to_string(2004 + i) + "\r\n";
  return t;
}

// Only the picture and mask depend on revised; the index text is the same for both versions.
GenreIconFiles GenreIconSet(bool revised) {
  Sheet genre(kGenrePerRow * kGenreCell, kGenreRows * kGenreCell);
  for (int cell = 1; cell <= kGenrePerRow * kGenreRows; ++cell) {
    // Cells count from 1, hence the subtraction: cell 12 is the second in the second row, at (24,
    // 24).
    const int ox = (cell - 1) % kGenrePerRow * kGenreCell, oy = (cell - 1) / kGenrePerRow * kGenreCell;
    for (int y = 0; y < kGenreCell; ++y)
      for (int x = 0; x < kGenreCell; ++x) {
        // The square covers pixels 3 to 20 both ways, 18 x 18; the disc reaches from 3 to 21 along
        // its middle row and column, as its centre is pixel 12.
        const bool inside = revised ? x >= 3 && x <= 20 && y >= 3 && y <= 20
                                    : (x - 12) * (x - 12) + (y - 12) * (y - 12) <= 81;
        if (inside) genre.Put(ox + x, oy + y, GenreCellColour(cell));
      }
  }
  return {EncodeBmp(genre.image), EncodeBmp(genre.mask), GenreIconIndex()};
}

bool WriteIconSets(std::string_view programFolder, std::string* error) {
  const std::string folder = plat::fs::Join(programFolder, "Image");
  if (!plat::fs::MakeDirectories(folder)) {
    if (error != nullptr) *error = "cannot create the folder " + folder;
    return false;
  }
  const GenreIconFiles genre = GenreIconSet(false);
  // Stairs (category 2 code 4), slope (class 1), the entry and exit of a
  // run of class-6 links, roofed (category 1).
  std::string attributes = "[ATTRIBUTE_INFO]\r\nAttributeNum=5\r\nAttributeInfo1=2,4,";
  attributes += "階段"_sjv;
  attributes += ",1\r\nAttributeInfo2=3,1,";
  attributes += "坂"_sjv;
  attributes += ",2;slope\r\nAttributeInfo3=0,0,";
  attributes += "入口"_sjv;
  attributes += ",3\r\nAttributeInfo4=0,1,";
  attributes += "出口"_sjv;
  attributes += ",4\r\nAttributeInfo5=1,1,";
  attributes += "屋根"_sjv;
  attributes += ",5\r\n";
  // The chain stops at the first failed write, so error keeps that file's message and the files
  // before it stay in place. Each index goes out ahead of its pictures.
  return Write(folder, "GenreIconInfo.ini", genre.index, error) &&
         Write(folder, "GenreIconImage.bmp", genre.image, error) &&
         Write(folder, "GenreIconImage_Mask.bmp", genre.mask, error) &&
         Write(folder, "VICSSymbol.ini", "1,0\r\n5,9\r\n", error) &&
         WriteSheet(folder, "VICSSymbol.bmp", "VICSSymbol_mask.bmp", GridSheet(16), error) &&
         Write(folder, "PointlistImage.ini", "1,0\r\n2,1\r\n3,2\r\n", error) &&
         WriteSheet(folder, "PointlistImage.bmp", "PointlistImage_mask.bmp", GridSheet(8), error) &&
         Write(folder, "PRouteAttr.ini", attributes, error) &&
         WriteSheet(folder, "PRouteAttr.bmp", "PRouteAttr_mask.bmp", GridSheet(8), error);
}

}  // namespace vistrel::tools
