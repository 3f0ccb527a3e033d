// The loaded icon sets: the genre icons (index, cell size and sheet) and
// the number-to-cell sets of 32 x 32 cells (traffic symbols, point-list
// pictures), with lookups and drawing; and the file reading both the map
// control's store and the program's genre icon set use.
//
// Threading: a loaded set is only read; any number of threads may draw
// from it at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/overlays/icons/icon_cells.h"
#include "mapctrl/overlays/icons/icon_set_files.h"

namespace iconset {

struct GenreIcons {
  GenreIconInfo info;
  CellSheet sheet;

  // The first entry with the icon code, in file order; null when none.
  const GenreIconEntry* Find(int code) const;
  // The cell of an entry, when the sizes are read and the cell is not 0
  // and lies inside the sheet.
  std::optional<CellRect> CellOf(const GenreIconEntry& entry) const;
  // Draws the first entry with the code centred at (x, y): true when drawn;
  // false for an unknown code, cell 0, unread sizes or a bad cell.
  bool Draw(plat::draw::DC& dc, int x, int y, int code, double mx, double my, int colourMode = 0,
            ColourConvert convert = nullptr) const;
};

struct NumberedCells {
  std::vector<CellPair> pairs;
  CellSheet sheet;

  const CellPair* Find(int number) const;
  // Draws the 32 x 32 cell of the number centred at (x, y); true when drawn.
  bool Draw(plat::draw::DC& dc, int x, int y, int number, double mx, double my, int colourMode = 0,
            ColourConvert convert = nullptr) const;
};

// Reports a file that could not be read (its full path).
using ReportFailure = std::function<void(const std::string& path)>;

// The text of an ini file: Missing (reported), Unreadable, or Read.
enum class TextFile { Missing, Unreadable, Read };
TextFile ReadSetText(const std::string& path, std::string* text, const ReportFailure& report);
// A sheet from a picture and a mask file; each one that cannot be read is
// reported and left out.
CellSheet LoadSheet(const std::string& imagePath, const std::string& maskPath, const ReportFailure& report);

// Draws width x height of a bitmap file whose colour 0xF8F8F8 is
// transparent, centred at (x, y), as DrawCell does. False when the file
// does not load or the picture is smaller than width x height (nothing is
// drawn then, so that the caller can draw its built-in icon instead).
bool DrawKeyedBitmapFile(const std::string& path, plat::draw::DC& dc, int x, int y, int width, int height, double mx,
                         double my, int colourMode = 0, ColourConvert convert = nullptr);

// "<path>の読み込みに失敗しました" in a message box with the caption.
void ShowLoadFailure(const std::string& path, std::string_view caption);

}  // namespace iconset
