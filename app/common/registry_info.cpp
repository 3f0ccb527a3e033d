/*
 * Loads the program's settings from the machine and user registry keys into one RegistryValues,
 * driven by tables that tie a value name to a member, a default and a rule. The constructor lays
 * down the defaults; Read() then overwrites only what it finds, machine key first and user key
 * second, so a user value wins where both tables name the same member. Values that do not fit a
 * table row are handled one by one in Read(). The setters near the end change memory only and
 * raise changed_, which Save() checks before it writes those values.
 */
#include "app/common/registry_info.h"

#include <cstdint>

#include "app/common/folder_util.h"
#include "app/common/registry_io.h"
#include "platform/fs/fs.h"

using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

constexpr std::size_t kTextBuffer = 260;
constexpr std::size_t kHomeNameBuffer = 255;

// How ReadDwords turns a stored number into the member's value. An absent value is no case here:
// the member then keeps what it held.
enum class Rule {
  Plain,      // the stored number
  ZeroUnset,  // a stored 0 reads as -1
  Range,      // kept within min..max, else -1
  ZeroOrOne,  // only 0 or 1 are taken; other numbers leave the default
};

// Ties a value name to the member it fills. min and max are inclusive and count only under
// Rule::Range; the other rows leave them 0.
struct DwordSpec {
  const char* name;
  int RegistryValues::*member;
  int defaultValue;
  Rule rule;
  int min, max;
};

// buffer is the size limit handed to ReadRegString. Without nonEmptyOnly an empty stored text is
// taken as it is, so an emptied CacheSize replaces the default "30".
struct TextSpec {
  const char* name;
  std::string RegistryValues::*member;
  const char* defaultValue;
  std::size_t buffer;
  bool nonEmptyOnly;  // an empty stored text leaves the value as it was
};

using V = RegistryValues;

// BandIndex also has a row in kUserDwords. Read() applies this table first, so the machine number
// lasts only when the user key has none.
constexpr DwordSpec kMachineDwords[] = {
    {"SecureFlag", &V::secureFlag, -1, Rule::ZeroOrOne, 0, 0},
    {"SysLayerVer", &V::sysLayerVer, 550, Rule::Plain, 0, 0},
    {"SysScaleVer", &V::sysScaleVer, 550, Rule::Plain, 0, 0},
    {"IconVer", &V::iconVer, 550, Rule::Plain, 0, 0},
    {"SymbolVer", &V::symbolVer, 550, Rule::Plain, 0, 0},
    {"BandIndex", &V::bandIndex, 0, Rule::Plain, 0, 0},  // the user value replaces it
};

constexpr TextSpec kMachineTexts[] = {
    {"Auth_Server", &V::authServer, kDefaultAuthServer, kTextBuffer, true},
    {"Auth_SecureServer", &V::authSecureServer, kDefaultAuthSecureServer, kTextBuffer, true},
    {"Env_Server", &V::envServer, kDefaultEnvServer, kTextBuffer, true},
};

