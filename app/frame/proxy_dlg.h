// The proxy dialog (template 337): the user name and password that the
// proxy asks for, read from and stored in the settings (the password
// scrambled there). Run modally from the login dialog. GUI thread only.
#pragma once

#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/edit.h"

class CSettingInfo;

inline constexpr unsigned kProxyTemplate = 337;
inline constexpr int kProxyUserEdit = 1593, kProxyPasswordEdit = 1594, kProxyNote = 1595;

class CProxyDlg : public CSkinDlg {
 public:
  CProxyDlg(HWND parent, CSettingInfo& settings);
  ~CProxyDlg() override;

  plat::ctl::Edit& UserEdit() { return user_; }
  plat::ctl::Edit& PasswordEdit() { return password_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  CSettingInfo& settings_;
  plat::ctl::Edit user_, password_;
  plat::draw::Brush brush_;
};
