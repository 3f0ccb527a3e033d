/*
 * Takes a typed or chosen code, turns it into a position and centres the map there. Input goes
 * into view_ first, and Sync() carries view_ to the controls; WindowProc calls it after
 * WM_COMMAND, while other paths call it themselves. OnShowOnMap is the main path: Convert checks
 * the text, then the map, the result history, the clipboard and the keyword history follow in
 * turn. SearchOutside takes the same path for a code from elsewhere, or just converts it while an
 * outside command is running.
 */
#include "app/search/mapcode_search_page.h"

#include "app/common/setting_info.h"
#include "app/search/page_controls.h"
#include "app/search/search_page_util.h"
#include "app/search/search_palette.h"
#include "app/search/search_string_history.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr int kMapcodeWordKind = 4;
constexpr int kMapcodeHistoryKind = 3;

// Blanks and tabs go from both ends only: in "  12 " the first other character is at 2 and the
// last at 3, so 3 - 2 + 1 = 2 characters remain. Blank text returns early, as substr() throws when
// it starts at npos.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

CMapCodeSearchPage::CMapCodeSearchPage(CSearchPalette& palette)
    : CSkinDlg(kMapCodePageTemplate, palette.Handle()), palette_(palette) {
  using namespace mapcode_ids;
  BindControl(kInstruction, &instruction_);
  BindControl(kLabel, &label_);
  BindControl(kEntry, &entry_);
  BindControl(kShowButton, &show_);
}

CMapCodeSearchPage::~CMapCodeSearchPage() { Destroy(); }

bool CMapCodeSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CMapCodeSearchPage::OnInitDialog() {
  Sync();
  return false;
}

void CMapCodeSearchPage::Sync() {
  // Changing a control can send a notification that leads back here, so a nested call returns.
  // Before the dialog exists there is no handle to write to.
  if (syncing_ || show_.Handle() == 0) return;
  syncing_ = true;
  words_.Show(palette_.Host().WordHistory(), entry_, kMapcodeWordKind, &view_.entry);
  // Writing the text only when it differs keeps the caret and selection in place while the user
  // types.
  if (entry_.GetWindowText() != view_.entry) entry_.SetWindowText(view_.entry);
  show_.Enable(view_.showEnabled);
  // Once: a refused code puts the keys back into the entry, no more.
  searchpage::TakeFocusRequest(*this, view_.focus);
  syncing_ = false;
}

void CMapCodeSearchPage::FocusMainInput() {
  view_.focus = mapcode_ids::kEntry;
  Sync();
}

LRESULT CMapCodeSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_COMMAND) Sync();
  return result;
}

bool CMapCodeSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace mapcode_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kEntry) {
    if (syncing_) return true;
    if (code == CBN_EDITCHANGE) SetEntry(entry_.GetWindowText());
    // At CBN_SELCHANGE the edit part still holds the old text, so the choice is read from the
    // list.
    if (code == CBN_SELCHANGE) SetEntry(entry_.GetLBText(entry_.GetCurSel()));
    return true;
  }
  if (id == kShowButton && code == BN_CLICKED) {
    OnShowOnMap();
    return true;
  }
  return false;
}

bool CMapCodeSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (searchpage::ComboKeys(entry_, msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == entry_.Handle()) {
    OnShowOnMap();
    Sync();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CMapCodeSearchPage::SetEntry(std::string_view text) {
  view_.entry = std::string(text.substr(0, kMapCodeEntryLimit));
  // Blanks alone leave the button off; the stored text keeps its blanks, which Convert trims.
  view_.showEnabled = !Trim(view_.entry).empty();
}

bool CMapCodeSearchPage::Convert(const char* text, bool plainMessage, long* lon, long* lat) {
  if (text == nullptr || lon == nullptr || lat == nullptr) return false;
  CSearchPaletteHost& host = palette_.Host();
  const std::string code = Trim(text);
  if (code.empty()) {
    host.ShowMessageBox("検索する数値を入力してください。"_sj, searchpage::kMbOk);
    view_.focus = mapcode_ids::kEntry;
    return false;
  }
  // Trim has only dealt with the ends, so 12 345 is refused for its inner blank just as 12-345 is
  // for its hyphen.
  for (char c : code) {
    if ((c >= '0' && c <= '9') || c == '*') continue;
    std::string message = "マップコードでは使用しない文字が含まれています。"_sj;
    if (!plainMessage) message += "\r\n[" + code + "}";
    host.ShowMessageBox(message, searchpage::kMbOk);
    view_.focus = mapcode_ids::kEntry;
    return false;
  }
  // Zero means failure; the reason is read at once because LastError() is static and not tied to
  // this page's converter.
  if (cvt_.MapcodeToPoint(code, lon, lat, 1) != 0) return true;
  std::string message;
  switch (CMapCodeCvt::LastError()) {
    case kMapCodeNoZone: message = "ゾーンテーブルから該当するゾーンを見つけられませんでした。"_sj; break;
    case kMapCodeNoPosition: message = "ゾーンテーブルから該当する経緯度を見つけられませんでした。"_sj; break;
    case kMapCodeLongHR: message = "マップコードのHR部の設定ミスです（3桁以上を設定しています）"_sj; break;
    default: break;
  }
  host.ShowMessageBox(message, searchpage::kMbOk);
  view_.focus = mapcode_ids::kEntry;
  return false;
}

void CMapCodeSearchPage::OnShowOnMap() {
  long lon = 0, lat = 0;
  if (!Convert(view_.entry.c_str(), true, &lon, &lat)) return;
  CSearchPaletteHost& host = palette_.Host();
  host.UpdateMap(lon, lat, -1.0, -1.0);
  view_.focus = 0;
  host.FocusMainWindow();
  palette_.History().Add(kMapcodeHistoryKind, view_.entry.c_str(), lon, lat);
  CopyResultLine(view_.entry.c_str(), lon, lat);
  if (CSearchStringHistory* words = host.WordHistory()) words->AddString(kMapcodeWordKind, view_.entry);
}

// Null returns before the host is touched. While an outside command runs, a refused code gives -2;
// without one the code goes through the entry and the result is 0.
int CMapCodeSearchPage::SearchOutside(const char* text) {
  if (text == nullptr) return -1;
  CSearchPaletteHost& host = palette_.Host();
  if (Trim(text).empty()) {
    host.EndOutsideCommand();
    return -1;
  }
  if (host.IsOutsideCommandRunning()) {
    // Converted for the command alone: the entry is left as it is.
    long lon = 0, lat = 0;
    const bool ok = Convert(text, true, &lon, &lat);
    view_.focus = 0;  // the entry was not used
    if (ok) searchpage::ShowOutsideResult(palette_, lon, lat);
    host.EndOutsideCommand();
    Sync();
    return ok ? 0 : -2;
  }
  SetEntry(text);
  OnShowOnMap();
  Sync();
  return 0;
}

void CMapCodeSearchPage::CopyResultLine(const char* code, long lon, long lat) {
  if (code == nullptr || (palette_.Settings().Registry().Values().settingFlag & searchpage::kClipboardBit) == 0)
    return;
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 1, lonText);
  CSearchPalette::FormatDms(lat, 1, latText);
  palette_.Host().CopyToClipboard(std::string("QUELMA,") + "ﾏｯﾌﾟｺｰﾄﾞ"_sj + "," + code + ",\"" + lonText + "\",\"" +
                                  latText + "\"");
}
