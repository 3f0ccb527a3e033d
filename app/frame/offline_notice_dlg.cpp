// COfflineNoticeDlg and its run before going offline.
#include "app/frame/offline_notice_dlg.h"

#include "app/common/setting_info.h"
#include "app/frame/login_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

// Shows a modal notice before going offline and remembers the wish not to see it again. The
// dialog's result carries the answer: OK returns the settings bit itself when the box is ticked,
// and RunOfflineNotice stores that bit and tests it before the next run.
COfflineNoticeDlg::COfflineNoticeDlg(HWND parent) : CSkinDlg(kOfflineNoticeTemplate, parent) {
  RegisterFrameDialogTemplates();
  SetSkinStyle(GetAppSkin().dialogBG, "ペルマロNAVI(PC)"_sj, 0, 0, nullptr);
  BindControl(1432, &texts_[0]);
  BindControl(1433, &texts_[1]);
  BindControl(kOfflineNoticeLabel, &label_);
  BindControl(kOfflineNoticeCheck, &check_);
  BindControl(IDOK, &ok_);
}

COfflineNoticeDlg::~COfflineNoticeDlg() { Destroy(); }

void COfflineNoticeDlg::OnOK() { EndDialog(check_.GetCheck() == BST_CHECKED ? kOfflineNoticeOffBit : IDOK); }

bool COfflineNoticeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The label is a control apart from the box, so a click on it has to toggle the box here.
  if (LoWord(wParam) == kOfflineNoticeLabel && HiWord(wParam) == STN_CLICKED) {
    check_.SetCheck(check_.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

int RunOfflineNotice(CSettingInfo& settings, HWND parent) {
  if ((settings.Registry().Values().settingFlag & kOfflineNoticeOffBit) != 0) return 0;
  COfflineNoticeDlg notice(parent);
  const int result = notice.DoModal();
  // Only the ticked result changes the settings; a plain OK returns IDOK, which is 1 and not
  // 0x4000.
  if (result == kOfflineNoticeOffBit) settings.Registry().AddSettingFlagBits(kOfflineNoticeOffBit);
  return result;
}
