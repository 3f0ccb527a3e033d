#include "app/search/dlp_dialogs.h"

#include <algorithm>
#include <mutex>

#include "app/service/dlp_facility.h"
#include "app/ui/dialogs/dialog_styles.h"
#include "app/ui/skin/skin_access.h"
#include "platform/dialog/dialog_template.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

using plat::dlg::DialogTemplate;
using plat::dlg::Item;

using namespace dlgstyle;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace dlp_ids;
    DialogTemplate entry;
    entry.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    entry.cx = 190;
    entry.cy = 110;
    entry.caption = "位置検索サービス"_sj;
    entry.items = {
        Item("Static", kPrompt1, "探したい携帯電話の番号と"_sj, kVisible, 10, 8, 170, 10),
        Item("Static", kPrompt2, "パスワードを入力してください"_sj, kVisible, 10, 20, 170, 10),
        Item("Static", kIdLabel, "DLP ID　　："_sj, kVisible, 10, 38, 50, 10),
        Item("Edit", kPhoneEdit, "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 62, 36, 70, 12),
        Item("Static", kTelLabel, "(TEL番号)"_sj, kVisible, 136, 38, 44, 10),
        Item("Static", kPassLabel, "DLP PASS　："_sj, kVisible, 10, 54, 50, 10),
        Item("Edit", kPasswordEdit, "", kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 62, 52, 70,
             12),
        Item("Button", kSaveCheck, "パスワードを保存する"_sj, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 62, 68, 110, 10),
        Item("Button", IDOK, "位置を確認"_sj, kSkinButton, 48, 88, 60, 14),
        Item("Button", IDCANCEL, "閉じる"_sj, kSkinButton, 112, 88, 60, 14),
    };
    plat::dlg::RegisterDialogTemplate(kDlpEntryTemplate, entry);

    DialogTemplate search;
    search.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    // Wide enough for the longest result line, the system error, in the
    // skin's fixed-pitch face.
    search.cx = 230;
    search.cy = 70;
    search.caption = "位置検索サービス"_sj;
    search.items = {
        Item("Static", kProgress, "検索中です・・・"_sj, kVisible, 10, 10, 210, 10),
        Item("Static", kLine1, "電源が切れているか電波が"_sj, kVisible, 10, 10, 210, 10),
        Item("Static", kLine2, "と届かない場所にいます。"_sj, kVisible, 10, 24, 210, 10),
        Item("Button", IDOK, "閉じる"_sj, kSkinButton, 85, 46, 60, 14),
        Item("Button", IDCANCEL, "戻る"_sj, kSkinButton, 85, 46, 60, 14),
    };
    plat::dlg::RegisterDialogTemplate(kDlpSearchTemplate, search);
  });
}

// The text of a control when it differs.
void SetText(plat::ctl::Control& control, const std::string& text) {
  if (control.GetWindowText() != text) control.SetWindowText(text);
}

}  // namespace

// ---- the search dialog ----

CDLPSearchDlg::CDLPSearchDlg(CDLPEntryDlg& entry, CDLPSearchHost& host, HWND parent)
    : CSkinDlg(kDlpSearchTemplate, parent), entry_(entry), host_(*this, host), search_(host_) {
  RegisterTemplates();
  SetSkinStyle(GetAppSkin().dialogBG, "位置検索サービス"_sj, 0, 1, nullptr);
  using namespace dlp_ids;
  BindControl(kProgress, &progress_);
  BindControl(kLine1, &line1_);
  BindControl(kLine2, &line2_);
  BindControl(IDOK, &close_);
  BindControl(IDCANCEL, &back_);
}

CDLPSearchDlg::~CDLPSearchDlg() { Destroy(); }

bool CDLPSearchDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  // The button row: from the top of the buttons down to the bottom edge.
  const RECT full = WindowRect();
  fullHeight_ = full.bottom - full.top;
  rowHeight_ = std::max(0, static_cast<int>(full.bottom - close_.WindowRect().top));
  for (plat::ctl::Control* c : {static_cast<plat::ctl::Control*>(&line1_), static_cast<plat::ctl::Control*>(&line2_),
                                static_cast<plat::ctl::Control*>(&close_), static_cast<plat::ctl::Control*>(&back_)})
    c->Show(false);
  ShowWindow(false);
  return false;
}

void CDLPSearchDlg::Sync() {
  if (close_.Handle() == 0) return;
  const CDLPSearch::View& view = search_.GetView();
  SetText(progress_, view.progress);
  SetText(line1_, view.line1);
  SetText(line2_, view.line2);
  progress_.Show((view.layout & CDLPSearch::kProgressRow) != 0);
  line1_.Show((view.layout & CDLPSearch::kResultRows) != 0);
  line2_.Show((view.layout & CDLPSearch::kResultRows) != 0);
  const bool closeShown = (view.layout & CDLPSearch::kCloseButton) != 0;
  const bool backShown = (view.layout & CDLPSearch::kBackButton) != 0;
  close_.Show(closeShown);
  back_.Show(backShown);
  back_.Enable(view.backEnabled);
  // Without a button the dialog ends above the button row.
  const RECT at = WindowRect();
  const int height = fullHeight_ - (closeShown || backShown ? 0 : rowHeight_);
  if (fullHeight_ > 0 && at.bottom - at.top != height) MoveWindow(RECT{at.left, at.top, at.right, at.top + height});
  if (view.shown != IsWindowVisible()) ShowWindow(view.shown);
  if (view.shown && closeShown) close_.SetFocus();
  else if (view.shown && backShown) back_.SetFocus();
}

