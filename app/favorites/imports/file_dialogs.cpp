// The export and import file dialogs and the removable media they search.
#include "app/favorites/imports/file_dialogs.h"

#include <algorithm>
#include <cstdlib>

#include "app/common/folder_util.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {

// These texts are compared with the type text the dialogs report, so they must keep the exact
// wording of the filter entries; a changed entry would be treated as an ordinary type.
constexpr std::string_view kPoixType = "POIX ファイル (*.poix;*.poi)"_sjv;
constexpr std::string_view kPoixTypeStart = "POIX ファイル (*.poix"_sjv;
constexpr std::string_view kStickType = "メモリースティック専用 位置情報ファイル (*.xml)"_sjv;

bool IsStickType(std::string_view type) { return type.starts_with(kStickType); }

void Tell(std::string_view text) { plat::MessageBox(0, text, "ペルマロNAVI(PC)"_sjv, MB_OK); }

// Null texts become empty ones. Of the flags only two bits are read, and multiple selection counts
// for an open dialog alone: a save dialog given OFN_ALLOWMULTISELECT still gets multiple = false.
plat::dlg::FileDialogSpec MakeSpec(bool open, const char* defaultExt, const char* fileName, unsigned flags,
                                   const char* filter, HWND parent) {
  plat::dlg::FileDialogSpec spec;
  spec.open = open;
  spec.defaultExt = defaultExt ? defaultExt : "";
  spec.fileName = fileName ? fileName : "";
  spec.overwritePrompt = (flags & OFN_OVERWRITEPROMPT) != 0;
  spec.multiple = open && (flags & OFN_ALLOWMULTISELECT) != 0;
  spec.filters = plat::dlg::ParseFileFilter(filter ? filter : "");
  spec.parent = parent;
  return spec;
}

// The check before a file dialog accepts: with the memory-stick type, the
// chosen files must lie in a medium's point folder.
bool AcceptsChosenFolder(CRemovableDriveList& drives, plat::dlg::FileDialogWindow& w) {
  // For other types OutsidePoiFolders answers false at once, so their files are accepted from any
  // folder.
  if (!OutsidePoiFolders(drives, w.TypeText(), w)) return true;
  Tell("メモリースティック専用のファイルの場所を選択して下さい。"_sjv);
  return false;
}

// The type is used as a 0-based index into the filters. One outside them, such as the -1 that
// prevType_ starts with, gives an empty pattern.
std::string PatternOf(const plat::dlg::FileDialogSpec& spec, int type) {
  return type >= 0 && type < static_cast<int>(spec.filters.size()) ? spec.filters[type].patterns : std::string();
}

}  // namespace

// ---- removable media ----

CRemovableDriveList::CRemovableDriveList() {
  // Without a USER value roots_ stays empty, and GetFirst then reports no medium.
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0')
    roots_ = {std::string("/media/") + user, std::string("/run/media/") + user};
}

// The list is rebuilt on each call, so a position kept from an earlier scan may mean another
// medium or none. A root that cannot be listed is skipped, since a desktop may use just one of the
// two.
int CRemovableDriveList::GetFirst() {
  drives_.clear();
  for (const std::string& root : roots_) {
    std::vector<plat::fs::DirEntry> entries;
    if (!plat::fs::ListDirectory(root, entries)) continue;
    for (const plat::fs::DirEntry& e : entries)
      if (e.held && e.isDirectory) drives_.push_back(plat::fs::WithSlash(plat::fs::Join(root, e.name)));
  }
  return drives_.empty() ? 0 : 1;
}

// With two media, position 1 returns the first and becomes 2; position 2 returns the second and
// becomes 0, which ends the callers' loops.
std::string CRemovableDriveList::GetNext(int& position) const {
  if (position < 1 || position > static_cast<int>(drives_.size())) {
    position = 0;
    return {};
  }
  std::string drive = drives_[position - 1];
  position = position < static_cast<int>(drives_.size()) ? position + 1 : 0;
  return drive;
}

std::string CRemovableDriveList::PoiFolder(const std::string& drive) { return plat::fs::Join(drive, "POSITION/POI"); }

bool CRemovableDriveList::HasPoiFolder(const std::string& drive) { return plat::fs::IsDirectory(PoiFolder(drive)); }

