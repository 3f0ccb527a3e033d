// The writers of the registry settings store, one per group of values.
#include <cstdint>
#include <string>

#include "app/common/registry_info.h"
#include "app/common/registry_io.h"

using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

// Opened anew by each writer and closed when the returned object goes out of scope; empty when the
// key cannot be opened.
std::optional<RegKey> UserKey() { return OpenProgramKey(Hive::CurrentUser); }

// Writes two numbers; true when both were written.
bool WritePair(std::string_view xName, int x, std::string_view yName, int y) {
  // Declared before the key, so it is destroyed after it, once both values have been written.
  plat::reg::WriteBatch batch;  // one write for the group
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  // Both writes run before the results are joined; a failed x must not keep y from being written.
  const bool xOk = WriteRegDword(*key, xName, x);
  const bool yOk = WriteRegDword(*key, yName, y);
  return xOk && yOk;
}

// Reports failure both for a key that cannot be opened and for a refused write. Memory is the
// caller's business.
bool WriteOne(std::string_view name, int value) {
  std::optional<RegKey> key = UserKey();
  return key && WriteRegDword(*key, name, value);
}

}  // namespace

void CRegistryInfo::Save() {
  plat::reg::WriteBatch batch;  // one write for the group
  if (std::optional<RegKey> user = UserKey()) {
    if (changed_) {
      user->SetString("CachePath", values_.cachePath);
      user->SetString("CacheSize", values_.cacheSize);
    }
    // Written on every call, because SetSkinName and SetSearchArea do not raise changed_.
    user->SetString("SkinName", values_.skinName);
    WriteRegDword(*user, "SearchArea", values_.searchArea);
  }
  // A machine hive that this account may not write keeps the old versions.
  if (std::optional<RegKey> machine = OpenProgramKey(Hive::LocalMachine); machine && changed_) {
    WriteRegDword(*machine, "SysLayerVer", values_.sysLayerVer);
    WriteRegDword(*machine, "SysScaleVer", values_.sysScaleVer);
    WriteRegDword(*machine, "IconVer", values_.iconVer);
    WriteRegDword(*machine, "SymbolVer", values_.symbolVer);
  }
}

// Version 614 gives the value "skin614". The number 1 carries no meaning for HasMachineValue,
// which looks only for the name.
bool CRegistryInfo::SaveSkinInstalled(unsigned version) {
  std::optional<RegKey> machine = OpenProgramKey(Hive::LocalMachine);
  return machine && WriteRegDword(*machine, "skin" + std::to_string(version), 1);
}

// A key that cannot be opened gives the same empty text as a package without a record.
std::string CRegistryInfo::ReadRefusedPackage(std::string_view name) const {
  std::string record;
  if (std::optional<RegKey> key = UserKey()) key->QueryString("Refused_" + std::string(name), record);
  return record;
}

bool CRegistryInfo::SaveRefusedPackage(std::string_view name, std::string_view record) {
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  const std::string value = "Refused_" + std::string(name);
  std::string old;
  // An empty record asks for removal. The query comes first so that removing a record that is not
  // there counts as success; DeleteValue runs only when one was found.
  if (record.empty()) return !key->QueryString(value, old) || key->DeleteValue(value);
  return key->SetString(value, record);
}

// The window values are not in the tables of Read(), so this call is what loads them. A value that
// is absent leaves its member as it was, and the result is still true: it says only that the key
// was opened.
bool CRegistryInfo::ReadWindowPos() {
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  ReadRegDword(*key, "Left", values_.left);
  ReadRegDword(*key, "Top", values_.top);
  ReadRegDword(*key, "Height", values_.height);
  ReadRegDword(*key, "Width", values_.width);
  ReadRegDword(*key, "Maximized", values_.maximized);
  return true;
}

// Stores the size rather than the right and bottom edges: left 100 and right 900 give Width 800.
// values_ is not changed.
bool CRegistryInfo::SaveWindowPos(const RECT& rect, int maximized) {
  plat::reg::WriteBatch batch;  // one write for the group
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  bool ok = WriteRegDword(*key, "Top", rect.top);
  // The write stands before "&& ok" so that it runs even after an earlier failure; turned round,
  // the first failure would skip the rest.
  ok = WriteRegDword(*key, "Left", rect.left) && ok;
  ok = WriteRegDword(*key, "Height", rect.bottom - rect.top) && ok;
  ok = WriteRegDword(*key, "Width", rect.right - rect.left) && ok;
  return WriteRegDword(*key, "Maximized", maximized) && ok;
}

