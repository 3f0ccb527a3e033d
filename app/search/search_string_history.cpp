/*
 * Keeps a list of used search words for each search kind and moves the lists to and from the
 * sections of one profile file. CSearchStringHistory picks the section for a kind, and
 * CSearchStringList parses it into entries and writes it back. Load has to run before Save,
 * because it sets the path and section each list writes to and decides whether the file may be
 * overwritten at all. AddString stamps a use with the local time, and that stamp later decides
 * which word is dropped from a full list and how OrderForList breaks ties.
 */
#include "app/search/search_string_history.h"

#include <cstdio>
#include <map>

#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "platform/sync/local_time.h"
#include "platform/text/text.h"

namespace {

// The index is the kind number callers pass, so the order is fixed: 3 is "Station" and 6 is
// "Import", the kind ClearAll spares. Words saved under a section name that is changed here are no
// longer found.
constexpr const char* kSections[kSearchWordKinds] = {"Address", "Zip",    "Pilot",    "Station",     "MapCode",
                                                     "Comment", "Import", "DodeZeze", "DodeZezeTel", "DodeZezeGenre"};
constexpr std::size_t kMaxWordBytes = 260;
// Fourteen digits and the closing zero fit into the 16 bytes of the date field.
constexpr std::size_t kDateDigits = 14;
constexpr std::uint32_t kSectionBufferBytes = 1 << 20;

// Profile keys are matched without regard to case, so "date0" and "Date0" must be one key here,
// both when Load looks a value up and when Save erases what it has rewritten.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return plat::text::CompareNoCase(a, b) < 0; }
};
using KeyMap = std::map<std::string, std::string, NoCaseLess>;

// The "key=value" lines of a section, the first of equal keys counting.
KeyMap ReadSection(const std::string& path, const std::string& section) {
  std::vector<char> buf(kSectionBufferBytes);
  const std::uint32_t n = plat::ini::GetPrivateProfileSection(section.c_str(), buf.data(), kSectionBufferBytes, path.c_str());
  KeyMap keys;
  // The buffer holds zero-terminated lines back to back. The string stops at the zero and size() +
  // 1 steps over it: "a=1" moves i from 0 to 4.
  for (std::size_t i = 0; i < n;) {
    const std::string line(buf.data() + i);
    i += line.size() + 1;
    if (line.empty()) break;
    // Only the first '=' splits, so a word may contain one: "SearchString0=a=b" gives the value
    // "a=b".
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    keys.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return keys;
}

// The integer rule of the profile functions: sign, then digits.
long ProfileNumber(const std::string& text) {
  std::size_t i = 0;
  // The index moves past either sign, but only '-' makes the number negative: "+5" gives 5 and
  // "-5" gives -5. Without a sign the short circuit leaves i at 0.
  const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') && text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 1000000000L) break;
  }
  return negative ? -value : value;
}

// True when every line of a profile text is one the profile reading takes:
// blank, a comment, a section's name or a "key=value" line (and no NUL byte,
// which would cut what reads back).
bool LinesReadWhole(std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // '\r' counts as blank, so the empty lines of a file with CR LF endings pass.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    if (line.find('\0') != std::string_view::npos) return false;
    if (line[first] != ';' && line[first] != '[' && line.find('=') == std::string_view::npos) return false;
  }
  return true;
}

// Zero-padded fields of fixed width, from the year down to the second, make string order equal
// time order. AddEntry and OrderForList compare dates as plain strings because of this.
std::string Now() {
  const plat::LocalTime t = plat::GetLocalTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

}  // namespace

bool CSearchStringList::Load(std::string_view path, std::string_view section) {
  path_ = path;
  section_ = section;
  entries_.clear();
  // Path and section are already stored, so a list without a file can still be saved later. A
  // missing file counts as whole, since nothing in it can be lost.
  if (section_.empty() || !plat::fs::IsFile(path_)) return true;
  const KeyMap keys = ReadSection(path_, section_);
  auto value = [&keys](const std::string& key) {
    const auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
  };
  // A missing or non-numeric count reads as 0 and a negative one never enters the loop, so both
  // give an empty list.
  long count = ProfileNumber(value("HistoryCount"));
  if (count > kMaxLoadedWords) count = kMaxLoadedWords;
  bool whole = true;
  for (long i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // A missing word only clears the flag. Its entry is still added with an empty text, and the
    // words after it are read as usual.
    whole = whole && keys.contains("SearchString" + n);
    tagSSEARCHSTRING entry{};
    const std::string text = value("SearchString" + n);
    entry.text = text.substr(0, plat::text::SafeCutLength(text, kMaxWordBytes));
    const std::string date = value("Date" + n);
    plat::text::CopyToField(entry.date, sizeof entry.date, std::string_view(date).substr(0, kDateDigits));
    entry.accessCount = static_cast<std::uint16_t>(ProfileNumber(value("AccessCount" + n)));
    entries_.push_back(std::move(entry));
  }
  return whole;
}

