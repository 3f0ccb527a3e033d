/*
 * Keeps the list of viewed search results in memory, newest first, and moves it to and from one
 * text file. Load replaces the list with whatever it can parse; Add and AddFull put an entry at
 * the front, or move an equal one there; the queries walk the list in that order. Changes reach
 * the disk only through Save, which refuses while the last Load met a damaged file it could not
 * keep aside. The maximum count is applied when a new entry goes in, not while loading, so a long
 * file stays long until then.
 */
#include "app/search/search_history.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/common/folder_util.h"
#include "platform/fs/fs.h"
#include "platform/sync/local_time.h"
#include "platform/text/text.h"

namespace {

constexpr char kEntryEnd = 0x0B;
// 67,108,864 bytes; Load does not read a larger file into memory but keeps it aside like a damaged
// one.
constexpr std::int64_t kMaxFileBytes = 64LL << 20;

// Zero padding gives 14 characters for a four-digit year, which with the terminator fit the
// 16-byte timestamp field.
std::string StampNow() {
  const plat::LocalTime t = plat::GetLocalTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// Decimal value with the C library's leading-number rule, clamped to 32 bits.
long Decimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Digits stop being added once the value reaches 2^31, so a number of any length cannot overflow
  // the 64-bit sum. The clamp is symmetric: the lowest result is -2147483647. Text without leading
  // digits gives 0, and "12ab" gives 12.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < 0x80000000LL) value = value * 10 + (text[i] - '0');
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<long>(negative ? -value : value);
}

std::vector<std::string_view> Split(std::string_view text, char separator, bool skipEmpty) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The <= lets a separator at the very end yield one last empty piece: "a<TAB>b<TAB>" gives "a",
  // "b" and "" unless empty pieces are skipped. The pieces are views into the text, which must
  // outlive them.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!skipEmpty || !piece.empty()) pieces.push_back(piece);
    start = end + 1;
  }
  return pieces;
}

// True when the text is what Save writes: the number of entries, then that
// many entries of eight fields, every piece ended by its mark.
bool ReadsWhole(std::string_view text, const std::vector<std::string_view>& pieces) {
  if (text.empty()) return true;
  if (text.back() != kEntryEnd || pieces.empty() || pieces[0].empty()) return false;
  // Decimal would accept "3x" as 3, so the count is checked digit by digit first.
  for (const char c : pieces[0])
    if (c < '0' || c > '9') return false;
  if (static_cast<std::size_t>(Decimal(pieces[0])) != pieces.size() - 1) return false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    // Eight fields, each closed by a TAB, split into nine pieces with the last one empty.
    const std::vector<std::string_view> f = Split(pieces[i], '\t', false);
    if (f.size() != 9 || !f[8].empty()) return false;
  }
  return true;
}

bool SameEntry(const tagSSEARCHHISTORY& e, int kind, const char* name, const char* tel, const char* zip,
               const char* address, long lon, long lat) {
  // The timestamp is left out on purpose: the same place viewed again at another time must match.
  return e.kind == kind && std::strcmp(e.name, name) == 0 && std::strcmp(e.tel, tel) == 0 &&
         std::strcmp(e.zip, zip) == 0 && std::strcmp(e.address, address) == 0 && e.lon == lon && e.lat == lat;
}

}  // namespace

std::string CSearchHistory::FilePath() const {
  std::string folder = folder_;
  if (folder.empty()) {
    char buf[1024];
    // An empty path tells Load and Save that there is no place for the file.
    if (GetUserDataFolder(buf, sizeof buf) == 0) return {};
    folder = buf;
  }
  return plat::fs::Join(folder, "SearchHistory.dat");
}

int CSearchHistory::Load() {
  // Reset before any early return, so a missing file leaves an empty list and does not block a
  // later Save.
  entries_.clear();
  keptFile_.clear();
  fileHeld_ = false;
  const std::string path = FilePath();
  if (path.empty() || !plat::fs::IsFile(path)) return 0;
  // A file that is not read whole would be replaced by the next save: it
  // is kept aside first, or else never written over.
  auto keepAside = [&] {
    keptFile_ = plat::fs::KeepAside(path);
    // No kept copy means the original is the only one; Save then returns false until another Load
    // clears the flag.
    fileHeld_ = keptFile_.empty();
  };
  std::string text;
  if (plat::fs::FileSize(path) > kMaxFileBytes || !plat::fs::ReadFile(path, text)) {
    keepAside();
    return 0;
  }
  const std::vector<std::string_view> pieces = Split(text, kEntryEnd, true);
  // Parsing goes on after a damaged file is kept aside, so its readable entries still reach the
  // list.
  if (!ReadsWhole(text, pieces)) keepAside();
  if (pieces.empty()) return 1;
  const long count = Decimal(pieces[0]);
  // Bounded by both the stated count and the pieces present: a count of 5 with three entries
  // behind it reads three.
  for (long i = 1; i <= count && static_cast<std::size_t>(i) < pieces.size(); ++i) {
    const std::vector<std::string_view> f = Split(pieces[static_cast<std::size_t>(i)], '\t', false);
    // A short entry reads its missing fields as empty text, which becomes 0 for the numbers.
    auto field = [&f](std::size_t k) { return k < f.size() ? f[k] : std::string_view(); };
    tagSSEARCHHISTORY e{};
    plat::text::CopyToField(e.timestamp, sizeof e.timestamp, field(0));
    e.kind = static_cast<std::int16_t>(Decimal(field(1)));
    plat::text::CopyToField(e.name, sizeof e.name, field(2));
    plat::text::CopyToField(e.tel, sizeof e.tel, field(3));
    plat::text::CopyToField(e.zip, sizeof e.zip, field(4));
    plat::text::CopyToField(e.address, sizeof e.address, field(5));
    e.lon = static_cast<std::int32_t>(Decimal(field(6)));
    e.lat = static_cast<std::int32_t>(Decimal(field(7)));
    entries_.push_back(e);
  }
  return 1;
}

