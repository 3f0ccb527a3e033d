/*
 * Looks up directory listings by telephone number and shows them page by page. Handlers change
 * only the view state and the search fields; Sync then copies the view state to the controls,
 * after each command or timer message. A search runs from OnSearch through StartTelSearch to the
 * client, and OnTelReply takes the answer if its token matches and a search is still marked as
 * running. Paging reuses the number stored at the search, so it does not depend on what the entry
 * holds later.
 */
#include "app/search/tp_tel_page.h"

#include "app/search/dodezeze_common.h"
#include "app/search/search_palette.h"
#include "app/search/search_string_history.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace searchpage;

namespace {

constexpr int kTelWordKind = 8;     // History.ini: DodeZezeTel
constexpr int kTelHistoryKind = 6;  // the phone directory's results
constexpr int kTelSearchKind = 7;

}  // namespace

// The controls are only bound to their ids here; their windows do not exist until Create, which is
// why Sync checks for a handle.
CDodeZezeTelSearchPage::CDodeZezeTelSearchPage(CSearchPalette& palette)
    : CSkinDlg(kTPTelPageTemplate, palette.Handle()), palette_(palette) {
  colorScheme = 3;
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  using namespace tptel_ids;
  BindControl(kPrompt, &prompt_);
  BindControl(kMark, &mark_);
  BindControl(kNumber, &number_box_);
  BindControl(kSearchButton, &search_);
  BindControl(kCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kList, &list_);
  BindControl(kPrevButton, &prev_);
  BindControl(kNextButton, &next_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
}

// Both steps belong in this destructor: the timer is stopped while the window still exists, and
// the window goes while the bound controls and this class's overrides are still alive.
CDodeZezeTelSearchPage::~CDodeZezeTelSearchPage() {
  StopTimer();
  Destroy();
}

bool CDodeZezeTelSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CDodeZezeTelSearchPage::OnInitDialog() {
  ResetSearch(0);
  view_.captionShown = view_.countShown = false;
  Sync();
  // False tells the dialog manager not to set a default focus; the focus is requested through
  // view_.focus instead.
  return false;
}

void CDodeZezeTelSearchPage::Sync() {
  // Writing to the controls can send notifications that lead back here through WindowProc; the
  // flag stops that recursion.
  if (syncing_ || search_.Handle() == 0) return;
  syncing_ = true;
  words_.Show(palette_.Host().WordHistory(), number_box_, kTelWordKind, &view_.number);
  // Written only on a difference, since setting the text again on every keystroke would disturb
  // the caret.
  if (number_box_.GetWindowText() != view_.number) number_box_.SetWindowText(view_.number);
  number_box_.Enable(view_.numberEnabled);
  ShowText(search_, view_.searchText);
  search_.Enable(view_.searchEnabled);
  ResultArea{caption_, count_, listShow_, list_, prev_, next_, clear_, show_}.Show(view_);
  // Comes last, because a control that is still disabled cannot take the focus.
  TakeFocusRequest(*this, view_.focus);
  syncing_ = false;
}

void CDodeZezeTelSearchPage::FocusMainInput() {
  view_.focus = tptel_ids::kNumber;
  Sync();
}

LRESULT CDodeZezeTelSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CDodeZezeTelSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace tptel_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kNumber) {
    if (code == CBN_EDITCHANGE) SetNumber(number_box_.GetWindowText());
    // At CBN_SELCHANGE the edit part still holds the old text, so the chosen text is read from the
    // list.
    if (code == CBN_SELCHANGE) SetNumber(number_box_.GetLBText(number_box_.GetCurSel()));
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
      if (view_.searchEnabled) OnSearch();
      return true;
    case kPrevButton: OnPrevPage(); return true;
    case kNextButton: OnNextPage(); return true;
    case kClearButton: OnClear(); return true;
    case kShowButton: OnShowOnMap(); return true;
    default: return false;
  }
}