// SettingFlag, GroupBoxDlgPos and CachePath have rules of their own (Read).
constexpr DwordSpec kUserDwords[] = {
    {"SearchArea", &V::searchArea, 0, Rule::Plain, 0, 0},
    {"SearchRouteFlag", &V::searchRouteFlag, 90727, Rule::Plain, 0, 0},
    {"SearchRouteSpeed", &V::searchRouteSpeed, 60, Rule::Plain, 0, 0},
    {"SearchRouteCrossMeter", &V::searchRouteCrossMeter, 300, Rule::Plain, 0, 0},
    {"SearchRouteJCTMeter", &V::searchRouteJCTMeter, 300, Rule::Plain, 0, 0},
    {"SearchPRouteSpeed", &V::searchPRouteSpeed, 3, Rule::Plain, 0, 0},
    {"RouteDLFlag", &V::routeDLFlag, 6, Rule::Plain, 0, 0},
    {"MeasureFlag", &V::measureFlag, 7, Rule::Plain, 0, 0},
    {"MeasureSpeed", &V::measureSpeed, 30, Rule::Plain, 0, 0},
    {"LayerIndex", &V::layerIndex, 0, Rule::Plain, 0, 0},
    {"BandIndex", &V::bandIndex, 0, Rule::Plain, 0, 0},
    {"ToolBarX", &V::toolBarX, 0, Rule::Plain, 0, 0},
    {"ToolBarY", &V::toolBarY, 0, Rule::Plain, 0, 0},
    {"IconDlgX", &V::iconDlgX, 0, Rule::Plain, 0, 0},
    {"IconDlgY", &V::iconDlgY, 0, Rule::Plain, 0, 0},
    {"VICSDateDlgX", &V::vicsDateDlgX, -1, Rule::Plain, 0, 0},
    {"VICSDateDlgY", &V::vicsDateDlgY, -1, Rule::Plain, 0, 0},
    {"VICSInfoX", &V::vicsInfoX, -1, Rule::Plain, 0, 0},
    {"VICSInfoY", &V::vicsInfoY, -1, Rule::Plain, 0, 0},
    {"ContentsBarX", &V::contentsBarX, 0, Rule::Plain, 0, 0},
    {"ContentsBarY", &V::contentsBarY, 0, Rule::Plain, 0, 0},
    {"SpaDlgX", &V::spaDlgX, 0, Rule::Plain, 0, 0},
    {"SpaDlgY", &V::spaDlgY, 0, Rule::Plain, 0, 0},
    {"Longitude", &V::longitude, 0, Rule::ZeroUnset, 0, 0},
    {"Latitude", &V::latitude, 0, Rule::ZeroUnset, 0, 0},
    {"HomeLon", &V::homeLon, -1, Rule::Range, 374400000, 604800000},  // 104 to 168 degrees
    {"HomeLat", &V::homeLat, -1, Rule::Range, 43200000, 198000000},   // 12 to 55 degrees
    {"MapScale", &V::mapScale, 0, Rule::ZeroUnset, 0, 0},
    {"ClientVersion", &V::clientVersion, 614, Rule::Plain, 0, 0},
    {"MaxMyBox", &V::maxMyBox, 100, Rule::Plain, 0, 0},
    {"MaxMyFolder", &V::maxMyFolder, 100, Rule::Plain, 0, 0},
    {"MaxGroupBox", &V::maxGroupBox, 5, Rule::Plain, 0, 0},
    {"MaxGroupBoxMember", &V::maxGroupBoxMember, 20, Rule::Plain, 0, 0},
    {"MaxGroupBoxObject", &V::maxGroupBoxObject, 100, Rule::Plain, 0, 0},
    {"HTMLDetailPosX", &V::htmlDetailPosX, kUnsetDetailPos, Rule::Plain, 0, 0},
    {"HTMLDetailPosY", &V::htmlDetailPosY, kUnsetDetailPos, Rule::Plain, 0, 0},
    {"HTMLDetailSizeX", &V::htmlDetailSizeX, -1, Rule::Plain, 0, 0},
    {"HTMLDetailSizeY", &V::htmlDetailSizeY, -1, Rule::Plain, 0, 0},
    {"BootupFlag", &V::bootupFlag, 0, Rule::Plain, 0, 0},
    {"PrintLayerIndex", &V::printLayerIndex, -1, Rule::Plain, 0, 0},
};

