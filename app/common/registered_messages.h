// The program's registered window messages.
//
// Each message number is registered during static initialisation, in the
// order of this file (the short group first, then the main group), and kept
// in a program-wide variable named like the message; windows bind their
// handlers to these variables. Registering one of the names again anywhere
// in the process (the map control does so for the map download messages)
// yields the same number.
//
// The variables are set before main() starts and are read-only afterwards,
// so any thread may read them. A static initialiser of another translation
// unit must not read them (they may not be set yet); it calls
// RegisteredMessages(), which registers the whole table, in order, on first
// use.
#pragma once

#include <span>

struct RegisteredMessageEntry {
  const char* name;
  unsigned number;
};

// The whole table in registration order. Thread-safe.
std::span<const RegisteredMessageEntry> RegisteredMessages();

// Short group: icon-tree drop, map download, menu button.
extern const unsigned IconTree_EndDrag;
extern const unsigned VornNetForPC_CreateMapList;
extern const unsigned VornNetForPC_MapDownloading;
extern const unsigned VornNetForPC_MapDownloadDone;
extern const unsigned MenuDialog_MenuButton;

// Main group.
extern const unsigned VornNetForPC_SelectMenu;
extern const unsigned VornNetForPC_ChildMenu;
extern const unsigned VornNetForPC_SliderValue;
extern const unsigned VornNetForPC_GetZipInfo;
extern const unsigned VornNetForPC_GetFreeWordPilotGenre;
extern const unsigned VornNetForPC_GetUnderAddress;
extern const unsigned VornNetForPC_GetFreeWordAddress;
extern const unsigned VornNetForPC_StopWaitForDlg;
extern const unsigned VornNetForPC_GetFreePilot;
extern const unsigned VornNetForPC_GetNearPilot;
extern const unsigned VornNetForPC_GetFreeStation;
extern const unsigned VornNetForPC_GetNearStation;
extern const unsigned VornNetForPC_GetFreeWordOneAddress;
extern const unsigned VornNetForPC_GetFreeAddressString;
extern const unsigned VornNetForPC_GetFreeWordDodeZezeGenre;
extern const unsigned VornNetForPC_GetDodeZeze;
extern const unsigned VornNetForPC_GetTPNearPilot;
extern const unsigned VornNetForPC_GetTPTel;
extern const unsigned VornNetForPC_GetFreeAddressStringforGUI;
extern const unsigned VornNetForPC_SearchError;
extern const unsigned VornNetForPC_LineConnect;
extern const unsigned VornNetForPC_SelChangeCheckBtn;
extern const unsigned VornNetForPC_GetServerStatus;
extern const unsigned VornNetForPC_GetRouteInfo;
extern const unsigned VornNetForPC_GetPRouteInfo;
extern const unsigned VornNetForPC_GetVICSInfo;
extern const unsigned VornNetForPC_AddMyBox;
extern const unsigned VornNetForPC_DeleteMyBox;
extern const unsigned VornNetForPC_UpdateMyBox;
extern const unsigned VornNetForPC_SearchMyBox;
extern const unsigned VornNetForPC_SearchMyFolder;
extern const unsigned VornNetForPC_AddMyFolder;
extern const unsigned VornNetForPC_UpdateMyFolder;
extern const unsigned VornNetForPC_DeleteMyFolder;
extern const unsigned VornNetForPC_SearchImage;
extern const unsigned VornNetForPC_UploadImage;
extern const unsigned VornNetForPC_DownloadImage;
extern const unsigned VornNetForPC_DeleteImage;
extern const unsigned VornNetForPC_CheckMyBox;
extern const unsigned VornNetForPC_CheckMyFolder;
extern const unsigned VornNetForPC_CheckImage;
extern const unsigned VornNetForPC_SearchMyBoxGenre;
extern const unsigned VornNetForPC_UpdateImageInfo;
extern const unsigned VornNetForPC_FlexibleDefSearch;
extern const unsigned VornNetForPC_UpdateDateInfo;
extern const unsigned VornNetForPC_ExecuteBrowser;
extern const unsigned VornNetForPC_BootupBrowser;
extern const unsigned VornNetForPC_BootupDialog;
extern const unsigned VornNetForPC_BootupBrowserAddonURL;
extern const unsigned VornNetForPC_Login;
extern const unsigned VornNetForPC_LoginCheck;
extern const unsigned VornNetForPC_Logout;
extern const unsigned VornNetForPC_PasswordChange;
extern const unsigned VornNetForPC_ExecuteBrowserPointList;
extern const unsigned VornNetForPC_GetSpaInfo;
extern const unsigned VornNetForPC_WeatherInfo;
extern const unsigned VornNetForPC_AreaAddress;
extern const unsigned VornNetForPC_CheckEnv;
extern const unsigned VornNetForPC_GetEnv;
extern const unsigned VornNetForPC_SearchGroupBox;
extern const unsigned VornNetForPC_AddGroupBox;
extern const unsigned VornNetForPC_UpdateGroupBox;
extern const unsigned VornNetForPC_DeleteGroupBox;
extern const unsigned VornNetForPC_CheckGroupBox;
extern const unsigned VornNetForPC_SearchUser;
extern const unsigned VornNetForPC_CheckUser;
extern const unsigned VornNetForPC_AddUser;
extern const unsigned VornNetForPC_DeleteUser;
extern const unsigned VornNetForPC_SearchObject;
extern const unsigned VornNetForPC_SearchObjectGenre;
extern const unsigned VornNetForPC_SearchGroupBoxImage;
extern const unsigned VornNetForPC_DownloadGroupBoxImage;
extern const unsigned VornNetForPC_CheckObject;
extern const unsigned VornNetForPC_AddObject;
extern const unsigned VornNetForPC_CancelAddObject;
extern const unsigned VornNetForPC_CopyObject;
extern const unsigned VornNetForPC_GroupBoxInfo;
extern const unsigned VornNetForPC_SelfLocation;
extern const unsigned VornNetForPC_SearchUniqueID;
extern const unsigned VornNetForPC_SearchMaxValue;
extern const unsigned VornNetForPC_DLPReferencePos;
extern const unsigned VornNetForPC_DLPGetPos;
extern const unsigned VornNetForPC_SyncData;
extern const unsigned VornNetForPC_CloseWindow;
extern const unsigned VornNetForPC_CommandLineParam;
extern const unsigned VornNetForPC_ImportFolderToIniFile;
extern const unsigned VornNetForPC_ChangeSkin;
