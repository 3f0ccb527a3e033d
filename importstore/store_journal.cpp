#include "importstore/store_journal.h"

#include <cstring>

#include "importstore/folder_helpers.h"
#include "importstore/store_files.h"
#include "platform/fs/fs.h"

namespace stowen {
namespace {

constexpr std::string_view kMagic = "STOWJNL1";

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

template <typename T>
void Put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

template <typename T>
bool Take(std::string_view& in, T& value) {
  if (in.size() < sizeof(T)) return false;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  value = static_cast<T>(v);
  in.remove_prefix(sizeof(T));
  return true;
}

bool ValidTarget(char kind, std::int32_t mesh) {
  switch (kind) {
    case 'W':
      return mesh == -1 || (mesh >= 0 && mesh <= 999999);
    case 'D':
      return mesh >= 0 && mesh <= 999999;
    case 'F':
    case 'M':
      return mesh == 0;
    default:
      return false;
  }
}

// The last component of a folder path with its final separator.
std::string_view LastComponent(std::string_view folder) {
  folder = WithoutFinalSeparators(folder);
  const std::size_t sep = folder.find_last_of("/\\");
  return sep == std::string_view::npos ? folder : folder.substr(sep + 1);
}

}  // namespace

std::string JournalPath(std::string_view save) { return plat::fs::Join(save, "import.jnl"); }

std::string EncodeJournal(const std::vector<JournalEntry>& entries) {
  std::size_t size = kMagic.size() + 4 + 8;
  for (const JournalEntry& e : entries) size += 13 + e.data.size();
  std::string out;
  out.reserve(size);
  out += kMagic;
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(entries.size()));
  for (const JournalEntry& e : entries) {
    out += e.kind;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(e.mesh));
    Put<std::uint64_t>(out, e.data.size());
    out += e.data;
  }
  Put<std::uint64_t>(out, Fnv1a(out));
  return out;
}

bool DecodeJournal(std::string_view bytes, std::vector<JournalEntry>& out) {
  out.clear();
  if (bytes.size() < kMagic.size() + 4 + 8 || bytes.substr(0, kMagic.size()) != kMagic) return false;
  std::string_view hashPart = bytes.substr(bytes.size() - 8);
  std::uint64_t hash = 0;
  if (!Take(hashPart, hash) || hash != Fnv1a(bytes.substr(0, bytes.size() - 8))) return false;
  std::string_view in = bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - 8);
  std::uint32_t count = 0;
  if (!Take(in, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    JournalEntry e;
    std::uint32_t mesh = 0;
    std::uint64_t length = 0;
    if (in.empty()) return false;
    e.kind = in[0];
    in.remove_prefix(1);
    if (!Take(in, mesh) || !Take(in, length) || length > in.size()) return false;
    e.mesh = static_cast<std::int32_t>(mesh);
    if (!ValidTarget(e.kind, e.mesh)) return false;
    e.data = in.substr(0, length);
    in.remove_prefix(length);
    out.push_back(e);
  }
  return in.empty();
}

bool ApplyJournalEntry(const std::string& save, const JournalEntry& e) {
  // Only a point's own folder in the store is ever removed or replaced.
  if ((e.kind == 'F' || e.kind == 'M') && !IsOwnAttachFolder(save, e.data, LastComponent(e.data))) return true;
  const std::string folder(e.data);
  if (e.kind == 'F') {
    if (pn::folders::PathExists(folder)) pn::folders::RemoveFolderTree(folder);
    return !pn::folders::PathExists(folder);
  }
  if (e.kind == 'M') {
    // Done already when nothing waits in the staging folder.
    const std::string staged = StagingFolderPath(folder);
    if (!pn::folders::PathExists(staged)) return true;
    if (pn::folders::PathExists(folder)) pn::folders::RemoveFolderTree(folder);
    return plat::fs::RenameFile(WithoutFinalSeparators(staged), WithoutFinalSeparators(folder)) &&
           pn::folders::PathExists(folder);
  }
  if (e.mesh < 0) return plat::fs::WriteFileAtomic(plat::fs::Join(save, "import.idx"), e.data);
  const std::string path = DataFilePath(save, e.mesh);
  if (e.kind == 'D') return !plat::fs::Exists(path) || plat::fs::RemoveFile(path);
  return plat::fs::MakeDirectories(MeshFolderPath(save, PrimaryMesh(e.mesh))) &&
         plat::fs::WriteFileAtomic(path, e.data);
}

long ReplayJournal(const std::string& save) {
  const std::string path = JournalPath(save);
  if (!plat::fs::Exists(path)) return kOk;
  std::string bytes;
  std::vector<JournalEntry> entries;
  // A journal that does not read back whole was never the commit point of
  // a change (its writer died before the rename): nothing to carry out.
  if (plat::fs::ReadFile(path, bytes) && DecodeJournal(bytes, entries)) {
    for (const JournalEntry& e : entries)
      if (!ApplyJournalEntry(save, e) && e.kind != 'F') return kErrWrite;
  }
  plat::fs::RemoveFile(path);
  return kOk;
}

}  // namespace stowen
