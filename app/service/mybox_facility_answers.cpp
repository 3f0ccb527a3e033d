/*
 * Parses the text of favourites answers into records. ReadMyBoxHead comes first and yields the
 * code, the counts and the rest, which the other readers then take apart. The list readers give
 * every announced record or nothing, so a cut answer cannot pass for a shorter list. The update
 * dates are laid out differently, in sections ended by ESC, and report through a flag whether all
 * of them arrived.
 */
#include <algorithm>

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
std::optional<std::vector<Record>> ReadRecords(std::string_view rest, int count, Reader read) {
  const auto tokens = ReadV4Records(rest, count);
  if (!tokens) return std::nullopt;
  std::vector<Record> records;
  for (const std::string_view token : *tokens) {
    // A fresh zeroed record for each token, so that members the reader does not fill never carry
    // over from the record before.
    Record record{};
    read(token, record);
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
  // "2,7,d1,8" announces two entries: the first is stored, the second lacks its date, so one entry
  // comes back with complete still false. A count of 0 gives an empty section that is complete,
  // and items beyond the count are ignored.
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
  // Without an ESC the section is all that is left and rest becomes empty; with one, the ESC
  // itself is dropped.
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  if (ended != nullptr) *ended = end != std::string_view::npos;
  return section;
}

}  // namespace

MyBoxHead ReadMyBoxHead(std::string_view answer, std::string_view expectedCgi) {
  MyBoxHead head;
  head.code = kV4CommFailure;
  const std::optional<V4Head> read = ReadV4Head(answer);
  if (!read) return head;  // not the service's head, or one cut short
  head.code = read->code;
  head.total = read->total;
  head.count = read->count;
  head.rest = read->rest;
  // Only a success is turned into a failure by a foreign name; an error code from the server
  // passes through unchanged.
  if (head.code == kV4Success && !expectedCgi.empty() && read->cgi != expectedCgi) head.code = kV4CommFailure;
  return head;
}

std::optional<std::vector<tagSMYBOXDATA>> ReadMyBoxDataList(std::string_view rest, int count) {
  return ReadRecords<tagSMYBOXDATA>(rest, count, ReadMyBoxData);
}

std::optional<std::vector<tagSMYBOXDETAIL>> ReadMyBoxDetailList(std::string_view rest, int count) {
  return ReadRecords<tagSMYBOXDETAIL>(rest, count, ReadMyBoxDetail);
}

std::optional<std::vector<tagSMYFOLDER>> ReadMyFolderList(std::string_view rest, int count) {
  return ReadRecords<tagSMYFOLDER>(rest, count, ReadMyFolder);
}

std::optional<std::vector<MyBoxGenreEntry>> ReadMyBoxGenreList(std::string_view rest, int count) {
  if (count < 0 || count > kMaxV4Records) return std::nullopt;
  std::vector<MyBoxGenreEntry> genres;
  int left = kMaxV4Records;  // records of the answer, sub-genres included
  for (int i = 0; i < count; ++i) {
    // Each genre record is followed directly by its own sub-genres, and rest moves on past what
    // was read. Two genres with 2 and 1 sub-genres make five records: genre, sub, sub, genre, sub.
    const auto genre = ReadV4Records(rest, 1, &rest);
    if (!genre || --left < 0) return std::nullopt;
    MyBoxGenreEntry entry;
    ReadMyBoxGenre(genre->front(), entry.genre);
    // A negative announced count is taken as none.
    const int subCount = std::max<std::int32_t>(entry.genre.subCount, 0);
    // Checked before the sub-genres are read, so the limit holds for the whole answer and not just
    // for each genre.
    if (subCount > left) return std::nullopt;
    left -= subCount;
    const auto subs = ReadV4Records(rest, subCount, &rest);
    if (!subs) return std::nullopt;  // fewer sub-genres than the genre announces
    for (const std::string_view sub : *subs) {
      tagSMYBOXSUBGENRE record{};
      ReadMyBoxSubGenre(sub, record);
      entry.subgenres.push_back(record);
    }
    // Written back so that the count matches the vector, also where the announced one was
    // negative.
    entry.genre.subCount = static_cast<std::int32_t>(entry.subgenres.size());
    genres.push_back(std::move(entry));
  }
  return genres;
}

std::optional<std::string> ReadMyBoxToken(std::string_view rest) {
  const auto token = ReadV4Records(rest, 1);
  if (!token) return std::nullopt;
  return std::string(token->front());
}

MyBoxUpdateSections ReadMyBoxUpdateSections(std::string_view rest) {
  MyBoxUpdateSections sections;
  bool ended = false, complete = false;
  if (rest.empty()) return sections;
  sections.favourites = ReadUpdateSection(NextSection(rest, &ended), complete);
  bool whole = ended && complete;
  // Favourites without a folder section are returned, but whole is not set, however complete they
  // are.
  if (rest.empty()) return sections;
  sections.folders = ReadUpdateSection(NextSection(rest, &ended), complete);
  whole = whole && ended && complete;
  // "1,7,d1" ESC "0" ESC ends here as whole with no stamp. With a stamp behind it, the answer is
  // whole only if another ESC closes that stamp.
  if (rest.empty()) {
    sections.whole = whole;  // no stamp
    return sections;
  }
  sections.stamp = CutToBytes(NextSection(rest, &ended), kUpdateDateBytes);
  sections.whole = whole && ended;  // a stamp cut short is another time
  return sections;
}
