/*
 * Finds places by postal code, for the user at the page and for commands from outside the palette.
 * The button path goes through OnSearchButton and StartRequest, while an outside command may ask
 * the client directly from SearchOutside; both end in OnZipReply. The token ties an answer to the
 * last request, and 0 means that the search was given up. Handlers change the view state and Sync
 * brings it to the controls. Whoever drops an outside request must also end the outside command,
 * which Abandon and DropAnswer do.
 */
#include "app/search/zip_search_page.h"

#include <optional>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/search/search_page_util.h"
#include "app/search/search_palette.h"
#include "app/search/search_string_history.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace searchpage;

namespace {

constexpr int kZipWordKind = 1;
constexpr int kZipHistoryKind = 5;

// True for an empty text as well, so IsValidZip checks the length first.
bool Digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The code with its hyphen at the fourth position.
std::string WithHyphen(const std::string& code) {
  // A code typed with its hyphen is returned as it is, so it does not get a second one.
  if (code.size() > 3 && code[3] == '-') return code;
  // "1234567" becomes "123-4567"; a code shorter than three characters has no place for the hyphen
  // and stays unchanged.
  return code.size() >= 3 ? code.substr(0, 3) + "-" + code.substr(3) : code;
}

}  // namespace

CZipSearchPage::CZipSearchPage(CSearchPalette& palette)
    : CSkinDlg(kZipPageTemplate, palette.Handle()), palette_(palette) {
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  using namespace zip_ids;
  BindControl(kInstruction, &instruction_);
  BindControl(kMark, &mark_);
  BindControl(kEntry, &entry_);
  BindControl(kSearchButton, &search_);
  BindControl(kCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kList, &list_);
  BindControl(kPrevButton, &prev_);
  BindControl(kNextButton, &next_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
}

CZipSearchPage::~CZipSearchPage() {
  // The progress timer runs on this window, so it is stopped before the window is destroyed.
  StopTimer();
  Destroy();
}

bool CZipSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CZipSearchPage::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(entry_.Handle(), false);  // digits arrive half-width
  ResetSearch(0);
  // The view state has to be complete before the Sync below, which is the first to show it in the
  // controls.
  view_.searchEnabled = view_.clearEnabled = false;
  view_.captionShown = view_.countShown = false;
  Sync();
  return false;
}

void CZipSearchPage::Sync() {
  // Stops the nested calls that the controls' own notifications cause while they are being filled,
  // and does nothing before the controls exist.
  if (syncing_ || search_.Handle() == 0) return;
  syncing_ = true;
  words_.Show(palette_.Host().WordHistory(), entry_, kZipWordKind, &view_.entry);
  if (entry_.GetWindowText() != view_.entry) entry_.SetWindowText(view_.entry);
  entry_.Enable(view_.entryEnabled);
  ShowText(search_, view_.searchText);
  search_.Enable(view_.searchEnabled);
  ResultArea{caption_, count_, listShow_, list_, prev_, next_, clear_, show_}.Show(view_);
  // Must follow the Enable calls: after an answer the request may name a control that was disabled
  // until now.
  TakeFocusRequest(*this, view_.focus);
  syncing_ = false;
}

void CZipSearchPage::FocusMainInput() {
  view_.focus = zip_ids::kEntry;
  Sync();
}

LRESULT CZipSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  // The handlers have changed only view_ by this point, so the controls are brought up to date
  // after the message is handled.
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CZipSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace zip_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kEntry) {
    if (code == CBN_EDITCHANGE) SetEntry(entry_.GetWindowText());
    if (code == CBN_SELCHANGE) {
      // A remembered code is taken from the list, since the edit part has not changed yet at this
      // notification.
      view_.entry = entry_.GetLBText(entry_.GetCurSel());
      view_.searchEnabled = !view_.entry.empty();
    }
    return true;
  }
  if (id == kList) {
    if (code == LBN_SELCHANGE) Select(list_.GetCurSel());
    if (code == LBN_DBLCLK) OnShowOnMap();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kSearchButton:
      if (view_.searchEnabled) OnSearchButton();
      return true;
    case kPrevButton: OnPrevPage(); return true;
    case kNextButton: OnNextPage(); return true;
    case kClearButton:
      OnClear();
      // Requested here and not in OnClear, so a caller that clears the page otherwise does not
      // move the focus.
      view_.focus = kEntry;
      return true;
    case kShowButton: OnShowOnMap(); return true;
    default: return false;
  }
}