bool CSearchStringList::Save() const {
  if (path_.empty() || section_.empty()) return false;
  // Keys of an earlier, longer list stay; HistoryCount bounds the reading.
  KeyMap old = plat::fs::IsFile(path_) ? ReadSection(path_, section_) : KeyMap{};
  // The write replaces the whole section, so whatever is not in this block disappears from the
  // file. That is why the old keys are read first and the ones not rewritten are appended at the
  // end.
  std::string data;
  auto put = [&](const std::string& key, const std::string& value) {
    // A rewritten key leaves the old set, so no key goes out twice. When five words shrink to
    // three, HistoryCount becomes 3 and the keys numbered 3 and 4 are carried over unchanged.
    old.erase(key);
    data += key + "=" + value;
    data.push_back('\0');
  };
  put("HistoryCount", std::to_string(entries_.size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string n = std::to_string(i);
    put("SearchString" + n, entries_[i].text);
    put("Date" + n, entries_[i].date);
    put("AccessCount" + n, std::to_string(entries_[i].accessCount));
  }
  for (const auto& [key, value] : old) {
    data += key + "=" + value;
    data.push_back('\0');
  }
  // A second zero after the last line ends the block, as the profile function expects.
  data.push_back('\0');
  return plat::ini::WritePrivateProfileSection(section_.c_str(), data.data(), path_.c_str());
}

// The count passed in applies to a new word only. A repeated word goes up by one and keeps its
// place in the list.
int CSearchStringList::AddEntry(std::string_view date, std::uint16_t count, std::string_view text) {
  for (tagSSEARCHSTRING& entry : entries_) {
    if (entry.text == text) {
      ++entry.accessCount;
      plat::text::CopyToField(entry.date, sizeof entry.date, date);
      return 1;
    }
  }
  int result = 1;
  if (entries_.size() >= kMaxWordsPerKind) {
    // The strict comparison keeps the earlier entry when dates are equal, and an entry with an
    // empty date sorts before the dated ones, so it goes first.
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (std::string_view(entries_[i].date) < std::string_view(entries_[oldest].date)) oldest = i;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(oldest));
    result = 0;
  }
  tagSSEARCHSTRING entry{};
  plat::text::CopyToField(entry.date, sizeof entry.date, date);
  entry.accessCount = count;
  entry.text = text;
  entries_.push_back(std::move(entry));
  return result;
}

// The pointer leads into the vector, so it holds only until the list is next added to, cleared or
// loaded.
const tagSSEARCHSTRING* CSearchStringList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

const char* CSearchStringHistory::SectionName(int kind) {
  return kind >= 0 && kind < kSearchWordKinds ? kSections[kind] : nullptr;
}

int CSearchStringHistory::Load(std::string_view path) {
  path_ = path;
  // Both are reset so that the state of a file loaded earlier does not block or describe this one.
  keptFile_.clear();
  fileHeld_ = false;
  bool whole = true;
  // Load stands before "&& whole" on purpose: the other way round, the first damaged section would
  // keep the later kinds from loading.
  for (int kind = 0; kind < kSearchWordKinds; ++kind) whole = lists_[kind].Load(path_, kSections[kind]) && whole;
  if (!plat::fs::IsFile(path_)) return 1;
  std::string text;
  whole = whole && plat::fs::ReadFile(path_, text) && LinesReadWhole(text);
  // A file that does not read whole would lose what did not read at the
  // next save: it is kept aside first (the words read stay in use), or
  // else never written over.
  if (!whole) {
    keptFile_ = plat::fs::KeepAside(path_);
    // An empty name means the file could not be renamed, so Save refuses from now on. After a
    // successful rename Save writes a new file from the words that were read.
    fileHeld_ = keptFile_.empty();
  }
  return 1;
}

bool CSearchStringHistory::Save() const {
  if (fileHeld_) return false;
  bool ok = true;
  // The list is saved before ok is tested, so one failed section does not stop the others.
  for (const CSearchStringList& list : lists_) ok = list.Save() && ok;
  return ok;
}

// A 0 does not prove that nothing was stored: it also comes back when the word was recorded but
// pushed out the oldest one.
int CSearchStringHistory::AddString(int kind, std::string_view text) {
  if (kind < 0 || kind >= kSearchWordKinds || text.empty()) return 0;
  return lists_[kind].AddEntry(Now(), 1, text);
}

// Only the lists in memory are emptied; the file keeps the words until Save.
void CSearchStringHistory::ClearAll() {
  for (int kind = 0; kind < kSearchWordKinds; ++kind)
    if (kind != kImportWordKind) lists_[kind].Clear();
}

int CSearchStringHistory::GetCount(int kind) const {
  return kind >= 0 && kind < kSearchWordKinds ? lists_[kind].GetCount() : 0;
}

const tagSSEARCHSTRING* CSearchStringHistory::GetAt(int kind, int index) const {
  return kind >= 0 && kind < kSearchWordKinds ? lists_[kind].GetAt(index) : nullptr;
}

SearchWordChoice CSearchStringHistory::OrderForList(int kind, const tagSSEARCHSTRING* previous) const {
  SearchWordChoice choice;
  if (kind < 0 || kind >= kSearchWordKinds) return choice;
  const CSearchStringList& list = lists_[kind];
  auto before = [](const tagSSEARCHSTRING* a, const tagSSEARCHSTRING* b) {
    if (a->accessCount != b->accessCount) return a->accessCount > b->accessCount;
    return std::string_view(a->date) > std::string_view(b->date);
  };
  // An insertion sort: each entry goes before the first item it beats, so full ties keep list
  // order. Use counts 2, 5, 2 come out as 5 and then the two 2s, the more recent of them first.
  for (int i = 0; i < list.GetCount(); ++i) {
    const tagSSEARCHSTRING* entry = list.GetAt(i);
    auto at = choice.items.begin();
    while (at != choice.items.end() && !before(entry, *at)) ++at;
    choice.items.insert(at, entry);
  }
  const tagSSEARCHSTRING* newest = nullptr;
  for (std::size_t i = 0; i < choice.items.size(); ++i) {
    // The previous entry is compared by address and never read, so null simply matches nothing.
    if (choice.items[i] == previous) choice.selected = static_cast<int>(i);
    if (newest == nullptr || std::string_view(choice.items[i]->date) > std::string_view(newest->date))
      newest = choice.items[i];
  }
  if (choice.selected < 0)
    for (std::size_t i = 0; i < choice.items.size(); ++i)
      if (choice.items[i] == newest) choice.selected = static_cast<int>(i);
  return choice;
}
