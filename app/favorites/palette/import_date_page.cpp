// The imported-data date page: the points most recently registered, or
// those registered within a range of days.
#include <cstdio>

#include "app/common/registered_messages.h"
#include "app/favorites/palette/import_pages.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/sync/local_time.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using namespace import_ids;

CImportDatePage::CImportDatePage(HWND parent, CMyBoxPalette& palette)
    : CImportListPage(kImportDatePageTemplate, parent, palette, kList) {
  BindControl(kRecent, &hiddenRecent_);
  BindControl(kRange, &hiddenRange_);
  BindControl(kFromYear, &fromYear_);
  BindControl(kFromMonth, &fromMonth_);
  BindControl(kFromDay, &fromDay_);
  BindControl(kToYear, &toYear_);
  BindControl(kToMonth, &toMonth_);
  BindControl(kToDay, &toDay_);
  BindControl(kSearch, &search_);
}

plat::ctl::ComboBox& CImportDatePage::Combo(int id) {
  switch (id) {
    case kFromYear: return fromYear_;
    case kFromMonth: return fromMonth_;
    case kFromDay: return fromDay_;
    case kToYear: return toYear_;
    case kToMonth: return toMonth_;
    default: return toDay_;
  }
}

bool CImportDatePage::OnInitDialog() {
  CImportListPage::OnInitDialog();
  // The page number field takes digits, so the input method is turned off there.
  plat::ctl::SetInputMethodOnFocus(PageEdit().Handle(), false);
  // The template's own radio buttons stay hidden; the skinned ones created below take over their
  // ids and their place.
  hiddenRecent_.ShowWindow(false);
  hiddenRange_.ShowWindow(false);
  recent_.CreateEx(0, "最近登録した順に見る"_sj, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_OWNERDRAW,
                   RECT{5, 5, 250, 25}, Handle(), kRecent);
  range_.CreateEx(0, "登録日時から探す"_sj, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{5, 25, 200, 45}, Handle(),
                  kRange);
  // Each button is told of the other as its partner, which ties the two into one choice.
  recent_.SetPartner(0, &range_);
  range_.SetPartner(0, &recent_);
  recent_.SetCheckState(1);
  const plat::LocalTime now = plat::GetLocalTime();
  InitDateRow(fromYear_, fromMonth_, fromDay_, now.year, now.month, now.day);
  InitDateRow(toYear_, toMonth_, toDay_, now.year, now.month, now.day);
  // Must follow the creation of the radio buttons and the choice of the recent one, since it reads
  // the range button's state; the date lists start disabled.
  EnableDateLists();
  // Arms ShowPending to run one search the first time the page is shown.
  firstSearch_ = true;
  return true;
}

void CImportDatePage::EnableDateLists() {
  // Before the range button has a window the lists count as not in range mode.
  const bool range = range_.Handle() != 0 && range_.GetCheckState() == 1;
  for (plat::ctl::ComboBox* c : {&fromYear_, &fromMonth_, &fromDay_, &toYear_, &toMonth_, &toDay_}) c->Enable(range);
}