// The writers use these same value names as literals; a name changed on one side only would be
// saved but no longer read back.
constexpr TextSpec kUserTexts[] = {
    {"SkinName", &V::skinName, "", kTextBuffer, true},
    {"RouteDLDir", &V::routeDLDir, "", kTextBuffer, false},
    {"HomeName", &V::homeName, "", kHomeNameBuffer, false},
    {"CacheSize", &V::cacheSize, "30", kTextBuffer, false},
    {"ReadNewsTime", &V::readNewsTime, "", kTextBuffer, true},
    {"ProxyUserName", &V::proxyUserName, "", kTextBuffer, false},
    {"ProxyUserPasswd", &V::proxyUserPasswd, "", kTextBuffer, false},
    {"ToolTip", &V::toolTip, "", kTextBuffer, true},
    {"DodeZeze_HP", &V::dodeZezeHP, "", kTextBuffer, true},
    {"StartURL", &V::startURL, "", kTextBuffer, true},
    {"PreviewExtraKey", &V::previewExtraKey, "", kTextBuffer, true},
    {"PreviewExtraTitle", &V::previewExtraTitle, "", kTextBuffer, true},
    {"SupportURL", &V::supportURL, "", kTextBuffer, true},
    {"DLPexpURL", &V::dlpExpURL, "", kTextBuffer, true},
};

// Has the bits 0x1, 0x2, 0x4 and 0x8000 set, the same four that DeriveSettingFlag may clear. It
// stays in force when the user key cannot be opened.
constexpr int kDefaultSettingFlag = 0x8007;

void ReadDwords(const RegKey& key, const DwordSpec* specs, std::size_t count, RegistryValues& values) {
  for (std::size_t i = 0; i < count; ++i) {
    const DwordSpec& spec = specs[i];
    int stored = 0;
    if (!ReadRegDword(key, spec.name, stored)) continue;
    int& member = values.*spec.member;
    switch (spec.rule) {
      case Rule::Plain: member = stored; break;
      case Rule::ZeroUnset: member = stored == 0 ? -1 : stored; break;
      // Outside the limits the result is -1, not the nearest limit. HomeLon counts 3600000 units
      // to the degree, so 104 degrees is 374400000, and a stored 374399999 reads as -1.
      case Rule::Range: member = (stored >= spec.min && stored <= spec.max) ? stored : -1; break;
      case Rule::ZeroOrOne:
        // A stored 2 is passed over: secureFlag then stays at its default -1, which tells "not
        // set" from 0 and 1.
        if (stored == 0 || stored == 1) member = stored;
        break;
    }
  }
}

void ReadTexts(const RegKey& key, const TextSpec* specs, std::size_t count, RegistryValues& values) {
  for (std::size_t i = 0; i < count; ++i) {
    // A new string for every row: the member is replaced only after the read has succeeded and the
    // empty test has passed.
    std::string text;
    if (!ReadRegString(key, specs[i].name, specs[i].buffer, text)) continue;
    if (specs[i].nonEmptyOnly && text.empty()) continue;
    values.*specs[i].member = std::move(text);
  }
}

// SettingFlag when the user value is absent: derived from the switches of
// older versions.
int DeriveSettingFlag(const RegKey& key) {
  // Starts with all four switches on, so an old value that is absent counts as on.
  int flag = kDefaultSettingFlag;
  const struct {
    const char* name;
    int bit;
  } kOld[] = {{"CenterFlag", 0x1}, {"ScaleFlag", 0x2}, {"PosFlag", 0x4}, {"ToolBarFlag", 0x8000}};
  for (const auto& old : kOld) {
    int value = 0;
    // Only a stored 0 clears its bit; any other number leaves it set.
    if (ReadRegDword(key, old.name, value) && value == 0) flag &= ~old.bit;
  }
  // The bits 0x18 are added whatever the old switches say. With CenterFlag stored as 0 and the
  // others absent: 0x8007 becomes 0x8006, then 0x801E.
  return flag | 0x18;
}

}  // namespace

// Going through the tables keeps the defaults in one place; a member without a row gets its
// default here, like settingFlag, or from RegistryValues itself.
CRegistryInfo::CRegistryInfo() {
  for (const DwordSpec& spec : kMachineDwords) values_.*spec.member = spec.defaultValue;
  for (const DwordSpec& spec : kUserDwords) values_.*spec.member = spec.defaultValue;
  for (const TextSpec& spec : kMachineTexts) values_.*spec.member = spec.defaultValue;
  for (const TextSpec& spec : kUserTexts) values_.*spec.member = spec.defaultValue;
  values_.settingFlag = kDefaultSettingFlag;
}

