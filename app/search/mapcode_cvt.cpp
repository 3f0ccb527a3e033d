#include "app/search/mapcode_cvt.h"

#include <cctype>
#include <vector>

#include "platform/fs/fs.h"

namespace {

thread_local int t_lastError = 0;

// What a table line may hold: a zone number a code can name (up to 12
// digits before the block and unit) and a corner where the whole 900" x
// 900" zone lies between 0 and 90 degrees north and 0 and 180 degrees
// east, so that every position computed from it fits its field.
constexpr std::int64_t kMaxZone = 999'999'999'999;
constexpr std::int64_t kZoneSideSec = 900;
constexpr std::int64_t kMaxLatSec = 90 * 3600 - kZoneSideSec;
constexpr std::int64_t kMaxLonSec = 180 * 3600 - kZoneSideSec;

int Fail(int code) {
  t_lastError = code;
  return 0;
}

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Up to 18 digits, so the value fits; false for an empty or longer text.
bool ReadNumber(std::string_view s, std::int64_t& out) {
  if (s.empty() || s.size() > 18) return false;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty() || !AllDigits(s)) return false;
  std::int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  out = negative ? -v : v;
  return true;
}

}  // namespace

CMapCodeCvt::CMapCodeCvt() {
  for (plat::fs::Root root : {plat::fs::Root::UserData, plat::fs::Root::Program}) {
    const std::string path = plat::fs::Join(plat::fs::RootFolder(root), kMapCodeZoneFile);
    if (plat::fs::IsFile(path)) {
      LoadTable(path);
      return;
    }
  }
}

bool CMapCodeCvt::LoadTable(const std::string& path) {
  std::string text;
  if (!plat::fs::ReadFile(path, text)) {
    zones_.clear();
    return false;
  }
  return SetTable(text);
}

bool CMapCodeCvt::SetTable(std::string_view text) {
  zones_.clear();
  std::map<std::int64_t, Corner> zones;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ',' || std::isspace(static_cast<unsigned char>(line[i])))) ++i;
      const std::size_t from = i;
      while (i < line.size() && line[i] != ',' && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      if (i > from) fields.push_back(line.substr(from, i - from));
    }
    if (fields.empty() || fields[0][0] == '#') continue;
    std::int64_t zone = 0;
    Corner corner;
    if (fields.size() != 3 || !ReadNumber(fields[0], zone) || !ReadNumber(fields[1], corner.latSec) ||
        !ReadNumber(fields[2], corner.lonSec))
      return false;
    if (zone < 0 || zone > kMaxZone || corner.latSec < 0 || corner.latSec > kMaxLatSec || corner.lonSec < 0 ||
        corner.lonSec > kMaxLonSec)
      return false;
    zones[zone] = corner;
  }
  zones_ = std::move(zones);
  return true;
}

int CMapCodeCvt::LastError() { return t_lastError; }

int CMapCodeCvt::MapcodeToPoint(std::string_view code, long* lon, long* lat, int) {
  t_lastError = 0;
  if (lon == nullptr || lat == nullptr) return Fail(kMapCodeNoPosition);
  std::string_view digits = code, hr;
  if (const std::size_t star = code.find('*'); star != std::string_view::npos) {
    digits = code.substr(0, star);
    hr = code.substr(star + 1);
  }
  if (!AllDigits(digits) || !AllDigits(hr) || digits.size() < 6 || digits.size() > 18)
    return Fail(kMapCodeNoPosition);
  if (hr.size() > static_cast<std::size_t>(kMapCodeMaxHRDigits)) return Fail(kMapCodeLongHR);
  std::int64_t zone = 0, block = 0, unit = 0;
  const std::size_t n = digits.size();
  ReadNumber(digits.substr(n - 3), unit);
  ReadNumber(digits.substr(n - 6, 3), block);
  if (n > 6) ReadNumber(digits.substr(0, n - 6), zone);
  const auto found = zones_.find(zone);
  if (found == zones_.end()) return Fail(kMapCodeNoZone);
  if (block >= 900 || unit >= 900) return Fail(kMapCodeNoPosition);
  // Lower-left corner in milliseconds of arc, then the cell size.
  std::int64_t latMs = (found->second.latSec + block / 30 * 30 + unit / 30) * 1000;
  std::int64_t lonMs = (found->second.lonSec + block % 30 * 30 + unit % 30) * 1000;
  // Work in units of 1/9 ms per refinement level so the thirds stay exact.
  std::int64_t scale = 1, cell = 1000;
  for (char c : hr) {
    const int d = c - '0';
    if (d > 8) return Fail(kMapCodeNoPosition);
    latMs *= 3;
    lonMs *= 3;
    scale *= 3;
    latMs += d / 3 * cell;
    lonMs += d % 3 * cell;
  }
  // The centre of the cell, rounded to the nearest millisecond.
  const auto centre = [&](std::int64_t v) { return (2 * v + cell + scale) / (2 * scale); };
  const std::int64_t outLat = centre(latMs), outLon = centre(lonMs);
  if (outLat <= 0 || outLon <= 0 || outLat > INT32_MAX || outLon > INT32_MAX) return Fail(kMapCodeNoPosition);
  *lat = static_cast<long>(outLat);
  *lon = static_cast<long>(outLon);
  return 1;
}
