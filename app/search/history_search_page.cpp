/*
 * Shows the stored search history as a filtered list, from which entries can be put on the map
 * again or deleted. Refill copies the entries of the current filter into lines_, and the list
 * rows, the button states and the user's actions all work from those lines. Buttons, double-clicks
 * and keys end in the same handlers, which check the button states set by the selection rule.
 * Lines keep pointers into the history, so whatever changes the history here refills the list
 * afterwards.
 */
#include "app/search/history_search_page.h"

#include "app/common/setting_info.h"
#include "app/search/address_search_page.h"
#include "app/search/facility_search_page.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/tp_name_page.h"
#include "app/search/zip_search_page.h"
#include "app/search/search_palette.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace history_ids;

namespace {

constexpr unsigned kMbOkCancelQuestion = 33;
constexpr int kIdOk = 1;
constexpr int kPhoneKind = 6;

// The position in the table is the history kind, with 0 for all kinds; the caller must stay within
// 0 to 6, as nothing is checked here.
const char* FilterText(int kind) {
  static const char* const texts[] = {"すべて"_sj, "住所"_sj, "施設"_sj, "マップコード"_sj,
                                      "経緯度"_sj, "郵便番号"_sj, "タウンページ"_sj};
  return texts[kind];
}

}  // namespace

CHistorySearchPage::CHistorySearchPage(CSearchPalette& palette)
    : CSkinDlg(kHistoryPageTemplate, palette.Handle()), palette_(palette) {
  BindControl(kFilterCombo, &filterCombo_);
  BindControl(kList, &list_);
  BindControl(kDeleteButton, &delete_);
  BindControl(kDeleteAllButton, &deleteAll_);
  BindControl(kShowButton, &show_);
}

// The window is destroyed here, while the bound controls and the line texts still exist.
CHistorySearchPage::~CHistorySearchPage() { Destroy(); }

