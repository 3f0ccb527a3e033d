/*
 * Turns the user's cached text file into fixed-size records and picks out those inside a map
 * rectangle. SetSource only stores the folder and user id; each Load derives the path from them
 * and parses the file line by line, carrying the current section and the announced record count
 * from line to line. SelectArea runs Load itself, so it reads the disk on every call and needs
 * only SetSource beforehand.
 */
#include "mapctrl/overlays/icons/local_contents_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "mapctrl/overlays/icons/icon_set_files.h"
#include "mapctrl/overlays/icons/local_contents_format.h"
#include "platform/fs/fs.h"

namespace {

// Counts above this are not believed (they would only reserve memory).
constexpr int kMaxRecords = 1'000'000;

int Number(std::string_view field) {
  // Decimal integers; longer fields than any 32-bit value read 0.
  return iconset::ParseNumberField(field);
}

// size must be at least 1, because size - 1 is unsigned and would wrap at 0. A 10-byte field keeps
// at most 9 bytes of text and its terminator.
void CopyCut(char* out, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  if (n > 0) std::memcpy(out, text.data(), n);  // an empty field may have no bytes behind it
  out[n] = '\0';
}

// Strips only spaces and tabs, so 0x0B separators at the end of a line survive and trailing empty
// fields keep their index.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

void CLocalContentsReader::SetSource(std::string cacheFolder, std::string userId) {
  folder_ = std::move(cacheFolder);
  userId_ = std::move(userId);
}

std::string CLocalContentsReader::FilePath() const {
  const std::string name = localcontents::FileName(userId_);
  if (name.empty() || folder_.empty()) return {};
  return plat::fs::Join(folder_, name);
}

std::string_view CLocalContentsReader::GetField(std::string_view line, int index) {
  return localcontents::GetField(line, index);
}

int CLocalContentsReader::Load() {
  // Cleared before the file is looked for, so a missing file leaves no records of an earlier
  // source.
  records_.clear();
  const std::string path = FilePath();
  std::string text;
  if (path.empty() || !plat::fs::IsFile(path) || !plat::fs::ReadFile(path, text)) return 0;
  enum { kNone, kObj, kMbr } section = kNone;
  // Starts at 0, so record lines that come before their section's N line are dropped.
  std::size_t capacity = 0;
  std::size_t start = 0;
  try {
    while (start < text.size()) {
      // Either character ends a line; the empty line this yields between "\r" and "\n" is skipped
      // below.
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string_view line = Trim(std::string_view(text).substr(start, end - start));
      start = end + 1;
      if (line.empty()) continue;
      if (line[0] == '[') {
        section = line == localcontents::kObjectSection ? kObj : line == localcontents::kMemberSection ? kMbr : kNone;
        continue;
      }
      const std::string_view tag = GetField(line, 0);
      if (section == kNone) continue;
      if (tag == "N") {
        // The lower bound matters because n is turned into an unsigned capacity; a negative count
        // would become huge.
        const int n = std::clamp(Number(GetField(line, 1)), 0, kMaxRecords);
        // Favourites start the array; members add to it.
        if (section == kObj) {
          records_.clear();
          capacity = n;
        } else {
          // With 3 favourites kept and "N" giving 5, the limit becomes 8 records in all.
          capacity = records_.size() + n;
        }
        records_.reserve(capacity);
        continue;
      }
      if (records_.size() >= capacity) continue;
      tagSLOCALCONTENT r{};
      if (section == kObj && tag == "O") {
        // A deleted favourite is skipped before push_back, so it takes up none of the announced
        // count.
        if (Number(GetField(line, localcontents::kObjDeleted)) != 0) continue;
        r.id = Number(GetField(line, localcontents::kObjDtno));
        r.iconNumber = Number(GetField(line, localcontents::kObjIcon));
        r.lat = Number(GetField(line, localcontents::kObjLat));
        r.lon = Number(GetField(line, localcontents::kObjLon));
        CopyCut(r.genre, sizeof r.genre, GetField(line, localcontents::kObjGenre));
        CopyCut(r.title, sizeof r.title, GetField(line, localcontents::kObjTitle));
        records_.push_back(r);
      } else if (section == kMbr && tag == "M") {
        r.id = Number(GetField(line, localcontents::kMbrNumber));
        r.lon = Number(GetField(line, localcontents::kMbrLon));
        r.lat = Number(GetField(line, localcontents::kMbrLat));
        r.iconNumber = GetField(line, localcontents::kMbrUser) == userId_ ? 2001 : 2000;
        records_.push_back(r);
      }
    }
  } catch (const std::bad_alloc&) {
    records_.clear();
  }
  return 0;
}

int CLocalContentsReader::SelectArea(int32_t west, int32_t north, int32_t east, int32_t south,
                                     std::vector<tagSLOCALCONTENT>& out) {
  out.clear();
  Load();
  try {
    for (const tagSLOCALCONTENT& r : records_) {
      if (r.lon < west || r.lon > east || r.lat < south || r.lat > north) continue;
      // Members have an empty genre and so pass this test.
      if (std::strcmp(r.genre, "A1000") == 0 || std::strcmp(r.genre, "A1100") == 0) continue;
      out.push_back(r);
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return 1;
  }
  return 0;
}
