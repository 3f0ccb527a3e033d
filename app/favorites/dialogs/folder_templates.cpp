// The dialog templates of the folder dialogs.
#include <mutex>

#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/favorites/dialogs/mybox_folder_dlg.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogItemTemplate;
using plat::dlg::DialogTemplate;

// Builds the in-memory templates of the folder name dialog and the folder choice dialog and
// registers them under the numbers their constructors pass to CSkinDlg. Item makes each control
// visible, so the control lists give just the remaining styles. Both dialog constructors ask for
// the registration, and it runs once however many dialogs are made.
DialogItemTemplate Item(const char* cls, int id, const char* text, std::uint32_t style, int x, int y, int cx, int cy) {
  return plat::dlg::Item(cls, id, text, style | WS_VISIBLE, x, y, cx, cy);
}

void RegisterFolderName() {
  DialogTemplate t;
  t.caption = "フォルダ名称"_sj;
  // WS_VISIBLE shows this dialog as soon as it is created, which suits its modal run.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.cx = 147;
  t.cy = 35;
  t.items = {
      Item("Static", kFolderNameLabel, "名称："_sj, SS_LEFT, 4, 6, 28, 10),
      Item("Edit", kFolderNameEdit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 32, 4, 111, 12),
      Item("Button", IDOK, "OK", WS_TABSTOP | BS_OWNERDRAW, 40, 19, 50, 13),
      Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, WS_TABSTOP | BS_OWNERDRAW, 93, 19, 50, 13),
  };
  plat::dlg::RegisterDialogTemplate(kFolderNameTemplate, t);
}

void RegisterMyBoxFolder() {
  DialogTemplate t;
  // There is no WS_VISIBLE here: the window starts hidden, and Close hides it again instead of
  // destroying it.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 255;
  t.cy = 131;
  // TVS_SHOWSELALWAYS keeps the selected folder marked while the focus is on another control. The
  // buttons are owner-drawn because skin buttons are bound to them.
  t.items = {
      Item("Static", kFolderExplain, "お気に入りを登録します。"_sj, SS_LEFT, 6, 5, 200, 10),
      Item("Static", kFolderNameLabel2, "名前"_sj, SS_LEFT, 6, 20, 30, 10),
      Item("Edit", kFolderTitleEdit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 44, 18, 205, 12),
      Item("Static", kFolderTreeLabel, "フォルダ"_sj, SS_LEFT, 6, 35, 38, 10),
      Item("SysTreeView32", kFolderTree, "",
           TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 44, 35,
           205, 73),
      Item("Button", IDOK, "OK", WS_TABSTOP | BS_OWNERDRAW, 91, 113, 50, 13),
      Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, WS_TABSTOP | BS_OWNERDRAW, 145, 113, 50, 13),
      Item("Button", kNewFolderButton, "新規ﾌｫﾙﾀﾞ"_sj, WS_TABSTOP | BS_OWNERDRAW, 199, 113, 50, 13),
  };
  plat::dlg::RegisterDialogTemplate(kMyBoxFolderTemplate, t);
}

}  // namespace

void RegisterFolderDialogTemplates() {
  // The flag is shared by the whole program, so constructing a second dialog registers nothing
  // again.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterFolderName();
    RegisterMyBoxFolder();
  });
}
