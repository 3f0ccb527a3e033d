/*
 * Brings a store whose change was interrupted back to a consistent state, using two hashed files
 * kept in the save folder. The journal works forwards: its entries hold the new contents, renames
 * and removals, and ReplayJournal decodes them and carries them out in order. The pending note
 * works backwards: it holds the hash and length of the index a change leads to, and SettlePending
 * undoes the listed files and folders unless the index on disk matches. Both formats share the
 * little-endian helpers and the trailing hash, and both files stay in place when a step returns an
 * error, so the next run can repeat the work.
 */
#include "importstore/store_journal.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "importstore/folder_helpers.h"
#include "importstore/store_files.h"
#include "platform/fs/fs.h"

namespace stowen {
namespace {

constexpr std::string_view kMagic = "STOWJNL1";

// 64-bit FNV-1a; the multiplication wraps modulo 2^64. Reading the bytes as unsigned char keeps
// values above 127 from being sign-extended into the upper bits, so the hash is the same whether
// char is signed or not.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Writes the lowest byte first whatever the machine's byte order: a 32-bit 0x01020304 goes out as
// 04 03 02 01.
template <typename T>
void Put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

// The reverse of Put. On too few bytes it returns false and leaves both `in` and `value`
// untouched; otherwise it moves `in` past the value, so successive calls walk through the fields.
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

// Which mesh an entry kind may carry: 'W' and 'R' take -1 for the index or a data file's code, 'D'
// only a data file's code, so the index can't be deleted through an entry. 'F' and 'M' name their
// folder in the data, and their mesh must be 0.
bool ValidTarget(char kind, std::int32_t mesh) {
  switch (kind) {
    case 'W':
    case 'R':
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
  // Without this step "a/b/" would give an empty component instead of "b".
  folder = WithoutFinalSeparators(folder);
  const std::size_t sep = folder.find_last_of("/\\");
  return sep == std::string_view::npos ? folder : folder.substr(sep + 1);
}

}  // namespace

std::string JournalPath(std::string_view save) { return plat::fs::Join(save, "import.jnl"); }

std::string JournalTargetPath(std::string_view save, std::int32_t mesh) {
  return mesh < 0 ? plat::fs::Join(save, "import.idx") : DataFilePath(save, mesh);
}

std::string EncodeJournal(const std::vector<JournalEntry>& entries) {
  // Magic, entry count and hash frame the entries; each entry adds 13 bytes (kind 1, mesh 4,
  // length 8) before its data.
  std::size_t size = kMagic.size() + 4 + 8;
  for (const JournalEntry& e : entries) size += 13 + e.data.size();
  std::string out;
  out.reserve(size);
  out += kMagic;
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(entries.size()));
  for (const JournalEntry& e : entries) {
    out += e.kind;
    // A mesh of -1 is stored as 0xFFFFFFFF and becomes -1 again through the cast in DecodeJournal.
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(e.mesh));
    Put<std::uint64_t>(out, e.data.size());
    out += e.data;
  }
  // The argument is computed before Put appends anything, so the hash covers all the bytes ahead
  // of it and not itself.
  Put<std::uint64_t>(out, Fnv1a(out));
  return out;
}

// On false, `out` may still hold the entries read before the failure, so it is to be used only
// after true.
bool DecodeJournal(std::string_view bytes, std::vector<JournalEntry>& out) {
  out.clear();
  // The length test comes first: with fewer than 20 bytes the unsigned subtractions below would
  // wrap.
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
    // The length is compared with what remains rather than added to a position, so a huge value
    // can't overflow past the check.
    if (!Take(in, mesh) || !Take(in, length) || length > in.size()) return false;
    e.mesh = static_cast<std::int32_t>(mesh);
    if (!ValidTarget(e.kind, e.mesh)) return false;
    e.data = in.substr(0, length);
    // Only a temporary file beside its target is renamed over it.
    if (e.kind == 'R' && (e.data.find_first_of("/\\") != std::string_view::npos ||
                          !plat::fs::IsAtomicTemporaryName(e.data)))
      return false;
    in.remove_prefix(length);
    out.push_back(e);
  }
  // Bytes left over after the counted entries make the whole journal invalid.
  return in.empty();
}