bool CDodeZezeTelSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    if (searchpage::ComboKeys(number_box_, msg)) return true;
    // Enter is caught before the dialog handling sees it. No WM_COMMAND passes through WindowProc
    // on this path, so Sync is called by hand.
    if (msg.wParam == VK_RETURN && msg.hwnd == number_box_.Handle()) {
      if (view_.searchEnabled) OnSearch();
      Sync();
      return true;
    }
    if (msg.wParam == VK_RETURN && msg.hwnd == list_.Handle()) {
      OnShowOnMap();
      Sync();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CDodeZezeTelSearchPage::OnSize(UINT, int cx, int cy) {
  if (cx == 0 || cy == 0) return;
  // The button row is placed first, as its top edge decides how far down the list may reach.
  const int top = searchpage::PlaceButtonRow(*this, {&prev_, &next_, &clear_, &show_}, cy);
  searchpage::Stretch(*this, list_, cx, top - 6);
}

void CDodeZezeTelSearchPage::StopTimer() { progress_.Stop(*this); }

void CDodeZezeTelSearchPage::OnTimer(UINT_PTR id) {
  if (progress_.Tick(id, view_.caption)) Invalidate(false);
}

// Counts digits and hyphens and gives up at the first other character. "03-1234-5678" has 10
// digits, 2 hyphens and 12 bytes and passes; one more blank makes 13 bytes and fails, because
// ignored blanks still count towards the length. "090-1234-5678" fails with 11 digits.
bool CDodeZezeTelSearchPage::IsValidTelNumber(std::string_view text) {
  int digits = 0, hyphens = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '-') {
      ++hyphens;
    } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
      // white space is ignored
    } else if (c == 0x81 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x40) {
      // The blank is two bytes in Shift_JIS (0x81 0x40); the second must be skipped or the next
      // round would reject it.
      ++i;  // a full-width blank
    } else {
      return false;
    }
  }
  return !text.empty() && (digits == 9 || digits == 10) && hyphens <= 2 && text.size() <= 12;
}

void CDodeZezeTelSearchPage::SetNumber(std::string_view text) {
  view_.number = text;
  view_.searchEnabled = IsValidTelNumber(text);
}

// Leaves the search button's text alone: OnSearch calls this first and then reads that text to
// tell a stop from a start.
void CDodeZezeTelSearchPage::ResetSearch(int keepInput) {
  if (keepInput == 0) {
    view_.number.clear();
    view_.searchEnabled = false;
  }
  view_.lines.clear();
  view_.selected = -1;
  listings_.clear();
  view_.prevEnabled = view_.nextEnabled = view_.clearEnabled = view_.showEnabled = false;
  start_ = 1;
  total_ = 0;
}

// With 1, a page that has lines keeps its whole state; otherwise the entry is released and the
// caption row hidden.
void CDodeZezeTelSearchPage::EndBusy(int keepResults) {
  if (keepResults == 1 && !view_.lines.empty()) return;
  view_.searchText = "検索"_sj;
  view_.numberEnabled = true;
  view_.captionShown = view_.countShown = false;
}

void CDodeZezeTelSearchPage::OnStopAll() {
  view_.searchText = "検索"_sj;
  view_.numberEnabled = true;
  view_.caption = "検索結果："_sj;
  view_.captionShown = !view_.lines.empty();
  // With this at 0, OnTelReply drops an answer that still arrives.
  searching_ = 0;
  token_ = 0;
}

// One button both starts and stops; its text is the state that decides. The number is checked
// again here, although the button is enabled only for a valid one, as callers can reach this
// method directly.
void CDodeZezeTelSearchPage::OnSearch() {
  ResetSearch(1);
  number_ = view_.number;
  if (!IsValidTelNumber(number_)) {
    palette_.Host().ShowMessageBox("半角数字で９～１０桁の電話番号を入力してください。"_sj, kMbOk);
    number_.clear();
    return;
  }
  CSearchFacility& client = palette_.Client();
  client.ClearResult();
  if (view_.searchText == "中止"_sjv) {
    client.StopSearch();
    Sleep100();
    StopTimer();
    view_.numberEnabled = true;
    view_.searchText = "検索"_sj;
    view_.caption.clear();
    view_.countText.clear();
    searching_ = 0;
    token_ = 0;
    return;
  }
  view_.numberEnabled = false;
  view_.searchText = "中止"_sj;
  view_.countText.clear();
  // Set only for a new search, so turning pages does not add the number to the word history again.
  recordNumber_ = true;
  StartTelSearch();
}

void CDodeZezeTelSearchPage::StartTelSearch() {
  view_.lines.clear();
  view_.selected = -1;
  searching_ = 1;
  progress_.Start(*this);
  view_.caption = "検索中"_sj;
  view_.captionShown = view_.countShown = true;
  CSearchFacility& client = palette_.Client();
  client.SearchTPTel(start_, number_, 0);
  // Read directly after the request, so that it belongs to this one and not to a later request on
  // the shared client.
  token_ = client.GetRequestToken();
  palette_.EndSearch(kTelSearchKind);
}

