// Templates 145 and 360.
#include "app/ui/menus/menu_templates.h"

#include <mutex>

#include "app/ui/menus/menu_dlg.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The popup template has no items, because CPopupMenuDlg creates its list itself in OnInitDialog.
void Register() {
  plat::dlg::DialogTemplate popup;
  popup.style = WS_POPUP;
  popup.cx = 47;
  popup.cy = 103;
  popup.fontFace = "ＭＳ Ｐゴシック"_sj;
  popup.pointSize = 9;
  plat::dlg::RegisterDialogTemplate(kPopupMenuTemplate, popup);

  // Four choice buttons down the left, hidden and disabled until laid out,
  // and the close button in the top right corner.
  plat::dlg::DialogTemplate menu;
  menu.style = WS_POPUP | WS_VISIBLE | WS_BORDER;
  menu.cx = 94;
  menu.cy = 82;
  menu.fontFace = "ＭＳ Ｐゴシック"_sj;
  menu.pointSize = 9;
  for (std::size_t i = 0; i < kMenuDialogButtonIds.size(); ++i) {
    plat::dlg::DialogItemTemplate button;
    button.className = "Button";
    button.id = kMenuDialogButtonIds[i];
    button.style = BS_OWNERDRAW | WS_TABSTOP | WS_DISABLED;
    button.x = 2;
    // The rows start at 12, 30, 48 and 66. The last one ends at 80, inside the template height of
    // 82.
    button.y = 12 + 18 * static_cast<int>(i);
    button.cx = 90;
    button.cy = 14;
    menu.items.push_back(button);
  }
  plat::dlg::DialogItemTemplate close;
  close.className = "Button";
  close.id = IDCANCEL;
  close.text = "×"_sj;
  close.style = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
  // 85 + 7 = 92 lines the close button up with the right edge of the choice buttons (2 + 90).
  close.x = 85;
  close.y = 2;
  close.cx = 7;
  close.cy = 8;
  menu.items.push_back(close);
  plat::dlg::RegisterDialogTemplate(kMenuDialogTemplate, menu);
}

}  // namespace

void RegisterMenuTemplates() {
  static std::once_flag once;
  // Both menu constructors come through here. The first call registers the templates and later
  // calls do nothing, while call_once makes a concurrent caller wait until they are in place.
  std::call_once(once, Register);
}
