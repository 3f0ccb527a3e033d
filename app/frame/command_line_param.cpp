/*
 * Splits a command line into arguments and stores them in the object's fields. Parse cuts the text
 * at blanks outside quotes and hands each argument, with its position, to Take. Argument 0 sets
 * the type, and the type decides what each later position means, so the order of arguments
 * matters. Positions are read as text by ReadSecondsMs or ReadDmsMs into milliseconds of arc,
 * without floating point. The first argument refused ends the parse with its error code, and the
 * fields filled before it keep their values.
 */
#include "app/frame/command_line_param.h"

#include <limits>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

constexpr std::int64_t kMaxMs = std::numeric_limits<std::int32_t>::max();

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole digits into *value; false for an empty text, another character or a
// value above kMaxMs.
bool ReadWhole(std::string_view text, std::int64_t* value) {
  if (text.empty()) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v never gets far past 2^31-1 and a long row of digits cannot
    // overflow the 64-bit value.
    if (v > kMaxMs) return false;
  }
  *value = v;
  return true;
}

// A decimal "digits[.digits]" in thousandths, cut after the third decimal.
bool ReadThousandths(std::string_view text, std::int64_t* value) {
  const std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (dot != std::string_view::npos && fraction.find('.') != std::string_view::npos) return false;
  // One side of the point may be missing: ".5" gives 500 and "5." gives 5000, but "." alone is
  // refused.
  if (whole.empty() && fraction.empty()) return false;
  std::int64_t w = 0;
  if (!whole.empty() && !ReadWhole(whole, &w)) return false;
  std::int64_t f = 0;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    if (!IsDigit(fraction[i])) return false;
    // Digits after the third are dropped without rounding but must still be digits: "12.3456"
    // gives 12345.
    if (i < 3) f = f * 10 + (fraction[i] - '0');
  }
  // Pads a short fraction to three places, so the 5 of "1.5" becomes 500 and the result 1500.
  for (std::size_t i = fraction.size(); i < 3; ++i) f *= 10;
  *value = w * 1000 + f;
  return true;
}

}  // namespace

bool ReadSecondsMs(std::string_view text, std::int32_t* ms) {
  std::int64_t v = 0;
  if (!ReadThousandths(text, &v) || v > kMaxMs) return false;
  *ms = static_cast<std::int32_t>(v);
  return true;
}

// Needs exactly two commas. "135,35,12.345" gives 486000000 + 2100000 + 12345 = 488112345. Minutes
// and seconds are not held below 60; only the total is limited.
bool ReadDmsMs(std::string_view text, std::int32_t* ms) {
  const std::size_t c1 = text.find(',');
  if (c1 == std::string_view::npos) return false;
  const std::size_t c2 = text.find(',', c1 + 1);
  if (c2 == std::string_view::npos || text.find(',', c2 + 1) != std::string_view::npos) return false;
  std::int64_t d = 0, m = 0, s = 0;
  if (!ReadWhole(text.substr(0, c1), &d) || !ReadWhole(text.substr(c1 + 1, c2 - c1 - 1), &m) ||
      !ReadThousandths(text.substr(c2 + 1), &s))
    return false;
  // Each part is at most 2^31-1, so the sum stays far inside 64 bits.
  const std::int64_t v = d * 3600000 + m * 60000 + s;
  if (v > kMaxMs) return false;
  *ms = static_cast<std::int32_t>(v);
  return true;
}

void CCommandLineParam::Clear() { *this = CCommandLineParam(); }

std::string CCommandLineParam::LocalPath(const std::string& arg) const {
  if (arg.empty() || plat::fs::IsAbsolutePath(arg) || arg.compare(0, 7, "http://") == 0) return arg;
  // Noted even when there is no working folder and the path is returned as it came.
  tookRelative_ = true;
  if (workingFolder_.empty()) return arg;
  return plat::fs::Join(workingFolder_, arg);
}

void CCommandLineParam::GetPosition(int n, std::int32_t* lon, std::int32_t* lat) const {
  *lon = n == 1 ? lon1 : n == 2 ? lon2 : 0;
  *lat = n == 1 ? lat1 : n == 2 ? lat2 : 0;
}

// Expects longitude, one "/", then latitude, each in the form chosen by unit_. Take has set unit_
// at position 2 before it calls this, since it refuses any other unit there. Signs are not
// accepted.
int CCommandLineParam::TakePosition(const std::string& arg, std::int32_t* lon, std::int32_t* lat) const {
  const std::size_t slash = arg.find('/');
  if (slash == std::string::npos || arg.find('/', slash + 1) != std::string::npos) return kBadPosition;
  for (char c : arg)
    if (!IsDigit(c) && c != ',' && c != '.' && c != '/') return kBadPosition;
  const std::string_view x = std::string_view(arg).substr(0, slash);
  const std::string_view y = std::string_view(arg).substr(slash + 1);
  bool ok = false;
  if (unit_ == Unit::kSecond) ok = ReadSecondsMs(x, lon) && ReadSecondsMs(y, lat);
  if (unit_ == Unit::kDms) ok = ReadDmsMs(x, lon) && ReadDmsMs(y, lat);
  return ok ? kParsed : kBadPosition;
}

