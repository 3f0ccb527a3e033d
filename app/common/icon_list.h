// The icon list file "IconMng.dat": the genre icons downloaded by the
// search client, read by the icon tree and by the map control.
//
// The file lies in the folder "pelmaroIcon" of the temporary folder, next
// to the images. It is text with CR LF line ends, one line per icon:
// "<id>,<width>,<path>" - the icon id in decimal (20000 and up, one more per
// line of a download), the image's width in pixels (the signed width field
// of its BMP information header) and the full path of the image file. The
// path runs to the line end and may itself hold commas.
//
// The functions keep no state and are thread-safe; two writers of one file
// must not run at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Ids of downloaded icons start here.
inline constexpr std::int32_t kFirstDownloadedIconId = 20000;
// The readers hold a line (without its line end) in 259 bytes.
inline constexpr std::size_t kIconListLineMax = 259;

struct IconListEntry {
  std::int32_t width = 0;
  std::string path;  // CP932, as written
};
// Entries by icon id.
using IconListMap = std::map<std::int32_t, IconListEntry>;

// The folder "pelmaroIcon" of the temporary folder, and the list file in it.
std::string GetIconListFolder();
std::string GetIconListFile();

// Reads the lines of a list file into map; a line replaces an entry with
// the same id. Lines that are not "<decimal>,<decimal>,<rest>" are skipped,
// and so is a line longer than kIconListLineMax bytes, whose path the
// readers could not hold whole. False (map unchanged) when the file cannot
// be read, for example because it does not exist yet.
bool ReadIconList(std::string_view file, IconListMap& map);

// One line of the file, with its CR LF.
std::string FormatIconListLine(std::int32_t id, std::int32_t width, std::string_view path);

// Appends lines (as formatted above) to the list file, creating it when
// missing. The file is replaced as a whole through a temporary file, so a
// reader never sees half a line. A last line that lost its line end is
// ended first. False when the file exists but cannot be
// read, or cannot be written (its folder must exist).
bool AppendIconList(std::string_view file, std::string_view lines);

// The width field of a BMP file: the signed 32-bit integer at offset 18
// (the information header follows the 14-byte file header). False when the
// file cannot be read or is shorter than the two headers (54 bytes).
bool ReadBitmapWidth(std::string_view imagePath, std::int32_t& width);
