/*
 * Parses the text files of the icon sets into plain tables. ForEachLine cuts the text into
 * non-empty lines, Field and KeyValue cut a line into parts, and ParseNumberField turns a part
 * into an int. Bad numbers read as 0 instead of raising an error, so callers treat 0 as "no value"
 * where that matters. The string views point into the caller's text; whatever is kept in a table
 * is copied.
 */
#include "mapctrl/overlays/icons/icon_set_files.h"

#include <cstdint>
#include <limits>

namespace iconset {

namespace {

// Fifteen digits fit easily into 64 bits, so the sum in ParseNumberField cannot overflow before
// its range check.
constexpr std::size_t kMaxNumberField = 15;

template <class F>
void ForEachLine(std::string_view text, F f) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    // A CR LF pair yields an empty piece between the two bytes, which is dropped here. Callbacks
    // therefore receive at least one character and may read line[0] without a check.
    if (end > start) f(text.substr(start, end - start));
    start = end + 1;
  }
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The value after "key=" when the line begins with exactly that key.
bool KeyValue(std::string_view line, std::string_view key, std::string_view* value) {
  // The character right after the key must be "=", so a longer key that merely begins with this
  // one does not match. The length test comes first to keep that index in range.
  if (!StartsWith(line, key) || line.size() <= key.size() || line[key.size()] != '=') return false;
  *value = line.substr(key.size() + 1);
  return true;
}

std::string_view Field(std::string_view line, int index) {
  for (int i = 0; i < index; ++i) {
    const std::size_t comma = line.find(',');
    // Too few commas give an empty field, which ParseNumberField then reads as 0.
    if (comma == std::string_view::npos) return {};
    line.remove_prefix(comma + 1);
  }
  return line.substr(0, line.find(','));
}

}  // namespace

// Parsing stops at the first non-digit, so " 12abc" gives 12. The length limit counts blanks and
// trailing text too, not just digits.
int ParseNumberField(std::string_view field) {
  if (field.size() > kMaxNumberField) return 0;
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  int64_t v = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) v = v * 10 + (field[i] - '0');
  if (negative) v = -v;
  // A value outside the int range gives 0 instead of being clamped: "3000000000" reads as 0.
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(v);
}

GenreIconInfo ParseGenreIconInfo(std::string_view text) {
  GenreIconInfo info;
  bool bitmapKeys = false, iconKeys = false;
  ForEachLine(text, [&](std::string_view line) {
    if (line[0] == ';') return;
    // A heading must match the whole line, so one with a trailing blank is ignored. No heading
    // clears a flag, so after both have appeared each line is tested against both blocks below.
    if (line == "[BitmapInfo]") bitmapKeys = true;
    if (line == "[IconInfo]") iconKeys = true;
    if (line[0] == '[') return;
    std::string_view value;
    if (bitmapKeys) {
      if (StartsWith(line, "Genre")) {
        const std::size_t eq = line.find('=');
        // Takes the text between "Genre" and "=": "Genre12=Food" gives 12. Without "=" the number
        // is empty, n becomes 0 and the line is dropped.
        const std::string_view number = line.substr(5, eq == std::string_view::npos ? 0 : eq - 5);
        const int n = ParseNumberField(number);
        if (eq != std::string_view::npos && n > 0) {
          bool replaced = false;
          // A repeated number overwrites the name in place, so the entry keeps its first position
          // in the list.
          for (GenreIconInfo::Name& name : info.names) {
            if (name.number == n) {
              name.name = std::string(line.substr(eq + 1));
              replaced = true;
            }
          }
          if (!replaced) info.names.push_back({n, std::string(line.substr(eq + 1))});
        }
      } else if (KeyValue(line, "TotalIconNum", &value)) {
        info.iconCount = ParseNumberField(value);
      } else if (KeyValue(line, "IconSizeX", &value)) {
        info.cellWidth = ParseNumberField(value);
      } else if (KeyValue(line, "IconSizeY", &value)) {
        info.cellHeight = ParseNumberField(value);
      } else if (KeyValue(line, "TotalSizeX", &value)) {
        info.totalWidth = ParseNumberField(value);
      } else if (KeyValue(line, "TotalSizeY", &value)) {
        info.totalHeight = ParseNumberField(value);
      }
    }
    if (iconKeys && StartsWith(line, "Icon")) {
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) return;
      GenreIconEntry e;
      // "Icon5=2,130" gives cell 5, genre 2 and code 130. The cell comes from the key, the other
      // two from the value.
      e.cell = ParseNumberField(line.substr(4, eq - 4));
      const std::string_view rest = line.substr(eq + 1);
      const std::size_t comma = rest.find(',');
      e.genre = ParseNumberField(rest.substr(0, comma));
      e.code = comma == std::string_view::npos ? 0 : ParseNumberField(rest.substr(comma + 1));
      if (e.genre == 0) return;
      info.icons.push_back(e);
    }
  });
  return info;
}

std::vector<CellPair> ParseCellPairs(std::string_view text) {
  std::vector<CellPair> pairs;
  ForEachLine(text, [&](std::string_view line) {
    // Headings and comment lines are not filtered out here; a line that starts with other text
    // becomes a pair with number 0.
    pairs.push_back({ParseNumberField(Field(line, 0)), ParseNumberField(Field(line, 1))});
  });
  return pairs;
}

bool ParseRouteAttribute(std::string_view value, RouteAttribute* out) {
  if (value.empty() || out == nullptr) return false;
  out->key1 = ParseNumberField(Field(value, 0));
  out->key2 = ParseNumberField(Field(value, 1));
  out->text = std::string(Field(value, 2));
  std::string_view cell = Field(value, 3);
  // The tail after ";" is cut before parsing because it would count towards the length limit and
  // could turn a valid cell into 0. "3,7,Stairs,5;note" gives keys 3 and 7, the text "Stairs" and
  // cell 4.
  cell = cell.substr(0, cell.find(';'));
  out->cell = ParseNumberField(cell) - 1;
  return true;
}

}  // namespace iconset
