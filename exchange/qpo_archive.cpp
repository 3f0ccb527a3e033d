/*
 * Reads and builds archives made of a 20-byte head, the items' data and an index at the end.
 * BuildTarcArchive writes that layout and CTarcArchive::Open parses it into entries, after which
 * ReadEntry hands one item's bytes to a CByteBuffer. The buffer can save them or look up
 * "key=value" lines in them. Methods returning int give 1 for success, unlike the result codes,
 * where 0 is success.
 */
#include "exchange/qpo_archive.h"

#include "exchange/output_file.h"
#include "exchange/parsora_types.h"
#include "platform/text/text.h"

namespace parsora {
namespace {

constexpr std::size_t kHeadSize = 20;
constexpr std::size_t kEntryTail = 16;        // time stamp, size, position
constexpr std::size_t kMaxNameSize = 263;     // without the NUL
constexpr char kSignature[] = "CTARC-V1.00";  // 11 bytes and the NUL

// The caller makes sure that four bytes remain at `at`. The unsigned bytes keep values from 0x80
// up from being sign-extended.
std::uint32_t Le32(std::string_view b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

void PutLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

int CByteBuffer::WriteToFile(std::string_view path) const { return WriteOutputFile(path, data_) == kOk ? 1 : 0; }

std::size_t CByteBuffer::FindText(std::string_view text, std::size_t start) const {
  if (start > data_.size()) return std::string::npos;
  return std::string_view(data_).find(text, start);
}

// A key counts only at the start of a line and directly before '='. In "xname=1\r\nname=2\r\n" the
// key "name" is passed over at 1 and found at 9.
std::size_t CByteBuffer::FindKey(std::string_view key, std::size_t start) const {
  std::string_view page(data_);
  for (std::size_t at = FindText(key, start); at != std::string::npos; at = page.find(key, at + 1)) {
    const bool lineStart = at == 0 || page[at - 1] == '\n';
    if (lineStart && at + key.size() < page.size() && page[at + key.size()] == '=') return at;
  }
  return std::string::npos;
}

// The value must end in CR LF; a last line without it gives 0. `dest` is changed only on success,
// and a value over maxSize is cut between characters.
int CByteBuffer::FindValue(std::string_view key, std::size_t maxSize, std::string* dest, std::size_t start) const {
  std::size_t at = FindKey(key, start);
  if (at == std::string::npos) return 0;
  std::size_t from = at + key.size() + 1;
  std::size_t end = FindText("\r\n", from);
  if (end == std::string::npos) return 0;
  std::string_view value = std::string_view(data_).substr(from, end - from);
  dest->assign(value.substr(0, plat::text::SafeCutLength(value, maxSize)));
  return 1;
}

// Entries are gathered in a local list and stored at the end, so a refused file leaves the archive
// closed, not half filled.
int CTarcArchive::Open(std::string_view file) {
  Close();
  if (file.size() < kHeadSize) return 0;
  const std::uint32_t indexOffset = Le32(file, 12);
  if (indexOffset > file.size()) return 0;
  std::size_t at = indexOffset;
  std::vector<TarcEntry> entries;
  while (at < file.size()) {
    std::size_t nul = file.find('\0', at);
    // These checks guarantee the 16 bytes that the Le32 calls below read.
    if (nul == std::string_view::npos || nul - at > kMaxNameSize || file.size() - nul - 1 < kEntryTail) return 0;
    TarcEntry e;
    e.name.assign(file.substr(at, nul - at));
    e.time = std::uint64_t{Le32(file, nul + 1)} | (std::uint64_t{Le32(file, nul + 5)} << 32);
    e.size = Le32(file, nul + 9);
    e.position = Le32(file, nul + 13);
    at = nul + 1 + kEntryTail;
    if (e.name.empty()) continue;
    // Added in 64 bits, since in 32 bits position 0xFFFFFFFF and size 2 would wrap to 1 and pass.
    if (std::uint64_t{e.position} + e.size > file.size()) return 0;
    entries.push_back(std::move(e));
  }
  file_ = file;
  entries_ = std::move(entries);
  return 1;
}

const TarcEntry* CTarcArchive::GetEntry(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

int CTarcArchive::ReadEntry(int index, CByteBuffer& buffer) const {
  const TarcEntry* e = GetEntry(index);
  // Position 0 lies in the head, so such an entry is listed but has no data to give.
  if (e == nullptr || e->position == 0) return 0;
  buffer.SetData(file_.substr(e->position, e->size));
  return 1;
}

void CTarcArchive::Close() {
  file_ = {};
  entries_.clear();
}

// Names must be non-empty, free of NUL and at most 263 bytes for Open to list them, and the whole
// must fit 32-bit offsets.
std::string BuildTarcArchive(const std::vector<TarcItem>& items, std::uint64_t time) {
  std::string out(kSignature, sizeof kSignature);
  PutLe32(out, 0);  // index offset, set below
  PutLe32(out, static_cast<std::uint32_t>(kHeadSize));
  std::string index;
  for (const TarcItem& item : items) {
    index += item.name;
    index += '\0';
    PutLe32(index, static_cast<std::uint32_t>(time & 0xFFFFFFFFu));
    PutLe32(index, static_cast<std::uint32_t>(time >> 32));
    PutLe32(index, static_cast<std::uint32_t>(item.data.size()));
    // Taken before the data is appended: a first item of 5 bytes gets position 20, the next 25.
    PutLe32(index, static_cast<std::uint32_t>(out.size()));
    out += item.data;
  }
  index.append(1 + kEntryTail, '\0');  // the empty entry that ends the index
  const std::uint32_t indexOffset = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<char>((indexOffset >> (8 * i)) & 0xFF);
  return out + index;
}

}  // namespace parsora
