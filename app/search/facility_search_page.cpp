/*
 * Finds facilities by keyword (mode 0) or by genre (mode 1). A keyword is first matched against
 * the genres, and the answer fills a tree; ticking a genre there or in the full tree runs
 * ToggleGenre and StartPoiSearch, and OnPoiReply fills the list, the paging and the map icons.
 * token_ holds the request being waited for, and a reply that TakeAnswer refuses is dropped.
 * Handlers change only view_ and the tree models; Sync carries them to the controls, after each
 * command and timer message and wherever it is called directly.
 */
#include "app/search/facility_search_page.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/common/kana.h"
#include "app/common/registered_messages.h"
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

// This value selects a list in the keyword history, the next one a list in the history of places;
// that they are equal has no meaning.
constexpr int kWordKind = 2;
constexpr int kHistoryKind = 2;
// The limit is compared with the byte length of the cleaned keyword, so two-byte characters reach
// it at 64.
constexpr std::size_t kMaxKeywordBytes = 128;
constexpr int kDoubleLogin = 2267000;
constexpr std::int32_t kPlainMarker = 10000;

// The icon text of a facility.
std::string IconText(const tagSPOIDATA& r) {
  // An empty field keeps its tab, so the fields after it do not change their place.
  return std::string(r.name) + "\t" + r.address + "\t" + r.phone + "\t" + r.postalCode + "\t" + r.additionalText;
}

}  // namespace

CFacilitySearchPage::CFacilitySearchPage(CSearchPalette& palette)
    : CSkinDlg(kFacilityPageTemplate, palette.Handle()), palette_(palette) {
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  view_.countText = "0 件"_sj;
  using namespace facility_ids;
  // The ids are tied to the members before Create runs, because OnInitDialog already uses the
  // controls.
  BindControl(kKeywordCombo, &keyword_);
  BindControl(kSearchButton, &search_);
  BindControl(facility_ids::kMatchedTree, &matchedView_);
  BindControl(facility_ids::kGenreTree, &genreView_);
  BindControl(kSplitter, &splitter_);
  BindControl(kList, &list_);
  BindControl(kCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kPrevButton, &prev_);
  BindControl(kNextButton, &next_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
}

CFacilitySearchPage::~CFacilitySearchPage() {
  // The timer belongs to the window, so it is stopped before Destroy.
  StopTimer();
  searchpage::FreeIconBlock(iconBlock_);  // without the map control: it goes first
  Destroy();
}

// The parent argument is not used: the constructor has already given the palette's window to the
// base class.
bool CFacilitySearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CFacilitySearchPage::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(keyword_.Handle(), true);
  using namespace facility_ids;
  if (!ReplaceRadio(*this, GetDlgItemControl(kNameRadio), nameRadio_, kSkinNameRadio) ||
      !ReplaceRadio(*this, GetDlgItemControl(kGenreRadio), genreRadio_, kSkinGenreRadio))
    return false;
  radios_.Link();
  for (auto [view, tree] : {std::pair{&matchedView_, kMatchedTree}, std::pair{&genreView_, kGenreTree}}) {
    view->SetStateImages(CheckBoxStrip(), 16);
    // The callback keeps the tree's id by value, since the loop variables are gone when it runs.
    view->onToggle = [this, id = tree](HTREEITEM item, bool doubleClick) { OnTreeToggle(id, item, doubleClick); };
  }
  // The bar keeps the top third of its place; dragged, it shares the height anew.
  layout_.Init();
  // Nothing can be used at first; SetMode turns the keyword on when the search by name is chosen.
  view_.keywordEnabled = view_.searchEnabled = false;
  view_.clearEnabled = view_.showEnabled = view_.prevEnabled = view_.nextEnabled = false;
  view_.captionShown = view_.countShown = false;
  Sync();
  return false;
}

void CFacilitySearchPage::OnTreeToggle(int tree, HTREEITEM item, bool doubleClick) {
  const int index = (tree == kMatchedTree ? matchedShow_ : genreShow_).ItemOf(item);
  if (index >= 0) ToggleGenre(tree, index, doubleClick);
  // Sync runs even when the tick was refused, so the control goes back to what the model holds.
  Sync();
}

