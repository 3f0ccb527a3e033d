// The cache settings dialog: the folder and size of the map control's disk
// cache, and clearing it. Accepting sets the control and the settings, and
// moves the user data kept beside the cache (saved routes, favourites
// backups, the favourites file, the phone-position history) to the new
// folder. GUI thread only; the object lives for one DoModal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/ui/controls/skin_slider.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/trackbar.h"

class CSettingMap;
class CRegistryInfo;

// What the dialog needs of the program.
class CCacheSettingHost {
 public:
  virtual ~CCacheSettingHost() = default;
  virtual CSettingMap& Map() = 0;
  virtual CRegistryInfo& Registry() = 0;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // The folder browser starting at `start`, owned (and blocking) `owner`:
  // IDOK with the chosen folder.
  virtual int BrowseFolder(const std::string& start, plat::ctl::Control* owner, std::string* chosen) = 0;
  // The main frame's saved-route folder.
  virtual void SetSavedRouteFolder(const std::string& folder) = 0;
  // The favourites file written into the control's (new) cache folder.
  virtual void SaveLocalContents() = 0;
  // The phone-position history pointed at `folder` and saved there for the
  // current user.
  virtual void SavePhoneHistory(const std::string& folder) = 0;
};

inline constexpr int kCacheMinMb = 10, kCacheMaxMb = 50;

// The size the dialog opens with for the control's cache size in bytes.
int CacheMegabytesShown(long long bytes);
// The saved-route folder under a cache folder.
std::string SavedRouteFolder(std::string_view cacheFolder);
// Why a chosen folder is refused (its message), or empty when it may be used.
std::string RefusedCacheFolder(std::string_view folder);
// The message after the control's ClearCache answered `result`: done, the
// map's threads would not stop (kCacheBusy: nothing deleted), or the cache
// trees still there under the cache folder, one to a line.
inline constexpr long kCacheBusy = 5;
std::string CacheClearedText(long result, std::string_view cacheFolder);
// Copies the saved routes and the favourites backups of `from` into `to`,
// then removes the old copies; when any copy fails, what was copied is
// removed again, the old copies stay and the result is false.
// Refused (false, nothing moved) when the data and `to` overlap, as
// FolderInsideMovedData tells. Two spellings of one folder move nothing.
bool MoveCacheUserData(std::string_view from, std::string_view to);
// The folder of the data MoveCacheUserData would move that holds `to`
// (or lies inside the copy's target); empty when the move is sound.
std::string FolderInsideMovedData(std::string_view from, std::string_view to);
// The message refusing `folder` for lying inside the moved data `moved`.
std::string FolderInsideMovedDataText(std::string_view folder, std::string_view moved);

class CCacheSettingDlg : public CSkinDlg {
 public:
  CCacheSettingDlg(HWND parent, CCacheSettingHost& host);
  ~CCacheSettingDlg() override;

  // The buttons' work, also for tests.
  void ChangeFolder();
  void ClearCache();

  plat::ctl::Edit& FolderEdit() { return folder_; }
  plat::ctl::Edit& SizeEdit() { return size_; }
  CSliderWnd* Slider() { return slider_.get(); }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CCacheSettingHost& host_;
  plat::ctl::Edit folder_, size_;
  plat::ctl::TrackBar track_;
  std::unique_ptr<CSliderWnd> slider_;
};
