#include "app/service/answer_framing.h"
#include "app/service/facility_base.h"
#include "app/service/mybox_facility_wire.h"
#include "platform/text/text.h"

namespace {

constexpr std::string_view kBelDelimiter(&kBel, 1);
constexpr std::string_view kEscDelimiter(&kEsc, 1);
constexpr std::size_t kUpdateIdBytes = 18;
constexpr std::size_t kUpdateDateBytes = 19;

template <typename Record, typename Reader>
std::vector<Record> ReadRecords(std::string_view rest, int count, Reader read) {
  std::vector<Record> records;
  TokenReader reader(rest);
  for (int i = 0; i < count && i < kMaxV4Records; ++i) {
    const auto token = reader.Next(kEscDelimiter);
    if (!token) break;
    Record record{};
    read(*token, record);
    records.push_back(record);
  }
  return records;
}

// "n,id,date,id,date,...": at most n entries, fewer when the items run out
// (then complete is false).
std::vector<MyBoxUpdateEntry> ReadUpdateSection(std::string_view section, bool& complete) {
  std::vector<MyBoxUpdateEntry> entries;
  complete = false;
  TokenReader reader(section);
  const auto first = reader.Next(",");
  const int n = first ? DecimalValue(*first) : 0;
  for (int i = 0; i < n; ++i) {
    const auto id = reader.Next(",");
    const auto date = reader.Next(",");
    if (!id || !date) return entries;
    entries.push_back(MyBoxUpdateEntry{CutToBytes(*id, kUpdateIdBytes), CutToBytes(*date, kUpdateDateBytes)});
  }
  complete = true;
  return entries;
}

// The text up to the next ESC (or the end), moving rest behind that ESC;
// ended tells whether an ESC ended it.
std::string_view NextSection(std::string_view& rest, bool* ended = nullptr) {
  const std::size_t end = rest.find(kEsc);
  const std::string_view section = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  if (ended != nullptr) *ended = end != std::string_view::npos;
  return section;
}

}  // namespace

MyBoxHead ReadMyBoxHead(std::string_view answer, std::string_view expectedCgi) {
  MyBoxHead head;
  head.code = kV4CommFailure;
  TokenReader reader(answer);
  const auto cgi = reader.Next(kBelDelimiter);
  const auto code = reader.Next(kBelDelimiter);
  const auto total = reader.Next(kBelDelimiter);
  const auto count = reader.Next(kEscDelimiter);
  if (code) head.code = std::string(*code);
  if (total) head.total = DecimalValue(*total);
  if (count) {
    head.count = DecimalValue(*count);
    // The reader used up one delimiter behind the count, when there was one.
    const std::size_t end = static_cast<std::size_t>(count->data() - answer.data()) + count->size();
    if (end < answer.size()) head.rest = answer.substr(end + 1);
  }
  if (head.code == kV4Success && !expectedCgi.empty() && (!cgi || *cgi != expectedCgi)) head.code = kV4CommFailure;
  return head;
}

std::vector<tagSMYBOXDATA> ReadMyBoxDataList(std::string_view rest, int count) {
  return ReadRecords<tagSMYBOXDATA>(rest, count, ReadMyBoxData);
}

std::vector<tagSMYBOXDETAIL> ReadMyBoxDetailList(std::string_view rest, int count) {
  return ReadRecords<tagSMYBOXDETAIL>(rest, count, ReadMyBoxDetail);
}

std::vector<tagSMYFOLDER> ReadMyFolderList(std::string_view rest, int count) {
  return ReadRecords<tagSMYFOLDER>(rest, count, ReadMyFolder);
}

std::vector<MyBoxGenreEntry> ReadMyBoxGenreList(std::string_view rest, int count) {
  std::vector<MyBoxGenreEntry> genres;
  TokenReader reader(rest);
  int left = kMaxV4Records;  // records of the answer, sub-genres included
  for (int i = 0; i < count && left > 0; ++i, --left) {
    const auto token = reader.Next(kEscDelimiter);
    if (!token) break;
    MyBoxGenreEntry entry;
    ReadMyBoxGenre(*token, entry.genre);
    for (int j = 0; j < entry.genre.subCount && left > 1; ++j, --left) {
      const auto sub = reader.Next(kEscDelimiter);
      if (!sub) break;
      tagSMYBOXSUBGENRE record{};
      ReadMyBoxSubGenre(*sub, record);
      entry.subgenres.push_back(record);
    }
    // The count that was announced may exceed what arrived: keep what a
    // reader of the array may walk.
    entry.genre.subCount = static_cast<std::int32_t>(entry.subgenres.size());
    genres.push_back(std::move(entry));
  }
  return genres;
}

std::string ReadMyBoxToken(std::string_view rest) {
  TokenReader reader(rest);
  const auto token = reader.Next(kEscDelimiter);
  return token ? std::string(*token) : std::string();
}

MyBoxUpdateSections ReadMyBoxUpdateSections(std::string_view rest) {
  MyBoxUpdateSections sections;
  bool ended = false, complete = false;
  if (rest.empty()) return sections;
  sections.favourites = ReadUpdateSection(NextSection(rest, &ended), complete);
  bool whole = ended && complete;
  if (rest.empty()) return sections;
  sections.folders = ReadUpdateSection(NextSection(rest, &ended), complete);
  sections.whole = whole && ended && complete;
  if (rest.empty()) return sections;
  sections.stamp = CutToBytes(NextSection(rest), kUpdateDateBytes);
  return sections;
}
