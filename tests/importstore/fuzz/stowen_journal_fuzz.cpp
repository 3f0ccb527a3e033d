// libFuzzer target: the store's journal "import.jnl" and the note of a
// change in flight "import.pnd" as a killed process may have left them
// (an input that starts as a note is read as one). The input is read as it is (a journal that does not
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

// A "$" path under the store; any other is kept away from the store's
// hands, so a fault there could not reach beyond the sandbox.
std::string InSandbox(const std::string& save, std::string_view path) {
  std::string real = !path.empty() && path[0] == '$' ? save + std::string(path.substr(1)) : std::string(path);
  std::string slashes = real;
  for (char& c : slashes)
    if (c == '\\') c = '/';
  const bool inside = slashes.compare(0, save.size() + 1, save + "/") == 0 && slashes.find("..") == std::string::npos;
  return inside ? real : save + "/0000/unsafe";
}

// A fresh store folder with one point folder and one data file with new
// content waiting beside it in a temporary file, and a file beside the
// store.
void FreshStore(const std::string& save, const std::string& canary) {
  plat::fs::RemoveTree(save);
  if (!plat::fs::MakeDirectories(plat::fs::Join(save, std::string("5339/") + kPointId)) ||
      !plat::fs::WriteFileAtomic(plat::fs::Join(save, "5339/533935.dat"), std::string(2 * 3784, 'r')) ||
      !plat::fs::WriteFileAtomic(plat::fs::Join(save, "5339/.533935.dat.999999999-1-0123abcd.tmp"),
                                 std::string(3784, 'n')))
    std::abort();
  if (!plat::fs::IsFile(canary) && !pnfuzz::Box().WriteFile("journal/outside/keep.txt", "keep")) std::abort();
}

// Nothing outside the store's folder changed.
void CheckOutside(const std::string& root, const std::string& canary) {
  std::string kept;
  if (!plat::fs::ReadFile(canary, kept) || kept != "keep" || CountEntries(root) != 2 ||
      CountEntries(plat::fs::Join(root, "outside")) != 1)
    __builtin_trap();
}

// A note that reads must encode to the same bytes; settling it (the store's
// index is never the one it names) cuts only the store's data files and
// removes only its point folders, and takes the note away.
void SettleNote(std::string_view bytes, const std::string& root, const std::string& save, const std::string& canary) {
  using namespace stowen;
  PendingChange note;
  if (DecodePending(bytes, note) && EncodePending(note) != bytes) __builtin_trap();
  if (bytes.size() < 8) return;
  const std::string fixed = WithRightHash(bytes);
  if (!DecodePending(fixed, note)) return;
  if (EncodePending(note) != fixed) __builtin_trap();
  FreshStore(save, canary);
  for (std::string& folder : note.folders) folder = InSandbox(save, folder);
  if (!plat::fs::WriteFileAtomic(PendingPath(save), EncodePending(note))) std::abort();
  const long result = SettlePending(save);
  if (result != 0 && result != 4) __builtin_trap();
  if (result == 0 && plat::fs::Exists(PendingPath(save))) __builtin_trap();
  CheckOutside(root, canary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stowen;
  static const std::string root = pnfuzz::Box().Path("journal");
  static const std::string save = plat::fs::Join(root, "save");
  static const std::string canary = plat::fs::Join(root, "outside/keep.txt");
  const std::string_view bytes = pnfuzz::Text(data, size);
  if (bytes.substr(0, 8) == "STOWPND1") {
    SettleNote(bytes, root, save, canary);
    return 0;
  }

  std::vector<JournalEntry> entries;
  if (DecodeJournal(bytes, entries) && EncodeJournal(entries) != bytes) __builtin_trap();
  if (bytes.size() < kMagic.size() + 12 || bytes.substr(0, kMagic.size()) != kMagic) return 0;
  const std::string fixed = WithRightHash(bytes);
  if (!DecodeJournal(fixed, entries)) return 0;
  if (EncodeJournal(entries) != fixed) __builtin_trap();

  FreshStore(save, canary);
  // The "$" paths made real (entries point into them). The store removes
  // only a point's own folder in it; any other path is kept away from the
  // replay, so a fault there could not reach beyond the sandbox.
  std::vector<std::string> folders;
  folders.reserve(entries.size());
  for (JournalEntry& e : entries) {
    if (e.kind != 'F') continue;
    const std::string path =
        !e.data.empty() && e.data[0] == '$' ? save + std::string(e.data.substr(1)) : std::string(e.data);
    std::string slashes = path;
    for (char& c : slashes)
      if (c == '\\') c = '/';
    std::string_view last = slashes;
    while (!last.empty() && last.back() == '/') last.remove_suffix(1);
    last = plat::fs::BaseName(last);
    folders.push_back(InSandbox(save, e.data));
    if (IsOwnAttachFolder(save, path, last) && folders.back() != path) __builtin_trap();
    e.data = folders.back();
  }
  if (!plat::fs::WriteFileAtomic(JournalPath(save), EncodeJournal(entries))) std::abort();
  const long result = ReplayJournal(save);
  if (result != 0 && result != 4) __builtin_trap();
  if (result == 0 && plat::fs::Exists(JournalPath(save))) __builtin_trap();
  CheckOutside(root, canary);
  return 0;
}
