/*
 * Turns eight text boxes into a longitude and latitude in milliseconds of arc and back, and sends
 * the position to the map, the history and the clipboard. view_ is the master copy: handlers
 * change it, and Sync then brings the controls into line, run by WindowProc after each WM_COMMAND.
 * syncing_ keeps notifications caused by Sync itself from being taken for typing. focusShown_
 * remembers the box last given the focus, so Sync moves the focus only when view_.focus differs;
 * setting it to -1 forces the move.
 */
#include "app/search/latlon_search_page.h"

#include <cstdio>

#include "app/common/setting_info.h"
#include "app/search/search_page_util.h"
#include "app/search/search_palette.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

struct Range {
  int low, high;
  bool mayBeEmpty;  // an empty degrees box reads as 0 (and fails its range)
  const char* rangeMessage;
};

// Fields 0 to 3 are longitude and 4 to 7 latitude, so field % 4 gives the part: field 6 gives 2,
// the seconds, with the range 0 to 59.
const Range& RangeOf(int field) {
  static const Range kDegLon{104, 168, true, "地図データがありません。入力しなおしてください。"_sj};
  static const Range kDegLat{12, 55, true, "地図データがありません。入力しなおしてください。"_sj};
  static const Range kSixty{0, 59, false, "0から59までの数値を入力してください。"_sj};
  static const Range kHundred{0, 99, false, "0から99までの数値を入力してください。"_sj};
  switch (field % 4) {
    case 0: return field == 0 ? kDegLon : kDegLat;
    case 3: return kHundred;
    default: return kSixty;
  }
}

std::size_t LimitOf(int field) { return field == CLatLonSearchPage::kLonDeg ? 3 : 2; }

}  // namespace

CLatLonSearchPage::CLatLonSearchPage(CSearchPalette& palette)
    : CSkinDlg(kLatLonPageTemplate, palette.Handle()), palette_(palette) {
  using namespace latlon_ids;
  BindControl(kInstruction, &instruction_);
  BindControl(kLonCaption, &lonCaption_);
  BindControl(kLatCaption, &latCaption_);
  for (int f = 0; f < kFieldCount; ++f) {
    BindControl(kBoxes[f], &boxes_[static_cast<std::size_t>(f)]);
    BindControl(kSigns[f], &signs_[static_cast<std::size_t>(f)]);
  }
  BindControl(kCopyButton, &copy_);
  BindControl(kShowButton, &show_);
}

// Destroying the window here, not in the base destructor, means the control members still exist
// and virtual calls still reach this class.
CLatLonSearchPage::~CLatLonSearchPage() { Destroy(); }

bool CLatLonSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CLatLonSearchPage::OnInitDialog() {
  // The signs °, ′ and ． of both rows are narrowed to 5 pixels.
  for (int f : {0, 1, 2, 4, 5, 6}) {
    CSkinStatic& sign = signs_[static_cast<std::size_t>(f)];
    if (sign.Handle() == 0) continue;
    const RECT r = searchpage::RectInParent(*this, sign);
    sign.Move(RECT{r.left, r.top, r.left + 5, r.bottom});
  }
  for (int f = 0; f < kFieldCount; ++f) boxes_[static_cast<std::size_t>(f)].SetLimitText(LimitOf(f));
  for (plat::ctl::Edit& box : boxes_) plat::ctl::SetInputMethodOnFocus(box.Handle(), false);
  Sync();
  return false;
}

void CLatLonSearchPage::Sync() {
  if (syncing_ || show_.Handle() == 0) return;
  syncing_ = true;
  for (int f = 0; f < kFieldCount; ++f) {
    plat::ctl::Edit& box = boxes_[static_cast<std::size_t>(f)];
    const std::string& text = view_.fields[static_cast<std::size_t>(f)];
    // Writing equal text again would reset the caret while the user types.
    if (box.GetWindowText() != text) box.SetWindowText(text);
  }
  if (view_.focus >= 0 && view_.focus < kFieldCount && view_.focus != focusShown_) {
    plat::ctl::Edit& box = boxes_[static_cast<std::size_t>(view_.focus)];
    box.SetFocus();
    box.SetSel(0, -1);
    focusShown_ = view_.focus;
  }
  syncing_ = false;
}

void CLatLonSearchPage::FocusMainInput() {
  if (!IsVisible()) return;
  view_.focus = 0;
  // Makes Sync focus the box and select its text even if it was the last one shown.
  focusShown_ = -1;
  Sync();
}

LRESULT CLatLonSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_COMMAND) Sync();
  return result;
}

bool CLatLonSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace latlon_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  for (int f = 0; f < kFieldCount; ++f) {
    if (id != kBoxes[f]) continue;
    if (syncing_) return true;
    if (code == EN_SETFOCUS) {
      // The box the user clicked into (or tabbed to) keeps the keys.
      focusShown_ = f;
      view_.focus = f;
    }
    if (code == EN_CHANGE) {
      // The box the user types in has the focus, whatever was asked before.
      focusShown_ = f;
      // SetField may ask for the next box, and the Sync after this message goes there: "139" in
      // the longitude degrees moves the focus to the minutes.
      SetField(f, boxes_[static_cast<std::size_t>(f)].GetWindowText());
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == kShowButton) {
    // The click took the focus from the boxes, so a box that fails its check must get it again
    // even if it was the last one shown.
    focusShown_ = -1;
    OnShowOnMap();
    return true;
  }
  if (id == kCopyButton) {
    // A successful copy leaves view_.focus alone, so Sync hands the focus back to the box used
    // before the click.
    focusShown_ = -1;
    OnCopy();
    return true;
  }
  return false;
}

