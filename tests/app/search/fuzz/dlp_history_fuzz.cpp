// libFuzzer target: the phone-position history file of a user, read, and
// written back and read again. A CR that ends a field of a damaged file
// does not survive the first writing; from then on, writing and reading
// again must give the same records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/search/dlp_history.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

bool SameRecords(const CDLPHistory& a, const CDLPHistory& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i) {
    const tagSDLPHISTORY* x = a.GetAt(i);
    const tagSDLPHISTORY* y = b.GetAt(i);
    if (std::strcmp(x->phone, y->phone) != 0 || x->count != y->count) return false;
    for (int p = 0; p < x->count; ++p) {
      if (x->positions[p].lon != y->positions[p].lon || x->positions[p].lat != y->positions[p].lat ||
          std::strcmp(x->positions[p].time, y->positions[p].time) != 0)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pnfuzz::InputFile("dlp/VORN_DLP_fuzz.dat", pnfuzz::Text(data, size));
  const std::string folder = pnfuzz::Box().Path("dlp");
  CDLPHistory history;
  history.SetFolder(folder.c_str());
  if (history.Load("fuzz") != 1) __builtin_trap();  // the file exists
  // A damaged file is kept whole beside the new one; the run's sandbox is
  // shared by every input, so the kept copy goes before the next.
  if (!history.KeptFile().empty()) {
    std::string kept;
    if (!plat::fs::ReadFile(history.KeptFile(), kept) || kept != pnfuzz::Text(data, size)) __builtin_trap();
    plat::fs::RemoveFile(history.KeptFile());
  }
  for (int i = 0; i < history.GetCount(); ++i) {
    const tagSDLPHISTORY* r = history.GetAt(i);
    if (r->count < 0 || r->count > kDlpMaxPositions || std::memchr(r->phone, '\0', sizeof r->phone) == nullptr)
      __builtin_trap();
    for (int p = 0; p < r->count; ++p)
      if (std::memchr(r->positions[p].time, '\0', sizeof r->positions[p].time) == nullptr) __builtin_trap();
  }
  history.Save("fuzz");
  CDLPHistory first, second;
  first.SetFolder(folder.c_str());
  second.SetFolder(folder.c_str());
  if (first.Load("fuzz") != 1 || first.GetCount() != history.GetCount()) __builtin_trap();
  first.Save("fuzz");
  if (second.Load("fuzz") != 1 || !SameRecords(first, second)) __builtin_trap();
  return 0;
}
