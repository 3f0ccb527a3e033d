// The registry settings store: every value of the program's key under both
// hives (registry_key.h), read once with its default and range rule, and
// one writer per group of values.
//
// Read() fills Values(); each writer opens the key, writes its group,
// keeps what it wrote as documented, and closes the key. Writes to a
// read-only machine hive fail quietly (their results say so where a result
// is given). The account values, TestServer, ServiceInfo and ApInfo are
// read and written by CSettingInfo.
//
// Folders: the program folder is plat::fs Root::Program and the install
// folder is its parent; the stored InstallPath text is kept only as read.
//
// Threads: used on the GUI thread; workers may read Values() once Read()
// has run and while no writer runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/common/registry_values.h"
#include "platform/draw/geometry_types.h"

// Settings of the phone route images, kind 0 car or 1 walk.
struct RouteMapSetting {
  int kind = 0;
  int type = 0, size = 0, width = 0, height = 0;
  std::string path;
  int cutMode = 0, detailCutMode = 0;
};

class CRegistryInfo {
 public:
  CRegistryInfo();  // every default of RegistryValues
  virtual ~CRegistryInfo() = default;

  // Reads everything. 1, or 0 when the machine key is missing (nothing is
  // read) or InstallPath is absent.
  int Read();
  const RegistryValues& Values() const { return values_; }

  std::string GetInstallFolder() const;  // parent of the program folder, ending in "/"
  std::string GetProgramFolder() const;  // Root::Program, ending in "/"
  std::string GetAuthServer() const { return values_.authServer; }
  std::string GetAuthSecureServer() const { return values_.authSecureServer; }
  std::string GetEnvServer() const { return values_.envServer; }
  std::string GetPreviewExtraKey() const { return values_.previewExtraKey; }
  std::string GetPreviewExtraTitle() const { return values_.previewExtraTitle; }
  std::string GetCachePath() const { return values_.cachePath; }
  std::string GetCacheSize() const { return values_.cacheSize; }
  std::string GetSkinName() const { return values_.skinName; }
  void SetSkinName(std::string_view name) { values_.skinName = name; }
  void SetSearchArea(int area) { values_.searchArea = area; }
  // Settings upgrade in memory; written with the next SaveSettingFlag.
  void AddSettingFlagBits(int bits) { values_.settingFlag |= bits; }
  void SetSettingFlag(int flags) { values_.settingFlag = flags; }

  // Kept in memory and marked changed; written by Save().
  void SetCacheSize(int megabytes);
  void SetCachePath(std::string_view path);
  void SetSysLayerVer(int version);
  void SetSysScaleVer(int version);
  void SetIconVer(int version);
  void SetSymbolVer(int version);
  bool IsChanged() const { return changed_; }

  // User key: CachePath and CacheSize when changed, SkinName, SearchArea;
  // machine key: the four package versions when changed. Failures ignored.
  void Save();

  bool ReadWindowPos();
  bool SaveWindowPos(const RECT& rect, int maximized);
  bool SaveSettingFlag(int flags, int layerIndex, int bandIndex);
  int SaveMapPosition(int longitude, int latitude, int scale);
  int SaveHome(int longitude, int latitude, const std::string* name);
  bool SaveSearchRoute(int flags, int carSpeed, int walkSpeed);
  bool SaveRouteDL(int flags, const std::string* folder);
  bool SaveMeasure(int flags, int speed);
  bool SaveMaxValues(int myBox, int myFolder, int groupBox, int groupBoxMember, int groupBoxObject);
  bool SaveToolBarPos(int x, int y);
  bool SaveIconDlgPos(int x, int y);
  bool SaveVICSDateDlgPos(int x, int y);
  bool SaveVICSInfoPos(int x, int y);
  bool SaveGroupBoxDlgPos(int x, int y);
  int SaveReadNewsTime(std::string_view time);
  int HasMachineValue(std::string_view name) const;
  // Marks the skin package of a version installed: machine value
  // "skin<version>" (what HasMachineValue looks for).
  bool SaveSkinInstalled(unsigned version);
  // The record of a refused data package ("icon3", "syslay1"): the
  // package update's own text, kept in the user key ("Refused_<name>").
  // Empty when there is none; saving an empty text removes it.
  std::string ReadRefusedPackage(std::string_view name) const;
  bool SaveRefusedPackage(std::string_view name, std::string_view record);
  bool SaveDetailWindowRect(const RECT& rect);
  int GetDetailWindowRect(RECT* rect) const;
  // password: already scrambled by CSettingInfo.
  bool SaveProxyAccount(std::string_view userName, std::string_view password);
  bool SaveToolTip(std::string_view text);
  bool SaveDodeZezeHP(std::string_view text);
  bool SaveStartURL(std::string_view text);
  bool SavePreviewExtraKey(std::string_view text);
  bool SavePreviewExtraTitle(std::string_view text);
  bool SaveSupportURL(std::string_view text);
  bool SaveDLPexpURL(std::string_view text);
  bool SaveBootupFlag(int value);
  bool SavePrintLayerIndex(int index);
  // Fills the values present into setting (its kind chooses the detail cut
  // mode). TRUE only when every value was present; 0 when the key cannot
  // be opened or RouteMapPath is missing.
  int ReadRouteMapSetting(RouteMapSetting& setting) const;
  bool SaveRouteMapSetting(const RouteMapSetting& setting);
  // The drag mode (0 towards the cursor, 1 grab): HKCU, else HKLM, else 0;
  // a stored value that is neither reads as 0.
  int GetMapScrollMode() const;
  bool SaveMapScrollMode(int mode);
  bool SaveRuntimeLogout(int value);

 private:
  bool SaveLink(std::string_view name, std::string RegistryValues::*member, std::string_view text);

  RegistryValues values_;
  bool changed_ = false;
};