bool CLatLonSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    for (const plat::ctl::Edit& box : boxes_)
      if (msg.hwnd == box.Handle()) {
        focusShown_ = -1;
        OnShowOnMap();
        // A key press is no WM_COMMAND, so WindowProc would not sync after it.
        Sync();
        break;
      }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CLatLonSearchPage::SetLonLat(long lon, long lat) {
  const long values[2] = {lon, lat};
  for (int k = 0; k < 2; ++k) {
    const unsigned long v = static_cast<unsigned long>(static_cast<std::uint32_t>(values[k]));
    // Example: 503140500 gives 139 degrees, 45 minutes, 40 seconds and 50 hundredths. The last
    // digit, single milliseconds, is dropped.
    const unsigned long parts[4] = {v / 3600000, v / 60000 % 60, v / 1000 % 60, v / 10 % 100};
    for (int i = 0; i < 4; ++i) view_.fields[static_cast<std::size_t>(k * 4 + i)] = std::to_string(parts[i]);
  }
  Sync();
}

// Zero can stand for failure because accepted degrees start at 104 and 12. The failing box is only
// noted in view_.focus; the focus itself moves at the next Sync, which is left to the caller.
void CLatLonSearchPage::ReadLonLat(long* lon, long* lat) {
  long values[kFieldCount] = {};
  for (int f = 0; f < kFieldCount; ++f) {
    const std::string& text = view_.fields[static_cast<std::size_t>(f)];
    const Range& range = RangeOf(f);
    bool digits = true;
    long v = 0;
    for (char c : text) {
      if (c < '0' || c > '9') digits = false;
      else if (v < 100000) v = v * 10 + (c - '0');
    }
    const char* message = nullptr;
    if (!digits) message = "半角数字で指定してください。"_sj;
    else if ((text.empty() && !range.mayBeEmpty) || v < range.low || v > range.high) message = range.rangeMessage;
    if (message != nullptr) {
      palette_.Host().ShowMessageBox(message, searchpage::kMbOk);
      view_.focus = f;
      if (lon != nullptr) *lon = 0;
      if (lat != nullptr) *lat = 0;
      return;
    }
    values[f] = v;
  }
  // The largest accepted longitude, 168 degrees 59 minutes 59.99 seconds, gives 608399990, which
  // fits a 32-bit long.
  if (lon != nullptr) *lon = values[0] * 3600000 + values[1] * 60000 + values[2] * 1000 + values[3] * 10;
  if (lat != nullptr) *lat = values[4] * 3600000 + values[5] * 60000 + values[6] * 1000 + values[7] * 10;
}

// Changes only view_, so a caller outside the WM_COMMAND path has to call Sync itself. The last
// box has no successor and keeps the focus when full.
void CLatLonSearchPage::SetField(int field, std::string_view text) {
  if (field < 0 || field >= kFieldCount) return;
  // The box takes no more than its limit, as the edit control does.
  view_.fields[static_cast<std::size_t>(field)] = std::string(text.substr(0, LimitOf(field)));
  view_.focus = field;
  if (view_.fields[static_cast<std::size_t>(field)].size() >= LimitOf(field) && field + 1 < kFieldCount)
    view_.focus = field + 1;
}

// Nothing is shown, recorded or copied unless all eight fields pass. Both callers run Sync
// afterwards with focusShown_ at -1, so a box left in view_.focus would pull the keys back from
// the main window.
void CLatLonSearchPage::OnShowOnMap() {
  long lon = 0, lat = 0;
  ReadLonLat(&lon, &lat);
  if (lon == 0 || lat == 0) return;
  CSearchPaletteHost& host = palette_.Host();
  host.UpdateMap(lon, lat, -1.0, -1.0);
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 0, lonText);
  CSearchPalette::FormatDms(lat, 0, latText);
  const std::string name = std::string("経度 "_sj) + lonText + " \r\n " + "緯度  "_sj + latText + " ";
  palette_.History().Add(4, name.c_str(), lon, lat);
  CopyResultLine(lon, lat);
  // The keys go to the main window; no box takes them back until the
  // person clicks or tabs into one.
  view_.focus = -1;
  host.FocusMainWindow();
}

void CLatLonSearchPage::OnCopy() {
  long lon = 0, lat = 0;
  ReadLonLat(&lon, &lat);
  if (lon == 0 || lat == 0) return;
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 0, lonText);
  CSearchPalette::FormatDms(lat, 0, latText);
  palette_.Host().CopyToClipboard(std::string("E") + lonText + "N" + latText);
}

// Runs on each successful show but writes only when the clipboard bit is set, while OnCopy ignores
// that setting. The coordinates are quoted, as fields of a comma-separated line.
void CLatLonSearchPage::CopyResultLine(long lon, long lat) {
  if ((palette_.Settings().Registry().Values().settingFlag & searchpage::kClipboardBit) == 0) return;
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 1, lonText);
  CSearchPalette::FormatDms(lat, 1, latText);
  palette_.Host().CopyToClipboard(std::string("QUELMA,") + "経緯度"_sj + ",\"" + lonText + "\",\"" + latText + "\"");
}
