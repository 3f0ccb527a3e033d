// libFuzzer target: the store's text index "import.idx". What a damaged
// index reads as must write back as an index that reads the same: once
// written, reading and writing again changes nothing. The look-ups find
// what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "importstore/store_index.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stowen;
  const StoreIndex first = ParseIndex(pnfuzz::Text(data, size));
  const std::string written = RenderIndex(first);
  StoreIndex again = ParseIndex(written);
  if (RenderIndex(again) != written || again.total != first.total || again.files.size() != first.files.size())
    __builtin_trap();
  for (std::size_t f = 0; f < again.files.size(); ++f) {
    const IndexFile& file = again.files[f];
    if (file.name != first.files[f].name || file.style != first.files[f].style) __builtin_trap();
    if (FindFileExact(again, file.name) > static_cast<int>(f) || FindFileNoCase(again, file.name) < 0) __builtin_trap();
    for (const IndexPoint& p : file.points) {
      if (!IsStoreMesh(p.mesh)) __builtin_trap();  // only such points are written
      if (!FindPoint(again, std::string_view(p.id.data(), p.id.size()))) __builtin_trap();
    }
    std::int32_t width = 0, colour = 0;
    ParseStyleLine(file.style, width, colour);
    if (width < -1 || width > 1 || (colour & ~0xFFFFFF) != 0) __builtin_trap();
  }
  RecountIndex(again);
  for (const IndexFile& file : again.files)
    if (file.points.empty() || file.count != static_cast<std::int32_t>(file.points.size())) __builtin_trap();
  return 0;
}
