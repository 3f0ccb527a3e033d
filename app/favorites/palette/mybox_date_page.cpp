// The favourites date page: all favourites newest first, or those changed
// within a date range.
#include <cstdio>

#include "app/common/registered_messages.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/palette/page_layout.h"
#include "platform/controls/control_messages.h"
#include "platform/sync/local_time.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using namespace mybox_ids;

// The template's two radio controls are bound to the hidden members. OnInitDialog hides them and
// creates the skinned radios under the same ids.
CMyBoxDatePage::CMyBoxDatePage(HWND parent, CMyBoxPalette& palette)
    : CSkinDlg(kMyBoxDatePageTemplate, parent), palette_(palette) {
  BindControl(kDateRecent, &hiddenRecent_);
  BindControl(kDateRange, &hiddenRange_);
  BindControl(kBeginYear, &beginYear_);
  BindControl(kBeginMonth, &beginMonth_);
  BindControl(kBeginDay, &beginDay_);
  BindControl(kEndYear, &endYear_);
  BindControl(kEndMonth, &endMonth_);
  BindControl(kEndDay, &endDay_);
  BindControl(kSearch, &search_);
  BindControl(kDateList, &list_);
  BindControl(kResultCaption, &caption_);
  BindControl(kResultCount, &count_);
}

CMyBoxDatePage::~CMyBoxDatePage() {
  // The rows go before the records, because their item data points into records_. Destroy comes
  // last in the body, while the bound control members still exist.
  list_.ResetItems();
  records_.clear();
  Destroy();
}

plat::ctl::ComboBox& CMyBoxDatePage::Combo(int id) {
  switch (id) {
    case kBeginYear: return beginYear_;
    case kBeginMonth: return beginMonth_;
    case kBeginDay: return beginDay_;
    case kEndYear: return endYear_;
    case kEndMonth: return endMonth_;
    // An id that is none of the five above also ends up here, so a wrong id quietly reads the end
    // day.
    default: return endDay_;
  }
}

bool CMyBoxDatePage::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  hiddenRecent_.ShowWindow(false);
  hiddenRange_.ShowWindow(false);
  recent_.CreateEx(0, "最近登録した順に見る"_sj, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_OWNERDRAW,
                   RECT{5, 5, 250, 25}, Handle(), kDateRecent);
  range_.CreateEx(0, "登録日時から探す"_sj, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{5, 25, 200, 45}, Handle(),
                  kDateRange);
  recent_.SetPartner(0, &range_);
  range_.SetPartner(0, &recent_);
  // The newest-first choice is the starting one. EnableDateLists reads the radio state, so it has
  // to follow this, and it leaves the six date lists disabled.
  recent_.SetCheckState(1);
  EnableDateLists();

  const plat::LocalTime now = plat::GetLocalTime();
  // Both rows start on today, so an unchanged range covers just the current day.
  InitDateRow(beginYear_, beginMonth_, beginDay_, now.year, now.month, now.day);
  InitDateRow(endYear_, endMonth_, endDay_, now.year, now.month, now.day);
  // Also empties the count label, whose template text is only a placeholder.
  ResetCaption();
  return true;
}

void CMyBoxDatePage::OnMonthChosen(bool begin) {
  if (begin) return RefillDays(beginYear_, beginMonth_, beginDay_);
  RefillDays(endYear_, endMonth_, endDay_);
}

// Expects a month of 1 to 12 and a day that exists in it, since both become list positions by
// subtracting one. The years run from 2001 to the given year with the last selected: 2024 gives 24
// entries and position 23.
void InitDateRow(plat::ctl::ComboBox& years, plat::ctl::ComboBox& months, plat::ctl::ComboBox& days, int year,
                 int month, int day) {
  years.ResetContent();
  for (int y = 2001; y <= year; ++y) years.AddString(std::to_string(y));
  years.SetCurSel(years.GetCount() - 1);
  months.ResetContent();
  for (int m = 1; m <= 12; ++m) months.AddString(std::to_string(m));
  months.SetCurSel(month - 1);
  days.ResetContent();
  for (int d = 1; d <= DaysInMonth(year, month); ++d) days.AddString(std::to_string(d));
  days.SetCurSel(day - 1);
}

int ChosenNumber(plat::ctl::ComboBox& box) {
  const int sel = box.GetCurSel();
  // No selection gives 0, which is no valid year, month or day.
  return sel < 0 ? 0 : std::atoi(box.GetLBText(sel).c_str());
}

void RefillDays(plat::ctl::ComboBox& years, plat::ctl::ComboBox& months, plat::ctl::ComboBox& days) {
  const int keep = days.GetCurSel();
  const int n = DaysInMonth(ChosenNumber(years), ChosenNumber(months));
  days.ResetContent();
  for (int d = 1; d <= n; ++d) days.AddString(std::to_string(d));
  // Keeps the chosen day where the new month has it and otherwise takes the last one. Position 30
  // (the 31st) with n = 28 becomes position 27, the 28th; with no earlier selection the first day
  // is taken.
  if (n > 0) days.SetCurSel(keep < 0 ? 0 : (keep >= n ? n - 1 : keep));
}

