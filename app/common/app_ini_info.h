// The program ini file "PelmaroNavi.ini" and its side files: the layer and
// band lists (replaced by "LayerName.inf" and "ScaleName.inf" when present;
// a copy in the per-user overlay folder wins over the program folder's),
// the installed skins (sub-folders of the skin folder) and the link file
// "BUYURL.dat" of the Windows folder. Nothing is written back.
//
// Threads: loaded on the GUI thread at start-up; afterwards read on any
// thread while nothing reloads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/common/app_ini_values.h"

class CAppIniInfo {
 public:
  CAppIniInfo() = default;
  virtual ~CAppIniInfo() = default;

  // Reads every key of the ini file at iniPath (a missing file gives the
  // defaults and leaves a message in GetMessages) and the two side lists
  // from the ini's folder. Returns 1.
  int Load(std::string_view iniPath, std::string_view skinFolder);
  // Messages for the caller to show (the missing ini file), CP932.
  const std::vector<std::string>& GetMessages() const { return messages_; }

  const AppIniValues& Values() const { return values_; }

  // Replace the layer or band list (and its count) with the list of a side
  // file; false, and the list unchanged, when the file does not exist.
  bool ReadLayerNameFile(std::string_view path);
  bool ReadScaleNameFile(std::string_view path);

  // Rescans the skin folder and the per-user skin folder (downloaded
  // skins): the names of their sub-folders, sorted, each name once (a name
  // starting with "." is a staging folder, never a skin). Returns their
  // number; 0 and the list unchanged when neither folder can be listed.
  int ReadSkinList();
  // The per-user skin folder that ReadSkinList reads besides the installed one.
  void SetUserSkinFolder(std::string_view folder) { userSkinFolder_ = folder; }
  // Entry n (0-based) of a list, or nullptr outside it.
  const std::string* GetSkinName(int n) const;
  const std::string* GetLayerFile(int n) const;
  const std::string* GetBandName(int n) const;
  int GetSkinCount() const { return static_cast<int>(skins_.size()); }

  // Reads the link file; true when it was read, false when it is missing,
  // unreadable or empty (then the home page is empty).
  bool ReadBuyUrlFile();

  // The import folder, or nullptr when [IMPORT] Folder begins with "0".
  const std::string* GetImportFolder() const;
  // Forgets the import folder for the rest of the run (the file keeps it).
  void ClearImportFolder() {
    values_.importFolderSetting = "0";
    values_.importFolder.clear();
  }
  std::string GetOnlineHelpURL() const { return values_.onlineHelpURL; }
  // DispVersion when given, else ver.
  std::string GetVersionText() const { return values_.versionText; }

 private:
  void ReadLists();
  void ReadImportAndExport();

  AppIniValues values_;
  std::string iniPath_;
  std::string skinFolder_;
  std::string userSkinFolder_;
  std::vector<std::string> skins_;
  std::vector<std::string> messages_;
};