bool CRegistryInfo::SaveSettingFlag(int flags, int layerIndex, int bandIndex) {
  plat::reg::WriteBatch batch;  // one write for the group
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  // Bit 0x4000, once set in memory, is carried into what is stored even if the caller's flags lack
  // it.
  if (values_.settingFlag & 0x4000) flags |= 0x4000;
  bool ok = true;
  // Negative flags mean "leave SettingFlag alone". The line above does not upset this: -1 with
  // 0x4000 added is still -1.
  if (flags >= 0) ok = WriteRegDword(*key, "SettingFlag", flags);
  if (layerIndex != -1) {
    // Memory follows the registry only after a successful write. An index of -1 skips the value
    // and is not a failure.
    if (WriteRegDword(*key, "LayerIndex", layerIndex)) values_.layerIndex = layerIndex; else ok = false;
  }
  if (bandIndex != -1) {
    if (WriteRegDword(*key, "BandIndex", bandIndex)) values_.bandIndex = bandIndex; else ok = false;
  }
  return ok;
}

// The result is 1 even when nothing could be written. A coordinate of 0 is stored as 0, but Read()
// gives it back as -1.
int CRegistryInfo::SaveMapPosition(int longitude, int latitude, int scale) {
  plat::reg::WriteBatch batch;  // one write for the group
  if (std::optional<RegKey> key = UserKey()) {
    if (WriteRegDword(*key, "Longitude", longitude)) values_.longitude = longitude;
    if (WriteRegDword(*key, "Latitude", latitude)) values_.latitude = latitude;
    // A scale of -1 leaves the stored MapScale as it is. A new scale goes to the registry only.
    if (scale != -1) WriteRegDword(*key, "MapScale", scale);
  }
  return 1;
}

// Takes the coordinates unchecked; the range is applied when reading, so a home outside it comes
// back from Read() as -1. The result is always 1.
int CRegistryInfo::SaveHome(int longitude, int latitude, const std::string* name) {
  plat::reg::WriteBatch batch;  // one write for the group
  if (std::optional<RegKey> key = UserKey()) {
    if (WriteRegDword(*key, "HomeLon", longitude)) values_.homeLon = longitude;
    if (WriteRegDword(*key, "HomeLat", latitude)) values_.homeLat = latitude;
    // A null name moves the home and keeps its old name; an empty one clears the name.
    if (name != nullptr && key->SetString("HomeName", *name)) values_.homeName = *name;
  }
  return 1;
}

// Memory is set before the key is opened, so the new route settings hold for this run even if they
// cannot be stored. The result speaks of the registry alone.
bool CRegistryInfo::SaveSearchRoute(int flags, int carSpeed, int walkSpeed) {
  plat::reg::WriteBatch batch;  // one write for the group
  values_.searchRouteFlag = flags;
  values_.searchRouteSpeed = carSpeed;
  values_.searchPRouteSpeed = walkSpeed;
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  bool ok = WriteRegDword(*key, "SearchRouteFlag", flags);
  ok = WriteRegDword(*key, "SearchRouteSpeed", carSpeed) && ok;
  return WriteRegDword(*key, "SearchPRouteSpeed", walkSpeed) && ok;
}

// A null folder leaves RouteDLDir untouched in memory and in the registry, while an empty one
// clears both.
bool CRegistryInfo::SaveRouteDL(int flags, const std::string* folder) {
  plat::reg::WriteBatch batch;  // one write for the group
  values_.routeDLFlag = flags;
  if (folder != nullptr) values_.routeDLDir = *folder;
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  bool ok = WriteRegDword(*key, "RouteDLFlag", flags);
  if (folder != nullptr) ok = key->SetString("RouteDLDir", *folder) && ok;
  return ok;
}

bool CRegistryInfo::SaveMeasure(int flags, int speed) {
  values_.measureFlag = flags;
  values_.measureSpeed = speed;
  return WritePair("MeasureFlag", flags, "MeasureSpeed", speed);
}

// As in SaveSearchRoute, the limits take effect in memory first and false means only that some of
// them were not stored.
bool CRegistryInfo::SaveMaxValues(int myBox, int myFolder, int groupBox, int groupBoxMember, int groupBoxObject) {
  plat::reg::WriteBatch batch;  // one write for the group
  values_.maxMyBox = myBox;
  values_.maxMyFolder = myFolder;
  values_.maxGroupBox = groupBox;
  values_.maxGroupBoxMember = groupBoxMember;
  values_.maxGroupBoxObject = groupBoxObject;
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  bool ok = WriteRegDword(*key, "MaxMyBox", myBox);
  ok = WriteRegDword(*key, "MaxMyFolder", myFolder) && ok;
  ok = WriteRegDword(*key, "MaxGroupBox", groupBox) && ok;
  ok = WriteRegDword(*key, "MaxGroupBoxMember", groupBoxMember) && ok;
  return WriteRegDword(*key, "MaxGroupBoxObject", groupBoxObject) && ok;
}

// Goes to the registry only; Values() keeps the position it had.
bool CRegistryInfo::SaveToolBarPos(int x, int y) { return WritePair("ToolBarX", x, "ToolBarY", y); }

