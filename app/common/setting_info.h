// The settings object: every setting of the program, from the registry
// store, the program ini file, the server settings file, the boot-up
// notice file, the route display file and the signed-in account. It also
// writes the settings log and the runtime log (runtime_log.h).
//
// Ownership and threads: the application object owns one for the whole
// run; Load() runs once on the GUI thread before any window exists. The
// service clients' worker threads call the getters and WriteRuntimeLog;
// the account values change only on the GUI thread. The link getters
// (GetToolTip and the six after it) may write the registry on first use,
// so they too belong to the GUI thread until each has run once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/app_ini_info.h"
#include "app/common/contents_info.h"
#include "app/common/message_ini.h"
#include "app/common/registry_info.h"
#include "app/common/server_info.h"
#include "app/common/setting_texts.h"

// The one-byte key of the reversible password scramble (never 0).
inline constexpr unsigned char kPasswordScrambleKey = 0xA7;

class CSettingInfo {
 public:
  CSettingInfo() = default;
  virtual ~CSettingInfo() = default;

  // Loads, in order, the registry store, the account values, PelmaroNavi.ini
  // (with the side files), Serverinfo.ini, Message.ini, BUYURL.dat and
  // Contents.ini. Returns 1, or 0 when the machine key is missing or
  // Contents.ini is inconsistent. It shows nothing: GetLoadMessages lists,
  // in order, the plain message boxes (caption kProductCaption, OK) that
  // start-up shows; after a 0 it then shows kInitialInfoFailed and ends.
  // The settings store's notices stay with the store (TakeHiveNotices).
  int Load();
  const std::vector<std::string>& GetLoadMessages() const { return loadMessages_; }

  CRegistryInfo& Registry() { return registry_; }
  const CRegistryInfo& Registry() const { return registry_; }
  CAppIniInfo& AppIni() { return appIni_; }
  const CServerInfo& Server() const { return server_; }
  const CMessageIni& MessageIni() const { return messageIni_; }
  const CContentsInfo& Contents() const { return contents_; }

  // Folders and files below the install folder (registry_info.h).
  std::string GetBinPath() const;  // the program folder, ending in a separator
  // The map control's scale table of a connection band: "Scale%02d.inf" in
  // the program folder.
  std::string GetScaleFilePath(int band) const;
  int MakeHelpPath();              // help\Xeltonnet.chm; returns 1
  std::string GetHelpPath() const { return helpPath_; }
  std::string GetSkinFolder() const;
  // Downloaded skins: the per-user overlay's "Skin/" folder.
  std::string GetUserSkinFolder() const;
  // The folder of the skin named name: the per-user copy when there is
  // one, else the installed one.
  std::string GetSkinPath(std::string_view name) const;
  std::string GetImageFolder() const;
  std::string GetTemplatePath() const;
  std::string GetStyleSheetPath() const;

  // Account.
  int SaveLoginInfo(std::string_view userName, std::string_view password, int saveFlag);
  int SaveDLPLoginInfo(std::string_view id, std::string_view password, int saveFlag);
  bool SaveUniqueID();
  bool SaveFirstBoot(int version);
  // Write the block as the user value ServiceInfo or ApInfo and keep a copy;
  // 0 for an empty block or a failed write (the copy is still made), else 1.
  int SaveServiceInfo(std::string_view block);
  int SaveApInfo(std::string_view block);
  const std::optional<std::string>& GetServiceInfoCopy() const { return serviceInfo_; }
  const std::optional<std::string>& GetApInfoCopy() const { return apInfo_; }
  bool SaveProxyAccount(std::string_view userName, std::string_view password);
  std::string GetProxyUserName() const { return registry_.Values().proxyUserName; }
  std::string GetProxyPassword() const;

  std::string GetID() const { return userName_; }
  std::string GetPassword() const { return password_; }
  std::string GetAID() const { return aid_; }
  void SetAID(std::string_view aid) { aid_ = aid; }
  int GetPassSaveFlag() const { return passSaveFlag_; }
  std::string GetDLPID() const { return dlpId_; }
  std::string GetDLPPassword() const { return dlpPassword_; }
  int GetDLPPassSaveFlag() const { return dlpPassSaveFlag_; }
  int GetFirstBoot() const { return firstBoot_; }
  std::string GetUniqueID() const { return uniqueId_; }
  void SetUniqueID(std::string_view id) { uniqueId_ = id; }
  int GetTestServerFlag() const { return testServer_; }
  void SetLoginValues(int first, int second) { loginValue1_ = first, loginValue2_ = second; }
  int GetLoginValue1() const { return loginValue1_; }
  int GetLoginValue2() const { return loginValue2_; }

