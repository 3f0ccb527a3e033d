// The outside command of a command line: split into its arguments and
// checked, by CCommandLineParam::Parse. The command comes from the
// program's own start or from a later start that handed its command line
// over.
//
// Command lines look like
//   1 tokyo second 500.5/400.25 k 1 0       (show a position)
//   2 tokyo dms 139,50,0.5/35,40,0 ... 1 0  (show an area)
//   3|4|5 <text> [kind letter] [icon text] [palette]
//   6 <mobile link> ...   7 <file or http URL> ...   8 <folder> ...
//   9 <palette> [layer]   1000 <file> <file> ...
// Positions are milliseconds of arc (Tokyo datum). Every number is read
// exactly in 64 bits and checked against the 32-bit range before it is
// kept, so no overflow passes the check.
//
// One instance, owned by the application object. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CCommandLineParam {
  // Result codes of Parse.
  enum ParseResult {
    kParsed = 0,
    kNoText = -1,
    kBadPosition = -2,
    kBadCoordinateSystem = -3,
    kBadUnit = -4,
    kBadPalette = -5,
    kBadMapKind = -7,
  };
  static constexpr std::size_t kIconTextSize = 260;

  // 1 while a palette works on a command (types 3 to 5); cleared when a
  // command ends with an error or after an import.
  int commandPending = 0;
  int type = 0;
  std::int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  char mapKind = 0;             // 'g' .. 'q', 0 when not given
  std::string iconText = "0";   // "0", "1" or "2/<file or URL>"
  std::string layerName;        // "0" or empty: none
  std::string text;             // the command's main text
  std::string iconFile;         // type 7: the icon file to fetch with the file
  int palette = 0;              // 0 .. 10
  std::vector<std::string> files;  // type 1000
  std::vector<std::string> notFiles;  // type 1000: the names given that name no file

  void Clear();
  // Splits and checks text; nullptr gives kNoText, an empty text kParsed
  // (nothing parsed, fields unchanged).
  int Parse(const char* text);
  // The same for a command given in another working folder (a later
  // start's): a relative local path of the command (the file, folder or
  // icon file to import, the files of type 1000, the file of a "2/" icon
  // text) is taken from workingFolder; URLs and absolute paths stay.
  int Parse(const char* text, std::string_view workingFolder);
  // The last Parse took a local path relative to the working folder.
  bool TookRelativePath() const { return tookRelative_; }
  // Position 1 or 2 (longitude, latitude); any other n gives 0, 0.
  void GetPosition(int n, std::int32_t* lon, std::int32_t* lat) const;

 private:
  enum class Unit { kNone, kSecond, kDms };
  int Take(int position, const std::string& arg);
  int TakePosition(const std::string& arg, std::int32_t* lon, std::int32_t* lat) const;
  // A local path of the command as the working folder names it.
  std::string LocalPath(const std::string& arg) const;
  Unit unit_ = Unit::kNone;
  std::string workingFolder_;  // of the command being parsed; "" for the process's own
  mutable bool tookRelative_ = false;
};

// Milliseconds of arc of one coordinate, exactly (digits past the third
// decimal are cut): "500.5" in seconds is 500500; "139,50,0.5" in
// degrees, minutes and seconds is (50*60 + 139*3600 + 0.5) * 1000.
// False when the text is not of that form or the value passes 2^31-1.
bool ReadSecondsMs(std::string_view text, std::int32_t* ms);
bool ReadDmsMs(std::string_view text, std::int32_t* ms);
