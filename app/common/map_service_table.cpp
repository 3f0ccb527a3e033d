/*
 * Fills the application-resource half of the table from a line-based text and flags the packages
 * that are newer than the installed ones. LoadApInfo takes the text from the caller or from the
 * program folder, ParseApText sorts its lines by the tag blocks they stand in and stores them in
 * ap_, and CheckApVersion then compares ap_ with the registry. The comparison needs the parsed
 * hosts and versions, so it runs last and is skipped when parsing is refused.
 */
#include "app/common/map_service_table.h"

#include <cstring>

#include "app/common/registry_info.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// A "num=" above this is refused like a list that cannot be allocated.
constexpr std::uint32_t kMaxListRoom = 10000;

// substr clamps its length, so a line shorter than the prefix compares unequal and needs no length
// check.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Decimal: leading blanks skipped, reading stops at the first non-digit; an
// empty field reads 0.
std::uint32_t ReadNumber(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  std::uint32_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  return value;
}

// Field i (0-based) of a comma-separated list; empty when missing.
std::string_view Field(std::string_view list, int i) {
  // Each pass drops one field and its comma. For "3,12,Blue" field 1 is "12", and field 3 runs out
  // of commas and comes back empty, which ReadNumber turns into 0.
  for (; i > 0; --i) {
    const std::size_t comma = list.find(',');
    if (comma == std::string_view::npos) return {};
    list.remove_prefix(comma + 1);
  }
  return list.substr(0, list.find(','));
}

// The text of a line from position pos on; empty when the line is shorter.
std::string Rest(std::string_view line, std::size_t pos) {
  return pos < line.size() ? std::string(line.substr(pos)) : std::string();
}

// Progress through one list block during a single parse: roomMade stays false until a "num=" line
// is accepted, and index is the next slot to fill.
struct ListState {
  bool roomMade = false;
  std::size_t index = 0;
};

}  // namespace

CMapServiceTable::CMapServiceTable(const CRegistryInfo& registry) : registry_(registry) {}

int CMapServiceTable::LoadApInfo(const char* text, std::size_t length) {
  // Only the flags are reset here. Hosts, versions and lists of an earlier load stay until the new
  // text overwrites them.
  ap_.iconNewer = ap_.symbolNewer = ap_.sysLayerNewer = ap_.sysScaleNewer = ap_.skinNotInstalled = 0;
  std::string content;
  if (text != nullptr) {
    // The text ends at the first NUL or after length bytes, whichever comes first, so the buffer
    // need not be terminated. File content is cut at its first NUL in the same way below.
    content.assign(text, strnlen(text, length));
  } else {
    char folder[261];
    if (!GetModuleFolder(kProgramModuleName, folder, sizeof folder)) return 0;
    if (!plat::fs::ReadFile(plat::fs::Join(folder, "Ap.dat"), content)) return 0;
    content.resize(strnlen(content.c_str(), content.size()));
  }
  bool ok = true;
  ParseApText(content, ok);
  // After a refused list the flags are still 0, but the lines read before it have already been
  // stored in ap_.
  if (!ok) return 0;
  CheckApVersion();
  return 1;
}