bool CRegistryInfo::SaveIconDlgPos(int x, int y) {
  values_.iconDlgX = x;
  values_.iconDlgY = y;
  return WritePair("IconDlgX", x, "IconDlgY", y);
}

bool CRegistryInfo::SaveVICSDateDlgPos(int x, int y) {
  values_.vicsDateDlgX = x;
  values_.vicsDateDlgY = y;
  return WritePair("VICSDateDlgX", x, "VICSDateDlgY", y);
}

bool CRegistryInfo::SaveVICSInfoPos(int x, int y) {
  values_.vicsInfoX = x;
  values_.vicsInfoY = y;
  return WritePair("VICSInfoX", x, "VICSInfoY", y);
}

// Packs both coordinates into one number, the form that Read() takes apart. Only 16 bits of each
// survive, so a position must lie within -32768 to 32767 to come back unchanged.
bool CRegistryInfo::SaveGroupBoxDlgPos(int x, int y) {
  values_.groupBoxDlgX = x;
  values_.groupBoxDlgY = y;
  // Masking x keeps a negative one from spilling into y: x = -5, y = 20 gives 0x00140000 + 0xFFFB
  // = 0x0014FFFB. Without the mask the sum would be 0x0013FFFB, and y would read as 19.
  const std::uint32_t packed = (static_cast<std::uint32_t>(y) << 16) + (static_cast<std::uint32_t>(x) & 0xFFFF);
  return WriteOne("GroupBoxDlgPos", static_cast<int>(packed));
}

// Keeps the latest time seen. A text that is not 19 characters long is refused with 0 and changes
// nothing; otherwise the result is 1, even if the key cannot be opened.
int CRegistryInfo::SaveReadNewsTime(std::string_view time) {
  if (time.size() != 19) return 0;
  // Compares as text, which gives the order of time only if the fields run from largest to
  // smallest with fixed widths. An older time leaves the member alone, and the later one is stored
  // again below.
  if (values_.readNewsTime.empty() || std::string_view(values_.readNewsTime) < time) values_.readNewsTime = time;
  if (std::optional<RegKey> key = UserKey()) key->SetString("ReadNewsTime", values_.readNewsTime);
  return 1;
}

bool CRegistryInfo::SaveDetailWindowRect(const RECT& rect) {
  plat::reg::WriteBatch batch;  // one write for the group
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  bool ok = WriteRegDword(*key, "HTMLDetailPosX", rect.left);
  ok = WriteRegDword(*key, "HTMLDetailPosY", rect.top) && ok;
  ok = WriteRegDword(*key, "HTMLDetailSizeX", width) && ok;
  ok = WriteRegDword(*key, "HTMLDetailSizeY", height) && ok;
  // Memory takes the rectangle only when all four writes succeeded, so GetDetailWindowRect does
  // not mix old and new numbers. The registry may still hold a part of the new ones.
  if (!ok) return false;
  values_.htmlDetailPosX = rect.left;
  values_.htmlDetailPosY = rect.top;
  values_.htmlDetailSizeX = width;
  values_.htmlDetailSizeY = height;
  return true;
}

// Returns 0 and leaves rect untouched when no rectangle has been stored. The position needs a mark
// of its own, kUnsetDetailPos, while for the size a width of -1 is the sign.
int CRegistryInfo::GetDetailWindowRect(RECT* rect) const {
  if (rect == nullptr || values_.htmlDetailSizeX == -1 || values_.htmlDetailPosX == kUnsetDetailPos ||
      values_.htmlDetailPosY == kUnsetDetailPos)
    return 0;
  rect->left = values_.htmlDetailPosX;
  rect->top = values_.htmlDetailPosY;
  // Rebuilds the edges from position and size: left 100 with width 800 gives right 900.
  rect->right = values_.htmlDetailPosX + values_.htmlDetailSizeX;
  rect->bottom = values_.htmlDetailPosY + values_.htmlDetailSizeY;
  return 1;
}

// The name goes first and the password only after it. If the password fails, the new name is
// already stored and in memory, although the result is false.
bool CRegistryInfo::SaveProxyAccount(std::string_view userName, std::string_view password) {
  plat::reg::WriteBatch batch;  // one write for the group
  std::optional<RegKey> key = UserKey();
  if (!key || !key->SetString("ProxyUserName", userName)) return false;
  values_.proxyUserName = userName;
  if (!key->SetString("ProxyUserPasswd", password)) return false;
  values_.proxyUserPasswd = password;
  return true;
}

// Shared by the text savers below, which pass the value name and the member it belongs to. The
// pair must match its row in kUserTexts, or the text would load into another member at the next
// start.
bool CRegistryInfo::SaveLink(std::string_view name, std::string RegistryValues::*member, std::string_view text) {
  values_.*member = text;
  std::optional<RegKey> key = UserKey();
  // Memory already holds the text, so false is left for one case: the key was open and the write
  // failed.
  return !key || key->SetString(name, text);  // no key: nothing to report
}

