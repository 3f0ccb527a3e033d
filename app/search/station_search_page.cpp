/*
 * Runs the station search page, where mode 0 finds stations by name, page by page, and mode 1
 * finds those around the map centre by count or distance. Handlers mostly record in view_ what
 * should be seen, and Sync copies it to the controls afterwards. A search starts in
 * OnSearchButton, sends a request through the palette's shared client and keeps its token; the
 * matching reply handler goes on only when TakeAnswer accepts it. Around results also own an icon
 * block for the map, and may keep an outside command waiting, which has to be ended however the
 * search ends.
 */
#include "app/search/station_search_page.h"

#include "app/common/registered_messages.h"
#include "app/search/near_facility_page.h"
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

// Two separate numberings: 3 selects the word list in CSearchStringHistory, while 2 is the kind
// passed to the palette's place history. They cannot be exchanged.
constexpr int kStationWordKind = 3;
constexpr int kStationHistoryKind = 2;
// Compared with std::string::size(), so it counts bytes: 64 double-byte characters already fill
// it.
constexpr std::size_t kStationKeywordBytes = 128;

}  // namespace

CStationSearchPage::CStationSearchPage(CSearchPalette& palette)
    : CSkinDlg(kStationPageTemplate, palette.Handle()), palette_(palette) {
  using namespace station_ids;
  BindControl(kKeywordCombo, &keyword_);
  BindControl(kMethodCombo, &methodCombo_);
  BindControl(kValueCombo, &value_);
  BindControl(kCountUnit, &countUnit_);
  BindControl(kMetreUnit, &metreUnit_);
  BindControl(kSearchButton, &search_);
  BindControl(kList, &list_);
  BindControl(kTree, &tree_);
  BindControl(kCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kPrevButton, &prev_);
  BindControl(kNextButton, &next_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  view_.values = NearValues(0);
  // The fifth value is the default, so NearValues has to supply at least five for each method;
  // SetMethod relies on the same.
  view_.value = view_.values[4];
  view_.unit = "件"_sj;
}

CStationSearchPage::~CStationSearchPage() {
  // The timer is stopped while the page still has its window, before Destroy.
  StopTimer();
  FreeIconBlock(iconBlock_);  // without the map control: it goes first
  Destroy();
}

bool CStationSearchPage::Create(HWND, const RECT& rect) {
  // The parent argument is not needed, as the constructor already passed the palette's handle to
  // the base class.
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CStationSearchPage::OnInitDialog() {
  // The keyword entry takes Japanese text and the value entry a number, so the input method is set
  // on for the first and off for the second.
  plat::ctl::SetInputMethodOnFocus(keyword_.Handle(), true);
  plat::ctl::SetInputMethodOnFocus(value_.Handle(), false);
  using namespace station_ids;
  // The template's radio buttons give way to skinned ones, which must exist before radios_ links
  // them.
  if (!ReplaceRadio(*this, GetDlgItemControl(kNameRadio), nameRadio_, kSkinNameRadio) ||
      !ReplaceRadio(*this, GetDlgItemControl(kAroundRadio), aroundRadio_, kSkinAroundRadio))
    return false;
  radios_.Link();
  tree_.SetStateImages(GroupBallStrip(), 16);
  combos_.Fill();
  view_.searchEnabled = view_.clearEnabled = view_.showEnabled = false;
  view_.combosEnabled = view_.prevEnabled = view_.nextEnabled = false;
  view_.captionShown = view_.countShown = false;
  Sync();
  return false;
}

void CStationSearchPage::ShowTree() {
  // The wanted lines are built first and compared with those shown. Sync runs at each timer tick,
  // and rebuilding the tree each time would make it flicker and lose its selection and scroll
  // position.
  std::vector<std::string> want;
  if (!view_.heading.empty()) {
    want.push_back(view_.heading);
    for (const Around& a : around_) want.push_back(a.line);
  }
  // The item count is checked as well, so a control that lost its items is refilled even though
  // the text is unchanged.
  if (want != treeShown_ || tree_.GetCount() != static_cast<int>(want.size())) {
    tree_.DeleteAllItems();
    treeItems_.clear();
    if (!want.empty()) {
      const HTREEITEM heading = tree_.InsertItem(want[0]);
      // The heading is not stored, so treeItems_[i] belongs to around_[i] and view_.selected can
      // index both.
      for (std::size_t i = 1; i < want.size(); ++i) treeItems_.push_back(tree_.InsertItem(want[i], heading));
      tree_.Expand(heading, TVE_EXPAND);
    }
    treeShown_ = std::move(want);
  }
  // The heading shows the group's ball (cell marker - 1 of the strip).
  if (const HTREEITEM heading = tree_.GetChildItem(TVI_ROOT); heading != 0 && view_.headingBall >= 0) {
    // A tree item keeps its state image number, counted from 1, in bits 12 to 15. Marker 3 gives
    // headingBall 2, image 3 and the state 0x3000.
    const UINT state = static_cast<UINT>(view_.headingBall + 1) << 12;
    if (tree_.GetItemState(heading, TVIS_STATEIMAGEMASK) != state) tree_.SetItemState(heading, state, TVIS_STATEIMAGEMASK);
  }
  const HTREEITEM selected =
      view_.selected >= 0 && view_.selected < static_cast<int>(treeItems_.size()) ? treeItems_[static_cast<std::size_t>(view_.selected)] : 0;
  // Selecting an item sends TVN_SELCHANGED, which WindowProc ignores while syncing_ is set.
  if (selected != 0 && tree_.GetSelectedItem() != selected) tree_.SelectItem(selected);
}

void CStationSearchPage::SelectFromTree() {
  const HTREEITEM item = tree_.GetSelectedItem();
  for (std::size_t i = 0; i < treeItems_.size(); ++i)
    if (treeItems_[i] == item) {
      Select(static_cast<int>(i));
      return;
    }
  Select(-1);  // the heading
}

void CStationSearchPage::Sync() {
  // Changing the controls sends notifications back to this page. The flag keeps them from being
  // taken for user input and keeps Sync from entering itself; a zero handle means the controls do
  // not exist yet.
  if (syncing_ || search_.Handle() == 0) return;
  syncing_ = true;
  words_.Show(palette_.Host().WordHistory(), keyword_, kStationWordKind, &view_.keyword);
  // The text is set only when it differs, because setting it moves the caret and would disturb
  // typing.
  if (keyword_.GetWindowText() != view_.keyword) keyword_.SetWindowText(view_.keyword);
  keyword_.Enable(view_.keywordEnabled && mode_ == 0);
  radios_.Show(mode_);
  combos_.Show(method_, view_.values, view_.value, view_.combosEnabled);
  ShowText(search_, view_.searchText);
  search_.Enable(view_.searchEnabled);
  ShowText(caption_, view_.caption);
  caption_.Show(view_.captionShown);
  ShowText(count_, view_.countText);
  count_.Show(view_.countShown);
  list_.Show(mode_ == 0);
  tree_.Show(mode_ == 1);
  // The list is filled in name mode only. In around mode it is emptied, and the tree in the same
  // place shows the results.
  if (mode_ == 0) listShow_.Show(list_, view_.lines, view_.selected);
  else listShow_.Show(list_, {}, -1);
  ShowTree();
  prev_.Enable(view_.prevEnabled);
  next_.Enable(view_.nextEnabled);
  clear_.Enable(view_.clearEnabled);
  show_.Enable(view_.showEnabled);
  // Focus comes last, since a control that is still disabled or hidden cannot take it.
  TakeFocusRequest(*this, view_.focus);
  syncing_ = false;
}

void CStationSearchPage::FocusMainInput() {
  view_.focus = mode_ == 0 ? station_ids::kKeywordCombo : station_ids::kValueCombo;
  Sync();
}

LRESULT CStationSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    // The notice of the page's own setting changes nothing.
    const int mode = radios_.Checked();
    // A click shows as a checked button that differs from both the one last shown and the current
    // mode.
    if (mode >= 0 && mode != radios_.Shown() && mode != mode_) SetMode(mode);
    Sync();
    return 0;
  }
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->idFrom == static_cast<UINT_PTR>(station_ids::kTree)) {
      if (hdr->code == TVN_SELCHANGED && !syncing_) SelectFromTree();
      if (hdr->code == NM_DBLCLK) {
        // The selection is taken over first, so that the double-clicked station is the one shown.
        // This branch returns before the Sync at the end of the method and therefore calls its
        // own.
        SelectFromTree();
        OnShowOnMap();
        Sync();
      }
      return 0;
    }
  }
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  // The command and timer handlers have only changed view_; this call brings the result to the
  // screen.
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CStationSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace station_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kKeywordCombo || id == kMethodCombo || id == kValueCombo) {
    // These notices come from Sync filling the combos, so they are swallowed.
    if (syncing_) return true;
    if (id == kKeywordCombo && code == CBN_EDITCHANGE) SetKeyword(keyword_.GetWindowText());
    if (id == kKeywordCombo && code == CBN_SELCHANGE) {
      // At CBN_SELCHANGE the edit field still holds the old text, so the chosen word is read from
      // the list.
      view_.keyword = keyword_.GetLBText(keyword_.GetCurSel());
      view_.searchEnabled = !view_.keyword.empty();
    }
    if (id != kKeywordCombo) combos_.Notify(*this, id == kMethodCombo, code);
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
      // The same button starts and stops a search. While it reads "中止" it must work even if the
      // keyword has been emptied and searchEnabled is false.
      if (view_.searchEnabled || view_.searchText == "中止"_sjv) OnSearchButton();
      return true;
    case kPrevButton: OnPrevPage(); return true;
    case kNextButton: OnNextPage(); return true;
    case kClearButton: OnClear(); return true;
    case kShowButton: OnShowOnMap(); return true;
    default: return false;
  }
}