bool CZipSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    if (searchpage::ComboKeys(entry_, msg)) return true;
    if (msg.wParam == VK_RETURN && msg.hwnd == entry_.Handle()) {
      if (view_.searchEnabled) OnSearchButton();
      Sync();
      return true;
    }
    if (msg.wParam == VK_RETURN && msg.hwnd == list_.Handle()) {
      OnShowOnMap();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CZipSearchPage::OnSize(UINT, int cx, int cy) {
  // A size of zero, as when minimised, would give the controls a useless layout.
  if (cx == 0 || cy == 0) return;
  const int top = searchpage::PlaceButtonRow(*this, {&prev_, &next_, &clear_, &show_}, cy);
  searchpage::Stretch(*this, list_, cx, top - 6);
}

void CZipSearchPage::StopTimer() { progress_.Stop(*this); }

void CZipSearchPage::OnTimer(UINT_PTR id) {
  if (!progress_.Tick(id, view_.caption)) return;
  Invalidate(false);
}

// Accepts "1234567" and "123-4567"; "12-34567" has eight characters but its hyphen is in the wrong
// place. The length is compared before code[3] is read, so short texts are never indexed.
bool CZipSearchPage::IsValidZip(std::string_view code) {
  if (code.size() == 7) return Digits(code);
  return code.size() == 8 && code[3] == '-' && Digits(code.substr(0, 3)) && Digits(code.substr(4));
}

// The search button's text stays, as OnSearchButton resets first and then reads it to tell a stop
// from a start.
void CZipSearchPage::ResetSearch(int keepInput) {
  if (keepInput == 0) {
    view_.entry.clear();
    view_.searchEnabled = false;
  }
  view_.lines.clear();
  view_.selected = -1;
  results_.clear();
  view_.prevEnabled = view_.nextEnabled = view_.showEnabled = view_.clearEnabled = false;
  total_ = 0;
  start_ = 1;
  requestStart_ = 0;
}

// With 1, a page that shows lines is left as it is; otherwise the search is also given up,
// including an outside command waiting for it.
void CZipSearchPage::EndBusy(int resetButton) {
  if (resetButton == 1 && !view_.lines.empty()) return;
  view_.captionShown = view_.countShown = false;
  view_.searchText = "検索"_sj;
  view_.entryEnabled = true;
  busy_ = 0;
  Abandon();
}

// Unlike EndBusy, it keeps the lines found so far and leaves their caption visible.
void CZipSearchPage::OnStopAll() {
  view_.searchText = "検索"_sj;
  view_.entryEnabled = true;
  view_.caption = "検索結果："_sj;
  view_.captionShown = !view_.lines.empty();
  busy_ = 0;
  Abandon();
}

void CZipSearchPage::SetEntry(std::string_view text) {
  view_.entry = text;
  view_.searchEnabled = IsValidZip(text);
}

void CZipSearchPage::OnSearchButton() {
  ResetSearch(1);
  const std::string& text = view_.entry;
  bool shape = text.size() == 7 || text.size() == 8;
  for (char c : text) shape = shape && ((c >= '0' && c <= '9') || c == '-');
  if (!shape) {
    palette_.Host().ShowMessageBox("半角数字で７桁の郵便番号を入力してください。"_sj, kMbOk);
    return;
  }
  // The button's text marks a running search, so a second press lands here and stops it. Abandon
  // then sets the token to 0, which makes OnZipReply drop an answer already on its way.
  if (view_.searchText == "中止"_sjv) {
    StopTimer();
    palette_.Client().StopSearch();
    Sleep100();
    palette_.Client().ClearResult();
    view_.caption.clear();
    view_.countText.clear();
    view_.captionShown = view_.countShown = false;
    view_.searchText = "検索"_sj;
    view_.entryEnabled = true;
    busy_ = 0;
    Abandon();
    return;
  }
  palette_.Client().ClearResult();
  busy_ = 1;
  view_.entryEnabled = false;
  view_.searchText = "中止"_sj;
  view_.countText.clear();
  // Set for a new search only; OnZipReply clears it, so later pages do not store the code again.
  historyFlag_ = true;
  StartRequest();
}

void CZipSearchPage::StartRequest() {
  view_.lines.clear();
  view_.selected = -1;
  // Every request for a page, first or later, passes here with start_ already moved to the wanted
  // record.
  requestStart_ = start_;
  progress_.Start(*this);
  view_.captionShown = view_.countShown = true;
  view_.caption = "検索中"_sj;
  // Kept apart from the entry, so the history and the map use the code that was asked for, not
  // what the entry holds when the answer comes.
  code_ = view_.entry;
  // The service takes the seven digits; "123-4567" is accepted as typed.
  std::string digits = code_;
  std::erase(digits, '-');
  // The last argument is the page number: with 50 a page, start 1 gives 1 / 50 + 1 = 1 and start
  // 51 gives 51 / 50 + 1 = 2.
  palette_.Client().SearchZip(start_, digits, start_ / kPageSize + 1);
  token_ = palette_.Client().GetRequestToken();
  palette_.EndSearch(1);
}

void CZipSearchPage::OnZipReply() {
  const std::uint32_t mine = token_;
  CSearchFacility& client = palette_.Client();
  // Returns before StopTimer, because the progress display belongs to the newer request that is
  // still running.
  if (mine != 0 && client.GetResultToken() != mine) return;  // an earlier request's, a newer one runs
  StopTimer();
  if (mine == 0) {  // the search was stopped meanwhile
    DropAnswer();
    return;
  }
  // The answer is used up from here on. Clearing both fields keeps a later Abandon from ending the
  // outside command a second time.
  token_ = 0;
  outsideAsked_ = false;
  CSearchPaletteHost& host = palette_.Host();
  const std::string error = CSearchPalette::GetResultCodeMessage(client.GetResultCode());
  // An empty message stands for success. On an error the outside command is ended too, or it would
  // wait for a result that does not come.
  if (!error.empty()) {
    host.ShowMessageBox(error, kMbOk);
    plat::PostMessage(palette_.Handle(), VornNetForPC_SearchError, 0, 0);
    DropAnswer();
    busy_ = 0;
    return;
  }
  client.SetLineFailureReport(1);
  busy_ = 0;
  view_.lines.clear();
  results_.clear();
  // Read once, so that the steps below agree even though the command may be ended at the bottom.
  const bool outside = host.IsOutsideCommandRunning();
  const int n = client.GetCount();
  std::optional<tagSZIPDATA> found;  // record 0, read for the outside command
  if (n > 0 && outside) {
    tagSZIPDATA r{};
    if (client.GetZipData(0, &r) != 0) found = r;
  }
  // An outside command answered while the page is hidden leaves the list empty.
  const bool fill = !outside || IsVisible();
  for (int i = 0; fill && i < n; ++i) {
    tagSZIPDATA r{};
    if (client.GetZipData(i, &r) == 0) break;
    // Line and record are added together, so the selected line's index also finds its record.
    view_.lines.emplace_back(r.address);
    results_.push_back(r);
  }
  if (n > 0) {
    total_ = client.GetTotal();
    if (total_ != 0) {
      // With 120 results, start 51 allows a next page (120 >= 101) and start 101 does not (120 <
      // 151).
      view_.nextEnabled = total_ >= start_ + kPageSize;
      view_.showEnabled = true;
      view_.selected = 0;
      view_.focus = zip_ids::kList;
      // A single result is shown at once: the keys go to the map.
      if (total_ == 1 && !results_.empty()) ShowResult(results_[0]);
    }
    view_.clearEnabled = true;
  } else {
    total_ = 0;
    view_.lines.emplace_back("該当するデータはありません"_sj);
    if (outside) host.ShowMessageBox("該当する郵便番号がありませんでした。"_sj, kMbOk);
  }
  // Uses the record read separately, so the map is shown for an outside command even when the
  // hidden page's list was not filled. A zero coordinate counts as no position.
  if (found && found->longitude != 0 && found->latitude != 0)
    ShowOutsideResult(palette_, found->longitude, found->latitude);
  if (total_ != 0) {
    view_.countText = PageText(total_, start_);
    if (historyFlag_)
      if (CSearchStringHistory* words = palette_.Host().WordHistory()) words->AddString(kZipWordKind, code_);
  } else {
    view_.countText = CountText(0);
    view_.showEnabled = false;
  }
  view_.caption = "検索結果："_sj;
  view_.searchText = "検索"_sj;
  view_.entryEnabled = true;
  // Also removes the "no data" line, which is added above whether or not the page is visible.
  if (!fill) {
    view_.lines.clear();
    results_.clear();
  }
  historyFlag_ = false;
  // An outside command asked for the nearest stations next; otherwise it is done.
  if (outside && palette_.StationFollowUp() != 0) {
    // Cleared before the station search starts, so that it is asked for once. The outside command
    // is not ended on this branch, as it goes on with that search.
    palette_.ClearStationFollowUp();
    palette_.ExecSearchCommand(5, 5, nullptr);
  } else {
    palette_.ClearStationFollowUp();
    host.EndOutsideCommand();
  }
}

void CZipSearchPage::DropAnswer() {
  historyFlag_ = false;
  palette_.ClearStationFollowUp();
  palette_.Host().EndOutsideCommand();
}

// Safe to call when nothing runs: the outside command is ended only if SearchOutside sent a
// request that has not been answered yet.
void CZipSearchPage::Abandon() {
  token_ = 0;
  if (!outsideAsked_) return;
  outsideAsked_ = false;
  DropAnswer();
}

void CZipSearchPage::ShowResult(const tagSZIPDATA& r) {
  if (r.longitude == 0 || r.latitude == 0) return;
  CSearchPaletteHost& host = palette_.Host();
  host.UpdateMap(r.longitude, r.latitude, host.GetMapScale(), 0.0);
  const std::string name = WithHyphen(code_);
  palette_.History().Add(kZipHistoryKind, name.c_str(), r.longitude, r.latitude);
  CopyResultLine(name.c_str(), r.longitude, r.latitude);
  // OnZipReply may have asked for the list just before; without this the next Sync would take the
  // focus away from the main window.
  view_.focus = 0;
  host.FocusMainWindow();
}

void CZipSearchPage::OnShowOnMap() {
  // The "no data" line can be selected but has no record, so the index is checked against results_
  // and not against the lines.
  if (view_.selected < 0 || static_cast<std::size_t>(view_.selected) >= results_.size()) return;
  ShowResult(results_[static_cast<std::size_t>(view_.selected)]);
}

void CZipSearchPage::OnNextPage() {
  // With 120 results, start 101 would lead to 151 and is refused, while start 51 moves on to 101.
  if (start_ + kPageSize > total_) return;
  start_ += kPageSize;
  busy_ = 1;
  StartRequest();
  view_.countText = PageText(total_, start_);
  view_.prevEnabled = true;
  view_.nextEnabled = total_ >= start_ + kPageSize;
}

void CZipSearchPage::OnPrevPage() {
  // From start 51 the page goes back to 1; from start 1 the result would be -49, so nothing
  // happens.
  if (start_ - kPageSize < 1) return;
  start_ -= kPageSize;
  busy_ = 1;
  StartRequest();
  view_.countText = PageText(total_, start_);
  view_.nextEnabled = true;
  view_.prevEnabled = start_ > 1;
}

void CZipSearchPage::OnClear() {
  ResetSearch(0);
  view_.captionShown = view_.countShown = false;
  view_.lines.clear();
  palette_.Client().StopSearch();
  busy_ = 0;
  // Sets the token to 0, so an answer still under way is dropped, and ends an outside command that
  // waited for it.
  Abandon();
  StopTimer();
  view_.searchText = "検索"_sj;
  view_.entryEnabled = true;
}

// Returns -1 for a missing or malformed code and 0 once a search was requested; the result itself
// comes later through OnZipReply.
int CZipSearchPage::SearchOutside(const char* code) {
  if (code == nullptr || !IsValidZip(code)) return -1;
  // While a search runs, the button handler acts as a stop, which clears the way for the new code.
  if (view_.searchText == "中止"_sjv) OnSearchButton();
  if (palette_.Host().IsOutsideCommandRunning()) {
    // Straight to the service, without progress display.
    busy_ = 1;
    start_ = 1;
    code_ = code;
    std::string digits = code_;
    std::erase(digits, '-');
    palette_.Client().SearchZip(1, digits, 1);
    token_ = palette_.Client().GetRequestToken();
    // Tells Abandon that an outside command depends on this request and must be ended if the
    // request is given up.
    outsideAsked_ = true;
    palette_.EndSearch(1);
    return 0;
  }
  // No outside command is running, so the code goes into the entry and the search runs as if
  // typed, with progress display and history.
  SetEntry(code);
  OnSearchButton();
  return 0;
}

void CZipSearchPage::CopyResultLine(const char* code, long lon, long lat) {
  // The line is copied only when the user's setting for it is on.
  if (code == nullptr || (palette_.Settings().Registry().Values().settingFlag & kClipboardBit) == 0) return;
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 1, lonText);
  CSearchPalette::FormatDms(lat, 1, latText);
  std::string digits;
  // The hyphen is taken out again: "123-4567" is copied as 1234567, followed by the longitude and
  // latitude in quotes.
  for (const char* p = code; *p != '\0'; ++p)
    if (*p != '-') digits += *p;
  palette_.Host().CopyToClipboard(std::string("QUELMA,") + "郵便番号"_sj + "," + digits + ",\"" + lonText + "\",\"" +
                                  latText + "\"");
}