void CDLPSearchDlg::StartSearch(std::string_view phone, std::string_view password) {
  Enable(true);
  search_.StartSearch(phone, password);
  Sync();
}

void CDLPSearchDlg::OnReferencePos(int code) {
  search_.OnReferencePos(code);
  Sync();
}

void CDLPSearchDlg::OnGetPos(int code) {
  search_.OnGetPos(code);
  Sync();
}

void CDLPSearchDlg::OnTimer(UINT_PTR id) {
  search_.OnTimer(id);  // the automatic close may end both windows' use here
  if (Handle() != 0) Sync();
}

void CDLPSearchDlg::OnOK() {
  if (!close_.IsVisible()) return;
  search_.Close();
}

void CDLPSearchDlg::OnCancel() {
  if (!back_.IsVisible() || !back_.IsEnabled()) return;
  search_.Back();
  Sync();
  entry_.ShowEntry();
}

bool CDLPSearchDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
    // Enter acts on the focused visible button; otherwise Enter and Escape do nothing.
    if (msg.wParam == VK_RETURN && IsWindowVisible()) {
      if (msg.hwnd == close_.Handle() && close_.IsVisible() && close_.IsEnabled()) OnOK();
      else if (msg.hwnd == back_.Handle()) OnCancel();
    }
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

// ---- the entry dialog ----

CDLPEntryDlg::CDLPEntryDlg(HWND parent, CDLPSearchHost& host)
    : CSkinDlg(kDlpEntryTemplate, parent), host_(host), form_(host), search_(*this, host, parent) {
  RegisterTemplates();
  SetSkinStyle(GetAppSkin().dialogBG, "位置検索サービス"_sj, 0, 1, nullptr);
  using namespace dlp_ids;
  BindControl(kPhoneEdit, &phone_);
  BindControl(kPasswordEdit, &password_);
  BindControl(kSaveCheck, &save_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

CDLPEntryDlg::~CDLPEntryDlg() {
  search_.Destroy();
  Destroy();
}

bool CDLPEntryDlg::Create() {
  if (!CSkinDlg::Create()) return false;
  if (!search_.Create()) {
    Destroy();
    return false;
  }
  return true;
}

bool CDLPEntryDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  form_.Fill();
  Sync();
  return false;
}

void CDLPEntryDlg::Sync() {
  if (ok_.Handle() == 0) return;
  syncing_ = true;
  const CDLPEntryForm::View& view = form_.GetView();
  SetText(phone_, view.phone);
  SetText(password_, view.password);
  save_.SetCheck(view.savePassword ? 1 : 0);
  ok_.Enable(view.okEnabled);
  syncing_ = false;
}

void CDLPEntryDlg::ShowEntry() {
  form_.Fill();
  Sync();
  ShowWindow(true);
  search_.ShowWindow(false);
  phone_.SetFocus();
  phone_.SetSel(0, -1);
}

bool CDLPEntryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  using namespace dlp_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == IDOK || id == IDCANCEL) return CSkinDlg::OnCommand(wParam, lParam);
  if (syncing_) return true;
  if ((id == kPhoneEdit || id == kPasswordEdit) && code == EN_CHANGE) {
    if (id == kPhoneEdit) form_.SetPhone(phone_.GetWindowText());
    else form_.SetPassword(password_.GetWindowText());
    ok_.Enable(form_.GetView().okEnabled);
    return true;
  }
  if (id == kSaveCheck && code == BN_CLICKED) {
    form_.SetSavePassword(save_.GetCheck() == 1);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

HBRUSH CDLPEntryDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  if (control != 0 && control == save_.Handle()) {
    // The plain check box stands transparent on the skin's background.
    const CSkinData& skin = GetAppSkin();
    return AnswerColors(dc, skin.dialogBG, skin.textDefault, saveBrush_);
  }
  return CSkinDlg::OnCtlColor(dc, control, ctlColor);
}

void CDLPEntryDlg::OnOK() {
  if (!IsWindowVisible() || !form_.GetView().okEnabled) return;
  std::string phone, password;
  if (!form_.Accept(&phone, &password)) return;
  ShowWindow(false);  // the main window stays disabled
  search_.StartSearch(phone, password);
}

void CDLPEntryDlg::OnCancel() {
  host_.Locator().StopRequest();
  host_.CloseDialogs();
}

bool CDLPEntryDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    if (form_.GetView().okEnabled && IsWindowVisible()) OnOK();
    return true;  // Enter is always taken
  }
  return CSkinDlg::PreTranslateMessage(msg);
}