bool CStationSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (ComboKeys(keyword_, msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    if (msg.hwnd == keyword_.Handle()) {
      if (view_.searchEnabled) OnSearchButton();
      // Enter is handled before the message reaches WindowProc, so no other Sync would follow.
      Sync();
      return true;
    }
    if (msg.hwnd == list_.Handle() || msg.hwnd == tree_.Handle()) {
      OnShowOnMap();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CStationSearchPage::OnSize(UINT, int cx, int cy) {
  // Sizes arrive before the controls exist and as 0 when the window is minimised; neither gives a
  // layout.
  if (cx == 0 || cy == 0 || list_.Handle() == 0) return;
  // The layout runs from the bottom up. With the button row at 300 and a caption 12 high, the
  // caption stands at 284 and list and tree are given 280 as their limit.
  const int top = PlaceButtonRow(*this, {&prev_, &next_, &clear_, &show_}, cy);
  PlaceEntryRow(*this, keyword_, search_, cx);
  // Caption and counter stand above the button row; list and tree fill the rest.
  const RECT cap = RectInParent(*this, caption_);
  const RECT cnt = RectInParent(*this, count_);
  const int y = top - 4 - RectHeight(cap);
  caption_.Move(RECT{cap.left, y, cap.right, y + RectHeight(cap)});
  count_.Move(RECT{cnt.left, y, cnt.right, y + RectHeight(cnt)});
  Stretch(*this, list_, cx, y - 4);
  Stretch(*this, tree_, cx, y - 4);
}

void CStationSearchPage::StopTimer() { progress_.Stop(*this); }

void CStationSearchPage::StartTimer() {
  progress_.Start(*this);
}

void CStationSearchPage::OnTimer(UINT_PTR id) {
  // Tick works on the caption in view_, and the Sync after WM_TIMER shows it.
  if (!progress_.Tick(id, view_.caption)) return;
  Invalidate(false);
}

void CStationSearchPage::FreeIcons(bool tellMap) {
  if (iconBlock_ == 0) return;
  // The map control holds its own copy of the block, so freeing ours would leave the icons on the
  // map; 0 clears them.
  if (tellMap) SendIconBlock(palette_, 0);
  FreeIconBlock(iconBlock_);
}

void CStationSearchPage::ResetGroups() {
  if (CNearPoiSearchPage* near = palette_.NearPage()) near->ResetGroupCounter();
}

// Zero is the full reset, which also drops results, icons and keyword. Any other value resets only
// paging and the busy state, as the start of a new search needs.
void CStationSearchPage::ResetSearch(int all) {
  start_ = 1;
  total_ = 0;
  if (all == 0) {
    around_.clear();
    view_.heading.clear();
    FreeIcons(true);
    stations_.clear();
    view_.lines.clear();
    view_.selected = -1;
    view_.keyword.clear();
    // An around search needs no keyword, so its button stays usable.
    view_.searchEnabled = mode_ == 1;
    searchKeyword_.clear();
    prefCode_.clear();
  }
  view_.prevEnabled = view_.nextEnabled = false;
  EndBusy(0);
}

// Only 1 gives the button text and the entry fields back. With 0 the caller sets them itself,
// which lets a starting search call this without losing its "中止" text.
void CStationSearchPage::EndBusy(int clear) {
  if (clear == 1) {
    view_.searchText = "検索"_sj;
    if (mode_ == 0) view_.keywordEnabled = true;
    else view_.combosEnabled = true;
    view_.clearEnabled = view_.showEnabled = false;
  }
  busy_ = 0;
  token_ = 0;
  view_.caption.clear();
  view_.countText.clear();
  AbandonOutside();
}

void CStationSearchPage::AbandonOutside() {
  if (!outsideAsked_) return;
  // Cleared before the call, so the command is ended once even if ending it leads back to this
  // page.
  outsideAsked_ = false;
  palette_.Host().EndOutsideCommand();
}

void CStationSearchPage::OnStopAll() {
  view_.searchText = "検索"_sj;
  if (mode_ == 0) view_.keywordEnabled = true;
  else view_.combosEnabled = true;
  // Unlike OnClear this keeps the results, so the caption stays as long as there are some.
  view_.captionShown = !view_.lines.empty() || !around_.empty();
  busy_ = 0;
  token_ = 0;
  AbandonOutside();
}

void CStationSearchPage::SetMode(int mode) {
  if ((mode != 0 && mode != 1) || mode == mode_) return;
  view_.clearEnabled = view_.showEnabled = false;
  view_.captionShown = view_.countShown = false;
  busy_ = 0;
  // The running request belongs to the old mode and is stopped before mode_ changes.
  palette_.Client().StopSearch();
  AbandonOutside();
  view_.searchText = "検索"_sj;
  // Must come before ResetSearch, which reads mode_ to decide whether the search button stays
  // enabled.
  mode_ = mode;
  ResetSearch(0);
  view_.keywordEnabled = mode_ == 0;
  view_.combosEnabled = mode_ == 1;
  view_.searchEnabled = mode_ == 1;
  FreeIcons(true);
  around_.clear();
  view_.heading.clear();
  view_.lines.clear();
  // Around searches ignore the prefecture range.
  palette_.EnablePrefecture(mode_ == 0);
  if (mode_ == 0) view_.focus = station_ids::kKeywordCombo;
  palette_.EndSearch(4);
}

void CStationSearchPage::SetKeyword(std::string_view text) {
  view_.keyword = text;
  // The text is kept as typed, but the button is enabled only if something is left after cleaning.
  // In around mode the keyword has no say.
  if (mode_ == 0) view_.searchEnabled = !CleanKeyword(text, true).empty();
}

void CStationSearchPage::SetMethod(int method) {
  if (method != 0 && method != 1) return;
  method_ = method;
  view_.values = NearValues(method);
  view_.unit = method == 0 ? "件"_sj : "ｍ"_sj;
  // The two methods have different value lists, so the old value cannot stay. SetValue also drops
  // the results found with it.
  SetValue(view_.values[4]);
}

void CStationSearchPage::SetValue(std::string_view text) {
  view_.value = text;
  // Stations found with the previous value no longer fit the entry, so they go, and the icon group
  // with them if one is on the map.
  around_.clear();
  view_.heading.clear();
  EndBusy(0);
  if (iconBlock_ != 0) {
    FreeIcons(true);
    ResetGroups();
  }
  view_.clearEnabled = view_.showEnabled = false;
}

void CStationSearchPage::OnSearchButton() {
  // A press may mean start or stop. In both cases the running request and a waiting outside
  // command end here; SearchByName and SearchAround then read the button text to tell which it
  // was.
  palette_.Client().StopSearch();
  AbandonOutside();
  palette_.Client().ClearResult();
  view_.showEnabled = view_.clearEnabled = false;
  FreeIcons(true);
  around_.clear();
  view_.heading.clear();
  view_.countText.clear();
  if (mode_ == 0) {
    SearchByName();
    return;
  }
  // A refused value ends the press before SearchAround, so no request goes out.
  if (!CheckNearValue(palette_, method_, view_.value, nullptr)) {
    view_.caption.clear();
    return;
  }
  SearchAround();
}

void CStationSearchPage::SearchByName() {
  // Prefecture and keyword are stored so that paging repeats the same search, even if the user has
  // changed the entries since.
  prefCode_ = PrefCode();
  if (view_.keyword != searchKeyword_) searchKeyword_ = view_.keyword;
  // The cleaned form serves the length check and the history; the request carries the text as
  // typed.
  const std::string check = CleanKeyword(searchKeyword_, false);
  if (check.size() > kStationKeywordBytes) {
    palette_.Host().ShowMessageBox("検索文字列は、128文字以下にして下さい。"_sj, kMbOk);
    return;
  }
  if (check.empty()) return;
  ResetSearch(1);
  view_.captionShown = view_.countShown = true;
  view_.lines.clear();
  stations_.clear();
  for (std::size_t i = 0; i < check.size() && i < searchKeyword_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(searchKeyword_[i]);
    // A space or one of the ASCII signs from '!' to '/' ends the search with the message and no
    // request, as '-' (0x2D) does. The second byte of a Shift-JIS character is 0x40 or above, so
    // testing single bytes cannot hit half a character.
    if (c >= 0x20 && c <= 0x2F) {
      view_.lines.assign(1, "指定された文字列を含む駅の情報を取得できませんでした。"_sj);
      return;
    }
  }
  // The button still says "中止", so this press was a stop. OnSearchButton has already stopped the
  // request and only the entries are restored.
  if (view_.searchText == "中止"_sjv) {
    busy_ = 0;
    Sleep100();
    view_.searchText = "検索"_sj;
    view_.keywordEnabled = true;
    EndBusy(0);
    palette_.EnablePrefecture(true);
    StopTimer();
    return;
  }
  view_.searchText = "中止"_sj;
  view_.keywordEnabled = false;
  palette_.EnablePrefecture(false);
  // The word waits here until the reply, so only a search that finds something enters the history.
  // newKeyword_ keeps later pages of the same search from counting as further uses.
  historyKeyword_ = check;
  newKeyword_ = true;
  RequestNamePage();
}

void CStationSearchPage::RequestNamePage() {
  palette_.EnablePrefecture(false);
  busy_ = 1;
  StartTimer();
  palette_.Client().SearchFreeStation(start_, prefCode_, searchKeyword_);
  // Read directly after the request, before another one through the shared client can replace it.
  token_ = palette_.Client().GetRequestToken();
  palette_.EndSearch(4);
  view_.lines.clear();
  stations_.clear();
  view_.selected = -1;
  view_.captionShown = view_.countShown = true;
  view_.caption = "検索中"_sj;
}

// Both reply handlers ask this first and change nothing when it fails, because the client is
// shared with the palette.
bool CStationSearchPage::TakeAnswer() { return palette_.TakeAnswer(token_); }

bool CStationSearchPage::ReplyError() { return palette_.ReportAnswerError(); }

void CStationSearchPage::OnStationReply() {
  if (!TakeAnswer()) return;
  // The prefecture combo belongs to the palette and serves other pages too, so a hidden page
  // leaves it alone.
  if (IsVisible()) palette_.EnablePrefecture(true);
  busy_ = 0;
  StopTimer();
  if (ReplyError()) {
    // A failed search must not put its keyword into the history through a later page.
    newKeyword_ = false;
    return;
  }
  CSearchFacility& client = palette_.Client();
  total_ = client.GetTotal();
  stations_.clear();
  view_.lines.clear();
  const int n = client.GetCount();
  for (int i = 0; i < n; ++i) {
    tagSSTATIONDATA r{};
    // Stopping at the first unreadable record keeps lines and stations_ the same length, so that
    // one index fits both.
    if (client.GetStationData(i, &r) == 0) break;
    std::string line = r.phone[0] != '\0' ? std::string(r.name) + "  ℡"_sj + r.phone + " \r\n  " + r.address
                                          : std::string(r.name) + " \r\n " + r.address;
    view_.lines.push_back(std::move(line));
    stations_.push_back(r);
  }
  if (total_ != 0) {
    view_.clearEnabled = view_.showEnabled = true;
    view_.selected = view_.lines.empty() ? -1 : 0;
    if (view_.selected == 0) view_.focus = station_ids::kList;
    // start_ counts from 1. With a page size of 50 and 60 hits, 60 >= 51 offers a next page; from
    // start 51, 60 >= 101 does not. Exactly 50 hits offer none.
    view_.nextEnabled = total_ >= start_ + kPageSize;
    view_.countText = PageText(total_, start_);
    if (newKeyword_ && !historyKeyword_.empty()) {
      if (CSearchStringHistory* words = palette_.Host().WordHistory()) words->AddString(kStationWordKind, historyKeyword_);
      historyKeyword_.clear();
    }
  } else {
    // Without a connection the list stays empty, since the message would wrongly say that no
    // station matched.
    if (palette_.IsServerConnected() != 0)
      view_.lines.assign(1, "指定された文字列を含む駅の情報を取得できませんでした。"_sj);
    view_.countText = CountText(0);
  }
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  view_.keywordEnabled = true;
  newKeyword_ = false;
}

void CStationSearchPage::OnNextPage() {
  if (mode_ != 0 || total_ < start_ + kPageSize) return;
  start_ += kPageSize;
  view_.countText = PageText(total_, start_);
  RequestNamePage();
  // The reply sets nextEnabled again but leaves prevEnabled alone, so the way back has to be
  // opened here.
  view_.prevEnabled = true;
  view_.nextEnabled = total_ >= start_ + kPageSize;
}

void CStationSearchPage::OnPrevPage() {
  // With a page size of 50, start 51 goes back to 1, while start 1 would give -49 and is refused.
  if (mode_ != 0 || start_ - kPageSize <= 0) return;
  start_ -= kPageSize;
  view_.countText = PageText(total_, start_);
  RequestNamePage();
  view_.nextEnabled = true;
  view_.prevEnabled = start_ > 1;
}

void CStationSearchPage::SearchAround() {
  // A second press while running: the request is already stopped, so only the display goes back to
  // its idle state.
  if (view_.searchText == "中止"_sjv) {
    Sleep100();
    view_.searchText = "検索"_sj;
    EndBusy(0);
    view_.combosEnabled = true;
    StopTimer();
    return;
  }
  view_.combosEnabled = false;
  view_.searchText = "中止"_sj;
  CSearchPaletteHost& host = palette_.Host();
  // The centre is kept from this moment, because the map may move before the reply. The icon block
  // and the map frame in OnShowOnMap both use it.
  centreLon_ = host.GetMapLongitude();
  centreLat_ = host.GetMapLatitude();
  view_.captionShown = view_.countShown = true;
  // This also ends a waiting outside command through EndBusy, so outsideAsked_ may be set only
  // further down.
  ResetSearch(1);
  const int value = ClampNearValue(method_, view_.value);
  // One of the two limits is always 0: a value of 500 by distance is sent as 500 and 0, a value of
  // 10 by count as 0 and 10.
  const long distance = method_ == 1 ? value : 0, count = method_ == 1 ? 0 : value;
  busy_ = 1;
  StartTimer();
  palette_.Client().SearchNearStation(centreLon_, centreLat_, distance, count);
  token_ = palette_.Client().GetRequestToken();
  palette_.EndSearch(4);
  // Still running now, the outside command waits for these stations (its
  // address or postal code asked for them); the page ends it however the
  // search ends, since a stopped request is never answered.
  outsideAsked_ = host.IsOutsideCommandRunning();
  view_.searchText = "中止"_sj;  // EndSearch leaves this page alone; keep the stop text
  view_.caption = "検索中"_sj;
  view_.countText.clear();
}

void CStationSearchPage::OnNearStationReply() {
  if (!TakeAnswer()) return;
  // Comes before the error check, so the command ends on a failed answer too.
  AbandonOutside();  // answered: an outside command waiting for it is done
  busy_ = 0;
  StopTimer();
  if (ReplyError()) return;
  CSearchFacility& client = palette_.Client();
  view_.combosEnabled = true;
  const int n = client.GetCount();
  if (n > 0) {
    CNearPoiSearchPage* near = palette_.NearPage();
    // The near page hands out the group markers, so that this group is numbered along with its
    // own; without that page the marker is 1.
    marker_ = near != nullptr ? near->TakeGroupMarker() : 1;
    view_.heading = "鉄道"_sj;
    view_.headingBall = marker_ - 1;
    std::vector<IconRecord> records;
    for (int i = 0; i < n; ++i) {
      tagSNEARSTATIONDATA r{};
      if (client.GetNearStationData(i, &r) == 0) break;
      // The values are listed in the order of the members of Around; the last one, line, is filled
      // in below.
      Around a{r.longitude, r.latitude, r.name, r.address, r.phone, r.postalCode, {}};
      char distance[32];
      std::snprintf(distance, sizeof distance, " (%dm)", static_cast<int>(r.distance));
      a.line = a.phone.empty() ? a.name + distance + "  " + a.address
                               : a.name + distance + "  ℡"_sj + a.phone + "   " + a.address;
      // The icon text is name, address, phone and postal code, each closed by a tab, so an empty
      // phone still keeps its place.
      records.push_back(IconRecord{a.lon, a.lat, marker_, 0, a.name + "\t" + a.address + "\t" + a.phone + "\t" +
                                                                 a.postalCode + "\t"});
      around_.push_back(std::move(a));
    }
    // The previous block is cleared from the map and freed before its handle is overwritten.
    FreeIcons(true);
    iconBlock_ = BuildIconBlock(centreLon_, centreLat_, records);
    if (iconBlock_ != 0) SendIconBlock(palette_, iconBlock_);
    view_.selected = around_.empty() ? -1 : 0;
    if (view_.selected == 0) view_.focus = station_ids::kTree;
    view_.clearEnabled = view_.showEnabled = true;
  }
  // Counts the records actually read, which may be fewer than n if one failed.
  view_.countText = CountText(static_cast<int>(around_.size()));
  view_.caption = "検索結果："_sj;
  view_.searchText = "検索"_sj;
}

void CStationSearchPage::OnShowOnMap() {
  CSearchPaletteHost& host = palette_.Host();
  const std::size_t i = static_cast<std::size_t>(view_.selected);
  // The heading and an empty selection give -1; the index above is not used before this test.
  if (view_.selected < 0) return;
  long lon = 0, lat = 0;
  std::string name, phone, zip, address;
  if (mode_ == 1) {
    if (i >= around_.size()) return;
    const Around& a = around_[i];
    lon = a.lon, lat = a.lat, name = a.name, phone = a.phone, zip = a.postalCode, address = a.address;
  } else {
    if (i >= stations_.size()) return;
    const tagSSTATIONDATA& s = stations_[i];
    lon = s.longitude, lat = s.latitude, name = s.name, phone = s.phone, zip = s.postalCode, address = s.address;
  }
  // A zero in either coordinate counts as having no position, and then neither map, history nor
  // clipboard is touched.
  if (lon == 0 || lat == 0) {
    host.ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kMbOk);
    return;
  }
  // An around result is framed together with the search centre, so the distance can be seen. A
  // name result is centred at the current scale.
  if (mode_ == 1) host.UpdateMap2(lon, lat, centreLon_, centreLat_);
  else host.UpdateMap(lon, lat, host.GetMapScale(), 0.0);
  palette_.History().AddFull(kStationHistoryKind, name.c_str(), phone.c_str(), zip.c_str(), address.c_str(), lon, lat);
  CopyResultLine(name.c_str(), phone.c_str(), address.c_str(), lon, lat);
  // Drops a focus request still pending, or the next Sync would pull the keyboard back from the
  // main window.
  view_.focus = 0;
  host.FocusMainWindow();
}

void CStationSearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                        long lat) {
  // Without a name or an address no line is made; a missing phone becomes an empty text.
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "駅"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}

void CStationSearchPage::OnClear() {
  // In around mode this keeps the search button enabled, so the user can search again at once; in
  // name mode it waits for a new keyword.
  ResetSearch(0);
  palette_.Client().StopSearch();
  AbandonOutside();
  palette_.Client().ClearResult();
  view_.showEnabled = view_.clearEnabled = false;
  view_.captionShown = view_.countShown = false;
  ResetGroups();
  busy_ = 0;
  FreeIcons(true);
  around_.clear();
  view_.heading.clear();
  view_.countText.clear();
  view_.searchText = "検索"_sj;
  // Clearing may interrupt a running search, so the progress timer has to end here as well.
  StopTimer();
  palette_.EnablePrefecture(mode_ == 0);
  if (mode_ == 0) view_.focus = station_ids::kKeywordCombo;
}

void CStationSearchPage::SearchAroundCentre() {
  if (mode_ != 1) SetMode(1);
  palette_.Client().StopSearch();
  AbandonOutside();
  // The text must be back to "検索" before OnSearchButton runs. If a search were still going, "中止"
  // would make SearchAround treat the call as a stop and no new search would start.
  view_.searchText = "検索"_sj;
  EndBusy(0);
  view_.combosEnabled = true;
  StopTimer();
  OnSearchButton();
}