// Makes one pass over the lines. ok must be true on entry and is set to false when a list is
// refused, which ends the loop after that line.
void CMapServiceTable::ParseApText(std::string_view text, bool& ok) {
  bool inAp = false, inIcon = false, inSkin = false, inSymbol = false, inSyslay = false, inSysscale = false;
  ListState skinState, syslayState, sysscaleState;
  const struct {
    const char* open;
    const char* close;
    bool* on;
  } kBlocks[] = {{"<ap>", "</ap>", &inAp},         {"<icon>", "</icon>", &inIcon},
                 {"<skin>", "</skin>", &inSkin},   {"<symbol>", "</symbol>", &inSymbol},
                 {"<syslay>", "</syslay>", &inSyslay}, {"<sysscale>", "</sysscale>", &inSysscale}};

  // "num=" of a list block: room for n numbers, all 0.
  auto makeRoom = [&](std::string_view line, std::vector<std::uint32_t>& numbers, ListState& state) {
    // Callers have already matched "num=", so the line has the four characters that substr(4)
    // needs.
    const std::uint32_t n = ReadNumber(line.substr(4));
    if (n > kMaxListRoom) return false;
    numbers.assign(n, 0);
    // A repeated "num=" starts the list again from its first slot.
    state = {true, 0};
    return true;
  };
  auto readPackage = [](std::string_view line, ApPackage& p) {
    if (StartsWith(line, "host=")) p.host = Rest(line, 5);
    if (StartsWith(line, "cgi=")) p.cgi = Rest(line, 4);
    if (StartsWith(line, "ver=")) {
      p.number = ReadNumber(Field(line.substr(4), 0));
      p.version = ReadNumber(Field(line.substr(4), 1));
    }
  };
  auto readList = [&](std::string_view line, ApListPackage& p, ListState& state) {
    if (StartsWith(line, "host=")) p.host = Rest(line, 5);
    if (StartsWith(line, "cgi=")) p.cgi = Rest(line, 4);
    if (StartsWith(line, "num=")) {
      if (!makeRoom(line, p.numbers, state)) return false;
      p.count = 0;
    }
    // "ver=" lines before "num=" or beyond its room are ignored: "num=2" followed by three of them
    // keeps the first two.
    if (StartsWith(line, "ver=") && state.roomMade && state.index < p.numbers.size()) {
      p.numbers[state.index++] = ReadNumber(Field(line.substr(4), 0));
      p.version = ReadNumber(Field(line.substr(4), 1));
      ++p.count;
    }
    return true;
  };

  std::size_t pos = 0;
  while (ok && pos < text.size()) {
    // Skipping a whole run of line ends handles both CR LF and LF files and drops blank lines.
    pos = text.find_first_not_of("\r\n", pos);
    if (pos == std::string_view::npos) break;
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    // The switches are set before the keys are read, so a line holding an opening tag already
    // belongs to its block and one holding the closing tag no longer does. Each block has its own
    // switch, so blocks may overlap.
    for (const auto& block : kBlocks) {
      if (Contains(line, block.open)) *block.on = true;
      if (Contains(line, block.close)) *block.on = false;
    }
    if (inAp) {  // keys anywhere in the line, values at fixed places from its start
      if (Contains(line, "host=")) ap_.ap.host = Rest(line, 5);
      if (Contains(line, "cgi=")) ap_.ap.cgi = Rest(line, 4);
      if (Contains(line, "ver=")) ap_.ap.version = ReadNumber(Field(line.substr(4), 0));
    }
    if (inSkin) {
      ApSkinPackage& skin = ap_.skin;
      if (StartsWith(line, "host=")) skin.host = Rest(line, 5);
      if (StartsWith(line, "cgi=")) skin.cgi = Rest(line, 4);
      if (StartsWith(line, "num=")) {
        if (!makeRoom(line, skin.numbers, skinState)) ok = false;
        // Sized from numbers and not from the line, so both lists stay equally long even when the
        // room was refused; CheckApVersion indexes them together.
        skin.versions.assign(skin.numbers.size(), 0);
        skin.count = static_cast<std::uint32_t>(skin.numbers.size());
        skin.names.clear();  // the names stay in step with the numbers
      }
      if (StartsWith(line, "ver=") && skinState.roomMade && skinState.index < skin.numbers.size()) {
        const std::string_view list = line.substr(4);
        skin.numbers[skinState.index] = ReadNumber(Field(list, 0));
        skin.versions[skinState.index] = ReadNumber(Field(list, 1));
        const std::string_view name = Field(list, 2);
        // A "ver=" line without a third field, such as "ver=4,7", gets a placeholder so that the
        // names keep the positions of the numbers.
        skin.names.push_back(name.empty() ? std::string("スキン（名称不明）"_sj) : std::string(name));
        ++skinState.index;
      }
    }
    if (inIcon) readPackage(line, ap_.icon);
    if (inSymbol) readPackage(line, ap_.symbol);
    if (inSyslay && !readList(line, ap_.syslay, syslayState)) ok = false;
    if (inSysscale && !readList(line, ap_.sysscale, sysscaleState)) ok = false;
  }
}

// A package counts as newer only if the text gave it a host and its version is strictly greater:
// installed 5 against offered 6 sets the flag, 6 against 6 does not.
void CMapServiceTable::CheckApVersion() {
  const RegistryValues& installed = registry_.Values();
  auto older = [](int installedVersion, std::uint32_t offered) {
    return static_cast<std::uint32_t>(installedVersion) < offered;
  };
  if (!ap_.icon.host.empty() && older(installed.iconVer, ap_.icon.version)) ap_.iconNewer = 1;
  if (!ap_.symbol.host.empty() && older(installed.symbolVer, ap_.symbol.version)) ap_.symbolNewer = 1;
  if (!ap_.syslay.host.empty() && older(installed.sysLayerVer, ap_.syslay.version)) ap_.sysLayerNewer = 1;
  if (!ap_.sysscale.host.empty() && older(installed.sysScaleVer, ap_.sysscale.version)) ap_.sysScaleNewer = 1;

  ApSkinPackage& skin = ap_.skin;
  if (skin.count == 0) return;
  // Raised first and withdrawn only if the loop finds each listed skin in the registry; one
  // missing skin is enough to keep it.
  ap_.skinNotInstalled = 1;
  bool allInstalled = true;
  for (std::size_t i = 0; i < skin.numbers.size(); ++i) {
    // A skin package is installed when the machine key holds "skin<version>".
    if (registry_.HasMachineValue("skin" + std::to_string(skin.versions[i]))) {
      // Zeroing marks the slot as installed while the others keep their positions, so names still
      // lines up by index.
      skin.numbers[i] = 0;
      skin.versions[i] = 0;
    } else {
      allInstalled = false;
    }
  }
  if (allInstalled) ap_.skinNotInstalled = 0;
}

void CMapServiceTable::FreeApInfo() {
  // Swapping with an empty temporary gives the memory back, which clear() would not do. Hosts,
  // versions of the list packages and skin names remain, and a second call changes nothing.
  for (std::vector<std::uint32_t>* list : {&ap_.skin.numbers, &ap_.skin.versions, &ap_.syslay.numbers,
                                           &ap_.sysscale.numbers})
    std::vector<std::uint32_t>().swap(*list);
  ap_.skin.count = ap_.syslay.count = ap_.sysscale.count = 0;
}