// Returns true when the entry's result is in place, including when an earlier run made it, so a
// journal can be replayed from its first entry after an interruption. A folder entry that fails
// the ownership test is passed over as done and doesn't hold up the others.
bool ApplyJournalEntry(const std::string& save, const JournalEntry& e) {
  // Only a point's own folder in the store is ever removed or replaced.
  if ((e.kind == 'F' || e.kind == 'M') && !IsOwnAttachFolder(save, e.data, LastComponent(e.data))) return true;
  const std::string folder(e.data);
  if (e.kind == 'F') {
    if (pn::folders::PathExists(folder)) pn::folders::RemoveFolderTree(folder);
    return !pn::folders::PathExists(folder);
  }
  if (e.kind == 'M') {
    // The point's folder and its staging folder trade places in one step,
    // so that whoever reads the point's files meanwhile finds the old or
    // the new ones, never none; the old ones then go. A staging folder
    // without its mark holds the old files of a trade already made.
    const std::string staged = StagingFolderPath(folder);
    const std::string mark = plat::fs::Join(folder, kStagedMark);
    if (!pn::folders::PathExists(staged)) {
      // The trade was finished and the old files are gone; at most the mark that travelled with
      // the new folder is left.
      if (plat::fs::Exists(mark)) plat::fs::RemoveFile(mark);
      return pn::folders::PathExists(folder);
    }
    const std::string from(WithoutFinalSeparators(staged)), to(WithoutFinalSeparators(folder));
    if (plat::fs::Exists(plat::fs::Join(staged, kStagedMark))) {
      // Also reached when an earlier run removed the old folder in the fallback below and stopped
      // before the rename: the mark still in the staging folder shows that it holds the new files.
      if (!pn::folders::PathExists(folder)) {
        if (!plat::fs::RenameFile(from, to)) return false;
      } else if (::renameat2(AT_FDCWD, plat::fs::ToNative(from).c_str(), AT_FDCWD, plat::fs::ToNative(to).c_str(),
                             RENAME_EXCHANGE) != 0) {
        // A file system that cannot trade places: the old folder goes
        // first.
        if (errno != EINVAL && errno != ENOSYS) return false;
        pn::folders::RemoveFolderTree(folder);
        if (!plat::fs::RenameFile(from, to)) return false;
      }
    }
    if (plat::fs::Exists(mark)) plat::fs::RemoveFile(mark);
    if (pn::folders::PathExists(staged)) pn::folders::RemoveFolderTree(staged);
    return pn::folders::PathExists(folder) && !pn::folders::PathExists(staged);
  }
  if (e.kind == 'R') {
    const std::string target = JournalTargetPath(save, e.mesh);
    const std::string temp = plat::fs::Join(plat::fs::DirName(target), e.data);
    // Gone: it was renamed over its target before.
    return !plat::fs::IsFile(temp) || plat::fs::RenameFile(temp, target);
  }
  if (e.mesh < 0) return plat::fs::WriteFileAtomic(plat::fs::Join(save, "import.idx"), e.data);
  const std::string path = DataFilePath(save, e.mesh);
  // A data file that is already absent counts as deleted.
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
    // The first failure ends the replay and keeps the journal for another run, since later entries
    // may not go ahead of it. A folder that can't be removed ('F') is the exception: it is left
    // behind and the replay goes on.
    for (const JournalEntry& e : entries)
      if (!ApplyJournalEntry(save, e) && e.kind != 'F') return kErrWrite;
  }
  plat::fs::RemoveFile(path);
  return kOk;
}

std::string PendingPath(std::string_view save) { return plat::fs::Join(save, "import.pnd"); }

namespace {
// Differs from the journal's magic, so neither decoder accepts the other's file.
constexpr std::string_view kPendingMagic = "STOWPND1";
}  // namespace

std::string EncodePending(const PendingChange& change) {
  std::string out(kPendingMagic);
  Put<std::uint64_t>(out, change.indexHash);
  Put<std::uint64_t>(out, change.indexLength);
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(change.files.size()));
  for (const auto& [mesh, size] : change.files) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(mesh));
    Put<std::uint64_t>(out, static_cast<std::uint64_t>(size));
  }
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(change.folders.size()));
  for (const std::string& folder : change.folders) {
    Put<std::uint64_t>(out, folder.size());
    out += folder;
  }
  Put<std::uint64_t>(out, Fnv1a(out));
  return out;
}

