// The general settings page.
#include <algorithm>
#include <cstdio>

#include "app/common/setting_info.h"
#include "app/mapif/setting_map.h"
#include "app/search/dlp_history.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"

using namespace plat::literals;
using namespace setting_ids;
namespace df = display_flags;

// The value is in thousandths of a second of arc, written as degrees, minutes and whole seconds
// with the remainder cut off: 503186500 gives 139' 46" 26.
std::string HomeCoordinateText(int value) {
  const unsigned v = static_cast<unsigned>(value);
  char text[64];
  std::snprintf(text, sizeof text, "%u' %u\" %u", v / 3600000u, (v / 1000u) % 3600u / 60u, (v / 1000u) % 3600u % 60u);
  return text;
}

CGeneralSettingPage::CGeneralSettingPage(HWND parent, CSettingHost& host)
    : CSkinDlg(kGeneralSettingTemplate, parent), host_(host) {
  RegisterSettingTemplates();
  BindControl(kBandCombo, &band_);
  BindControl(kPhoneCombo, &phones_);
  BindControl(kHistoryCountCombo, &historyCount_);
  BindControl(kGoHome, &goHome_);
  BindControl(kStoreHome, &storeHome_);
  BindControl(kSeenNotices, &seen_);
  BindControl(kGroupNews, &groupNews_);
  BindControl(kPhoneErase, &erase_);
  BindControl(kReloginCache, &cache_);
  BindControl(kRelogin, &relogin_);
  BindControl(kHomeNameEdit, &homeName_);
}

// Destroy is called here, while the bound control members still exist; they are destroyed after
// this body.
CGeneralSettingPage::~CGeneralSettingPage() { Destroy(); }

// Any id not listed, kRelogin included, gets the re-login button, so a new button needs its own
// case.
plat::ctl::Button& CGeneralSettingPage::Button(int id) {
  switch (id) {
    case kGoHome: return goHome_;
    case kStoreHome: return storeHome_;
    case kSeenNotices: return seen_;
    case kGroupNews: return groupNews_;
    case kPhoneErase: return erase_;
    case kReloginCache: return cache_;
    default: return relogin_;
  }
}

std::string CGeneralSettingPage::LabelText(int id) const {
  const plat::ctl::Control* label = GetDlgItemControl(id);
  return label != nullptr ? label->GetWindowText() : std::string();
}

// Fills the page from the registry and the ini. The bands have to be listed before one is chosen,
// because UpdateSwitchTimingList makes a selection of its own, which the stored bandIndex then
// replaces.
bool CGeneralSettingPage::OnInitDialog() {
  CSettingInfo& settings = host_.Settings();
  const RegistryValues& reg = settings.Registry().Values();
  band_.ResetContent();
  UpdateSwitchTimingList();
  if (band_.GetCount() > 0) {
    // The ini may list fewer bands than when the index was stored, so it is held to the last
    // entry: index 5 with three bands selects 2.
    band_.SetCurSel(std::min(reg.bandIndex, band_.GetCount() - 1));
  } else {
    band_.SetCurSel(0);
  }
  ShowHome(reg.homeLon, reg.homeLat);
  goHome_.SetWindowText("ﾎｰﾑﾎﾟｼﾞｼｮﾝへ"_sj);
  homeName_.SetWindowText(reg.homeName);
  homeName_.Enable(false);
  for (const char* item : {"10件"_sj, "20件"_sj, "50件"_sj, "100件"_sj, "200件"_sj}) historyCount_.AddString(item);
  historyCount_.SetCurSel(0);
  seen_.SetCheck((reg.settingFlag & df::kSeenNotices) != 0);
  groupNews_.SetCheck((reg.settingFlag & df::kGroupNews) != 0);
  // These controls are filled or set up like the others but not shown on this page.
  for (int id : {kHistoryLabel, kHomeNameEdit, kHistorySearch, kHistoryCountGroup, kHistoryCountCombo,
                 kHistoryCountSet, kHistoryClear}) {
    if (plat::ctl::Control* c = GetDlgItemControl(id)) c->ShowWindow(false);
  }
  UpdatePhoneHistoryList();
  return true;
}

// Either coordinate being -1 means that no home is stored: the labels show dashes and the go-home
// button is disabled. A valid home does not enable the button again; StoreHome does that itself.
void CGeneralSettingPage::ShowHome(int lon, int lat) {
  auto set = [this](int id, const std::string& text) {
    if (plat::ctl::Control* c = GetDlgItemControl(id)) c->SetWindowText(text);
  };
  if (lon == -1 || lat == -1) {
    set(kHomeLon, "経度： -' -\" -"_sj);
    set(kHomeLat, "緯度： -' -\" -"_sj);
    goHome_.Enable(false);
    return;
  }
  set(kHomeLon, "経度："_sj + HomeCoordinateText(lon));
  set(kHomeLat, "緯度： "_sj + HomeCoordinateText(lat));
}

