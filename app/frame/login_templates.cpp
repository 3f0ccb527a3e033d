// Templates 211, 337 and 250.
#include "app/frame/login_templates.h"

#include <mutex>

#include "app/frame/login_dlg.h"
#include "app/frame/offline_notice_dlg.h"
#include "app/frame/proxy_dlg.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using dlgstyle::kVisible;

// The shared start of the three templates: a captioned modal-frame pop-up with a system menu, its
// size and its title. The item list is left empty, so each caller fills it before registering.
DialogTemplate Popup(int cx, int cy, const char* caption) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | kVisible;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  return t;
}

void RegisterLogin() {
  using namespace login_ids;
  DialogTemplate t = Popup(232, 144, "ペルマロNAVI(PC) ﾛｸﾞｲﾝ"_sj);
  // kLine1 to kLine3 and kHint start with no text and stay blank until code sets them by id.
  // kProxy is the one item without kVisible, so it has to be shown by code. Rows keep a margin of
  // 8: the last button ends at 186 + 38 = 224, as the 216 wide lines do, in a width of 232.
  t.items = {
      Item("Static", kLine1, "", kVisible, 8, 8, 216, 10),
      Item("Static", kLine2, "", kVisible, 8, 19, 216, 10),
      Item("Static", kLine3, "", kVisible, 8, 30, 216, 10),
      Item("Button", kProxy, "プロキシ設定"_sj, BS_OWNERDRAW | WS_TABSTOP, 8, 42, 216, 13),
      Item("Static", kIdLabel, "ID："_sj, kVisible, 24, 62, 44, 10),
      Item("Edit", kIdEdit, "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 70, 60, 120, 12),
      Item("Static", kPasswordLabel, "ﾊﾟｽﾜｰﾄﾞ："_sj, kVisible, 24, 78, 44, 10),
      Item("Edit", kPasswordEdit, "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 70, 76, 120, 12),
      Item("Button", kSavePassword, "ﾊﾟｽﾜｰﾄﾞを保存する"_sj, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 70, 92, 120, 10),
      Item("Static", kHint, "", kVisible, 8, 106, 216, 10),
      Item("Button", kReissue, "ﾊﾟｽﾜｰﾄﾞ再発行"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 8, 122, 62, 14),
      Item("Button", kHelp, "困ったときは"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 74, 122, 62, 14),
      Item("Button", IDOK, "OK", kVisible | WS_TABSTOP | BS_OWNERDRAW, 144, 122, 38, 14),
      Item("Button", IDCANCEL, "中止"_sj, kVisible | WS_TABSTOP | BS_OWNERDRAW, 186, 122, 38, 14),
  };
  plat::dlg::RegisterDialogTemplate(kLoginTemplate, t);
}

void RegisterProxy() {
  DialogTemplate t = Popup(180, 96, "プロキシ設定"_sj);
  // Both labels share IDC_STATIC, so neither can be picked out by id. The buttons here are not
  // owner-drawn, which leaves OK free to carry BS_DEFPUSHBUTTON; the two are exclusive button
  // types.
  t.items = {
      Item("Static", kProxyNote, "プロキシ設定の際に、ﾕｰｻﾞ名とﾊﾟｽﾜｰﾄﾞが\n必要な場合は入力して下さい。"_sj, kVisible, 8,
           8, 164, 20),
      Item("Static", IDC_STATIC, "ﾕｰｻﾞ名："_sj, kVisible, 8, 36, 50, 10),
      Item("Edit", kProxyUserEdit, "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 34, 112, 12),
      Item("Static", IDC_STATIC, "ﾊﾟｽﾜｰﾄﾞ："_sj, kVisible, 8, 54, 50, 10),
      Item("Edit", kProxyPasswordEdit, "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 60, 52,
           112, 12),
      Item("Button", IDOK, "OK", kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 76, 74, 46, 14),
      Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, kVisible | WS_TABSTOP, 126, 74, 46, 14),
  };
  plat::dlg::RegisterDialogTemplate(kProxyTemplate, t);
}

void RegisterOfflineNotice() {
  DialogTemplate t = Popup(200, 80, "ペルマロNAVI(PC)"_sj);
  // The check box has no text of its own; its wording is a separate static. SS_NOTIFY makes a
  // click on that wording reach the dialog as a notification, as the box itself does not receive
  // it. OK is centred: (200 - 48) / 2 = 76.
  t.items = {
      Item("Static", 1432, "オフラインモードに変更します。"_sj, kVisible, 8, 8, 186, 9),
      Item("Static", 1433, "検索などの機能が一部使用出来なくなります。"_sj, kVisible, 8, 20, 186, 9),
      Item("Button", kOfflineNoticeCheck, "", kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 40, 10, 10),
      Item("Static", kOfflineNoticeLabel, "次回からこのメッセージは表示しない。"_sj, kVisible | SS_NOTIFY, 22, 41, 168, 10),
      Item("Button", IDOK, "OK", kVisible | WS_TABSTOP | BS_OWNERDRAW, 76, 58, 48, 14),
  };
  plat::dlg::RegisterDialogTemplate(kOfflineNoticeTemplate, t);
}

}  // namespace

void RegisterFrameDialogTemplates() {
  static std::once_flag once;
  // Repeated calls do nothing, and a concurrent caller waits until the first has finished, so all
  // three templates are registered on return. Should one registration throw, the flag stays unset
  // and the next call runs all three again.
  std::call_once(once, [] {
    RegisterLogin();
    RegisterProxy();
    RegisterOfflineNotice();
  });
}
