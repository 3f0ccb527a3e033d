// The journal of a change that touches more than one file of the store.
//
// Before the first file of such a change is written, the whole change (the
// new content of every data file and of the index, the data files to delete
// and the attachment folders to remove) is written to "import.jnl" in the
// save folder, atomically. That write is the change's commit point: when
// the program dies after it, the next Initialize carries the change out
// again from the journal; when it dies before it, no file of the store was
// touched. The journal is removed once the change is on disk.
//
// A file's new content is written once, before the journal, to a
// temporary file beside it (named as plat::fs::WriteFileAtomic names its
// temporaries) and is on disk with it; the journal names that file ('R'),
// and carrying the entry out renames it over the file. A temporary file
// that is gone was renamed already. Opening the store carries a journal out
// before it removes the temporary files that dead writers left.
//
// Layout: "STOWJNL1", the entry count (uint32), then per entry its kind
// (uint8: 'R' a file takes its new content from its temporary file, 'W'
// write, 'D' delete, 'F' remove folder, 'M' a point's folder takes the
// files waiting in its staging folder), its target (int32 mesh code, -1 the
// index; for 'F' and 'M' 0), the length (uint64) and bytes of its data (the
// temporary file's name, the content, or the folder path), then an FNV-1a
// hash (uint64) of all bytes before it; integers little-endian. A journal
// that does not read back whole is ignored. Stateless helpers; the
// engine's lock guards them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stowen {

struct JournalEntry {
  char kind = 'W';
  std::int32_t mesh = -1;  // -1: the index
  std::string_view data;
};

std::string JournalPath(std::string_view save);
// The file an entry of kind 'R', 'W' or 'D' writes: a data file or the index.
std::string JournalTargetPath(std::string_view save, std::int32_t mesh);
std::string EncodeJournal(const std::vector<JournalEntry>& entries);
// False when the bytes are not a whole journal or name a target outside
// the store (or, for 'R', a file that is not a temporary one beside its
// target); the entries' data points into `bytes`.
bool DecodeJournal(std::string_view bytes, std::vector<JournalEntry>& out);

// Carries out one entry (again, when it was carried out already). False
// when a file cannot be written, renamed or deleted, or a folder cannot be
// replaced.
bool ApplyJournalEntry(const std::string& save, const JournalEntry& entry);

// Carries out the change a journal left by a killed process describes and
// removes the journal: 0 when there was none or it is done, 4 when a file
// could not be written (the journal stays for the next attempt).
long ReplayJournal(const std::string& save);

// The note of a change in flight, "import.pnd" in the save folder: what it
// makes on disk before its commit point and what only that commit makes
// part of the store. Records appended to the end of data files and the
// point folders made for the change. Written (atomically) before the first
// of them, removed once the change is committed or undone. The commit point
// is the index: the note carries the hash and length of the index text the
// change writes, so that opening the store tells a change that reached it
// (the index is that text) from one that did not (then the appended records
// are cut off again and the folders removed). This is how the store knows
// what a dead writer left: nothing else is ever taken away on opening.
//
// Layout: "STOWPND1", the new index's FNV-1a hash (uint64) and length
// (uint64), the number of data files (uint32) and for each its mesh code
// (int32) and its size before the change (int64; -1: it did not exist),
// the number of folders (uint32) and for each its path's length (uint64)
// and bytes, then an FNV-1a hash (uint64) of all bytes before it.
struct PendingChange {
  std::uint64_t indexHash = 0;
  std::uint64_t indexLength = 0;
  std::vector<std::pair<std::int32_t, std::int64_t>> files;  // mesh, size before (-1: none)
  std::vector<std::string> folders;
};

std::string PendingPath(std::string_view save);
std::string EncodePending(const PendingChange& change);
bool DecodePending(std::string_view bytes, PendingChange& out);
// The note for a change that writes this index text.
PendingChange PendingFor(std::string_view indexText);
// Settles the note a writer left (under the store's locks): when the index
// is not the one it names, the data files go back to their sizes before the
// change (one that did not exist goes) and the point folders it names are
// removed; then the note goes. 0, or 4 when a file could not be cut (the
// note then stays for the next attempt).
long SettlePending(const std::string& save);

}  // namespace stowen