// Resets count, page and rows before asking the manager, so every way out leaves a consistent
// page. A failed search, one without hits and a refused range all end with the count texts updated
// and the selection reported.
void CImportDatePage::OnSearch() {
  count_ = 0;
  page_ = 1;
  DropRows();
  // No page until a search finds some: a refused or empty search leaves
  // nothing to page through or act on.
  UpdatePageControls();
  CImportManager* manager = Manager();
  bool found = false;
  if (manager != nullptr) {
    long rc = 0;
    int n = 0;
    if (range_.GetCheckState() == 1) {
      char from[16], to[16];
      // Zero padding to eight digits makes text order equal date order: "20240905" sorts before
      // "20241001", which unpadded numbers would not ensure.
      std::snprintf(from, sizeof from, "%04d%02d%02d", ChosenNumber(fromYear_), ChosenNumber(fromMonth_),
                    ChosenNumber(fromDay_));
      std::snprintf(to, sizeof to, "%04d%02d%02d", ChosenNumber(toYear_), ChosenNumber(toMonth_),
                    ChosenNumber(toDay_));
      // Equal days pass, so a range of a single day can be searched.
      if (std::string_view(from) > std::string_view(to)) {
        // The warning is held back while ShowPending runs its automatic search.
        if (messages_)
          palette_.Host().ShowMessage("検索終了時間が開始時間よりも以前に設定されています。"_sj, MB_OK | MB_ICONWARNING);
        UpdateCountTexts();
        ReportSelection();
        return;
      }
      rc = manager->SearchByDate(from, to, &n);
    } else {
      // Null dates ask for the most recently registered points instead of a range.
      rc = manager->SearchByDate(nullptr, nullptr, &n);
    }
    if (rc == 0 && n > 0) {
      count_ = n;
      // Page 1 is filled before the store results are cleared; keep this order.
      FillPage(1);
      manager->ClearStoreResults();
      found = true;
    }
  }
  UpdateCountTexts();
  if (!found) ReportSelection();
}

// A null id leaves the pending one as it is. Only the first call after the dialog is set up
// searches; later calls just note the id, so the rows on show are kept.
void CImportDatePage::ShowPending(const char* id) {
  if (id != nullptr) pendingId_ = id;
  if (!firstSearch_) return;
  messages_ = false;
  OnSearch();
  messages_ = true;
  firstSearch_ = false;
}

// Appends up to n records from index start, never going past the total. With start 40, n 20 and a
// total of 45 it asks for 40 to 44.
void CImportDatePage::Fetch(int start, int n, std::vector<tagSIMPORTLISTDATA>* out, int* total) {
  CImportManager* manager = Manager();
  const int end = std::min(*total, start + n);
  for (int i = start; manager != nullptr && i < end; ++i) {
    tagSIMPORTLISTDATA e{};
    // The first failed read ends the page; the records read so far are kept.
    if (manager->GetDateListItem(i, &e) != 0) break;
    out->push_back(e);
  }
}

void CImportDatePage::UpdateCountTexts() {
  CImportListPage::UpdateCountTexts();
  // With nothing found the list shows its no-data row.
  if (count_ <= 0 && list_.GetCount() == 0) list_.SetItemData(list_.AddString(""), 0);
}

void CImportDatePage::AfterFill(int rows) {
  // A page that ended up without rows has its texts, and if need be its message row, brought up to
  // date.
  if (rows == 0) UpdateCountTexts();
}

bool CImportDatePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kSearch && code == BN_CLICKED) {
    OnSearch();
    return true;
  }
  // A new month can have a different number of days, so the day list beside it is refilled.
  if (code == CBN_SELCHANGE && (id == kFromMonth || id == kToMonth)) {
    if (id == kFromMonth) RefillDays(fromYear_, fromMonth_, fromDay_);
    if (id == kToMonth) RefillDays(toYear_, toMonth_, toDay_);
    return true;
  }
  if (id == kList && code == LBN_DBLCLK) {
    const tagSIMPORTLISTDATA* record = CurrentRecord(nullptr);
    // A double click on the message row has no record and does nothing.
    if (count_ > 0 && record != nullptr) palette_.CenterMapOnItem(&record->item);
    return true;
  }
  return CImportListPage::OnCommand(wParam, lParam);
}

LRESULT CImportDatePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sent when the choice between the radio buttons changes: the date lists follow it, and the
  // palette's searching state is ended.
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    EnableDateLists();
    palette_.EndSearch();
    return 0;
  }
  return CImportListPage::WindowProc(msg, wParam, lParam);
}

void CImportDatePage::LayoutTop(int cx, int listBottom) {
  (void)cx;
  (void)listBottom;
  // Both buttons keep the rectangles they were created with, whatever the page size.
  recent_.MoveWindow(RECT{5, 5, 250, 25});
  range_.MoveWindow(RECT{5, 25, 200, 45});
}