// Looks at the point folder itself, not below it; a folder whose name ends in ".xml" does not
// count, and a folder that cannot be listed counts as holding no file.
bool CRemovableDriveList::HasPoiXml(const std::string& drive) {
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(PoiFolder(drive), entries)) return false;
  for (const plat::fs::DirEntry& e : entries)
    if (e.held && !e.isDirectory && std::string_view(e.name).ends_with(".xml")) return true;
  return false;
}

// The media are read anew, so one plugged in while the dialog is open is recognised. With no
// medium the folder list is empty and any chosen path is outside; with no chosen path the answer
// is false.
bool OutsidePoiFolders(CRemovableDriveList& drives, const std::string& typeText, const plat::dlg::FileDialogWindow& w) {
  if (!IsStickType(typeText)) return false;
  std::vector<std::string> folders;
  for (int pos = drives.GetFirst(); pos != 0;)
    folders.push_back(plat::fs::WithSlash(CRemovableDriveList::PoiFolder(drives.GetNext(pos))));
  for (const std::string& path : w.ChosenPaths()) {
    // Both sides end in a slash, so equal folders compare equal as text. The match is on the whole
    // folder: a file in a subfolder of POSITION/POI is outside.
    const std::string own = plat::fs::WithSlash(plat::fs::DirName(path));
    if (std::find(folders.begin(), folders.end(), own) == folders.end()) return true;
  }
  return false;
}

// ---- export file dialog ----

CFileDialogExt::CFileDialogExt(bool open, const char* defaultExt, const char* fileName, unsigned flags,
                               const char* filter, HWND parent)
    : spec_(MakeSpec(open, defaultExt, fileName, flags, filter, parent)) {}

// The result depends on titleMode_, so SetTitleMode must be called first. Mode 1 with no text
// gives the "new title" wording, mode 0 with no text the automatic wording; above 1 the automatic
// wording replaces any text given.
void CFileDialogExt::SetTitleText(const char* text) {
  const std::string_view t = text ? text : "";
  if (t.empty())
    titleText_ = titleMode_ == 1 ? "新規タイトル"_sj : "タイトル名称から自動付与します"_sj;
  else
    titleText_ = titleMode_ > 1 ? "タイトル名称から自動付与します"_sj : std::string(t);
}

// The hooks capture this object, which must therefore outlive the run. Path and filter index are
// taken over even on a cancel, so callers should go by the return value first.
int CFileDialogExt::DoModal() {
  plat::dlg::FileDialogHooks hooks;
  hooks.onInit = [this](plat::dlg::FileDialogWindow& w) { OnInitDialog(w); };
  hooks.onTypeChange = [this](plat::dlg::FileDialogWindow& w) { OnTypeChange(w); };
  hooks.onFileNameChange = [this](plat::dlg::FileDialogWindow& w) { OnFileNameChange(w); };
  hooks.onFileNameOk = [this](plat::dlg::FileDialogWindow& w) { return OnFileNameOK(w); };
  const plat::dlg::FileDialogResult r = plat::dlg::RunFileDialog(spec_, hooks);
  path_ = r.path;
  filterIndex_ = r.filterIndex;
  return r.ok ? IDOK : IDCANCEL;
}

// Both start at the initial type, so OnTypeChange ignores a notice for that type and has a type to
// return to if the first change fails.
void CFileDialogExt::OnInitDialog(plat::dlg::FileDialogWindow& w) { type_ = prevType_ = w.TypeIndex(); }

void CFileDialogExt::TitleOrEmpty(plat::dlg::FileDialogWindow& w) const {
  w.SetFileName(titleMode_ == 1 ? titleText_ : std::string());
}

// The medium is not checked here; the callers have just seen HasPoiFolder succeed for it.
bool CFileDialogExt::OpenPoiFolder(plat::dlg::FileDialogWindow& w, const std::string& drive) const {
  w.SetFolder(CRemovableDriveList::PoiFolder(drive));
  w.SetPattern("*.xml");
  TitleOrEmpty(w);
  return true;
}

