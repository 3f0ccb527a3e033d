// The text files of the icon sets in the program's "Image" folder, read
// into plain tables: the genre icon index "GenreIconInfo.ini", the
// number-to-cell lists "VICSSymbol.ini" and "PointlistImage.ini", and the
// pedestrian-route attribute list "PRouteAttr.ini". Shared by the map
// control's icon store and the program's genre icon set.
//
// Pure functions over the text; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iconset {

struct GenreIconEntry {
  int cell = 0;  // 1-based; 0: no picture
  int code = 0;  // icon code
  int genre = 0; // 1-based
};

struct GenreIconInfo {
  struct Name {
    int number;  // n of "Genre<n>"
    std::string name;
  };
  std::vector<Name> names;             // in file order; a later line for n replaces the earlier name
  std::vector<GenreIconEntry> icons;   // one per Icon line, in file order
  int cellWidth = -1, cellHeight = -1; // IconSizeX, IconSizeY; -1 until read
  int totalWidth = 0, totalHeight = 0; // TotalSizeX, TotalSizeY
  int iconCount = 0;                   // TotalIconNum
};

// Lines end at CR or LF; empty lines and lines beginning with ";" are
// skipped. "[BitmapInfo]" switches the bitmap keys on and "[IconInfo]" the
// icon lines; both stay on. An Icon line without "=" or with genre number 0
// is left out; one without "," has code 0. A number field reads its leading
// decimal digits (with a sign); a field longer than 15 characters reads 0.
GenreIconInfo ParseGenreIconInfo(std::string_view text);

// One line of "VICSSymbol.ini" or "PointlistImage.ini": a number and a
// 0-based index into the grid of 32 x 32 cells.
struct CellPair {
  int number = 0;
  int index = 0;
};
// Every non-empty line gives a pair of its first two comma-separated
// fields; text that is not a number reads 0.
std::vector<CellPair> ParseCellPairs(std::string_view text);

// One "AttributeInfo<n>" value of "PRouteAttr.ini".
struct RouteAttribute {
  int key1 = 0, key2 = 0;
  std::string text;
  int cell = -1;  // 0-based
};
// "key1,key2,text,cell[;...]": the cell is read as 1-based and stored
// 0-based. False for an empty value.
bool ParseRouteAttribute(std::string_view value, RouteAttribute* out);

// The leading decimal number of a field (blanks, then an optional sign,
// then digits); 0 for anything else or a field longer than 15 characters.
int ParseNumberField(std::string_view field);

}  // namespace iconset
