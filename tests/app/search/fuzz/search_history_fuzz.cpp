// libFuzzer target: the result history "SearchHistory.dat", read, written
// back and read again. Every text read is terminated inside its field;
// once written, writing and reading again gives the same entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/search/search_history.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

bool Terminated(const tagSSEARCHHISTORY& e) {
  return std::memchr(e.timestamp, '\0', sizeof e.timestamp) && std::memchr(e.name, '\0', sizeof e.name) &&
         std::memchr(e.tel, '\0', sizeof e.tel) && std::memchr(e.zip, '\0', sizeof e.zip) &&
         std::memchr(e.address, '\0', sizeof e.address);
}

bool Same(const CSearchHistory& a, const CSearchHistory& b) {
  if (a.GetCount(0) != b.GetCount(0)) return false;
  for (int i = 0; i < a.GetCount(0); ++i) {
    const tagSSEARCHHISTORY* x = a.GetEntry(0, i);
    const tagSSEARCHHISTORY* y = b.GetEntry(0, i);
    if (x == nullptr || y == nullptr || x->kind != y->kind || x->lon != y->lon || x->lat != y->lat ||
        std::strcmp(x->timestamp, y->timestamp) != 0 || std::strcmp(x->name, y->name) != 0 ||
        std::strcmp(x->tel, y->tel) != 0 || std::strcmp(x->zip, y->zip) != 0 ||
        std::strcmp(x->address, y->address) != 0)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pnfuzz::InputFile("history/SearchHistory.dat", pnfuzz::Text(data, size));
  const std::string folder = pnfuzz::Box().Path("history");
  CSearchHistory history;
  history.SetFolder(folder);
  history.SetPhoneDirectory(true);
  const int read = history.Load();
  // A damaged file is kept whole beside the new one; the run's sandbox is
  // shared by every input, so the kept copy goes before the next.
  if (!history.KeptFile().empty()) {
    std::string kept;
    if (!plat::fs::ReadFile(history.KeptFile(), kept) || kept != pnfuzz::Text(data, size)) __builtin_trap();
    plat::fs::RemoveFile(history.KeptFile());
  }
  if (read != 1) return 0;  // refused whole (too large)
  for (int i = 0; i < history.GetCount(0); ++i) {
    const tagSSEARCHHISTORY* e = history.GetEntry(0, i);
    if (e == nullptr || !Terminated(*e)) __builtin_trap();
  }
  if (!history.Save()) __builtin_trap();
  CSearchHistory first, second;
  first.SetFolder(folder);
  second.SetFolder(folder);
  if (first.Load() != 1 || !first.Save() || second.Load() != 1 || !Same(first, second)) __builtin_trap();
  return 0;
}
