/*
 * Fills values_ from the program ini file, falling back to a default for each key that is absent.
 * Load stores the ini path first, because ReadLists and ReadImportAndExport take it from iniPath_
 * instead of a parameter. The layer and band lists are read from the ini file and then replaced as
 * a whole by a side file, if there is one. Load also stores the skin folder and the home page,
 * which ReadSkinList and ReadBuyUrlFile work on later, so it has to run before them.
 */
#include "app/common/app_ini_info.h"

#include <string>

#include "app/common/ini_values.h"
#include "app/common/setting_texts.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"

namespace {

constexpr std::uint32_t kPathBuffer = 260;
constexpr std::uint32_t kLinkBuffer = 256;  // car-navigation link names and addresses
// A list longer than this is cut to it (a count from the file must not make
// the reader allocate or read without bound).
constexpr int kMaxListEntries = 1024;

// countKey entries "<entryPrefix>1" ... of section; a missing entry is empty.
void ReadList(std::string_view path, const char* section, const char* countKey, const char* entryPrefix,
              std::vector<std::string>& list, int& count) {
  // The count is settled before the list is built, so a count of 5000 is stored as 1024 and only
  // that many entries are read.
  count = ParseDecimal(ReadIniText(section, countKey, path, 261, "0"));
  if (count > kMaxListEntries) count = kMaxListEntries;
  list.clear();
  // Keys are numbered from 1 but stored from 0, so "LayerFile1" becomes entry 0. A missing entry
  // is still pushed as an empty text, which keeps the later ones at their own positions.
  for (int i = 1; i <= count; ++i) {
    const std::string key = entryPrefix + std::to_string(i);
    list.push_back(ReadIniText(section, key.c_str(), path));
  }
}

// A side file: the per-user overlay's copy first, else the one in folder.
std::string SideFile(std::string_view folder, std::string_view name) {
  // The overlay path is the root folder's text with the name put straight behind it, whereas the
  // other folder goes through Join.
  const std::string overlay = plat::fs::RootFolder(plat::fs::Root::Overlay) + std::string(name);
  if (plat::fs::IsFile(overlay)) return overlay;
  return plat::fs::Join(folder, name);
}

// A limit of [IMPORT]: an absent, empty, zero or non-numeric value gives 10000.
int ImportLimit(std::string_view path, const char* key) {
  const int value = ParseDecimal(ReadIniText("IMPORT", key, path));
  return value == 0 ? 10000 : value;
}

}  // namespace

int CAppIniInfo::Load(std::string_view iniPath, std::string_view skinFolder) {
  messages_.clear();
  // A missing file only leaves a message; reading goes on, so that each value gets its default and
  // nothing from an earlier load remains in it.
  if (!plat::fs::IsFile(iniPath)) messages_.push_back(std::string(iniPath) + std::string(kLoadFailedSuffix));
  iniPath_ = iniPath.substr(0, plat::text::SafeCutLength(iniPath, kPathBuffer));
  skinFolder_ = skinFolder.substr(0, plat::text::SafeCutLength(skinFolder, kPathBuffer));
  // This view points into iniPath_, which must therefore not be changed while the reads below use
  // it.
  const std::string_view p = iniPath_;

  values_.homePage = ReadIniText("COMPANY", "HomePage", p);
  values_.toolTip = ReadIniText("COMPANY", "ToolTip", p);
  values_.dodeZezeHP = ReadIniText("LINKURL", "DodeZeze_HP", p);
  values_.versionText = ReadIniText("VERSION", "ver", p, 261, "?.?.?");
  if (std::string display = ReadIniText("VERSION", "DispVersion", p); !display.empty())
    values_.versionText = std::move(display);
  ReadLists();

  values_.previewSizeX = ReadIniInt("PREVIEW", "SizeX", p, 0);
  values_.previewSizeY = ReadIniInt("PREVIEW", "SizeY", p, 0);
  values_.previewExtraKey = ReadIniText("PREVIEW", "ExtraKey", p);
  values_.previewExtraTitle = ReadIniText("PREVIEW", "ExtraTitle", p);
  ReadImportAndExport();

  values_.defaultSkin = ReadIniText("DEFAULT", "skin", p, kPathBuffer, "Cool Black");
  const std::string toolBar = ReadIniText("DEFAULT", "ToolBar", p);
  const std::size_t comma = toolBar.find(',');
  // Without a comma, substr takes the whole text as x and y becomes 0: "10,20" gives 10 and 20,
  // "10" gives 10 and 0.
  values_.toolBarX = ParseDecimal(std::string_view(toolBar).substr(0, comma));
  values_.toolBarY = comma == std::string::npos ? 0 : ParseDecimal(std::string_view(toolBar).substr(comma + 1));

  values_.startURL = ReadIniText("STARTUP", "URL", p);
  values_.supportURL = ReadIniText("LINKURL", "SupportURL", p);
  values_.dlpExpURL = ReadIniText("LINKURL", "DLPexpURL", p);
  values_.firstBootupURL = ReadIniText("LINKURL", "1stBootupURL", p);
  values_.button1 = ReadIniText("BUTTONADDON", "Button1", p);
  values_.button2 = ReadIniText("BUTTONADDON", "Button2", p);
  values_.onlineHelpURL = ReadIniText("LINKURL", "OnlineHelpURL", p);
  values_.context = ReadIniInt("EDIT", "context", p, 1);
  values_.dradrop = ReadIniInt("EDIT", "dradrop", p, 1);
  values_.dodezezeTab = ReadIniInt("SEARCHTAB", "dodezeze", p, 1);
  values_.historyTab = ReadIniInt("SEARCHTAB", "history", p, 1);
  values_.bpAutoRun = ReadIniText("STARTUP", "BPAutoRun", p);
  values_.pedestrianFlag = ReadIniInt("PEDESTRIAN", "PedestrianFlag", p, 0);
  return 1;
}

