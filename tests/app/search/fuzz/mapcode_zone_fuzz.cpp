// libFuzzer target: the MapCode zone table "MapCodeZone.txt" and the codes
// converted over it. The input up to its first NUL byte is the table; the
// lines after it are codes. Every zone number of the table is also tried
// with its first and its last cell. A converted code gives a position of
// the northern and eastern quarter of the globe; a failed one gives one
// of the three reasons and leaves the outputs alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/search/mapcode_cvt.h"
#include "tests/support/fuzz_input.h"

namespace {

void Convert(CMapCodeCvt& cvt, std::string_view code) {
  long lon = -7, lat = -7;
  if (cvt.MapcodeToPoint(code, &lon, &lat, 1) == 1) {
    if (lon <= 0 || lat <= 0 || lon > 180L * 3600000 || lat > 90L * 3600000) __builtin_trap();
    return;
  }
  const int reason = CMapCodeCvt::LastError();
  if (reason != kMapCodeNoZone && reason != kMapCodeNoPosition && reason != kMapCodeLongHR) __builtin_trap();
  if (lon != -7 || lat != -7) __builtin_trap();
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = pnfuzz::Text(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view table = input.substr(0, nul);
  const std::string_view codes = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  CMapCodeCvt cvt;
  if (!cvt.SetTable(table) && cvt.ZoneCount() != 0) __builtin_trap();
  for (std::string_view code : Lines(codes)) Convert(cvt, code);
  for (std::string_view line : Lines(table)) {
    const std::size_t end = line.find_first_of(", \t\r");
    const std::string zone(line.substr(0, end));
    if (zone.empty() || zone.size() > 12) continue;
    Convert(cvt, zone + "000000");
    Convert(cvt, zone + "899899*88");
  }
  return 0;
}