int CRegistryInfo::Read() {
  std::optional<RegKey> machine = OpenProgramKey(Hive::LocalMachine);
  if (!machine) return 0;
  int result = 1;
  std::string install;
  if (ReadRegString(*machine, "InstallPath", kTextBuffer, install)) {
    // The empty test must come first, as back() on an empty string is undefined. Either slash
    // counts as an ending.
    if (install.empty() || (install.back() != '\\' && install.back() != '/')) install += '\\';
    values_.installPath = install;
  } else {
    // A missing InstallPath only lowers the result; the remaining values are still read.
    result = 0;
  }
  ReadDwords(*machine, kMachineDwords, std::size(kMachineDwords), values_);
  ReadTexts(*machine, kMachineTexts, std::size(kMachineTexts), values_);

  std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser);
  // A user key that cannot be opened is no failure: the user settings keep their defaults and the
  // result is that of the machine part.
  if (!user) return result;
  ReadDwords(*user, kUserDwords, std::size(kUserDwords), values_);
  ReadTexts(*user, kUserTexts, std::size(kUserTexts), values_);
  int flag = 0;
  values_.settingFlag = ReadRegDword(*user, "SettingFlag", flag) ? flag : DeriveSettingFlag(*user);
  int groupPos = 0;
  if (ReadRegDword(*user, "GroupBoxDlgPos", groupPos)) {
    // The low half is x and the high half is y. The cast to 16 bits brings the sign back:
    // 0x0014FFFB gives x = -5 and y = 20.
    values_.groupBoxDlgX = static_cast<std::int16_t>(groupPos & 0xFFFF);
    values_.groupBoxDlgY = static_cast<std::int16_t>((static_cast<unsigned>(groupPos) >> 16) & 0xFFFF);
  }
  // Only an absent CachePath falls back to the user data folder.
  if (!ReadRegString(*user, "CachePath", kTextBuffer, values_.cachePath)) {
    char folder[kTextBuffer + 1];
    GetUserDataFolder(folder, sizeof folder);
    values_.cachePath = folder;
  }
  return result;
}

std::string CRegistryInfo::GetProgramFolder() const { return plat::fs::RootFolder(plat::fs::Root::Program); }

std::string CRegistryInfo::GetInstallFolder() const {
  const std::string program = GetProgramFolder();
  // Cuts the closing slash first, so that DirName drops the last folder name: "C:/A/B/" is cut to
  // "C:/A/B" and yields "C:/A/". The view points into program, which must therefore be a named
  // local.
  return plat::fs::WithSlash(plat::fs::DirName(std::string_view(program).substr(0, program.size() - 1)));
}

// The size is held as decimal text, the form in which CacheSize is stored and read.
void CRegistryInfo::SetCacheSize(int megabytes) {
  values_.cacheSize = std::to_string(megabytes);
  changed_ = true;
}
void CRegistryInfo::SetCachePath(std::string_view path) {
  values_.cachePath = path;
  changed_ = true;
}
// The four package versions belong to the machine key, so whether Save() can store them depends on
// the account's rights there.
void CRegistryInfo::SetSysLayerVer(int version) {
  values_.sysLayerVer = version;
  changed_ = true;
}
void CRegistryInfo::SetSysScaleVer(int version) {
  values_.sysScaleVer = version;
  changed_ = true;
}
void CRegistryInfo::SetIconVer(int version) {
  values_.iconVer = version;
  changed_ = true;
}
void CRegistryInfo::SetSymbolVer(int version) {
  values_.symbolVer = version;
  changed_ = true;
}

// Tests only that the value exists, whatever its content; a machine key that cannot be opened
// gives 0. The key is opened on every call, so the answer does not depend on Read().
int CRegistryInfo::HasMachineValue(std::string_view name) const {
  std::optional<RegKey> machine = OpenProgramKey(Hive::LocalMachine);
  plat::reg::RegValue value;
  return machine && machine->QueryValue(name, value) ? 1 : 0;
}
