// The MapCode converter: turns a MapCode into a position in milliseconds of
// arc (Tokyo datum, as the map control takes it).
//
// A code is digits with an optional refinement after "*". The digits are
// split from the right: the unit is the last three, the block the three
// before, the zone the rest (none: zone 0). A zone is a 900" x 900" square
// whose lower-left corner comes from the zone table; the block and the
// unit are 30 x 30 grids of 30" and 1" cells numbered from the lower left,
// row by row northward (n = row * 30 + column). Each refinement digit
// (0-8, numbered the same way in a 3 x 3 grid) cuts the cell into nine.
// The position is the centre of the cell the code names.
//
// The zone table belongs to the code's owner and is licensed, not public:
// the converter reads it from the text file "MapCodeZone.txt", looked up in
// the per-user data folder first and then in the program folder. Format:
// one zone per line, "number,latitude,longitude" with the zone's lower-left
// corner in whole arc-seconds of the Tokyo datum (commas or blanks between
// the fields); empty lines and lines starting with "#" are ignored. A line
// that does not read as three integers, or whose zone number passes 12
// digits or whose zone does not lie between 0 and 90 degrees north and 0
// and 180 degrees east, makes the whole table unusable.
//
// Threading: an object is used by one thread at a time; the last error is
// kept per thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The reasons of a failed conversion (LastError).
inline constexpr int kMapCodeNoZone = 10001;      // the zone is not in the table (or no table)
inline constexpr int kMapCodeNoPosition = 10002;  // the digits name no cell
inline constexpr int kMapCodeLongHR = 10003;      // three or more refinement digits
inline constexpr int kMapCodeMaxHRDigits = 2;

inline constexpr char kMapCodeZoneFile[] = "MapCodeZone.txt";

class CMapCodeCvt {
 public:
  struct Corner {
    std::int64_t latSec = 0, lonSec = 0;
  };

  // Loads the zone table from the per-user data folder or the program folder.
  CMapCodeCvt();
  // Replaces the table with the one in the file; false (and an empty
  // table) when it is missing or malformed.
  bool LoadTable(const std::string& path);
  // Replaces the table with text in the file format; false when malformed.
  bool SetTable(std::string_view text);
  std::size_t ZoneCount() const { return zones_.size(); }

  // 1 with the position set, or 0 with LastError giving the reason; the
  // flag is accepted for the callers' sake and has no other meaning.
  int MapcodeToPoint(std::string_view code, long* lon, long* lat, int flag);
  static int LastError();

 private:
  std::map<std::int64_t, Corner> zones_;
};