void CFacilitySearchPage::Sync() {
  // Filling the controls can raise notices that lead back here through WindowProc. The flag stops
  // that recursion, and OnCommand reads it to ignore combo notices caused by Sync itself.
  if (syncing_ || search_.Handle() == 0) return;
  syncing_ = true;
  words_.Show(palette_.Host().WordHistory(), keyword_, kWordKind, &view_.keyword);
  // The text is written only when it differs; setting it at each Sync would disturb the caret
  // while the user types.
  if (keyword_.GetWindowText() != view_.keyword) keyword_.SetWindowText(view_.keyword);
  keyword_.Enable(view_.keywordEnabled && mode_ == 0);
  ShowText(search_, view_.searchText);
  search_.Enable(view_.searchEnabled);
  radios_.Show(mode_);
  matchedShow_.Show(matchedView_, matchedTree_);
  genreShow_.Show(genreView_, fullTree_);
  matchedView_.Show(view_.matchedTreeShown);
  genreView_.Show(!view_.matchedTreeShown);
  ResultArea{caption_, count_, listShow_, list_, prev_, next_, clear_, show_}.Show(view_);
  // The wish to select the root is cleared as it is handed over, so a later Sync does not repeat
  // it.
  TakeFocusRequest(*this, view_.focus, std::exchange(view_.focusRoot, false));
  syncing_ = false;
}

void CFacilitySearchPage::FocusMainInput() {
  view_.focus = mode_ == 0 ? facility_ids::kKeywordCombo : facility_ids::kGenreTree;
  Sync();
}

LRESULT CFacilitySearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    // The notice of the page's own setting changes nothing.
    const int mode = radios_.Checked();
    // Three cases are left out: no button checked, the button that the page itself has just set,
    // and the mode already in use.
    if (mode >= 0 && mode != radios_.Shown() && mode != mode_) SetMode(mode);
    Sync();
    return 0;
  }
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  // Handlers reached through these two messages need no Sync of their own.
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CFacilitySearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace facility_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kKeywordCombo) {
    if (syncing_) return true;
    if (code == CBN_EDITCHANGE) SetKeyword(keyword_.GetWindowText());
    if (code == CBN_SELCHANGE) {
      // When this notice arrives the edit field does not yet hold the chosen entry, so the text is
      // read from the list.
      view_.keyword = keyword_.GetLBText(keyword_.GetCurSel());
      view_.searchEnabled = mode_ == 0 && !view_.keyword.empty();
    }
    return true;
  }
  if (id == kList) {
    if (code == LBN_SELCHANGE) Select(list_.GetCurSel());
    if (code == LBN_DBLCLK && !results_.empty()) OnShowOnMap();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kSearchButton:
      // One button starts and stops. While a search runs it reads "中止" and has to work whatever
      // searchEnabled says.
      if (view_.searchEnabled || view_.searchText == "中止"_sjv) OnSearchButton();
      return true;
    case kPrevButton: OnPrevPage(); return true;
    case kNextButton: OnNextPage(); return true;
    case kClearButton:
      OnClear();
      return true;
    case kShowButton: OnShowOnMap(); return true;
    default: return false;
  }
}

