// libFuzzer target: the outside command as the command line or a later
// start hands it over, split and checked whole. The first input byte says
// whether the command comes with a working folder (odd: the sandbox's,
// where the seeds' files lie); the rest is the command. Whatever it reads
// as, every kept value stays in its range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/frame/command_line_param.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

void CheckRanges(const CCommandLineParam& p, int result) {
  switch (result) {
    case CCommandLineParam::kParsed:
    case CCommandLineParam::kBadPosition:
    case CCommandLineParam::kBadCoordinateSystem:
    case CCommandLineParam::kBadUnit:
    case CCommandLineParam::kBadPalette:
    case CCommandLineParam::kBadMapKind: break;
    default: __builtin_trap();
  }
  if (p.mapKind != 0 && (p.mapKind < 'g' || p.mapKind > 'q')) __builtin_trap();
  if (p.palette < 0 || p.palette > 10) __builtin_trap();
  if (p.iconText.empty() || p.iconText.size() >= CCommandLineParam::kIconTextSize) __builtin_trap();
  if (p.lon1 < 0 || p.lat1 < 0 || p.lon2 < 0 || p.lat2 < 0) __builtin_trap();
  for (const std::string& file : p.files)
    if (!plat::fs::IsFile(file)) __builtin_trap();
  std::int32_t lon = 1, lat = 1;
  p.GetPosition(3, &lon, &lat);
  if (lon != 0 || lat != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    pnfuzz::InputFile("cmd/in/a.csv", "x");
    return pnfuzz::Box().Path("cmd");
  }();
  if (size == 0) return 0;
  const std::string command(pnfuzz::Text(data + 1, size - 1));
  CCommandLineParam p;
  const int result = (data[0] & 1) != 0 ? p.Parse(command.c_str(), folder) : p.Parse(command.c_str());
  CheckRanges(p, result);
  // A second parse of a text starts afresh: the same text gives the same
  // command whatever the object held. (An empty text changes nothing.)
  if (command.c_str()[0] == '\0') return 0;
  CCommandLineParam q;
  q.iconText = "1";
  q.palette = 7;
  q.files = {"stale"};
  const int again = (data[0] & 1) != 0 ? q.Parse(command.c_str(), folder) : q.Parse(command.c_str());
  if (again != result || q.type != p.type || q.text != p.text || q.files != p.files || q.iconText != p.iconText ||
      q.palette != p.palette || q.lon1 != p.lon1 || q.lat1 != p.lat1 || q.lon2 != p.lon2 || q.lat2 != p.lat2 ||
      q.layerName != p.layerName || q.iconFile != p.iconFile || q.mapKind != p.mapKind)
    __builtin_trap();
  return 0;
}
