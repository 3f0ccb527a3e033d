// The export file dialog CFileDialogExt (a save dialog that proposes a
// title made from the exported data, switches the name to an automatic
// title for several items, and guides the user to the memory stick's point
// folder for the memory-stick type), the import file dialog
// CFileDialogImpt (opens the memory stick's point folder for that type),
// the font dialog CFontDialogEx (no effects, no script choice) and
// CRemovableDriveList, the removable media the file dialogs search.
//
// A memory stick's point folder is "POSITION/POI" at the root of a
// removable medium; its position files end in ".xml". GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog/file_dialog.h"
#include "platform/window/message_box.h"

inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_ALLOWMULTISELECT = 0x200,
                          OFN_EXTENSIONDIFFERENT = 0x400;

// The removable media: the folders directly below the media roots (where
// the desktop mounts them: /media/<user> and /run/media/<user>). Positions
// count from 1; 0 is "none".
class CRemovableDriveList {
 public:
  CRemovableDriveList();
  explicit CRemovableDriveList(std::vector<std::string> mediaRoots) : roots_(std::move(mediaRoots)) {}
  virtual ~CRemovableDriveList() = default;

  // Reads the media anew; the position of the first, 0 when there is none.
  int GetFirst();
  // The medium at the position (its root, ending in "/"); the position moves
  // to the next medium, 0 when none follows. Empty for a bad position.
  std::string GetNext(int& position) const;
  static bool HasPoiFolder(const std::string& drive);
  static bool HasPoiXml(const std::string& drive);
  static std::string PoiFolder(const std::string& drive);

 private:
  std::vector<std::string> roots_;
  std::vector<std::string> drives_;
};

class CFileDialogExt {
 public:
  CFileDialogExt(bool open, const char* defaultExt, const char* fileName, unsigned flags, const char* filter,
                 HWND parent);
  void SetTitleMode(int mode) { titleMode_ = mode; }
  void SetTitleText(const char* text);
  const std::string& TitleText() const { return titleText_; }
  // The initially chosen type (1-based) and the start folder.
  plat::dlg::FileDialogSpec& Spec() { return spec_; }
  CRemovableDriveList& Drives() { return drives_; }

  int DoModal();  // IDOK or IDCANCEL
  const std::string& GetPathName() const { return path_; }
  int GetFilterIndex() const { return filterIndex_; }

 private:
  void OnInitDialog(plat::dlg::FileDialogWindow& w);
  void OnTypeChange(plat::dlg::FileDialogWindow& w);
  void OnFileNameChange(plat::dlg::FileDialogWindow& w);
  bool OnFileNameOK(plat::dlg::FileDialogWindow& w);
  void TitleOrEmpty(plat::dlg::FileDialogWindow& w) const;
  bool OpenPoiFolder(plat::dlg::FileDialogWindow& w, const std::string& drive) const;

  plat::dlg::FileDialogSpec spec_;
  CRemovableDriveList drives_;
  std::string titleText_;
  int titleMode_ = 0;
  int type_ = -1, prevType_ = -1;
  std::string path_;
  int filterIndex_ = 0;
};

class CFileDialogImpt {
 public:
  CFileDialogImpt(bool open, const char* defaultExt, const char* fileName, unsigned flags, const char* filter,
                  HWND parent);
  plat::dlg::FileDialogSpec& Spec() { return spec_; }
  CRemovableDriveList& Drives() { return drives_; }
  int DoModal();
  // The chosen file (the first, when several may be chosen), and all.
  const std::string& GetPathName() const { return path_; }
  const std::vector<std::string>& GetPathNames() const { return paths_; }

 private:
  void OnTypeChange(plat::dlg::FileDialogWindow& w);
  plat::dlg::FileDialogSpec spec_;
  CRemovableDriveList drives_;
  int type_ = -1, prevType_ = -1;
  std::string path_;
  std::vector<std::string> paths_;
};

// True when the memory-stick type is chosen and a chosen file's own folder
// (its path up to its name) is not the point folder of any removable
// medium (the dialogs then say so and stay open).
bool OutsidePoiFolders(CRemovableDriveList& drives, const std::string& typeText, const plat::dlg::FileDialogWindow& w);

class CFontDialogEx {
 public:
  CFontDialogEx(const plat::dlg::FontChoice& font, HWND parent) : font_(font), parent_(parent) {}
  int DoModal() { return plat::dlg::RunFontDialog(font_, parent_) ? IDOK : IDCANCEL; }
  const plat::dlg::FontChoice& Font() const { return font_; }

 private:
  plat::dlg::FontChoice font_;
  HWND parent_;
};