void CAppIniInfo::ReadLists() {
  // The ini file's own lists come first, so that they remain in place when a side file does not
  // exist.
  ReadList(iniPath_, "LAYER", "LayerIniNum", "LayerFile", values_.layers, values_.layerCount);
  ReadList(iniPath_, "CONNECTIONBAND", "BandNum", "Band", values_.bands, values_.bandCount);
  const std::string_view folder = plat::fs::DirName(iniPath_);
  ReadLayerNameFile(SideFile(folder, "LayerName.inf"));
  ReadScaleNameFile(SideFile(folder, "ScaleName.inf"));
}

bool CAppIniInfo::ReadLayerNameFile(std::string_view path) {
  if (!plat::fs::IsFile(path)) return false;
  // The old list is replaced, not extended: a side file that exists but lacks the count key gives
  // count 0 and an empty list.
  ReadList(path, "LAYER", "LayerIniNum", "LayerFile", values_.layers, values_.layerCount);
  return true;
}

bool CAppIniInfo::ReadScaleNameFile(std::string_view path) {
  if (!plat::fs::IsFile(path)) return false;
  ReadList(path, "CONNECTIONBAND", "BandNum", "Band", values_.bands, values_.bandCount);
  return true;
}

void CAppIniInfo::ReadImportAndExport() {
  const std::string_view p = iniPath_;
  values_.importFolderSetting = ReadIniText("IMPORT", "Folder", p);
  const std::string& folder = values_.importFolderSetting;
  values_.importFolder.clear();
  // Only the first character is tested, so a relative folder name that starts with "0" also counts
  // as switched off.
  if (!folder.empty() && folder[0] != '0') {
    // A drive or network path, or an absolute path of this system, is taken
    // as it is; anything else lies in the program folder.
    const bool absolute = folder.find(':') != std::string::npos || folder.rfind("\\\\", 0) == 0 || folder[0] == '/';
    // "C:\Import" holds a colon and is kept as written, while "Import" is appended to the program
    // folder. The cut goes through SafeCutLength because a CP932 character may take two bytes.
    values_.importFolder = absolute ? folder.substr(0, plat::text::SafeCutLength(folder, kPathBuffer - 1))
                                    : plat::fs::RootFolder(plat::fs::Root::Program) + folder;
  }
  values_.importMaxCount = ImportLimit(p, "MaxCount");
  values_.importFileMaxCount = ImportLimit(p, "FileMaxCount");
  values_.importLogOutput = ReadIniInt("IMPORT", "LogOutput", p, 0) > 0 ? 1 : 0;

  const struct {
    const char* key;
    unsigned flag;
  } kSwitches[] = {{"csv", kExportCsv},   {"qpo", kExportQpo},       {"g-xml", kExportGXml},
                   {"poix", kExportPoix}, {"jpeg", kExportJpeg},     {"mspoix", kExportMsPoix},
                   {"memstickpoix", kExportMemStickPoix}};
  unsigned flags = 0;
  for (const auto& s : kSwitches)
    if (ReadIniInt("EXPORT", s.key, p, 0) > 0) flags |= s.flag;
  // Coordinate and Unit each set one of two bits, so a reader can tell "off" from "not loaded".
  // With no [EXPORT] keys the result is 0x1100; with csv=1 and Unit=0 it is 0x2101.
  flags |= ReadIniInt("EXPORT", "Coordinate", p, 1) >= 1 ? kExportCoordinate : kExportCoordinateOff;
  flags |= ReadIniInt("EXPORT", "Unit", p, 1) >= 1 ? kExportUnit : kExportUnitOff;
  values_.exportFlags = flags;
  values_.internaviName = ReadIniText("EXPORT", "internavi_name", p, kLinkBuffer);
  values_.internaviAddress = ReadIniText("EXPORT", "internavi_address", p, kLinkBuffer);
  values_.carwingsName = ReadIniText("EXPORT", "carwings_name", p, kLinkBuffer);
  values_.carwingsAddress = ReadIniText("EXPORT", "carwings_address", p, kLinkBuffer);
}

const std::string* CAppIniInfo::GetImportFolder() const {
  // An empty setting is not the same as "0": it gives a pointer to an empty text.
  // ClearImportFolder stores "0" so that this test returns nullptr from then on.
  if (!values_.importFolderSetting.empty() && values_.importFolderSetting[0] == '0') return nullptr;
  return &values_.importFolder;
}