// Carries just the two notice bits; the other bits of settingFlag are not in the result.
int CGeneralSettingPage::GetNoticeFlags() const {
  return (seen_.GetCheck() == 1 ? df::kSeenNotices : 0) | (groupNews_.GetCheck() == 1 ? df::kGroupNews : 0);
}

// Rebuilds the list from the history and selects the first number. Missing entries are skipped, so
// a position in the combo box need not match one in the history; ErasePhone therefore works by the
// number's text. With an empty list both the combo box and the erase button are disabled.
void CGeneralSettingPage::UpdatePhoneHistoryList() {
  CDLPHistory& history = host_.PhoneHistory();
  phones_.ResetContent();
  for (int i = 0; i < history.GetCount(); ++i) {
    if (const tagSDLPHISTORY* h = history.GetAt(i)) phones_.AddString(h->phone);
  }
  const bool any = phones_.GetCount() > 0;
  phones_.Enable(any);
  erase_.Enable(any);
  if (any) phones_.SetCurSel(0);
}

// Refills the bands from the ini and finds the earlier choice again by name, or takes the first
// band when it is gone. If the ini names no bands, the list stays as it is.
void CGeneralSettingPage::UpdateSwitchTimingList() {
  CAppIniInfo& ini = host_.Settings().AppIni();
  if (ini.GetBandName(0) == nullptr) return;
  const std::string kept = band_.GetCurSel() >= 0 ? band_.GetLBText(band_.GetCurSel()) : std::string();
  band_.ResetContent();
  int found = 0;
  for (int i = 0; ini.GetBandName(i) != nullptr; ++i) {
    band_.AddString(*ini.GetBandName(i));
    if (*ini.GetBandName(i) == kept) found = i;
  }
  band_.SetCurSel(found);
}

// One button with two uses, told apart by atHome_. The first press keeps the map's position and
// goes home; the next returns to the kept position, even if the map was moved in between. The
// position must be read before MoveMap, or the way back would be lost.
void CGeneralSettingPage::GoHomeOrBack() {
  CSettingMap& map = host_.Map();
  if (!atHome_) {
    const RegistryValues& reg = host_.Settings().Registry().Values();
    keptLon_ = map.GetLongitude();
    keptLat_ = map.GetLatitude();
    host_.MoveMap(reg.homeLon, reg.homeLat);
    goHome_.SetWindowText("元に戻る"_sj);
    atHome_ = true;
  } else {
    host_.MoveMap(keptLon_, keptLat_);
    goHome_.SetWindowText("ﾎｰﾑﾎﾟｼﾞｼｮﾝへ"_sj);
    atHome_ = false;
  }
  // The click gave the focus to this page, so it is handed back to the main window.
  if (plat::Window* main = plat::Window::FromHandle(host_.MainWindow())) main->SetFocus();
}