// type_ is the type last handled, prevType_ the last one accepted. They differ while a
// memory-stick choice is being tried, and prevType_ is what a failed try goes back to.
void CFileDialogExt::OnTypeChange(plat::dlg::FileDialogWindow& w) {
  if (w.TypeIndex() == type_) return;
  type_ = w.TypeIndex();
  // An earlier POIX type may have locked the name; it is unlocked before the new type decides
  // again.
  w.SetFileNameReadOnly(false);
  const std::string type = w.TypeText();
  if (type.find(kPoixType) != std::string::npos) {
    w.SetFileName(titleText_);
    if (titleText_ == "タイトル名称から自動付与します"_sj) w.SetFileNameReadOnly(true);
    prevType_ = type_;
    return;
  }
  if (!IsStickType(type)) {
    TitleOrEmpty(w);
    prevType_ = type_;
    return;
  }
  TitleOrEmpty(w);
  std::vector<std::string> drives;
  // The media are collected first because they may be gone through twice: once for an existing
  // point folder, then again to create one.
  for (int pos = drives_.GetFirst(); pos != 0;) drives.push_back(drives_.GetNext(pos));
  for (const std::string& d : drives) {
    if (CRemovableDriveList::HasPoiFolder(d)) {
      OpenPoiFolder(w, d);
      prevType_ = type_;
      return;
    }
  }
  // The question is asked only when there is a medium to create the folder on; without one the
  // code goes straight to the message below.
  if (!drives.empty() && plat::MessageBox(0, "フォルダを作成しますか？"_sjv, "ペルマロNAVI(PC)"_sjv, MB_OKCANCEL) == IDOK) {
    for (const std::string& d : drives) {
      // The folder is looked up again after its creation, and the first medium where both succeed
      // is used.
      if (CreateFolderPath(CRemovableDriveList::PoiFolder(d), false) == 1 && CRemovableDriveList::HasPoiFolder(d)) {
        OpenPoiFolder(w, d);
        prevType_ = type_;
        return;
      }
    }
  }
  // Reached with no medium, after a refusal, or when no folder could be created. Going from type 0
  // to a failing type 2, for example, puts back index 0, type_ = 0 and the pattern of filter 0.
  Tell("メモリースティックを認識できません。"_sjv);
  w.SetTypeIndex(prevType_);
  type_ = prevType_;
  w.SetPattern(PatternOf(spec_, prevType_));
  TitleOrEmpty(w);
}

// The shorter POIX text is searched for, so an entry listing only "*.poix" matches too. With a
// title mode above 1, a changed name is overwritten by the automatic wording and locked again.
void CFileDialogExt::OnFileNameChange(plat::dlg::FileDialogWindow& w) {
  if (w.TypeText().find(kPoixTypeStart) == std::string::npos || titleMode_ <= 1) return;
  w.SetFileName("タイトル名称から自動付与します"_sj);
  w.SetFileNameReadOnly(true);
}

bool CFileDialogExt::OnFileNameOK(plat::dlg::FileDialogWindow& w) { return AcceptsChosenFolder(drives_, w); }

// ---- import file dialog ----

CFileDialogImpt::CFileDialogImpt(bool open, const char* defaultExt, const char* fileName, unsigned flags,
                                 const char* filter, HWND parent)
    : spec_(MakeSpec(open, defaultExt, fileName, flags, filter, parent)) {}

int CFileDialogImpt::DoModal() {
  plat::dlg::FileDialogHooks hooks;
  hooks.onInit = [this](plat::dlg::FileDialogWindow& w) { type_ = prevType_ = w.TypeIndex(); };
  hooks.onTypeChange = [this](plat::dlg::FileDialogWindow& w) { OnTypeChange(w); };
  hooks.onFileNameOk = [this](plat::dlg::FileDialogWindow& w) { return AcceptsChosenFolder(drives_, w); };
  const plat::dlg::FileDialogResult r = plat::dlg::RunFileDialog(spec_, hooks);
  path_ = r.path;
  paths_ = r.paths;
  return r.ok ? IDOK : IDCANCEL;
}

// Unlike the export dialog, this one needs a medium that already holds an ".xml" file and never
// creates a folder. The first such medium in scan order is opened; if none is found, type and
// pattern go back to prevType_.
void CFileDialogImpt::OnTypeChange(plat::dlg::FileDialogWindow& w) {
  if (w.TypeIndex() == type_) return;
  type_ = w.TypeIndex();
  if (!IsStickType(w.TypeText())) {
    prevType_ = type_;
    return;
  }
  for (int pos = drives_.GetFirst(); pos != 0;) {
    const std::string d = drives_.GetNext(pos);
    if (CRemovableDriveList::HasPoiXml(d)) {
      w.SetFolder(CRemovableDriveList::PoiFolder(d));
      w.SetPattern("*.xml");
      w.SetFileName("");
      return;
    }
  }
  Tell("インポートするファイルがありません。"_sjv);
  w.SetTypeIndex(prevType_);
  type_ = prevType_;
  w.SetPattern(PatternOf(spec_, prevType_));
  w.SetFileName("");
}