bool CRegistryInfo::SaveToolTip(std::string_view t) { return SaveLink("ToolTip", &RegistryValues::toolTip, t); }
bool CRegistryInfo::SaveDodeZezeHP(std::string_view t) { return SaveLink("DodeZeze_HP", &RegistryValues::dodeZezeHP, t); }
bool CRegistryInfo::SaveStartURL(std::string_view t) { return SaveLink("StartURL", &RegistryValues::startURL, t); }
bool CRegistryInfo::SavePreviewExtraKey(std::string_view t) {
  return SaveLink("PreviewExtraKey", &RegistryValues::previewExtraKey, t);
}
bool CRegistryInfo::SavePreviewExtraTitle(std::string_view t) {
  return SaveLink("PreviewExtraTitle", &RegistryValues::previewExtraTitle, t);
}
bool CRegistryInfo::SaveSupportURL(std::string_view t) { return SaveLink("SupportURL", &RegistryValues::supportURL, t); }
bool CRegistryInfo::SaveDLPexpURL(std::string_view t) { return SaveLink("DLPexpURL", &RegistryValues::dlpExpURL, t); }

bool CRegistryInfo::SaveBootupFlag(int value) { return WriteOne("BootupFlag", value); }

bool CRegistryInfo::SavePrintLayerIndex(int index) {
  // Negative indexes are refused, so the default -1 for "none chosen" cannot be stored over a real
  // choice.
  if (index < 0) return false;
  if (!WriteOne("PrintLayerIndex", index)) return false;
  values_.printLayerIndex = index;
  return true;
}

bool CRegistryInfo::SaveMapScrollMode(int mode) { return WriteOne("MapScrollMode", mode); }
bool CRegistryInfo::SaveRuntimeLogout(int value) { return WriteOne("RuntimeLogout", value); }

// Reads the registry on each call instead of values_, so a mode stored by SaveMapScrollMode is
// seen at once.
int CRegistryInfo::GetMapScrollMode() const {
  int mode = 0;
  bool found = false;
  if (std::optional<RegKey> user = UserKey()) found = ReadRegDword(*user, "MapScrollMode", mode);
  // The machine value is asked for only when the user has none. A user value of 7 counts as found,
  // so the result is 0 even if the machine key says 1.
  if (!found) {
    if (std::optional<RegKey> machine = OpenProgramKey(Hive::LocalMachine))
      found = ReadRegDword(*machine, "MapScrollMode", mode);
  }
  // The map knows two drag modes; any other stored value reads as the first.
  return found && mode == 1 ? 1 : 0;
}

// The caller sets s.kind before the call. Fields that were found stay filled in even when the
// result is 0.
int CRegistryInfo::ReadRouteMapSetting(RouteMapSetting& s) const {
  std::optional<RegKey> key = UserKey();
  if (!key) return 0;
  bool all = ReadRegDword(*key, "RouteMapType", s.type);
  all = ReadRegDword(*key, "RouteMapSize", s.size) && all;
  all = ReadRegDword(*key, "RouteMapSizeW", s.width) && all;
  all = ReadRegDword(*key, "RouteMapSizeH", s.height) && all;
  all = ReadRegDword(*key, "RouteMapCutMode", s.cutMode) && all;
  // Kind 0 uses the car value and any other kind the walk value; the remaining values are shared
  // by both kinds.
  all = ReadRegDword(*key, s.kind == 0 ? "RouteMapCutModeDetailCar" : "RouteMapCutModeDetailWalk", s.detailCutMode) && all;
  if (!ReadRegString(*key, "RouteMapPath", 260, s.path)) return 0;
  return all ? 1 : 0;
}

// Saving one kind leaves the other's detail cut mode alone but replaces the shared type, sizes,
// cut mode and path. The kind itself is not stored.
bool CRegistryInfo::SaveRouteMapSetting(const RouteMapSetting& s) {
  std::optional<RegKey> key = UserKey();
  if (!key) return false;
  bool ok = WriteRegDword(*key, "RouteMapType", s.type);
  ok = WriteRegDword(*key, "RouteMapSize", s.size) && ok;
  ok = WriteRegDword(*key, "RouteMapSizeW", s.width) && ok;
  ok = WriteRegDword(*key, "RouteMapSizeH", s.height) && ok;
  ok = WriteRegDword(*key, "RouteMapCutMode", s.cutMode) && ok;
  ok = WriteRegDword(*key, s.kind == 0 ? "RouteMapCutModeDetailCar" : "RouteMapCutModeDetailWalk", s.detailCutMode) && ok;
  return key->SetString("RouteMapPath", s.path) && ok;
}
