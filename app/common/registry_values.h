// The values of the registry settings store, one member per registry value
// (the registry value's name is given where the member name differs).
// Numbers are signed 32-bit; texts are CP932 bytes. The defaults and range
// rules live in one place, the value tables of registry_info.cpp, which
// CRegistryInfo's constructor applies.
#pragma once

#include <climits>
#include <string>

// The built-in servers, used when the machine key names none.
inline constexpr char kDefaultAuthServer[] = "auth.pelmaro-navi.example/navi";
inline constexpr char kDefaultAuthSecureServer[] = "secure.pelmaro-navi.example/navi";
inline constexpr char kDefaultEnvServer[] = "env.pelmaro-navi.example/navi/env";

// HTMLDetailPosX and HTMLDetailPosY when no position is stored.
inline constexpr int kUnsetDetailPos = INT_MIN;  // 0x80000000

struct RegistryValues {
  // Machine key.
  int sysLayerVer{}, sysScaleVer{}, iconVer{}, symbolVer{};
  std::string installPath;  // InstallPath as stored, with a trailing backslash
  int secureFlag{};         // SecureFlag: 0, 1, or -1 unset
  std::string authServer;        // Auth_Server
  std::string authSecureServer;  // Auth_SecureServer
  std::string envServer;         // Env_Server

  // User key.
  std::string skinName;
  int searchArea{};
  std::string cachePath;
  std::string cacheSize;  // megabytes as decimal text
  int settingFlag{};
  int searchRouteFlag{}, searchRouteSpeed{}, searchRouteCrossMeter{}, searchRouteJCTMeter{}, searchPRouteSpeed{};
  int routeDLFlag{};
  std::string routeDLDir;
  int measureFlag{}, measureSpeed{};
  int toolBarX{}, toolBarY{};
  int longitude{}, latitude{};  // -1 when stored as 0
  int homeLon{}, homeLat{};     // -1 when unset or out of range
  int mapScale{};               // -1 when stored as 0
  std::string homeName;
  int contentsBarX{}, contentsBarY{}, spaDlgX{}, spaDlgY{};
  int left{}, top{}, width{}, height{}, maximized{};  // main window (ReadWindowPos)
  int iconDlgX{}, iconDlgY{};
  int groupBoxDlgX{}, groupBoxDlgY{};  // GroupBoxDlgPos
  int vicsDateDlgX{}, vicsDateDlgY{}, vicsInfoX{}, vicsInfoY{};
  int layerIndex{}, bandIndex{};
  int clientVersion{};
  int maxMyBox{}, maxMyFolder{}, maxGroupBox{}, maxGroupBoxMember{}, maxGroupBoxObject{};
  std::string readNewsTime;
  int htmlDetailPosX{}, htmlDetailPosY{}, htmlDetailSizeX{}, htmlDetailSizeY{};
  std::string proxyUserName, proxyUserPasswd;  // the password scrambled
  std::string toolTip, dodeZezeHP, startURL, previewExtraKey, previewExtraTitle, supportURL, dlpExpURL;
  int bootupFlag{};
  int printLayerIndex{};
};
