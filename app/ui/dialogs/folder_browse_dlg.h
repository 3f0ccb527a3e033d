// The folder browser of the settings dialogs: runs the platform's folder
// browser starting at a given folder, with a status line that shows the
// selected path shortened to 35 bytes, and an OK button that is enabled only
// while the selection is a file-system folder. GUI thread only; the object
// lives for one DoModal.
#pragma once

#include <optional>
#include <string>

#include "platform/controls/control.h"
#include "platform/dialog/folder_browser.h"
#include "platform/fs/drive_kind.h"

class CFolderBrowseDlg {
 public:
  // `folder` (null: "") is where the browser starts; flags are added to
  // BIF_STATUSTEXT; `owner` may be null.
  CFolderBrowseDlg(const char* folder, UINT flags, plat::ctl::Control* owner);
  virtual ~CFolderBrowseDlg() = default;
  CFolderBrowseDlg(const CFolderBrowseDlg&) = delete;
  CFolderBrowseDlg& operator=(const CFolderBrowseDlg&) = delete;

  // IDOK when a folder with a file-system path was picked, IDCANCEL otherwise.
  virtual int DoModal();
  // The chosen folder; after IDCANCEL the initial folder.
  std::string GetFolderPath() const { return chosen_; }

  // More than 35 bytes: the first 35 (one less when that would split a
  // double-byte character) and "...".
  static std::string ShortenPath(const std::string& path);
  static int BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data);

 protected:
  virtual void OnInitialized();
  virtual void OnSelChanged(LPCITEMIDLIST item);
  virtual void OnBrowseMessage(HWND browser, UINT message, LPARAM lParam);

  void EnableOK(bool enable);
  void SetSelection(const char* path);
  void SetStatusText(const char* text);

 private:
  BROWSEINFO info_{};
  std::string current_;
  std::string chosen_;
  char displayName_[260] = {};
  char path_[260] = {};
  HWND browser_ = 0;
};

// A folder chosen in the browser and the kind of drive it lies on, for the
// dialogs that refuse some drives as an output folder.
struct BrowsedFolder {
  std::string path;
  plat::fs::DriveKind drive = plat::fs::DriveKind::Unknown;
};
// Runs the folder browser from `start`; nothing when the user cancelled.
std::optional<BrowsedFolder> BrowseForFolder(const std::string& start, plat::ctl::Control* owner);