bool CFacilitySearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (ComboKeys(keyword_, msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    if (msg.hwnd == keyword_.Handle()) {
      if (view_.searchEnabled) OnSearchButton();
      // A key press is not among the messages after which WindowProc calls Sync, so it is done
      // here.
      Sync();
      return true;
    }
    if (msg.hwnd == list_.Handle()) {
      OnShowOnMap();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CFacilitySearchPage::OnSize(UINT, int cx, int cy) {
  // There is nothing to lay out in a window without area or before the controls exist.
  if (cx == 0 || cy == 0 || list_.Handle() == 0) return;
  // The button row is placed first, because its upper edge is the height left for the trees and
  // the list.
  const int top = PlaceButtonRow(*this, {&prev_, &next_, &clear_, &show_}, cy);
  PlaceEntryRow(*this, keyword_, search_, cx);
  layout_.Resize(cx, top);
}

void CFacilitySearchPage::StopTimer() { progress_.Stop(*this); }

void CFacilitySearchPage::StartTimer() {
  progress_.Start(*this);
}

void CFacilitySearchPage::OnTimer(UINT_PTR id) {
  if (!progress_.Tick(id, view_.caption)) return;
  Invalidate(false);
}

void CFacilitySearchPage::FreeIconBlock(bool tellMap) {
  if (iconBlock_ == 0) return;
  // The map lets go of the block before it is freed; otherwise it would go on using released
  // memory.
  if (tellMap) SendIconBlock(palette_, 0);
  // The qualified name is needed: the member function of the same name hides the helper.
  searchpage::FreeIconBlock(iconBlock_);
}

// The two lists run in parallel, one icon for each matched genre, and have to be emptied together.
void CFacilitySearchPage::ClearMatchedGenres() {
  matched_.clear();
  matchedIcons_.clear();
}

// Returns 0 both when the list was loaded and when the program is offline; -1 means that the
// download failed. A double login also ends the program.
int CFacilitySearchPage::LoadGenreList() {
  CSearchPaletteHost& host = palette_.Host();
  if (host.IsOnline() == 0) return 0;
  CSearchFacility& client = palette_.Client();
  if (!client.DownloadIconList()) {
    if (client.GetResultCode() == kDoubleLogin) {
      host.ShowMessageBox("二重ログインかサーバエラーにより、アプリケーションを終了します。"_sj, kMbOk);
      host.EndByDoubleLogin();
    }
    return -1;
  }
  const int count = client.GetCount();
  for (int i = 0; i < count; ++i) {
    tagSICONGENRE icon{};
    tagSPOIGENRE genre{};
    // The two calls read different records at the same index. Both have to succeed before either
    // is stored, which keeps genres_ and genreIcons_ equal in length.
    if (client.GetPoiGenreData(i, &icon) == 0 || client.GetPoiGenreData(i, &genre) == 0) break;
    genres_.push_back(genre);
    genreIcons_.push_back(icon.iconId);
  }
  fullTree_.Clear();
  fullTree_.Add(genres_, false);
  Sync();
  // The genres are listed all the same, without their pictures.
  if (!client.IconListWritten())
    host.ShowMessageBox("ジャンルのアイコンを保存できませんでした。\r\nアイコンなしで表示します。"_sj, kMbOk);
  return 0;
}

// Both codes have to agree; the genre code alone does not identify a genre. The result 0 means no
// icon and is also what comes back while the genre list is not loaded.
int CFacilitySearchPage::FindGenreIcon(const tagSPOIGENRE& genre) const {
  for (std::size_t i = 0; i < genres_.size(); ++i)
    if (std::strcmp(genres_[i].largeGenreCode, genre.largeGenreCode) == 0 &&
        std::strcmp(genres_[i].genreCode, genre.genreCode) == 0)
      return genreIcons_[i];
  return 0;
}

// The value 0 resets everything. Any other value keeps the keyword, the prefecture, the ticks and
// both trees, as a new search in the same setting needs. Both forms end in EndBusy, which empties
// the caption and the count, so callers set those texts afterwards.
void CFacilitySearchPage::ResetSearch(int all) {
  start_ = 1;
  total_ = 0;
  chosen_ = tagSPOIGENRE{};
  chosenIcon_ = 0;
  results_.clear();
  if (all == 0) {
    tickingTree_ = tickingItem_ = -1;
    ClearMatchedGenres();
    matchedTree_.Clear();
    fullTree_.CollapseAll();
    fullTree_.UncheckAll();
    view_.matchedTreeShown = mode_ == 0;
    view_.keyword.clear();
    view_.searchEnabled = false;
    searchKeyword_.clear();
    prefCode_.clear();
  }
  view_.lines.clear();
  view_.selected = -1;
  view_.prevEnabled = view_.nextEnabled = false;
  EndBusy(0);
}

void CFacilitySearchPage::ForgetPaging() {
  start_ = 1;
  total_ = 0;
  view_.prevEnabled = view_.nextEnabled = view_.showEnabled = false;
  view_.countText.clear();
}

void CFacilitySearchPage::EndBusy(int clear) {
  // A page asked for and never answered leaves nothing to page over.
  if (busy_ != 0 && view_.lines.empty()) ForgetPaging();
  // Only the value 1 also gives back the entry row and drops the results and their icons. With 0
  // just the waiting ends and the texts are emptied.
  if (clear == 1) {
    view_.searchText = "検索"_sj;
    if (mode_ == 0) view_.keywordEnabled = true;
    results_.clear();
    ClearMatchedGenres();
    view_.clearEnabled = view_.showEnabled = false;
    FreeIconBlock(true);
  }
  busy_ = 0;
  // With the token gone, a reply still on its way no longer belongs to a search of this page.
  token_ = 0;
  view_.caption.clear();
  view_.countText.clear();
}

void CFacilitySearchPage::OnStopAll() {
  view_.searchText = "検索"_sj;
  if (mode_ == 0) view_.keywordEnabled = true;
  // The caption stays only when there are list lines or matched genres for it to head.
  view_.captionShown = !view_.lines.empty() || !matchedTree_.Empty();
  token_ = 0;
}

void CFacilitySearchPage::OnSearchFailed() {
  // An index of -1 means that no ticked genre is waiting for its results, so there is no tick to
  // take back.
  if (tickingItem_ < 0) return;
  CGenreTree& model = tickingTree_ == kMatchedTree ? matchedTree_ : fullTree_;
  if (static_cast<std::size_t>(tickingItem_) < model.Items().size())
    model.Items()[static_cast<std::size_t>(tickingItem_)].checked = false;
  // This is noted before the next line forgets which tree it was.
  const bool matched = tickingTree_ == kMatchedTree;
  tickingTree_ = tickingItem_ = -1;
  view_.lines.clear();
  view_.selected = -1;
  total_ = 0;
  view_.prevEnabled = view_.nextEnabled = view_.clearEnabled = view_.showEnabled = false;
  palette_.EnablePrefecture(true);
  // The matched genres stay under their caption; the full tree had none.
  if (matched) {
    view_.caption = "該当ｼﾞｬﾝﾙ"_sj;
    view_.countText = CountText(matchedTree_.ChildCount());
    view_.captionShown = view_.countShown = true;
  } else {
    view_.caption.clear();
    view_.countText.clear();
    view_.captionShown = view_.countShown = false;
  }
}

void CFacilitySearchPage::SetMode(int mode) {
  if ((mode != 0 && mode != 1) || mode == mode_) return;
  view_.clearEnabled = view_.showEnabled = false;
  StopTimer();
  view_.captionShown = view_.countShown = false;
  busy_ = 0;
  palette_.Client().StopSearch();
  view_.searchText = "検索"_sj;
  // The new mode has to be in place before ResetSearch, which chooses the visible tree by it.
  mode_ = mode;
  ResetSearch(0);
  if (mode_ == 0) {
    view_.keywordEnabled = true;
  } else {
    view_.keywordEnabled = false;
    view_.searchEnabled = false;
  }
  view_.matchedTreeShown = mode_ == 0;
  palette_.EnablePrefecture(true);
  // By name the keys go to the keyword; by genre to the tree, its first
  // root selected.
  view_.focus = mode_ == 0 ? facility_ids::kKeywordCombo : facility_ids::kGenreTree;
  view_.focusRoot = mode_ == 1;
  palette_.EndSearch(2);
}

void CFacilitySearchPage::SetKeyword(std::string_view text) {
  view_.keyword = text;
  // A text of which CleanKeyword leaves nothing does not enable the button.
  view_.searchEnabled = mode_ == 0 && !CleanKeyword(text, true).empty();
}

std::string CFacilitySearchPage::ConvertedKeyword() const {
  // A half-width kana takes one byte and its full-width form two, so the text can double: three
  // bytes need up to six, and one more for the terminator.
  std::vector<char> wide(searchKeyword_.size() * 2 + 1);
  HalfKanaToFullKana(searchKeyword_, true, wide.data(), wide.size());
  return wide.data();
}

void CFacilitySearchPage::OnSearchButton() {
  if (mode_ != 0) return;
  view_.clearEnabled = view_.showEnabled = false;
  if (view_.keyword != searchKeyword_) searchKeyword_ = view_.keyword;
  // The length is checked on the cleaned text, while the search later converts searchKeyword_ as
  // it was typed.
  const std::string check = CleanKeyword(searchKeyword_, false);
  if (check.size() > kMaxKeywordBytes) {
    palette_.Host().ShowMessageBox("検索文字列は、128字以下にして下さい。"_sj, kMbOk);
    return;
  }
  if (check.empty()) return;
  ClearMatchedGenres();
  ResetSearch(1);
  palette_.Client().StopSearch();
  palette_.Client().ClearResult();
  // The prefecture is kept from this moment, so ticking a matched genre and paging through its
  // results stay in the area the match was made for.
  prefCode_ = PrefCode();
  view_.captionShown = view_.countShown = true;
  // The caption still tells whether a search was running. By now its request has been stopped, so
  // this branch only gives the entry row back.
  if (view_.searchText == "中止"_sjv) {
    searchpage::Sleep100();
    view_.searchText = "検索"_sj;
    view_.keywordEnabled = true;
    EndBusy(0);
    StopTimer();
    palette_.EnablePrefecture(true);
    return;
  }
  view_.searchText = "中止"_sj;
  view_.keywordEnabled = false;
  palette_.EnablePrefecture(false);
  busy_ = 1;
  matchedTree_.Clear();
  view_.matchedTreeShown = true;
  view_.caption = "検索中"_sj;
  view_.countText.clear();
  // The keyword is only noted here; OnGenreMatchReply puts it into the history once it has matched
  // a genre.
  historyKeyword_ = check;
  newKeyword_ = true;
  StartGenreMatch();
}

void CFacilitySearchPage::StartGenreMatch() {
  StartTimer();
  palette_.Client().SearchFreePoiGenre(prefCode_, ConvertedKeyword());
  // The token is read right after the request is sent, so it is the one that TakeAnswer has to
  // compare.
  token_ = palette_.Client().GetRequestToken();
  palette_.EndSearch(2);
}

bool CFacilitySearchPage::TakeAnswer() { return palette_.TakeAnswer(token_); }

bool CFacilitySearchPage::ReplyError() { return palette_.ReportAnswerError(); }

void CFacilitySearchPage::OnGenreMatchReply() {
  if (!TakeAnswer()) return;
  StopTimer();
  if (ReplyError()) {
    newKeyword_ = false;
    busy_ = 0;
    return;
  }
  CSearchFacility& client = palette_.Client();
  const int count = client.GetCount();
  ClearMatchedGenres();
  for (int i = 0; i < count; ++i) {
    tagSPOIGENRE genre{};
    if (client.GetPoiGenreData(i, &genre) == 0) break;
    matched_.push_back(genre);
    // The icon is looked up by code in the full genre list, which therefore has to be loaded
    // earlier.
    matchedIcons_.push_back(FindGenreIcon(genre));
  }
  busy_ = 0;
  view_.searchText = "検索"_sj;
  if (mode_ == 0) view_.keywordEnabled = true;
  if (!matched_.empty()) {
    // The prefecture choice belongs to the palette, so a page that is not visible does not switch
    // it on.
    if (IsVisible()) palette_.EnablePrefecture(true);
    if (newKeyword_ && !historyKeyword_.empty()) {
      if (CSearchStringHistory* words = palette_.Host().WordHistory()) words->AddString(kWordKind, historyKeyword_);
      historyKeyword_.clear();
    }
    newKeyword_ = false;
    matchedTree_.Clear();
    matchedTree_.Add(matched_, true);
    view_.caption = "該当ｼﾞｬﾝﾙ"_sj;
    view_.countText = CountText(matchedTree_.ChildCount());
    view_.focus = facility_ids::kMatchedTree;
    view_.focusRoot = true;
    return;
  }
  matchedTree_.Clear();
  // The message is a list line without a record. results_ is empty here, so neither a double click
  // nor the show button finds a place for it.
  view_.lines.assign(1, "指定された情報では、該当するデータがありませんでした。"_sj);
  view_.clearEnabled = true;
  view_.caption = "該当ｼﾞｬﾝﾙ"_sj;
  view_.countText = CountText(0);
  newKeyword_ = false;
  palette_.EnablePrefecture(true);
  // Nothing found: the keys go back to the keyword, enabled again.
  if (mode_ == 0) view_.focus = facility_ids::kKeywordCombo;
}

void CFacilitySearchPage::ToggleGenre(int tree, int item, bool doubleClick) {
  CGenreTree& model = tree == kMatchedTree ? matchedTree_ : fullTree_;
  auto& items = model.Items();
  // Headings only group the genres and cannot be searched.
  if (item < 0 || static_cast<std::size_t>(item) >= items.size() || items[static_cast<std::size_t>(item)].heading)
    return;
  if (tree == kGenreTree && mode_ != 1) return;
  StopTimer();
  GenreTreeItem& it = items[static_cast<std::size_t>(item)];
  if (it.checked) {
    it.checked = false;
    tickingTree_ = tickingItem_ = -1;
    view_.lines.clear();
    view_.selected = -1;
    total_ = 0;
    // EndBusy empties the caption and the count, so the texts for the matched tree are set after
    // it.
    EndBusy(0);
    view_.nextEnabled = view_.clearEnabled = view_.showEnabled = false;
    palette_.EnablePrefecture(true);
    palette_.Client().StopSearch();
    if (tree == kMatchedTree) {
      view_.caption = "該当ｼﾞｬﾝﾙ"_sj;
      view_.countText = CountText(matchedTree_.ChildCount());
    }
    return;
  }
  // Only one genre can be ticked at a time, so the others are cleared before this one is set.
  model.UncheckAll();
  it.checked = true;
  // The place of the tick is remembered so that OnSearchFailed can remove it; OnPoiReply forgets
  // it once a result has arrived.
  tickingTree_ = tree;
  tickingItem_ = item;
  steppedBack_ = false;
  palette_.Client().StopSearch();
  palette_.Client().ClearResult();
  if (tree == kMatchedTree) {
    ResetSearch(1);
    // This has to follow ResetSearch, which empties chosen_ and chosenIcon_. The matched genres
    // themselves survive a reset with 1, so the record index still holds.
    chosen_ = matched_[static_cast<std::size_t>(it.record)];
    chosenIcon_ = matchedIcons_[static_cast<std::size_t>(it.record)];
  } else {
    if (doubleClick) searchKeyword_.clear();
    searchpage::Sleep100();
    ClearMatchedGenres();
    ResetSearch(1);
    // In the full tree the prefecture is read anew at each tick; in the matched tree the one from
    // the keyword search stays.
    prefCode_ = PrefCode();
    view_.clearEnabled = view_.showEnabled = false;
    view_.captionShown = view_.countShown = true;
    chosen_ = genres_[static_cast<std::size_t>(it.record)];
    chosenIcon_ = genreIcons_[static_cast<std::size_t>(it.record)];
  }
  StartPoiSearch();
}

void CFacilitySearchPage::StartPoiSearch() {
  palette_.EnablePrefecture(false);
  busy_ = 1;
  FreeIconBlock(true);
  StartTimer();
  // start_ counts results from 1 and the last argument counts pages: start_ 1 gives page 1, and
  // kPageSize + 1 gives page 2.
  palette_.Client().SearchFreePoi(start_, prefCode_, chosen_.largeGenreCode, chosen_.genreCode, ConvertedKeyword(),
                                  start_ / kPageSize + 1);
  token_ = palette_.Client().GetRequestToken();
  palette_.EndSearch(2);
  view_.lines.clear();
  // results_ still holds the previous page while the request runs; without a selection OnShowOnMap
  // cannot reach it.
  view_.selected = -1;
  view_.caption = "検索中"_sj;
  view_.captionShown = view_.countShown = true;
}

void CFacilitySearchPage::OnPoiReply() {
  if (!TakeAnswer()) return;
  if (IsVisible()) palette_.EnablePrefecture(true);
  busy_ = 0;
  StopTimer();
  if (ReplyError()) {
    // The page buttons were set when the page was asked for, so after an error they have to be
    // taken back.
    ForgetPaging();
    return;
  }
  tickingTree_ = tickingItem_ = -1;
  CSearchFacility& client = palette_.Client();
  results_.clear();
  view_.lines.clear();
  view_.selected = -1;
  const int count = client.GetCount();
  for (int i = 0; i < count; ++i) {
    tagSPOIDATA r{};
    if (client.GetPoiData(i, &r) == 0) break;
    std::string line = r.name;
    if (r.phone[0] != '\0') line += "\r\n  ℡"_sj + std::string(r.phone) + "   " + r.address;
    else line += std::string("\r\n  ") + r.address;
    // Lines and records grow together, so the selected line number is also the index into
    // results_.
    view_.lines.push_back(std::move(line));
    results_.push_back(r);
  }
  view_.clearEnabled = true;
  const int total = client.GetTotal();
  if (total != 0) {
    steppedBack_ = false;
    view_.showEnabled = true;
    view_.selected = view_.lines.empty() ? -1 : 0;
    if (view_.selected == 0) view_.focus = facility_ids::kList;
    // Another page exists only if its first result does: on the first page a total of exactly
    // kPageSize leaves the button off, and one more turns it on.
    view_.nextEnabled = total >= start_ + kPageSize;
    SendResultIcons();
  } else if (palette_.IsServerConnected() != 0) {
    // A page past the end (the results shrank meanwhile): ask for the page
    // before it once; after that, or on the first page, say so.
    if (total_ != 0 && start_ > 1 && !steppedBack_) {
      steppedBack_ = true;
      start_ -= kPageSize;
      view_.prevEnabled = start_ > 1;
      view_.nextEnabled = false;
      StartPoiSearch();
      return;
    }
    view_.lines.assign(1, "指定されたジャンルの情報は取得できませんでした。"_sj);
    view_.prevEnabled = view_.nextEnabled = false;
  }
  // The total is stored only at the end, because the test for a page past the end needs the total
  // of the page before.
  total_ = total;
  view_.countText = total != 0 ? PageText(total, start_) : CountText(0);
  view_.caption = "検索結果："_sj;
}

void CFacilitySearchPage::SendResultIcons() {
  FreeIconBlock(true);
  std::vector<IconRecord> records;
  records.reserve(results_.size());
  // All results carry the icon of the ticked genre, since the page shows one genre at a time; an
  // unknown icon is passed as 0.
  for (const tagSPOIDATA& r : results_)
    records.push_back(IconRecord{r.longitude, r.latitude, kPlainMarker, chosenIcon_ > 0 ? chosenIcon_ : 0, IconText(r)});
  iconBlock_ = BuildIconBlock(0, 0, records);
  if (iconBlock_ != 0) SendIconBlock(palette_, iconBlock_);
}

void CFacilitySearchPage::OnNextPage() {
  const int next = start_ + kPageSize;
  // total_ is the count from the last answered page. It has to reach the first result of the next
  // page, otherwise the press does nothing.
  if (total_ < next) return;
  start_ = next;
  steppedBack_ = false;
  view_.countText = PageText(total_, start_);
  StartPoiSearch();
  // The buttons are set for the page asked for, before its answer. OnPoiReply later corrects the
  // next button from the new total.
  view_.prevEnabled = true;
  view_.nextEnabled = total_ >= start_ + kPageSize;
}

void CFacilitySearchPage::OnPrevPage() {
  const int prev = start_ - kPageSize;
  // On the first page this is 1 - kPageSize, so there is no page to go back to.
  if (prev <= 0) return;
  start_ = prev;
  steppedBack_ = false;
  view_.countText = PageText(total_, start_);
  StartPoiSearch();
  view_.nextEnabled = true;
  view_.prevEnabled = start_ > 1;
}

void CFacilitySearchPage::OnShowOnMap() {
  // Besides a missing selection this catches the line of a "nothing found" message, which has no
  // record behind it.
  if (view_.selected < 0 || static_cast<std::size_t>(view_.selected) >= results_.size()) return;
  const tagSPOIDATA& r = results_[static_cast<std::size_t>(view_.selected)];
  CSearchPaletteHost& host = palette_.Host();
  // A zero in either coordinate is taken as no position; the map, the history and the copied line
  // are then left alone.
  if (r.longitude == 0 || r.latitude == 0) {
    host.ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kMbOk);
    return;
  }
  host.UpdateMap(r.longitude, r.latitude, host.GetMapScale(), 0.0);
  // A focus request still pending would let the next Sync take the keys back from the main window.
  view_.focus = 0;
  host.FocusMainWindow();
  palette_.History().AddFull(kHistoryKind, r.name, r.phone, r.postalCode, r.address, r.longitude, r.latitude);
  CopyResultLine(r.name, r.phone, r.address, r.longitude, r.latitude);
}

void CFacilitySearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                         long lat) {
  // Name and address are required, while a missing phone is passed on as an empty text.
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "施設"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}

void CFacilitySearchPage::OnClear() {
  // The request is stopped before its results are cleared. ResetSearch then also drops the token,
  // the keyword, the ticks and the matched genres.
  palette_.Client().StopSearch();
  palette_.Client().ClearResult();
  ResetSearch(0);
  view_.matchedTreeShown = mode_ == 0;
  view_.showEnabled = view_.clearEnabled = false;
  view_.captionShown = view_.countShown = false;
  busy_ = 0;
  palette_.EnablePrefecture(true);
  view_.countText.clear();
  // The map is told as well, so the icons of the cleared results disappear from it.
  FreeIconBlock(true);
  if (mode_ == 0) view_.focus = facility_ids::kKeywordCombo;
}
