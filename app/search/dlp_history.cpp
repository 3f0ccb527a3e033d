// The history of located GPS phones and its file.
#include "app/search/dlp_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// The phone number as a record keeps it: cut to the field.
std::string FieldPhone(const char* phone) {
  // The buffer has the size of the record's own field, so a search key is cut to the same length
  // as a stored number. Without that, "090123456789" would never match the record it had itself
  // created, which holds "09012345678".
  char field[sizeof(tagSDLPHISTORY::phone)];
  plat::text::CopyToField(field, sizeof field, phone);
  return field;
}

// The key has to come from FieldPhone: an uncut key still differs from the stored number at the
// twelfth byte, where the record has its terminator.
bool SamePhone(const tagSDLPHISTORY& record, const std::string& phone) {
  return std::strncmp(record.phone, phone.c_str(), sizeof record.phone) == 0;
}

// Splits at commas, as many fields as there are.
std::vector<std::string_view> SplitCommas(std::string_view line) {
  // The fields are views into the caller's line and end with its next change. A trailing comma
  // gives one more, empty field: "1,2," splits into three, so a position with an empty time still
  // counts as complete in Load.
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// Reads the lines of a text one by one, without their line ends.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    // A line end at the very end of the text opens no further line: for "A\r\n" the search stops
    // at 2, pos_ becomes 3, and the next call returns false.
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view piece = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.remove_suffix(1);
    line.assign(piece);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A user id comes from the server and names the file: only letters,
// digits, "_" and "-", 1 to 32 of them.
bool IsSafeUserId(std::string_view id) {
  // Neither a dot nor a slash passes, so an id cannot lead the file name into another folder.
  if (id.empty() || id.size() > 32) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

// Ten is only room set aside, not a limit on phones. The records are held by pointer, so their
// addresses survive when the list grows.
CDLPHistory::CDLPHistory() { records_.reserve(10); }

CDLPHistory::~CDLPHistory() = default;

void CDLPHistory::SetFolder(const char* folder) {
  if (folder == nullptr) return;
  folder_ = plat::fs::WithSlash(folder);
}

int CDLPHistory::AddPosition(const char* phone, int lon, int lat, const char* time) {
  if (phone == nullptr || time == nullptr) return 0;
  tagSDLPPOINT point{};
  point.lon = lon;
  point.lat = lat;
  plat::text::CopyToField(point.time, sizeof point.time, time);
  const std::string key = FieldPhone(phone);
  // A loaded file may name the same phone twice, so the loop goes on after a match and brings each
  // such record up to date.
  bool matched = false;
  for (auto& record : records_) {
    if (!SamePhone(*record, key)) continue;
    matched = true;
    // Positions 0 to 8 move to 1 to 9, starting from the end because the ranges overlap; a forward
    // copy would spread position 0 over the whole array. With ten positions stored, the old
    // position 9 is overwritten.
    std::copy_backward(record->positions, record->positions + kDlpMaxPositions - 1,
                       record->positions + kDlpMaxPositions);
    record->positions[0] = point;
    if (record->count < kDlpMaxPositions) ++record->count;
  }
  if (!matched) {
    auto record = std::make_unique<tagSDLPHISTORY>();
    std::memset(record.get(), 0, sizeof(tagSDLPHISTORY));
    // The key has at most 11 bytes, so with its terminator it fills the field of 12 at most.
    std::memcpy(record->phone, key.c_str(), key.size() + 1);
    record->count = 1;
    record->positions[0] = point;
    records_.push_back(std::move(record));
  }
  return 1;
}

// The pointer leads into the record itself: a later AddPosition for the phone changes what it
// shows, and Remove, Clear or Load can end its life.
const tagSDLPPOINT* CDLPHistory::GetPosition(const char* phone, int index) const {
  if (phone == nullptr) return nullptr;
  const std::string key = FieldPhone(phone);
  // Searching from the back lets the last record decide when a phone is listed twice, as in
  // GetPositionCount.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (!SamePhone(**it, key)) continue;
    const int count = std::min((*it)->count, kDlpMaxPositions);
    if (index < 0 || index >= count) return nullptr;
    return &(*it)->positions[index];
  }
  return nullptr;
}

int CDLPHistory::GetPositionCount(const char* phone) const {
  if (phone == nullptr) return -1;
  const std::string key = FieldPhone(phone);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (SamePhone(**it, key)) return (*it)->count;
  return -1;
}

int CDLPHistory::GetCount() const { return static_cast<int>(records_.size()); }

const tagSDLPHISTORY* CDLPHistory::GetAt(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return records_[static_cast<std::size_t>(i)].get();
}

// Only the value 1 keeps anything; 0, 2 or any other number deletes the records.
void CDLPHistory::Remove(const char* phone, int keepNewest) {
  if (phone == nullptr) return;
  const std::string key = FieldPhone(phone);
  if (keepNewest == 1) {
    for (auto& record : records_) {
      if (!SamePhone(*record, key)) continue;
      record->count = 1;
      std::memset(record->positions + 1, 0, sizeof(tagSDLPPOINT) * (kDlpMaxPositions - 1));
    }
    return;
  }
  std::erase_if(records_, [&](const auto& record) { return SamePhone(*record, key); });
}

void CDLPHistory::Clear() { records_.clear(); }

std::string CDLPHistory::FilePath(const char* userId) const {
  // The null test comes first because the id check builds a string_view, which must not be made
  // from a null pointer.
  if (userId == nullptr) return {};
  if (!IsSafeUserId(userId)) return {};
  const std::string name = std::string("VORN_DLP_") + userId + ".dat";  // "VORN_DLP_%s.dat"
  // The default folder is looked up at each call, so a SetFolder between two calls moves the next
  // Load or Save.
  const std::string folder = folder_.empty() ? plat::fs::RootFolder(plat::fs::Root::UserData) : folder_;
  return plat::fs::Join(folder, name);
}

std::string PhoneHistoryNotSavedText(const std::string& path) {
  return "携帯電話の位置履歴を保存できませんでした。\r\n"_sj + path +
         "\r\nディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj;
}

bool CDLPHistory::Save(const char* userId) const {
  const std::string path = FilePath(userId);
  if (path.empty()) return true;
  // Only the held path is blocked. A save for another user or into another folder goes ahead, and
  // the next Load with an id lifts the block.
  if (path == heldFile_) return false;
  std::string text;
  char line[64];
  for (const auto& record : records_) {
    if (!record) continue;
    text += "TEL=";
    // strnlen keeps the read inside the field even if its terminator is missing.
    text += std::string(record->phone, strnlen(record->phone, sizeof record->phone));
    text += "\r\n";
    std::snprintf(line, sizeof line, "%d\r\n", record->count);
    text += line;
    const int count = std::clamp(record->count, 0, kDlpMaxPositions);
    for (int i = 0; i < count; ++i) {
      const tagSDLPPOINT& p = record->positions[i];
      std::snprintf(line, sizeof line, "%d,%d,", p.lon, p.lat);
      text += line;
      text += std::string(p.time, strnlen(p.time, sizeof p.time));
      text += "\r\n";
    }
  }
  // The mode 0600 lets only the owner read and write the file, which holds phone numbers and
  // places.
  return plat::fs::WriteFileAtomic(path, text, 0600);
}

// A null id leaves everything as it was. Any other id empties the list before the file is looked
// for, so a refused id or an absent file ends with no records instead of those of the previous
// user.
int CDLPHistory::Load(const char* userId) {
  if (userId == nullptr) return 0;
  userId_ = userId;
  records_.clear();
  keptFile_.clear();
  heldFile_.clear();
  const std::string path = FilePath(userId);
  if (path.empty() || !plat::fs::IsFile(path)) return 0;
  // A file that is not read whole would be replaced by the next save: it
  // is kept aside first, or else never written over.
  auto keepAside = [&] {
    keptFile_ = plat::fs::KeepAside(path);
    if (keptFile_.empty()) heldFile_ = path;
  };
  std::string text;
  if (!plat::fs::ReadFile(path, text)) {
    keepAside();
    return 0;
  }

  LineReader reader(text);
  std::string line;
  bool whole = true;
  while (reader.Next(line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || std::string_view(line).substr(0, eq) != "TEL") {
      // Empty lines between records are harmless; any other line without "TEL=" marks the file as
      // not whole, yet reading goes on to the next record.
      whole = whole && line.empty();
      continue;
    }
    auto record = std::make_unique<tagSDLPHISTORY>();
    std::memset(record.get(), 0, sizeof(tagSDLPHISTORY));
    plat::text::CopyToField(record->phone, sizeof record->phone, std::string_view(line).substr(eq + 1));
    // A record without its count line, or with a count outside 1 .. 10,
    // ends the file: what was read before it stays.
    if (!reader.Next(line)) {
      whole = false;
      break;
    }
    // atoi gives 0 for a line that does not start with a number, so such a line fails the range
    // check below as well.
    const int count = std::atoi(line.c_str());
    if (count < 1 || count > kDlpMaxPositions) {
      whole = false;
      break;
    }
    int read = 0;
    while (read < count && reader.Next(line)) {
      // An empty line among the positions is passed over and does not count towards the announced
      // number.
      if (line.empty()) continue;
      const std::vector<std::string_view> fields = SplitCommas(line);
      if (fields.size() < 3) {
        whole = false;
        break;  // the line is used up all the same
      }
      // The index moves on only for an accepted line, so read is both the next free place and the
      // number of positions stored.
      tagSDLPPOINT& p = record->positions[read++];
      p.lon = std::atoi(std::string(fields[0]).c_str());
      p.lat = std::atoi(std::string(fields[1]).c_str());
      plat::text::CopyToField(p.time, sizeof p.time, fields[2]);
    }
    // This also catches a text that ended early: a count of 5 followed by three lines leaves read
    // at 3.
    whole = whole && read == count;
    // The record holds the positions that were read, no more: the kept
    // file has what the count announced. A record of none has nothing to
    // show or to write back.
    record->count = read;
    if (read > 0) records_.push_back(std::move(record));
  }
  // The file is moved only after the whole text has been parsed from memory. The result stays 1,
  // and the records read so far remain in the list.
  if (!whole) keepAside();
  return 1;
}
