// The open and save file dialogs and the font dialog, over Qt's own
// (non-native) dialogs, with the notifications that a caller needs to steer
// them: the type chosen, the file name changed, and the check before the
// dialog accepts a name, which can keep it open.
//
// With a responder installed (SetFileDialogResponder, SetFontDialogResponder)
// the responder stands in for the person, working through the window's
// members below; the caller's notifications run as for the real dialog.
//
// The real dialog takes no file whose name the system's text (CP932)
// cannot write, as the name handed on would name another file or none: it
// tells the person (the names as they are, in a box over the dialog) and
// stays open. Its list shows icons and types from the names alone, so a
// folder of special files (/proc) lists without a file being read.
//
// Texts and paths are CP932. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/win_types.h"

namespace plat::dlg {

// One entry of the type list: its caption and its patterns ("*.csv;*.txt").
struct FileFilter {
  std::string caption, patterns;
};
// "caption|patterns|caption|patterns||" into its entries.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// The dialog as its owner's notifications and a responder see it.
class FileDialogWindow {
 public:
  virtual ~FileDialogWindow() = default;
  virtual int TypeIndex() const = 0;  // 0-based position in the type list
  virtual std::string TypeText() const = 0;
  virtual void SetTypeIndex(int index) = 0;  // without notification
  virtual std::string FileName() const = 0;
  virtual void SetFileName(std::string_view name) = 0;
  virtual bool FileNameReadOnly() const = 0;
  virtual void SetFileNameReadOnly(bool readOnly) = 0;
  virtual std::string Folder() const = 0;  // the folder shown
  virtual void SetFolder(std::string_view folder) = 0;
  // The files that OK would choose now, folders included: the name field's
  // name (or, with several files allowed, its quoted names) against the
  // folder shown, or as given when it names a folder of its own; the
  // list's choice only where the field is empty.
  virtual std::vector<std::string> ChosenPaths() const = 0;
  // The files listed, as a pattern typed into the name field lists them:
  // the type list and the type chosen stay as they are.
  virtual void SetPattern(std::string_view patterns) = 0;
  // As the person: choosing a type or typing a name notifies the owner;
  // OK asks the owner's check, then accepts.
  virtual void ChooseType(int index) = 0;
  virtual void TypeFileName(std::string_view name) = 0;
  virtual void PressOk() = 0;
  virtual void Cancel() = 0;
};

struct FileDialogHooks {
  std::function<void(FileDialogWindow&)> onInit, onTypeChange, onFileNameChange;
  // False keeps the dialog open.
  std::function<bool(FileDialogWindow&)> onFileNameOk;
};

struct FileDialogSpec {
  bool open = true;
  bool multiple = false;  // an open dialog that chooses several files
  std::string title;
  std::string defaultExt;  // added to a typed name without extension ("csv" or ".csv")
  std::string fileName;
  // Empty: the last folder used in this process (see RememberFileFolder),
  // or before any the user's documents folder (fs::Root::Documents).
  std::string folder;
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based, as the caller's filter list counts
  bool overwritePrompt = false;
  HWND parent = 0;
};

struct FileDialogResult {
  bool ok = false;
  std::string path;     // the chosen file, folder included (the first of several)
  std::vector<std::string> paths;  // every chosen file
  int filterIndex = 0;  // 1-based type chosen
};

FileDialogResult RunFileDialog(const FileDialogSpec& spec, const FileDialogHooks& hooks = {});

// Cancels every file dialog open now, as the person's Cancel would: each
// returns as cancelled, and an OK asked after it is ignored. True when any
// was open.
bool CancelFileDialogs();

using FileDialogResponder = std::function<void(FileDialogWindow&)>;
// An empty responder brings back the real dialog.
void SetFileDialogResponder(FileDialogResponder responder);
// Where a file dialog sent to no folder of its own starts: the last folder
// used, else the user's documents folder (or, while that is missing, the
// folder that would hold it).
std::string DefaultFileDialogFolder();
// The last folder used: an open dialog's is remembered on OK, as the
// chosen files are there; a save dialog's only once its caller has
// written the file there (this call), so that a folder where the file
// could not be written is not offered again.
void RememberFileFolder(std::string_view path);
// Tells the person, in the box the file dialogs show for it, that these
// file names hold characters the system's text cannot write: names in
// UTF-8 as the operating system spells them, shown whole; the caption is
// CP932. The box is owned by `owner`.
void TellUnusableFileNames(HWND owner, const std::vector<std::string>& names, std::string_view caption);
// What of a path (UTF-8, as the operating system spells it) the system's
// text cannot hold, to be named to the person: the whole path when a folder
// of it is the cause, else its file name.
std::string UnusablePart(std::string_view native);
// Test hook: no file has been chosen yet in this process.
void ForgetLastFolderForTest();

// A font as the font dialog edits it.
struct FontChoice {
  std::string face;  // CP932
  int height = -13;  // pixels, negative: character height
  int weight = 400;
  bool italic = false;
};
// The font dialog without effects and writing-system choice; true on OK
// with the choice in font.
bool RunFontDialog(FontChoice& font, HWND parent);
// The responder gets the font shown and returns whether the person chose
// OK, changing the font as the person would.
using FontDialogResponder = std::function<bool(FontChoice&)>;
void SetFontDialogResponder(FontDialogResponder responder);

}  // namespace plat::dlg
