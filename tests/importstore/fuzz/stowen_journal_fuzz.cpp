// libFuzzer target: the store's journal "import.jnl" as a killed process
// may have left it. The input is read as it is (a journal that does not
// read back whole is ignored) and once more with its closing hash made
// right, so that the entries behind it are read too. A journal that reads
// must encode to the same bytes, and carrying it out in a sandbox store
// must touch nothing outside the store's folder. A folder entry whose
// path starts with "$" names a folder under the store ("$" stands for it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "importstore/store_files.h"
#include "importstore/store_journal.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

constexpr std::string_view kMagic = "STOWJNL1";
constexpr char kPointId[] = "00000000000000000000000000000001";

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// The input with its last 8 bytes replaced by the hash of the rest.
std::string WithRightHash(std::string_view bytes) {
  std::string out(bytes.substr(0, bytes.size() - 8));
  const std::uint64_t h = Fnv1a(out);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((h >> (8 * i)) & 0xFF);
  return out;
}

std::size_t CountEntries(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  plat::fs::ListDirectory(folder, entries);
  return entries.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stowen;
  static const std::string root = pnfuzz::Box().Path("journal");
  static const std::string save = plat::fs::Join(root, "save");
  static const std::string canary = plat::fs::Join(root, "outside/keep.txt");
  const std::string_view bytes = pnfuzz::Text(data, size);

  std::vector<JournalEntry> entries;
  if (DecodeJournal(bytes, entries) && EncodeJournal(entries) != bytes) __builtin_trap();
  if (bytes.size() < kMagic.size() + 12 || bytes.substr(0, kMagic.size()) != kMagic) return 0;
  const std::string fixed = WithRightHash(bytes);
  if (!DecodeJournal(fixed, entries)) return 0;
  if (EncodeJournal(entries) != fixed) __builtin_trap();

  // A fresh store folder with one point folder, and a file beside the store.
  plat::fs::RemoveTree(save);
  if (!plat::fs::MakeDirectories(plat::fs::Join(save, std::string("5339/") + kPointId))) std::abort();
  if (!plat::fs::IsFile(canary) && !pnfuzz::Box().WriteFile("journal/outside/keep.txt", "keep")) std::abort();
  // The "$" paths made real (entries point into them). The store removes
  // only a point's own folder in it; any other path is kept away from the
  // replay, so a fault there could not reach beyond the sandbox.
  std::vector<std::string> folders;
  folders.reserve(entries.size());
  for (JournalEntry& e : entries) {
    if (e.kind != 'F') continue;
    std::string path = !e.data.empty() && e.data[0] == '$' ? save + std::string(e.data.substr(1)) : std::string(e.data);
    std::string slashes = path;
    for (char& c : slashes)
      if (c == '\\') c = '/';
    std::string_view last = slashes;
    while (!last.empty() && last.back() == '/') last.remove_suffix(1);
    last = plat::fs::BaseName(last);
    const bool inside = slashes.compare(0, save.size() + 1, save + "/") == 0 && slashes.find("..") == std::string::npos;
    if (IsOwnAttachFolder(save, path, last) && !inside) __builtin_trap();
    folders.push_back(inside ? path : save + "/0000/unsafe");
    e.data = folders.back();
  }
  if (!plat::fs::WriteFileAtomic(JournalPath(save), EncodeJournal(entries))) std::abort();
  const long result = ReplayJournal(save);
  if (result != 0 && result != 4) __builtin_trap();
  if (result == 0 && plat::fs::Exists(JournalPath(save))) __builtin_trap();
  // Nothing outside the store's folder changed.
  std::string kept;
  if (!plat::fs::ReadFile(canary, kept) || kept != "keep" || CountEntries(root) != 2 ||
      CountEntries(plat::fs::Join(root, "outside")) != 1)
    __builtin_trap();
  return 0;
}