bool CHistorySearchPage::Create(const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

CSkinButton& CHistorySearchPage::Button(int id) {
  return id == kDeleteButton ? delete_ : id == kDeleteAllButton ? deleteAll_ : show_;
}

bool CHistorySearchPage::OnInitDialog() {
  const bool phone = palette_.Settings().AppIni().Values().dodezezeTab != 0;
  // The combo index doubles as the history kind. Kind 6 is the last one, so leaving it out does
  // not shift the others.
  for (int kind = 0; kind <= kPhoneKind; ++kind)
    if (kind != kPhoneKind || phone) filterCombo_.AddString(FilterText(kind));
  filterCombo_.SetCurSel(0);
  filter_ = 0;
  delete_.Enable(false);
  deleteAll_.Enable(false);
  show_.Enable(false);
  return false;
}

// Kinds 2 and 6 take two rows: the name, then phone, postal code and address as far as they are
// stored. Without a phone number the postal code is left out too, even if the entry has one.
std::string CHistorySearchPage::LineText(const tagSSEARCHHISTORY& e) {
  std::string text;
  if (e.kind == 2 || e.kind == kPhoneKind) {
    if (e.tel[0] == '\0') text = std::string(e.name) + "\r\n  " + e.address;
    else if (e.zip[0] != '\0')
      text = std::string(e.name) + " \r\n  " + "℡"_sj + e.tel + " " + "〒"_sj + e.zip + " " + e.address;
    else text = std::string(e.name) + "\r\n  " + "℡"_sj + e.tel + "  " + e.address;
  } else if (e.kind == 5) {
    // The name of this kind can span several lines; only the part before the first line break is
    // shown.
    text = e.name;
    if (const auto end = text.find("\r\n"); end != std::string::npos) text.resize(end);
  } else {
    text = e.name;
  }
  // A text of exactly kHistoryLineBytes stays whole; a longer one is cut with a limit one byte
  // lower.
  if (text.size() > kHistoryLineBytes) text.resize(plat::text::SafeCutLength(text, kHistoryLineBytes - 1));
  return text;
}

void CHistorySearchPage::Refill() {
  const bool phone = palette_.Settings().AppIni().Values().dodezezeTab != 0;
  CSearchHistory& history = palette_.History();
  // The rows go before the texts they point at, so no row is left with a dangling pointer.
  list_.ResetContent();
  lines_.clear();
  for (int n = 0; const tagSSEARCHHISTORY* e = history.GetEntry(filter_, n); ++n) {
    // Under filter 0 the history also returns kind 6, which is passed over while its tab is off; n
    // still advances.
    if (e->kind == kPhoneKind && !phone) continue;
    lines_.push_back(Line{LineText(*e), e->kind, e->lon, e->lat, e->timestamp, e});
  }
  const bool empty = lines_.empty();
  // An empty result gets one message row with a null entry and position -1, -1, which the handlers
  // recognise as nothing stored.
  if (empty) lines_.push_back(Line{"履歴が保存されていません。"_sj, filter_ == 0 ? -1 : filter_, -1, -1, "", nullptr});
  // The rows point at the lines' texts, which stay put until the next refill.
  for (const Line& line : lines_)
    list_.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
  deleteAll_.Enable(!empty);
  list_.SetCurSel(0);
  ApplySelectionRule();
}

void CHistorySearchPage::ApplySelectionRule() {
  // The message row only ever stands alone, so the first line tells whether the list holds real
  // entries.
  const bool stored = lines_.empty() ? false : lines_.front().entry != nullptr;
  const std::size_t selected = list_.GetSelItems().size();
  delete_.Enable(stored && selected >= 1);
  show_.Enable(stored && selected == 1);
}

void CHistorySearchPage::OnShown() {
  Refill();
  filterCombo_.SetFocus();
}

void CHistorySearchPage::SetFilter(int kind) {
  // The limit is the combo's own count: with kind 6 left out there are six items, and a call with
  // 6 is ignored.
  if (kind < 0 || kind >= filterCombo_.GetCount()) return;
  filter_ = kind;
  if (filterCombo_.GetCurSel() != kind) filterCombo_.SetCurSel(kind);
  Refill();
}

void CHistorySearchPage::OnShowOnMap() {
  // The show button is enabled only for a single selected row, so its state is tested along with
  // the caret's range.
  const int caret = list_.GetCurSel();
  if (!show_.IsEnabled() || caret < 0 || static_cast<std::size_t>(caret) >= lines_.size()) return;
  const Line& line = lines_[static_cast<std::size_t>(caret)];
  if (line.entry == nullptr || (line.lon == -1 && line.lat == -1)) return;
  CSearchPaletteHost& host = palette_.Host();
  host.UpdateMap(line.lon, line.lat, host.GetMapScale(), 0);
  // Recording it again moves it to the top; the entry may go meanwhile,
  // so its fields are copied first.
  const tagSSEARCHHISTORY e = *line.entry;
  palette_.History().AddFull(e.kind, e.name, e.tel, e.zip, e.address, e.lon, e.lat);
  CopyEntryLine(e);
  Refill();
  // This overrides the button states that the selection rule set during the refill.
  delete_.Enable(true);
  show_.Enable(true);
  host.FocusMainWindow();
}

// The copy is left out when the palette has no page for the entry's kind.
void CHistorySearchPage::CopyEntryLine(const tagSSEARCHHISTORY& e) {
  // Each kind's line is the one its page writes.
  switch (e.kind) {
    case 1:
      if (palette_.AddressPage() != nullptr) palette_.AddressPage()->CopyResultLine(e.name, e.lon, e.lat);
      break;
    case 2:
      if (palette_.FacilityPage() != nullptr) palette_.FacilityPage()->CopyResultLine(e.name, e.tel, e.address, e.lon, e.lat);
      break;
    case 3:
      if (palette_.MapCodePage() != nullptr) palette_.MapCodePage()->CopyResultLine(e.name, e.lon, e.lat);
      break;
    case 4:
      if (palette_.LatLonPage() != nullptr) palette_.LatLonPage()->CopyResultLine(e.lon, e.lat);
      break;
    case 5:
      if (palette_.ZipPage() != nullptr) palette_.ZipPage()->CopyResultLine(e.name, e.lon, e.lat);
      break;
    case 6:
      if (palette_.TPNamePage() != nullptr) palette_.TPNamePage()->CopyResultLine(e.name, e.tel, e.address, e.lon, e.lat);
      break;
    default: break;
  }
}

void CHistorySearchPage::OnDelete() {
  const std::vector<int> selected = list_.GetSelItems();
  if (selected.empty() || !delete_.IsEnabled()) return;
  if (palette_.Host().ShowMessageBox("選択されている履歴を削除してもよろしいですか？"_sj, kMbOkCancelQuestion) != kIdOk)
    return;
  // The entries are collected first and lines_ is rebuilt only after the last removal, so the
  // selected indexes keep their meaning throughout.
  std::vector<const tagSSEARCHHISTORY*> gone;
  for (int i : selected)
    if (static_cast<std::size_t>(i) < lines_.size() && lines_[static_cast<std::size_t>(i)].entry != nullptr)
      gone.push_back(lines_[static_cast<std::size_t>(i)].entry);
  for (const tagSSEARCHHISTORY* entry : gone) palette_.History().Remove(entry);
  Refill();
}

void CHistorySearchPage::OnDeleteAll() {
  if (palette_.Host().ShowMessageBox("表示されている全ての履歴を削除してもよろしいですか？"_sj, kMbOkCancelQuestion) ==
      kIdOk) {
    palette_.History().RemoveKind(filter_);
    Refill();
  }
  // The filter takes the focus whether the question was confirmed or cancelled.
  filterCombo_.SetFocus();
}

bool CHistorySearchPage::OnCommand(WPARAM wParam, LPARAM) {
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kFilterCombo) {
    if (code == CBN_SELCHANGE) SetFilter(filterCombo_.GetCurSel());
    return true;
  }
  if (id == kList) {
    if (code == LBN_SELCHANGE) ApplySelectionRule();
    // A double-click with several rows selected does nothing, since showing needs a single entry.
    if (code == LBN_DBLCLK && list_.GetSelItems().size() <= 1) OnShowOnMap();
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == kDeleteButton) OnDelete();
  else if (id == kDeleteAllButton) OnDeleteAll();
  else if (id == kShowButton) OnShowOnMap();
  else return false;
  return true;
}

