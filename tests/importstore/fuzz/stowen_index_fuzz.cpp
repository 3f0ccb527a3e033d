// libFuzzer target: the store's text index "import.idx". What a damaged
// index reads as must write back as an index that reads the same: once
// written, reading and writing again changes nothing, and it holds what
// was read but the points that name no data file. The look-ups find what
// was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "importstore/store_index.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stowen;
  const StoreIndex first = ParseIndex(pnfuzz::Text(data, size));
  const std::string written = RenderIndex(first);
  StoreIndex again = ParseIndex(written);
  if (RenderIndex(again) != written) __builtin_trap();
  // What was read comes back but for the points whose mesh is no store
  // mesh: they are not written, nor counted, and a block of only such
  // points goes whole.
  std::vector<const IndexFile*> kept;
  std::int32_t unwritten = 0;
  for (const IndexFile& file : first.files) {
    std::size_t bad = 0;
    for (const IndexPoint& p : file.points) bad += IsStoreMesh(p.mesh) ? 0 : 1;
    unwritten += static_cast<std::int32_t>(bad);
    if (bad == 0 || bad < file.points.size()) kept.push_back(&file);
  }
  if (again.total != static_cast<std::int64_t>(first.total) - unwritten || again.files.size() != kept.size())
    __builtin_trap();
  for (std::size_t f = 0; f < again.files.size(); ++f) {
    const IndexFile& file = again.files[f];
    if (file.name != kept[f]->name || file.style != kept[f]->style) __builtin_trap();
    if (FindFileExact(again, file.name) > static_cast<int>(f) || FindFile(again, file.name) < 0) __builtin_trap();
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