// After the user agrees, stores the map's present position as home. Clearing atHome_ and restoring
// the button's text drop any pending way back, so the next press goes to the new home.
void CGeneralSettingPage::StoreHome() {
  if (host_.ShowMessageBox("現在地をホームポジションとして登録します。\nよろしいですか？"_sjv,
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  CSettingMap& map = host_.Map();
  const int lon = map.GetLongitude(), lat = map.GetLatitude();
  ShowHome(lon, lat);
  host_.Settings().Registry().SaveHome(lon, lat, nullptr);
  goHome_.SetWindowText("ﾎｰﾑﾎﾟｼﾞｼｮﾝへ"_sj);
  atHome_ = false;
  // Needed for the first home stored: ShowHome disabled the button when the page opened without
  // one.
  goHome_.Enable(true);
}

// Removes the selected number from the history after asking, and saves the history. The number is
// copied out of the combo box first, because it is still needed after the removal.
void CGeneralSettingPage::ErasePhone() {
  const int sel = phones_.GetCurSel();
  if (sel < 0) return;
  const std::string phone = phones_.GetLBText(sel);
  if (phone.empty()) return;
  if (host_.ShowMessageBox("携帯電話の履歴を削除してもよろしいですか？"_sjv, MB_OKCANCEL) != IDOK) return;
  CSettingMap& map = host_.Map();
  // Compared before the removal, since Remove is told whether this is the number set in the map;
  // the same answer decides below whether the map is updated.
  const bool shown = map.GetDLPTelNo() == phone;
  CDLPHistory& history = host_.PhoneHistory();
  history.Remove(phone.c_str(), shown ? 1 : 0);
  const std::string user = host_.PhoneHistoryUser();
  // A failed save is reported but not undone: the number stays removed from the history in memory,
  // and the list is rebuilt without it.
  if (!history.Save(user.c_str()))
    host_.ShowMessageBox(PhoneHistoryNotSavedText(history.FilePath(user.c_str())), MB_OK | MB_ICONEXCLAMATION);
  if (shown) {
    map.SetDLPTelNo(phone);
    map.UpdateMap(0, 0, 0.0, 0.0);
  }
  UpdatePhoneHistoryList();
}

// The mouse capture is released first, so that mouse input can reach the dialog. The dialog is
// owned by the main window instead of this page, and it lives on the stack until DoModal returns.
// It applies its own changes, so the result is not used here.
void CGeneralSettingPage::RunCacheDialog() {
  plat::ReleaseCapture();
  CCacheSettingDlg dialog(host_.MainWindow(), host_);
  dialog.SetSkinStyle(0, "キャッシュ設定"_sj, 0, 1, nullptr);
  dialog.DoModal();
}

void CGeneralSettingPage::EnableRelogin(bool enable) { relogin_.Enable(enable); }

HBRUSH CGeneralSettingPage::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // Check boxes, radio buttons, labels and group captions in the skin's
  // dialog colours.
  if (ctlColor != CTLCOLOR_STATIC && ctlColor != CTLCOLOR_BTN) return CSkinDlg::OnCtlColor(dc, control, ctlColor);
  const CSkinData& skin = GetAppSkin();
  return AnswerColors(dc, skin.dialogBG, skin.textDefault, brush_);
}

// Fits the groups and combo boxes to the width and keeps the two bottom buttons at the lower edge.
// The phone combo box leaves 90 of the width free for the erase button, whose left edge is 4 past
// the combo box's new right edge; that is why the rectangles are read after the resize.
void CGeneralSettingPage::Layout(int width, int height) {
  for (int group : {kBandGroup, kHomeGroup, kNoticeGroup, kPhoneGroup}) SetChildWidth(*this, group, -1, width - 15);
  SetChildWidth(*this, kBandCombo, -1, width - 30);
  SetChildWidth(*this, kPhoneCombo, -1, width - 90);
  const RECT combo = plat::ctl::GetWindowRect(phones_.Handle());
  const RECT erase = plat::ctl::GetWindowRect(erase_.Handle());
  SetChildWidth(*this, kPhoneErase, ScreenToClient(POINT{combo.right, combo.top}).x + 4, erase.right - erase.left);
  // The cache and re-login buttons side by side at the bottom left.
  const RECT cache = plat::ctl::GetWindowRect(cache_.Handle()), relogin = plat::ctl::GetWindowRect(relogin_.Handle());
  const int cw = cache.right - cache.left, ch = cache.bottom - cache.top;
  // Both buttons share the top worked out from the cache button's height, 5 above the page's
  // bottom: height 300 and a button of 20 give 275.
  const int rw = relogin.right - relogin.left, top = height - 5 - ch;
  cache_.MoveWindow(RECT{10, top, 10 + cw, top + ch});
  relogin_.MoveWindow(RECT{10 + cw, top, 10 + cw + rw, top + (relogin.bottom - relogin.top)});
}

LRESULT CGeneralSettingPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) {
    const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
    Layout(GetXLParam(lParam), GetYLParam(lParam));
    return r;
  }
  if (msg == WM_COMMAND) {
    const int id = LoWord(wParam), code = HiWord(wParam);
    if (id == kBandCombo && code == CBN_SELCHANGE) {
      const int band = band_.GetCurSel();
      if (band >= 0) {
        // A band whose scale table is missing changes nothing on the map: said,
        // and the band in force stays chosen and saved.
        CRegistryInfo& registry = host_.Settings().Registry();
        // The map is asked before anything is saved, so on failure bandIndex still names the
        // previous band and can be used to restore the selection.
        if (host_.Map().SetScaleFileNum(static_cast<std::int16_t>(band)) != 0) {
          host_.ShowMessageBox(host_.Settings().GetScaleFilePath(band) + "の読み込みに失敗しました"_sj, MB_OK);
          band_.SetCurSel(std::min(registry.Values().bandIndex, band_.GetCount() - 1));
          return 0;
        }
        registry.SaveSettingFlag(-1, -1, band);  // BandIndex alone
      }
      return 0;
    }
    if (code == BN_CLICKED) {
      switch (id) {
        case kGoHome: GoHomeOrBack(); return 0;
        case kStoreHome: StoreHome(); return 0;
        case kPhoneErase: ErasePhone(); return 0;
        case kReloginCache: RunCacheDialog(); return 0;
        case kRelogin:
          plat::ReleaseCapture();
          host_.Relogin();
          return 0;
        // The two notice boxes need no action when clicked; GetNoticeFlags reads their state when
        // it is asked for.
        default: break;
      }
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
