// The skin list and the link file of CAppIniInfo.
#include <algorithm>

#include "app/common/app_ini_info.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

// The sign is tested before the cast, since a negative n would become a huge unsigned index. The
// pointer refers into the list itself, so it holds only until that list is refilled.
const std::string* Entry(const std::vector<std::string>& list, int n) {
  return (n >= 0 && static_cast<std::size_t>(n) < list.size()) ? &list[n] : nullptr;
}

std::string_view TrimBlanks(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\v\f";
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The text without any half-width or full-width space.
std::string RemoveSpaces(std::string_view s) {
  std::string out;
  for (std::size_t pos = 0; pos < s.size();) {
    // Stepping by whole characters matters: a two-byte character ending in 0x81 and followed by
    // "@" (0x40) would look like a full-width space to a plain byte search.
    const std::size_t length = plat::text::CharLength(s, pos);
    const std::string_view ch = s.substr(pos, length);
    if (ch != " " && ch != "\x81\x40") out.append(ch);
    pos += length;
  }
  return out;
}

// Where the values of the current section go; a null valid marks a section whose lines are
// skipped.
struct LinkSection {
  int* valid = nullptr;
  std::string* url = nullptr;
};

}  // namespace

int CAppIniInfo::ReadSkinList() {
  std::vector<plat::fs::DirEntry> entries, more;
  bool listed = false;
  for (const std::string* folder : {&skinFolder_, &userSkinFolder_}) {
    if (folder->empty() || !plat::fs::ListDirectory(*folder, more)) continue;
    listed = true;
    entries.insert(entries.end(), more.begin(), more.end());
  }
  if (!listed) return 0;
  skins_.clear();
  for (const plat::fs::DirEntry& entry : entries)
    if (entry.held && entry.isDirectory && !entry.name.empty() && entry.name[0] != '.') skins_.push_back(entry.name);
  std::sort(skins_.begin(), skins_.end());  // the system lists them in no fixed order
  // unique drops only neighbouring equals, so it relies on the sort; a skin present in both
  // folders is then counted once.
  skins_.erase(std::unique(skins_.begin(), skins_.end()), skins_.end());
  return static_cast<int>(skins_.size());
}

const std::string* CAppIniInfo::GetSkinName(int n) const { return Entry(skins_, n); }
const std::string* CAppIniInfo::GetLayerFile(int n) const { return Entry(values_.layers, n); }
const std::string* CAppIniInfo::GetBandName(int n) const { return Entry(values_.bands, n); }

// Lines are separated by CR, LF or both; a line starting with ";" is a
// comment; sections [buy], [pass] and [member] (exact spelling) hold
// "valid=0|1" and "URL=<address>" lines, in which every half-width and
// full-width space is removed first.
bool CAppIniInfo::ReadBuyUrlFile() {
  std::string content;
  const std::string path = plat::fs::RootFolder(plat::fs::Root::Windows) + "BUYURL.dat";
  if (!plat::fs::ReadFile(path, content) || content.empty()) {
    values_.homePage.clear();
    return false;
  }
  // The member values are held back until the whole file is read, because "valid" and "URL" may
  // come in either order.
  int memberValid = 0;
  std::string memberURL;
  bool memberHasURL = false;
  LinkSection section;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    const std::string_view raw = std::string_view(content).substr(pos, end - pos);
    // After CR LF this stops at the LF, which gives an empty line that the next test skips.
    pos = end + 1;
    if (raw.empty() || raw[0] == ';') continue;
    const std::string_view line = TrimBlanks(raw);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      // Resetting first keeps the lines of an unknown section from landing in the section before
      // it.
      section = {};
      if (line == "[buy]") section = {&values_.buyValid, &values_.buyURL};
      if (line == "[pass]") section = {&values_.passValid, &values_.passURL};
      if (line == "[member]") section = {&memberValid, &memberURL};
      continue;
    }
    if (section.valid == nullptr) continue;
    if (line.substr(0, 5) == "valid") {
      const std::string s = RemoveSpaces(line);
      // "valid = 1" shrinks to the seven characters "valid=1" and is taken; "valid=10" has eight
      // and leaves the value as it was.
      if (s.size() == 7 && s.compare(0, 6, "valid=") == 0 && (s[6] == '0' || s[6] == '1')) *section.valid = s[6] - '0';
    } else if (line.substr(0, 3) == "URL") {
      const std::string s = RemoveSpaces(line);
      if (s.size() >= 5 && s[3] == '=') {
        *section.url = s.substr(4);
        if (section.url == &memberURL) memberHasURL = true;
      }
    }
  }
  // The home page that Load took from the ini file survives only when [member] is valid and gives
  // no URL. Load writes the same field, so running it after this function would undo the result.
  if (memberHasURL) values_.homePage = memberURL;
  if (memberValid != 1) values_.homePage.clear();
  return true;
}
