// The values of the program ini file and of the link file (CP932 texts).
#pragma once

#include <string>
#include <vector>

// Switches of [EXPORT].
enum : unsigned {
  kExportCsv = 0x1,
  kExportQpo = 0x2,
  kExportGXml = 0x4,
  kExportPoix = 0x8,
  kExportJpeg = 0x10,
  kExportMsPoix = 0x20,
  kExportMemStickPoix = 0x40,
  kExportCoordinate = 0x100,    // Coordinate 1 or more
  kExportCoordinateOff = 0x200, // Coordinate below 1
  kExportUnit = 0x1000,         // Unit 1 or more
  kExportUnitOff = 0x2000,      // Unit below 1
};

struct AppIniValues {
  std::string toolTip;       // [COMPANY] ToolTip
  std::string homePage;      // [COMPANY] HomePage, replaced by the link file
  int buyValid = 0;          // link file [buy] valid
  int passValid = 0;         // link file [pass] valid
  std::string buyURL;        // link file [buy] URL
  std::string passURL;       // link file [pass] URL
  std::string dodeZezeHP;    // [LINKURL] DodeZeze_HP
  std::vector<std::string> layers;  // [LAYER] LayerFile%d, or LayerName.inf
  int layerCount = 0;               // [LAYER] LayerIniNum
  std::vector<std::string> bands;   // [CONNECTIONBAND] Band%d, or ScaleName.inf
  int bandCount = 0;                // [CONNECTIONBAND] BandNum
  std::string versionText = "?.?.?";  // [VERSION] ver, replaced by DispVersion
  std::string importFolderSetting;    // [IMPORT] Folder as written
  std::string importFolder;           // the folder it names
  unsigned exportFlags = 0;           // [EXPORT] switches
  int importMaxCount = 10000;         // [IMPORT] MaxCount
  int importFileMaxCount = 10000;     // [IMPORT] FileMaxCount
  int importLogOutput = 0;            // [IMPORT] LogOutput: 1 when above 0
  int previewSizeX = 0, previewSizeY = 0;       // [PREVIEW] SizeX, SizeY
  std::string previewExtraKey, previewExtraTitle;  // [PREVIEW] ExtraKey, ExtraTitle
  std::string internaviName, internaviAddress, carwingsName, carwingsAddress;  // [EXPORT], 255 bytes each
  std::string defaultSkin = "Cool Black";  // [DEFAULT] skin
  int toolBarX = 0, toolBarY = 0;          // [DEFAULT] ToolBar "x,y"
  std::string startURL;                    // [STARTUP] URL
  std::string supportURL;                  // [LINKURL] SupportURL
  std::string dlpExpURL;                   // [LINKURL] DLPexpURL
  std::string firstBootupURL;              // [LINKURL] 1stBootupURL
  std::string button1, button2;            // [BUTTONADDON] Button1, Button2
  int context = 1;                         // [EDIT] context
  int dradrop = 1;                         // [EDIT] dradrop
  int dodezezeTab = 1;                     // [SEARCHTAB] dodezeze
  int historyTab = 1;                      // [SEARCHTAB] history
  std::string bpAutoRun;                   // [STARTUP] BPAutoRun
  std::string onlineHelpURL;               // [LINKURL] OnlineHelpURL
  int pedestrianFlag = 0;                  // [PEDESTRIAN] PedestrianFlag
};
