// CFolderNameDlg: asks for a folder name. The caller sets the caption
// (CSkinDlg::SetSkinStyle) and optionally the name, runs it modally and
// reads the name after OK; it also gives the way its message reaches the
// user (the program's message dialog, over this dialog). GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/edit.h"

inline constexpr unsigned kFolderNameTemplate = 236;
inline constexpr int kFolderNameLabel = 1310;
inline constexpr int kFolderNameEdit = 1273;

// A typed folder name cleaned for use: blanks trimmed at both ends, then
// every "<" and ">" removed. Empty means no name was given.
std::string CleanFolderName(std::string_view typed);

class CFolderNameDlg : public CSkinDlg {
 public:
  // Shows a message to the user over a window (MB_OK and the like); the
  // button pressed.
  using ShowMessageFn = std::function<int(std::string_view text, unsigned type, HWND over)>;

  CFolderNameDlg(HWND parent, ShowMessageFn showMessage);
  ~CFolderNameDlg() override;

  std::string name;  // exchanged with the edit control

  plat::ctl::Edit& NameEdit() { return edit_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ShowMessageFn showMessage_;
  CSkinStatic label_;
  plat::ctl::Edit edit_;
  CSkinButton ok_, cancel_;
};

// Registers the dialog templates of the folder dialogs (once).
void RegisterFolderDialogTemplates();