bool CSearchHistory::Save() const {
  const std::string path = FilePath();
  // The folder must already exist; it is not created here.
  if (fileHeld_ || path.empty() || !plat::fs::IsDirectory(plat::fs::DirName(path))) return false;
  std::string text = std::to_string(entries_.size());
  text.push_back(kEntryEnd);
  for (const tagSSEARCHHISTORY& e : entries_) {
    // The TAB after the last field matters: ReadsWhole rejects an entry without it.
    text += std::string(e.timestamp) + '\t' + std::to_string(e.kind) + '\t' + e.name + '\t' + e.tel + '\t' + e.zip +
            '\t' + e.address + '\t' + std::to_string(e.lon) + '\t' + std::to_string(e.lat) + '\t';
    text.push_back(kEntryEnd);
  }
  return plat::fs::WriteFileAtomic(path, text, 0600);
}

int CSearchHistory::Add(int kind, const char* name, long lon, long lat) {
  return AddFull(kind, name, "", "", "", lon, lat);
}

int CSearchHistory::AddFull(int kind, const char* name, const char* tel, const char* zip, const char* address, long lon,
                            long lat) {
  // Kind 0 is refused because the queries use it for all kinds.
  if (kind < 1 || kind > MaxKind() || name == nullptr || tel == nullptr || zip == nullptr || address == nullptr ||
      lon < 0 || lat < 0)
    return 1;
  tagSSEARCHHISTORY e{};
  plat::text::CopyToField(e.timestamp, sizeof e.timestamp, StampNow());
  e.kind = static_cast<std::int16_t>(kind);
  plat::text::CopyToField(e.name, sizeof e.name, name);
  plat::text::CopyToField(e.tel, sizeof e.tel, tel);
  plat::text::CopyToField(e.zip, sizeof e.zip, zip);
  plat::text::CopyToField(e.address, sizeof e.address, address);
  e.lon = static_cast<std::int32_t>(lon);
  e.lat = static_cast<std::int32_t>(lat);
  // Compared as stored, so a text cut to its field finds its entry again.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (SameEntry(*it, kind, e.name, e.tel, e.zip, e.address, e.lon, e.lat)) {
      // A repeated entry only takes the new time. Splice relinks its node without copying, so
      // pointers handed out by GetEntry stay valid.
      std::memcpy(it->timestamp, e.timestamp, sizeof e.timestamp);
      entries_.splice(entries_.begin(), entries_, it);
      return 0;
    }
  }
  // Trimming drops the oldest entries from the back. A negative maximum means no limit; a maximum
  // of 0 removes the new entry as well, and the result is still 0.
  entries_.push_front(e);
  while (maxCount_ >= 0 && entries_.size() > static_cast<std::size_t>(maxCount_)) entries_.pop_back();
  return 0;
}

int CSearchHistory::GetCount(int kind) const {
  if (kind == 0) return static_cast<int>(entries_.size());
  int n = 0;
  for (const tagSSEARCHHISTORY& e : entries_) n += e.kind == kind ? 1 : 0;
  return n;
}

const tagSSEARCHHISTORY* CSearchHistory::GetEntry(int kind, int n) const {
  if (n < 0) return nullptr;
  // n counts down only on entries of the wanted kind, because && skips the decrement for others.
  // The pointer holds until that entry is removed or trimmed, or the list is reloaded.
  for (const tagSSEARCHHISTORY& e : entries_)
    if ((kind == 0 || e.kind == kind) && n-- == 0) return &e;
  return nullptr;
}

int CSearchHistory::RemoveKind(int kind) {
  // With the phone directory off, entries of kind 6 can still be in the list from the file; only
  // kind 0 removes them here.
  if (kind < 0 || kind > MaxKind()) return 0;
  const std::size_t before = entries_.size();
  entries_.remove_if([kind](const tagSSEARCHHISTORY& e) { return kind == 0 || e.kind == kind; });
  return static_cast<int>(before - entries_.size());
}

void CSearchHistory::Remove(const tagSSEARCHHISTORY* entry) {
  // Matches by address, not content, so the pointer must come from GetEntry; a copy or null
  // removes nothing.
  entries_.remove_if([entry](const tagSSEARCHHISTORY& e) { return &e == entry; });
}