void CDodeZezeTelSearchPage::OnTelReply() {
  // The token is checked before the timer is stopped: an answer for another request must leave
  // this page's progress display running.
  if (!palette_.TakeAnswer(token_)) return;
  StopTimer();
  if (searching_ == 0) {
    recordNumber_ = false;
    return;
  }
  searching_ = 0;
  if (palette_.ReportAnswerError()) {
    recordNumber_ = false;
    view_.numberEnabled = true;
    view_.searchText = "検索"_sj;
    return;
  }
  CSearchFacility& client = palette_.Client();
  view_.lines.clear();
  view_.selected = -1;
  const int a = client.GetCount();
  if (a == 0) {
    // The message is a line without a listing, so with listings_ empty ShowListing finds no record
    // behind it.
    view_.lines.assign(1, "該当するデータはありません"_sj);
  } else {
    listings_.clear();
    for (int i = 0; i < a; ++i) {
      tagSTPTELDATA r{};
      if (client.GetTPTelData(i, &r) == 0) break;
      // Line and record are added together, so a list index serves for both.
      view_.lines.push_back(dodezeze::ListingLine(r.name, r.phone, r.address));
      listings_.push_back(r);
    }
  }
  total_ = client.GetTotal();
  if (total_ > 0) {
    // With 50 a page and 120 listings, start 1 gives 120 >= 51 and start 51 gives 120 >= 101, but
    // start 101 gives 120 >= 151, which ends the paging.
    view_.nextEnabled = total_ >= start_ + kPageSize;
    view_.showEnabled = !listings_.empty();
    view_.selected = listings_.empty() ? -1 : 0;
    view_.focus = tptel_ids::kList;
    // A number found once is shown at once (when it has a position).
    if (total_ == 1 && !listings_.empty()) ShowListing(0);
  }
  view_.clearEnabled = a > 0;
  if (total_ > 0) {
    view_.countText = PageText(total_, start_);
    // Stored only after a search that found something, so mistyped numbers without listings stay
    // out of the history.
    if (recordNumber_) {
      if (CSearchStringHistory* words = palette_.Host().WordHistory()) words->AddString(kTelWordKind, number_);
    }
  } else {
    view_.countText = CountText(0);
    view_.showEnabled = false;
  }
  view_.caption = "検索結果："_sj;
  view_.numberEnabled = true;
  view_.searchText = "検索"_sj;
  recordNumber_ = false;
}

void CDodeZezeTelSearchPage::OnNextPage() {
  if (start_ + kPageSize > total_) return;
  start_ += kPageSize;
  view_.countText = PageText(total_, start_);
  StartTelSearch();
  // The total is still the one from the last answer; StartTelSearch does not touch it, so the
  // buttons can be set before the new answer comes.
  view_.nextEnabled = total_ >= start_ + kPageSize;
  view_.prevEnabled = start_ > 1;
}

void CDodeZezeTelSearchPage::OnPrevPage() {
  // From start 51 the result is 1 and the page turns; from start 1 it would be -49, so the first
  // page stays.
  if (start_ - kPageSize <= 0) return;
  start_ -= kPageSize;
  view_.countText = PageText(total_, start_);
  StartTelSearch();
  view_.nextEnabled = total_ >= start_ + kPageSize;
  view_.prevEnabled = start_ > 1;
}

void CDodeZezeTelSearchPage::ShowListing(std::size_t index) {
  if (index >= listings_.size() || index >= view_.lines.size()) return;
  const tagSTPTELDATA& r = listings_[index];
  if (r.longitude == 0 || r.latitude == 0) return;  // no position to show or keep
  CSearchPaletteHost& host = palette_.Host();
  host.UpdateMap(r.longitude, r.latitude, host.GetMapScale(), 0.0);
  host.FocusMainWindow();
  // Withdraws the request for the list that OnTelReply makes just before, or the next Sync would
  // pull the focus back from the main window.
  view_.focus = 0;
  palette_.History().Add(kTelHistoryKind, view_.lines[index].c_str(), r.longitude, r.latitude);
  CopyResultLine(r.name, r.phone, r.address, r.longitude, r.latitude);
}

void CDodeZezeTelSearchPage::OnShowOnMap() {
  if (view_.selected >= 0) ShowListing(static_cast<std::size_t>(view_.selected));
}

void CDodeZezeTelSearchPage::OnClear() {
  ResetSearch(0);
  view_.captionShown = view_.countShown = false;
  palette_.Client().StopSearch();
  StopTimer();
  searching_ = 0;
  token_ = 0;
  view_.searchText = "検索"_sj;
  view_.numberEnabled = true;
  // The next Sync puts the focus on the entry, which is enabled again by then.
  view_.focus = tptel_ids::kNumber;
}

void CDodeZezeTelSearchPage::ShowPage(bool show) {
  const bool change = show != pageShown_;
  // Asked before Show, because hiding the window can move the focus out of it.
  const bool inside = HoldsFocus(*this);
  Show(show);
  pageShown_ = show;
  // A hidden entry takes the focus as the page is shown again.
  if (change && number_box_.Handle() != 0 && (inside || HoldsFocus(*this))) number_box_.SetFocus();
}

void CDodeZezeTelSearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                            long lat) {
  // A missing phone is replaced by an empty text, while a missing name or address means no line is
  // copied.
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "ﾀｳﾝﾍﾟｰｼﾞTEL"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}