bool CHistorySearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    // On a closed combo the arrow keys open the list instead of changing the filter; returning
    // true keeps the key from further handling.
    if (msg.hwnd == filterCombo_.Handle() && (msg.wParam == VK_UP || msg.wParam == VK_DOWN) &&
        !filterCombo_.GetDroppedState()) {
      filterCombo_.ShowDropDown(true);
      return true;
    }
    // Return and Delete bypass the buttons, but the handlers test the enabled state themselves, so
    // neither key acts on the message row.
    if (msg.hwnd == list_.Handle() && msg.wParam == VK_RETURN) {
      OnShowOnMap();
      return true;
    }
    if (msg.hwnd == list_.Handle() && msg.wParam == VK_DELETE) {
      OnDelete();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

// The fit: the list fills the page, the three buttons stand 10 pixels
// above the bottom, left to right 削除, 全て削除, 地図表示.
void CHistorySearchPage::OnSize(UINT, int cx, int cy) {
  // A size message can arrive before the controls have windows; there is nothing to place then.
  if (show_.Handle() == 0) return;
  const int rowTop = cy - 10 - 22;
  filterCombo_.Move(RECT{6, 6, 160, 6 + RectHeight(filterCombo_.GetClientRect())});
  // With cy 300 the buttons start at 268 and the list ends at 262. With cy 60 they start at 28,
  // and the list's bottom is held at 35, one pixel below its top, so the rectangle never turns
  // over.
  list_.Move(RECT{6, 34, cx - 6, rowTop - 6 > 35 ? rowTop - 6 : 35});
  delete_.Move(RECT{5, rowTop, 65, rowTop + 22});
  deleteAll_.Move(RECT{67, rowTop, 143, rowTop + 22});
  show_.Move(RECT{cx - 5 - 66, rowTop, cx - 5, rowTop + 22});
  Invalidate(true);
}

void CHistorySearchPage::OnPaint(plat::PaintContext& pc) {
  DrawPageFrame(pc.dc, pc.rcPaint.left, pc.rcPaint.top, pc.rcPaint.right, pc.rcPaint.bottom);
}