int CCommandLineParam::Take(int position, const std::string& arg) {
  if (position == 0) {
    std::int64_t t = 0;
    // A type that is not a number becomes 0, which matches no case below, so the later arguments
    // are accepted and ignored.
    type = ReadWhole(arg, &t) ? static_cast<int>(t) : 0;
    return kParsed;
  }
  // For this type each further argument is a file, in any number; those that do not name an
  // existing file are kept apart in notFiles.
  if (type == 1000) {
    if (const std::string path = LocalPath(arg); plat::fs::IsFile(path))
      files.push_back(path);
    else if (!arg.empty())
      notFiles.push_back(path);
    return kParsed;
  }
  auto takeKind = [&] {
    if (arg.empty() || arg[0] < 'g' || arg[0] > 'q') return static_cast<int>(kBadMapKind);
    mapKind = arg[0];
    return static_cast<int>(kParsed);
  };
  auto takeIcon = [&] {
    // "2/<file or URL>": an icon file of the command's own.
    const std::string icon = arg.size() > 2 && arg.compare(0, 2, "2/") == 0 ? "2/" + LocalPath(arg.substr(2)) : arg;
    // Cut to kIconTextSize - 1 bytes, at a length that does not split a double-byte character. An
    // empty argument leaves iconText as it was.
    if (!icon.empty()) iconText = icon.substr(0, plat::text::SafeCutLength(icon, kIconTextSize - 1));
    return static_cast<int>(kParsed);
  };
  auto takePalette = [&] {
    std::int64_t n = 0;
    // "0" is the only text of the value 0; "00" or a letter is refused.
    if (!ReadWhole(arg, &n) || n > 10 || (n == 0 && arg != "0")) return static_cast<int>(kBadPalette);
    palette = static_cast<int>(n);
    return static_cast<int>(kParsed);
  };
  auto takeText = [&] {
    text = arg;
    return static_cast<int>(kParsed);
  };
  auto takePath = [&] {
    text = LocalPath(arg);
    return static_cast<int>(kParsed);
  };
  auto takeLayer = [&] {
    layerName = arg;
    return static_cast<int>(kParsed);
  };
  switch (type) {
    case 1:
    case 2:
      switch (position) {
        case 1: return arg == "tokyo" ? kParsed : kBadCoordinateSystem;
        case 2:
          if (arg == "second") unit_ = Unit::kSecond;
          else if (arg == "dms") unit_ = Unit::kDms;
          else return kBadUnit;
          return kParsed;
        case 3: return TakePosition(arg, &lon1, &lat1);
        // Type 1 has one position and goes on with the map kind; type 2 has its second position
        // here.
        case 4: return type == 1 ? takeKind() : TakePosition(arg, &lon2, &lat2);
        case 5: return takeIcon();
        case 6: return takePalette();
        default: return kParsed;
      }
    case 3:
    case 4:
    case 5:
    case 6:
      switch (position) {
        case 1: return takeText();
        case 2: return takeKind();
        case 3: return takeIcon();
        case 4: return takePalette();
        default: return kParsed;
      }
    case 7:
      switch (position) {
        case 1: return takePath();
        case 2: return takeKind();
        case 3:
          // The "1/" mark is removed, unlike the "2/" that takeIcon keeps in front of its path.
          iconFile = LocalPath(arg.size() > 2 && arg.compare(0, 2, "1/") == 0 ? arg.substr(2) : arg);
          return kParsed;
        case 4: return takeLayer();
        case 5: return takePalette();
        default: return kParsed;
      }
    case 8:
      switch (position) {
        case 1: return takePath();
        case 2: return takeKind();
        case 3: return takeLayer();
        case 4: return takePalette();
        default: return kParsed;
      }
    case 9:
      switch (position) {
        case 1: return takePalette();
        case 2: return takeLayer();
        default: return kParsed;
      }
    default:
      return kParsed;
  }
}

int CCommandLineParam::Parse(const char* source) { return Parse(source, {}); }

int CCommandLineParam::Parse(const char* source, std::string_view workingFolder) {
  if (source == nullptr) return kNoText;
  const std::string_view line(source);
  // An empty line returns before Clear, so the values of an earlier parse stay.
  if (line.empty()) return kParsed;
  Clear();
  // Must follow Clear, which resets this field too.
  workingFolder_ = workingFolder;
  std::string arg;
  bool quoted = false;
  int position = 0;
  // Runs one step past the last character so that the end of the line closes the last argument
  // just as a blank does.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const bool end = i == line.size();
    if (!end && (quoted || !IsBlank(line[i]))) {
      // The quotes stay in arg for now: they show that "" was an argument, though an empty one. An
      // unclosed quote runs to the end of the line.
      if (line[i] == '"') quoted = !quoted;
      arg += line[i];
      continue;
    }
    std::size_t b = 0, e = arg.size();
    while (b < e && IsBlank(arg[b])) ++b;
    while (e > b && IsBlank(arg[e - 1])) --e;
    std::string piece;
    for (std::size_t k = b; k < e; ++k)
      if (arg[k] != '"') piece += arg[k];
    // Judged with the quotes still counted, so "" keeps its place: in 1 tokyo dms 135,35,0/34,40,0
    // h "" 5 the icon at position 5 is left unset and 5 is still read as the palette at position
    // 6.
    const bool empty = b == e;
    arg.clear();
    if (empty) continue;
    if (const int r = Take(position, piece); r != kParsed) return r;
    ++position;
  }
  return kParsed;
}
