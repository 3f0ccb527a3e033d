// libFuzzer target: the position-publication flags "PosFile_<id>.ini",
// read, written back and read again. What is read holds at most eleven
// ids of at most eighteen bytes, none twice; writing and reading again
// gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/favorites/groups/pos_file.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pnfuzz::InputFile("pos/PosFile_user.ini", pnfuzz::Text(data, size));
  const std::string folder = pnfuzz::Box().Path("pos") + "/";
  CPosFile flags;
  if (!flags.Load(folder, "user")) __builtin_trap();
  if (flags.Count() > static_cast<int>(CPosFile::kMaxIds)) __builtin_trap();
  for (int i = 0; i < flags.Count(); ++i) {
    const std::string id = flags.GetAt(i);
    if (id.empty() || id.size() > CPosFile::kIdBytes || id.find(',') != std::string::npos) __builtin_trap();
    for (int k = 0; k < i; ++k)
      if (id == flags.GetAt(k)) __builtin_trap();
  }
  if (flags.GetAt(flags.Count()) != nullptr || flags.GetAt(-1) != nullptr) __builtin_trap();
  if (!flags.Save()) __builtin_trap();
  CPosFile again;
  if (!again.Load(folder, "user") || again.Joined() != flags.Joined()) __builtin_trap();
  return 0;
}
