// The getters of CSettingInfo that choose between sources.
#include "app/common/setting_info.h"

// The settings file outranks the registry; its -1 for not set falls through to the registry's
// flag, which may itself be -1.
int CSettingInfo::GetSecureFlag() const {
  const int fromFile = server_.GetSecureFlag();
  return (fromFile == 0 || fromFile == 1) ? fromFile : registry_.Values().secureFlag;
}

// An empty text from the file means not set, so the registry store answers. The other two server
// getters follow the same rule.
std::string CSettingInfo::GetAuthServer() const {
  const std::string fromFile = server_.GetAuthServer();
  return fromFile.empty() ? registry_.GetAuthServer() : fromFile;
}

std::string CSettingInfo::GetAuthSecureServer() const {
  const std::string fromFile = server_.GetAuthSecureServer();
  return fromFile.empty() ? registry_.GetAuthSecureServer() : fromFile;
}

std::string CSettingInfo::GetEnvServer() const {
  const std::string fromFile = server_.GetEnvServer();
  return fromFile.empty() ? registry_.GetEnvServer() : fromFile;
}

// The registry copy wins; an empty one is filled from the program ini
// through the registry store's writer (which also keeps it).
std::string CSettingInfo::LinkValue(std::string RegistryValues::*member, const std::string& iniValue,
                                    bool (CRegistryInfo::*save)(std::string_view)) {
  // This refers to the registry store's own member, which the save below may change, so it is not
  // used after that call.
  const std::string& stored = registry_.Values().*member;
  if (!stored.empty()) return stored;
  (registry_.*save)(iniValue);
  // The result of the save is not consulted: the caller gets the ini text even when storing it
  // fails.
  return iniValue;
}

// Not const, because the first call may write to the registry. Here and in the link getters below,
// the member, the ini text and the writer must belong to the same value; a mismatch would store
// one link under another's name.
std::string CSettingInfo::GetToolTip() {
  return LinkValue(&RegistryValues::toolTip, appIni_.Values().toolTip, &CRegistryInfo::SaveToolTip);
}
std::string CSettingInfo::GetDodeZezeHP() {
  return LinkValue(&RegistryValues::dodeZezeHP, appIni_.Values().dodeZezeHP, &CRegistryInfo::SaveDodeZezeHP);
}
std::string CSettingInfo::GetPreviewExtraKey() {
  return LinkValue(&RegistryValues::previewExtraKey, appIni_.Values().previewExtraKey,
                   &CRegistryInfo::SavePreviewExtraKey);
}
std::string CSettingInfo::GetPreviewExtraTitle() {
  return LinkValue(&RegistryValues::previewExtraTitle, appIni_.Values().previewExtraTitle,
                   &CRegistryInfo::SavePreviewExtraTitle);
}
std::string CSettingInfo::GetStartURL() {
  return LinkValue(&RegistryValues::startURL, appIni_.Values().startURL, &CRegistryInfo::SaveStartURL);
}
std::string CSettingInfo::GetSupportURL() {
  return LinkValue(&RegistryValues::supportURL, appIni_.Values().supportURL, &CRegistryInfo::SaveSupportURL);
}
std::string CSettingInfo::GetDLPexpURL() {
  return LinkValue(&RegistryValues::dlpExpURL, appIni_.Values().dlpExpURL, &CRegistryInfo::SaveDLPexpURL);
}

int CSettingInfo::GetDetailWindowRect(RECT* rect) const {
  if (rect == nullptr) return 0;
  // A non-zero answer is passed on as it is; the ini size serves only after a 0.
  if (int saved = registry_.GetDetailWindowRect(rect)) return saved;
  const AppIniValues& ini = appIni_.Values();
  if (ini.previewSizeX == 0 || ini.previewSizeY == 0) return 0;
  // Only the far corner is set, so left and top must already hold the position. With left 100 and
  // previewSizeX 400, right becomes 500.
  rect->right = rect->left + ini.previewSizeX;
  rect->bottom = rect->top + ini.previewSizeY;
  return 1;
}