  // Identities of Serverinfo.ini.
  std::string GetAuthCID() const { return server_.GetAuthCID(); }
  std::string GetAuthSID() const { return server_.GetAuthSID(); }
  std::string GetVICSAuthCID() const { return server_.GetVICSAuthCID(); }
  std::string GetVICSAuthSID() const { return server_.GetVICSAuthSID(); }
  std::string GetEnvCID() const { return server_.GetEnvCID(); }
  std::string GetEnvSID() const { return server_.GetEnvSID(); }
  std::string GetMapCID() const { return server_.GetMapCID(); }
  std::string GetMapSID() const { return server_.GetMapSID(); }
  std::string GetSearchCID() const { return server_.GetSearchCID(); }
  std::string GetSearchSID() const { return server_.GetSearchSID(); }
  std::string GetMyBoxCID() const { return server_.GetMyBoxCID(); }
  std::string GetMyBoxSID() const { return server_.GetMyBoxSID(); }
  std::string GetDLPReferencePosCID() const { return server_.GetDLPReferencePosCID(); }
  std::string GetDLPGetPosCID() const { return server_.GetDLPGetPosCID(); }
  std::string GetPtwye() const { return server_.GetPtwye(); }
  std::string GetLoginCgi() const { return server_.GetLoginCgi(); }
  std::string GetLogoutCgi() const { return server_.GetLogoutCgi(); }
  std::string GetCachePath() const { return registry_.GetCachePath(); }
  std::string GetCacheSize() const { return registry_.GetCacheSize(); }
  std::string GetRouteDLDir() const { return registry_.Values().routeDLDir; }
  std::string GetSkinName() const { return registry_.GetSkinName(); }
  void SetSkinName(std::string_view name) { registry_.SetSkinName(name); }
  std::string GetVersionText() const { return appIni_.GetVersionText(); }

  // Serverinfo.ini first, then the registry (then the built-in defaults).
  int GetSecureFlag() const;
  // Whether the requests that carry the account's identities (login,
  // environment, traffic) go over https: yes unless the settings say 0, so
  // an unset flag means https.
  bool UseSecureRequests() const { return GetSecureFlag() != 0; }
  std::string GetAuthServer() const;
  std::string GetAuthSecureServer() const;
  std::string GetEnvServer() const;
  // The registry value; when it is empty, the program ini's value, which is
  // written to the registry first and wins from then on.
  std::string GetToolTip();
  std::string GetDodeZezeHP();
  std::string GetPreviewExtraKey();
  std::string GetPreviewExtraTitle();
  std::string GetStartURL();
  std::string GetSupportURL();
  std::string GetDLPexpURL();

  // The saved detail-window rectangle (non-zero), else the given left and
  // top plus the program ini's preview size (1), else 0.
  int GetDetailWindowRect(RECT* rect) const;
  // The system counts as an NT-family system of a later major version.
  int IsWindowsNT5() const { return 0; }
  int IsWin9x() const { return 0; }

  // The reversible byte-wise scramble of stored passwords; applying it
  // twice gives the input back. The KeepNul form copies a byte equal to the
  // key unchanged, so its output holds no zero byte.
  static std::string ScrambleText(std::string_view input);
  static std::string ScrambleTextKeepNul(std::string_view input);

  // Both logs are written only when Serverinfo.ini [LOG] inilog is 1.
  int WriteSettingLog();
  // create non-zero: the runtime log is created anew with its header (text
  // ignored); else text is appended to an existing log. 0 when logging is
  // off, text is null without create, or the file cannot be written.
  int WriteRuntimeLog(const char* text, int create);

 private:
  int LoadAll();  // Load without clearing the messages
  void LoadAccount();
  std::string LinkValue(std::string RegistryValues::*member, const std::string& iniValue,
                        bool (CRegistryInfo::*save)(std::string_view));

  int testServer_ = 0;
  CAppIniInfo appIni_;
  CRegistryInfo registry_;
  CServerInfo server_;
  CMessageIni messageIni_;
  CContentsInfo contents_;
  std::optional<std::string> serviceInfo_, apInfo_;
  std::string helpPath_, userName_, aid_, password_;
  int passSaveFlag_ = 0;
  std::string dlpId_, dlpPassword_;
  int dlpPassSaveFlag_ = 0;
  int firstBoot_ = 0;
  std::string uniqueId_;
  int loginValue1_ = 0, loginValue2_ = 0;
  std::vector<std::string> loadMessages_;
};