// Follows the same rules as DecodeJournal: hash first, then fields, nothing left over, and `out`
// usable only after true. The length test covers just magic and hash, as Take checks the remaining
// fields.
bool DecodePending(std::string_view bytes, PendingChange& out) {
  out = {};
  if (bytes.size() < kPendingMagic.size() + 8 || bytes.substr(0, kPendingMagic.size()) != kPendingMagic) return false;
  std::string_view hashPart = bytes.substr(bytes.size() - 8);
  std::uint64_t hash = 0;
  if (!Take(hashPart, hash) || hash != Fnv1a(bytes.substr(0, bytes.size() - 8))) return false;
  std::string_view in = bytes.substr(kPendingMagic.size(), bytes.size() - kPendingMagic.size() - 8);
  std::uint32_t files = 0, folders = 0;
  if (!Take(in, out.indexHash) || !Take(in, out.indexLength) || !Take(in, files)) return false;
  for (std::uint32_t i = 0; i < files; ++i) {
    std::uint32_t mesh = 0;
    std::uint64_t size = 0;
    // Checked as a 'D' target, so a note can list data files from 0 to 999999 but never the index.
    if (!Take(in, mesh) || !Take(in, size) || !ValidTarget('D', static_cast<std::int32_t>(mesh))) return false;
    out.files.push_back({static_cast<std::int32_t>(mesh), static_cast<std::int64_t>(size)});
  }
  if (!Take(in, folders)) return false;
  for (std::uint32_t i = 0; i < folders; ++i) {
    std::uint64_t length = 0;
    if (!Take(in, length) || length > in.size()) return false;
    out.folders.emplace_back(in.substr(0, length));
    in.remove_prefix(length);
  }
  return in.empty();
}

// Takes the index text the change will end with, byte for byte as it will be on disk, since
// SettlePending compares length and hash with the file. The file and folder lists start empty.
PendingChange PendingFor(std::string_view indexText) {
  PendingChange change;
  change.indexHash = Fnv1a(indexText);
  change.indexLength = indexText.size();
  return change;
}

long SettlePending(const std::string& save) {
  const std::string path = PendingPath(save);
  if (!plat::fs::Exists(path)) return kOk;
  std::string bytes, index;
  PendingChange change;
  // A note that does not read back whole was never written (its writer
  // died before the rename), and nothing was made after it.
  if (plat::fs::ReadFile(path, bytes) && DecodePending(bytes, change)) {
    // The index decides: if it already has the noted text, the change stands and only the note is
    // removed. An index that can't be read counts as not committed.
    const bool committed = plat::fs::ReadFile(plat::fs::Join(save, "import.idx"), index) &&
                           index.size() == change.indexLength && Fnv1a(index) == change.indexHash;
    if (!committed) {
      for (const auto& [mesh, size] : change.files) {
        const std::string file = DataFilePath(save, mesh);
        if (!plat::fs::Exists(file)) continue;
        // A negative size marks a file to be removed whole instead of cut back.
        if (size < 0) {
          if (!plat::fs::RemoveFile(file)) return kErrWrite;
          continue;
        }
        // With a noted size of 4096, a file of 5000 bytes is cut to 4096, while one of 4096 or
        // less is left alone, because truncating to a larger size would extend it.
        if (plat::fs::FileSize(file) <= size) continue;
        // Cut and on disk before the note goes, or the records would come
        // back as records no change made.
        plat::fs::OpenFile open;
        if (!open.OpenAppend(file) || !open.Truncate(size) || !open.SyncData()) return kErrWrite;
      }
      for (const std::string& folder : change.folders) {
        // The folder paths come from the note, so each is checked against the store before its
        // tree is removed; others are skipped.
        const bool own = IsPointFolderOrItsStaging(save, folder);
        if (own && pn::folders::PathExists(folder)) pn::folders::RemoveFolderTree(folder);
      }
    }
  }
  plat::fs::RemoveFile(path);
  return kOk;
}

}  // namespace stowen
