// CProxyDlg: the proxy account.
#include "app/frame/proxy_dlg.h"

#include "app/common/setting_info.h"
#include "app/frame/login_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

CProxyDlg::CProxyDlg(HWND parent, CSettingInfo& settings) : CSkinDlg(kProxyTemplate, parent), settings_(settings) {
  // Registered in the constructor so that the template is known before the dialog is run.
  RegisterFrameDialogTemplates();
  SetSkinStyle(GetAppSkin().dialogBG, "プロキシ設定"_sj, 0, 0, nullptr);
  BindControl(kProxyUserEdit, &user_);
  BindControl(kProxyPasswordEdit, &password_);
}

// Destroys the window while the edits and the brush still exist; members go only after this body
// has ended.
CProxyDlg::~CProxyDlg() { Destroy(); }

bool CProxyDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus({user_.Handle(), password_.Handle()}, false);
  user_.SetWindowText(settings_.GetProxyUserName());
  password_.SetWindowText(settings_.GetProxyPassword());  // unscrambled by the settings
  return true;
}

void CProxyDlg::OnOK() {
  // Both texts are stored exactly as typed, empty ones included, before the dialog ends.
  settings_.SaveProxyAccount(user_.GetWindowText(), password_.GetWindowText());
  EndDialog(IDOK);
}

HBRUSH CProxyDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  if (ctlColor != CTLCOLOR_STATIC) return CSkinDlg::OnCtlColor(dc, control, ctlColor);
  const CSkinData& skin = GetAppSkin();
  // The brush is a member because the system paints with the returned handle after this call has
  // ended.
  return AnswerColors(dc, skin.dialogBG, skin.textDefault, brush_);
}
