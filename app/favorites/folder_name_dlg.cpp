// The folder name dialog.
#include "app/favorites/folder_name_dlg.h"

#include "app/common/setting_texts.h"
#include "app/favorites/field_rules.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// Blanks go byte by byte from both ends, and RemoveAngles gets what is left. A text of blanks
// alone reaches it empty, and OnOK then refuses the name.
std::string CleanFolderName(std::string_view typed) {
  while (!typed.empty() && IsBlank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && IsBlank(typed.back())) typed.remove_suffix(1);
  return fav::RemoveAngles(typed);
}

CFolderNameDlg::CFolderNameDlg(HWND parent) : CSkinDlg(kFolderNameTemplate, parent) {
  RegisterFolderDialogTemplates();
  BindControl(kFolderNameLabel, &label_);
  BindControl(kFolderNameEdit, &edit_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

CFolderNameDlg::~CFolderNameDlg() { Destroy(); }

bool CFolderNameDlg::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(edit_.Handle(), true);
  edit_.SetWindowText(name);
  return true;
}

void CFolderNameDlg::OnOK() {
  name = CleanFolderName(edit_.GetWindowText());
  // Tested after the cleaning, so a name made of blanks alone is refused as well. The dialog stays
  // open with an emptied field, and the name member has already lost its former value.
  if (name.empty()) {
    plat::MessageBox(Handle(), "タイトルを指定してください。"_sj, kProductCaption, MB_OK);
    GotoDlgCtrl(edit_.Handle());
    edit_.SetWindowText(name);
    return;
  }
  EndDialog(IDOK);
}