void CMyBoxDatePage::EnableDateLists() {
  // The handle is tested first because the radio is created in OnInitDialog and has no state to
  // ask before that.
  const bool range = range_.Handle() != 0 && range_.GetCheckState() == 1;
  for (plat::ctl::ComboBox* c : {&beginYear_, &beginMonth_, &beginDay_, &endYear_, &endMonth_, &endDay_})
    c->Enable(range);
}

std::string CMyBoxDatePage::DateText(int yearId, int monthId, int dayId) {
  auto value = [this](int id) { return ChosenNumber(Combo(id)); };
  char text[32];
  // The zero padding gives all parts a fixed width, such as "2024-03-05", so OnSearch can compare
  // dates as plain text.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", value(yearId), value(monthId), value(dayId));
  return text;
}

void CMyBoxDatePage::OnSearch() {
  search_.SetWindowText("検索"_sj);
  waiting_ = true;
  if (range_.GetCheckState() == 1) {
    const std::string begin = DateText(kBeginYear, kBeginMonth, kBeginDay);
    const std::string end = DateText(kEndYear, kEndMonth, kEndDay);
    // Text order equals date order here: "2024-10-01" is greater than "2024-09-30". Equal dates
    // pass and search a single day. With errorMessages_ off the search is still refused, just
    // without the message.
    if (begin > end) {
      if (errorMessages_)
        palette_.Host().ShowMessage("検索終了時間が開始時間よりも以前に設定されています。"_sj, MB_OK | MB_ICONWARNING);
      return;
    }
    // The old results are dropped after the range has passed the check, so a refused search leaves
    // them on show.
    ClearResults();
    palette_.SearchByDate(begin.c_str(), end.c_str(), true);
  } else {
    ClearResults();
    // Null dates with false ask for the list without a range.
    palette_.SearchByDate(nullptr, nullptr, false);
  }
}

void CMyBoxDatePage::FreeRecords() {
  // Rows first, then the records they point to. The count returns to 0 so that a double click
  // finds nothing to centre on.
  list_.ResetItems();
  records_.clear();
  resultCount = 0;
  if (palette_.Host().IsSessionValid()) palette_.EnableSingleItemButtons(false);
}

void CMyBoxDatePage::ClearResults() { FreeRecords(); }

int CMyBoxDatePage::AddResultItem(const tagSMYBOXDATA& record) {
  records_.push_back(record);
  const int row = list_.AddString(MyBoxResultRowText(record));
  // The row keeps the address of the page's own copy. records_ is a std::list, whose elements stay
  // in place as more are added; a vector could move them and leave earlier rows with dangling
  // pointers.
  list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&records_.back()));
  search_.SetWindowText("検索"_sj);
  return row;
}

void CMyBoxDatePage::ShowResultCount(int n, int routes, int ownPositions) {
  std::string text = std::to_string(n) + " 件"_sj;
  // Routes and own positions appear when there are some: 12 results with 3 routes read "12 件   ﾙｰﾄ
  // 3 件".
  if (routes > 0) text += "   ﾙｰﾄ "_sj + std::to_string(routes) + " 件"_sj;
  if (ownPositions > 0) text += " 自己位置 "_sj + std::to_string(ownPositions) + " 件"_sj;
  count_.SetText(text.c_str());
  caption_.SetText("検索結果："_sj);
  search_.SetWindowText("検索"_sj);
  if (n == 0) {
    const int row = list_.AddString("おき 4/23\r\n  該当するお気に入りデータはありません。"_sj);
    // Item data 0 marks a message row without a record, which the palette's selection methods
    // recognise and skip or report.
    list_.SetItemData(row, 0);
  }
}

void CMyBoxDatePage::ResetCaption() {
  caption_.SetText("検索結果："_sj);
  count_.SetText("");
  search_.SetWindowText("検索"_sj);
}

bool CMyBoxDatePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kSearch && code == BN_CLICKED) {
    OnSearch();
    return true;
  }
  if ((id == kBeginMonth || id == kEndMonth) && code == CBN_SELCHANGE) {
    OnMonthChosen(id == kBeginMonth);
    return true;
  }
  if (id == kDateList && code == LBN_DBLCLK) {
    const int row = list_.GetCurSel();
    const tagSMYBOXDATA* record = list_.RowRecord(row);
    // The message row has no record, so a double click on it does nothing.
    if (resultCount > 0 && row >= 0 && record != nullptr) palette_.CenterMapOnItem(record);
    return true;
  }
  if (id == kDateList && code == LBN_SELCHANGE) {
    if (palette_.Host().IsSessionValid())
      palette_.OnListSelection(list_.GetSelItems().size(), resultCount > 0);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

LRESULT CMyBoxDatePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    EnableDateLists();
    // Switching between the two radios ends a search still under way, as its results would belong
    // to the other choice.
    waiting_ = false;
    palette_.EndSearch();
    return 0;
  }
  if (msg == WM_SIZE) return SizePage(*this, wParam, lParam, [this](int cx, int cy) { Layout(cx, cy); });
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

void CMyBoxDatePage::Layout(int cx, int cy) {
  // A size message can arrive before the list has a window, and there is nothing to lay out then.
  if (list_.Handle() == 0) return;
  // The texts are placed first because their top edge decides where the list ends, two pixels
  // above them.
  const int textTop = LayoutResultTexts(caption_, count_, cx, cy);
  StretchList(*this, list_, cx, textTop - 2);
}
