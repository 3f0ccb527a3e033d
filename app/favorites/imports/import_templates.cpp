// The dialog templates of the import dialogs.
#include <mutex>

#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_progress.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/list_view.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogItemTemplate;
using plat::dlg::DialogTemplate;

// Every control of these templates is visible.
DialogItemTemplate Item(const char* cls, int id, const char* text, std::uint32_t style, int x, int y, int cx, int cy) {
  return plat::dlg::Item(cls, id, text, style | WS_VISIBLE, x, y, cx, cy);
}

// Lays out a report list above one OK button. The button is centred under the width of 218: (218 -
// 50) / 2 = 84, so a new width needs a new x for it.
void RegisterImportCount() {
  DialogTemplate t;
  // Shown by DoModal, centred over its owner.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  t.cx = 218;
  t.cy = 140;
  t.caption = "インポート件数"_sj;
  t.items = {
      Item("SysListView32", kImportCountList, "", LVS_REPORT | WS_TABSTOP | WS_BORDER, 4, 4, 206, 108),
      Item("Button", IDOK, "OK", WS_TABSTOP | BS_OWNERDRAW, 84, 118, 50, 14),
  };
  plat::dlg::RegisterDialogTemplate(kImportCountTemplate, t);
}

void RegisterImportProgress() {
  DialogTemplate t;
  // Without WS_SYSMENU the caption has no close button, unlike the count dialog.
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 260;
  t.cy = 48;
  t.caption = "インポート中"_sj;
  // The three controls stack without overlap: text from 6 to 15, file name from 18 to 27, bar from
  // 32 to 42, inside a height of 48. SS_NOPREFIX keeps an ampersand in a file name from being
  // taken as a shortcut mark.
  t.items = {
      Item("Static", kImportProgressText, "ファイルをインポートしています。しばらくお待ちください。"_sj, 0, 8, 6, 244, 9),
      Item("Static", kImportProgressFile, "", SS_NOPREFIX, 8, 18, 244, 9),
      Item("msctls_progress32", kImportProgressBar, "", WS_BORDER, 8, 32, 244, 10),
  };
  plat::dlg::RegisterDialogTemplate(kImportProgressTemplate, t);
}

}  // namespace

// May be called repeatedly and from several threads: the first call registers both templates, and
// a concurrent caller waits until that is done.
void RegisterImportDialogTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterImportCount();
    RegisterImportProgress();
  });
}
