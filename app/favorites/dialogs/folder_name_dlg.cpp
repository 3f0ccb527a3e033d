// The folder name dialog.
#include "app/favorites/dialogs/folder_name_dlg.h"

#include <utility>

#include "app/favorites/rules/field_rules.h"
#include "platform/controls/input_method.h"
#include "platform/text/text.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Runs a modal prompt for a folder name and closes with OK once the cleaned text holds something.
// The name fills the edit control when the dialog opens and returns cleaned on OK; an empty result
// is reported through the caller's message function and the dialog stays open. Trimming steps
// through Shift-JIS text character by character, so two bytes from neighbouring characters are
// never read as one full-width blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text without the blanks at either end: the ASCII ones and the
// full-width blank "　" (what the space bar types with the input method on).
std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = std::string_view::npos, end = 0;
  for (std::size_t i = 0; i < text.size();) {
    // A lead byte at the very end has no partner and counts as a one-byte character, so the scan
    // stays inside the text.
    const bool lead = plat::text::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const std::size_t width = lead ? 2 : 1;
    const bool blank = lead ? text.substr(i, 2) == "\x81\x40" : IsBlank(text[i]);
    if (!blank) {
      if (begin == std::string_view::npos) begin = i;
      // The end moves past every non-blank character, so inner blanks survive: " a b " gives begin
      // 1 and end 4, hence "a b".
      end = i + width;
    }
    i += width;
  }
  return begin == std::string_view::npos ? std::string_view() : text.substr(begin, end - begin);
}

}  // namespace

std::string CleanFolderName(std::string_view typed) { return fav::RemoveAngles(TrimBlanks(typed)); }

CFolderNameDlg::CFolderNameDlg(HWND parent, ShowMessageFn showMessage)
    : CSkinDlg(kFolderNameTemplate, parent), showMessage_(std::move(showMessage)) {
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
  if (name.empty()) {
    showMessage_("タイトルを指定してください。"_sjv, MB_OK, Handle());
    GotoDlgCtrl(edit_.Handle());
    // The name is empty here, so this clears the blanks or angle brackets that were typed.
    edit_.SetWindowText(name);
    return;
  }
  EndDialog(IDOK);
}
