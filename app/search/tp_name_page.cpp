/*
 * Finds Town Page listings in two steps: first a business kind is chosen, then the listings of
 * that kind are fetched page by page. The kinds come from a server search on a facility word (mode
 * 0), from filtering the loaded kinds by a word (mode 1), or from the full kind tree (mode 2); the
 * last two need LoadGenreList to have run. Checking a leaf leads to StartListingSearch, and
 * OnListingReply fills the list and the map icons. Handlers change view_ and the trees, and Sync
 * copies that state to the controls. token_ ties an answer to the request last made.
 */
#include "app/search/tp_name_page.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/common/kana.h"
#include "app/common/registered_messages.h"
#include "app/search/search_palette.h"
#include "app/search/search_string_history.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace searchpage;
using dodezeze::KindNode;

namespace {

constexpr int kFacilityWordKind = 7;  // History.ini: DodeZeze
constexpr int kBusinessWordKind = 9;  // History.ini: DodeZezeGenre
constexpr int kTpNameHistoryKind = 6;
constexpr int kTpNameSearchKind = 5;
// Compared with std::string::size, so it counts bytes: 64 two-byte characters just fit.
constexpr std::size_t kMaxWordBytes = 128;
// The client fetches the kinds beyond its first 200 only while the service
// counts fewer than this; from this count on the list would be cut short.
constexpr int kTooManyKinds = 1000;
constexpr std::int32_t kListingIcon = 10000;

bool Contains(std::string_view text, std::string_view word) {
  return plat::text::FindChars(text, word) != std::string_view::npos;
}

}  // namespace

CDodeZezeSearchPage::CDodeZezeSearchPage(CSearchPalette& palette)
    : CSkinDlg(kTPNamePageTemplate, palette.Handle()), palette_(palette) {
  colorScheme = 1;
  // Set directly, because SetMode would go through the whole mode change, with its calls to the
  // client and the palette, before the dialog exists.
  mode_ = 2;  // 業種一覧
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  using namespace tpname_ids;
  BindControl(kFacilityCombo, &facilityBox_);
  BindControl(kSearchButton, &search_);
  BindControl(kBusinessCombo, &businessBox_);
  BindControl(kFilterButton, &filter_);
  BindControl(kMatchTree, &matchView_);
  BindControl(kGenreTree, &genreView_);
  BindControl(kSplitter, &splitter_);
  BindControl(kList, &list_);
  BindControl(kCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kPrevButton, &prev_);
  BindControl(kNextButton, &next_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
}

CDodeZezeSearchPage::~CDodeZezeSearchPage() {
  // The timer belongs to the window, so it is stopped before Destroy takes the window away.
  StopTimer();
  FreeIconBlock(iconBlock_);  // without the map control: it goes first
  Destroy();
}

bool CDodeZezeSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CDodeZezeSearchPage::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus({facilityBox_.Handle(), businessBox_.Handle()}, true);
  using namespace tpname_ids;
  // The template holds plain placeholders that are swapped for skinned radios. Link and the colour
  // scheme come after all three exist; one failed swap ends the set-up here.
  if (!ReplaceRadio(*this, GetDlgItemControl(kFacilityRadio), facilityRadio_, kSkinFacilityRadio) ||
      !ReplaceRadio(*this, GetDlgItemControl(kBusinessRadio), businessRadio_, kSkinBusinessRadio) ||
      !ReplaceRadio(*this, GetDlgItemControl(kListRadio), listRadio_, kSkinListRadio))
    return false;
  radios_.Link();
  for (CSkinRadioButton* radio : {&facilityRadio_, &businessRadio_, &listRadio_}) radio->colorScheme = colorScheme;
  for (auto [view, tree] : {std::pair{&matchView_, kMatchTree}, std::pair{&genreView_, kGenreTree}}) {
    view->SetStateImages(CheckBoxStrip(), 16);
    // The tree's id is copied into the handler, which outlives this loop, so one OnTreeToggle can
    // tell the two trees apart.
    view->onToggle = [this, id = tree](HTREEITEM item, bool doubleClick) { OnTreeToggle(id, item, doubleClick); };
  }
  view_.captionShown = view_.countShown = false;
  view_.clearEnabled = view_.showEnabled = view_.prevEnabled = view_.nextEnabled = false;
  // The bar keeps the top third of its place; dragged, it shares the height anew.
  layout_.Init();
  Sync();
  return false;
}

// A negative LeafOf means the item stands for no kind, and then nothing is chosen. Sync is called
// here because WindowProc does so just after WM_COMMAND and WM_TIMER, and a toggle arrives through
// a callback.
void CDodeZezeSearchPage::OnTreeToggle(int tree, HTREEITEM item, bool doubleClick) {
  if (tree == tpname_ids::kMatchTree) {
    const int leaf = matchShow_.LeafOf(item);
    if (leaf >= 0) ChooseMatchedKind(leaf);
  } else {
    const int leaf = genreShow_.LeafOf(item);
    if (leaf >= 0) ChooseListedKind(leaf, doubleClick);
  }
  Sync();
}

// Brings the controls in line with view_, mode_ and the two trees. Writing to a control can send
// notices that lead back here or into OnCommand; syncing_ stops the inner Sync and makes OnCommand
// ignore the combo notices. Before the controls exist it does nothing, so state may be set early.
void CDodeZezeSearchPage::Sync() {
  if (syncing_ || search_.Handle() == 0) return;
  syncing_ = true;
  facilityWords_.Show(palette_.Host().WordHistory(), facilityBox_, kFacilityWordKind, &view_.facilityWord);
  businessWords_.Show(palette_.Host().WordHistory(), businessBox_, kBusinessWordKind, &view_.businessWord);
  // Written just when it differs: setting the same text again would move the caret while the user
  // types.
  if (facilityBox_.GetWindowText() != view_.facilityWord) facilityBox_.SetWindowText(view_.facilityWord);
  if (businessBox_.GetWindowText() != view_.businessWord) businessBox_.SetWindowText(view_.businessWord);
  facilityBox_.Enable(view_.facilityEnabled);
  businessBox_.Enable(view_.businessEnabled);
  ShowText(search_, view_.searchText);
  // While a word search runs the same button reads 中止 and must stay usable to stop it, whatever
  // the word's own state is.
  search_.Enable(view_.searchEnabled || view_.searchText == "中止"_sjv);
  filter_.Enable(view_.filterEnabled);
  radios_.Show(mode_);
  matchShow_.Show(matchView_, matchTree_);
  genreShow_.Show(genreView_, genreTree_);
  matchView_.Show(view_.matchTreeShown);
  genreView_.Show(view_.genreTreeShown);
  ResultArea{caption_, count_, listShow_, list_, prev_, next_, clear_, show_}.Show(view_);
  // focusRoot is reset as it is read, so a request for the tree's root holds for one Sync and
  // later ones do not jump back to it.
  TakeFocusRequest(*this, view_.focus, std::exchange(view_.focusRoot, false));
  syncing_ = false;
}

// Unlike FocusWordOrTree this leaves focusRoot alone, so it does not ask for the tree's root item.
void CDodeZezeSearchPage::FocusMainInput() {
  view_.focus = mode_ == 0 ? tpname_ids::kFacilityCombo : mode_ == 1 ? tpname_ids::kBusinessCombo : tpname_ids::kGenreTree;
  Sync();
}

LRESULT CDodeZezeSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    // Checking a radio from Sync posts this notice too: only a check that
    // differs from what Sync showed is the user's.
    const int mode = radios_.Checked();
    if (mode < 0 || mode == radios_.Shown()) return 0;
    radios_.TakeCheck(mode);
    if (mode != mode_) SetMode(mode);
    Sync();
    return 0;
  }
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  // The command and timer handlers below change state without showing it; this one call shows it
  // for them.
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CDodeZezeSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace tpname_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kFacilityCombo || id == kBusinessCombo) {
    // These notices are echoes of Sync's own writes, not the user's input.
    if (syncing_) return true;
    plat::ctl::ComboBox& box = id == kFacilityCombo ? facilityBox_ : businessBox_;
    std::string text;
    if (code == CBN_EDITCHANGE) text = box.GetWindowText();
    else if (code == CBN_SELCHANGE) text = box.GetLBText(box.GetCurSel());
    else return true;
    if (id == kFacilityCombo) SetFacilityWord(text);
    else SetBusinessWord(text);
    return true;
  }
  if (id == kList) {
    if (code == LBN_SELCHANGE) Select(list_.GetCurSel());
    // The list may hold a message such as "no data" in place of results; listings_ is then empty
    // and a double click does nothing.
    if (code == LBN_DBLCLK && !listings_.empty()) OnShowOnMap();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kSearchButton:
      if (view_.searchEnabled || view_.searchText == "中止"_sjv) OnSearchByName();
      return true;
    case kFilterButton:
      if (view_.filterEnabled) OnFilterByKind();
      return true;
    case kPrevButton: OnPrevPage(); return true;
    case kNextButton: OnNextPage(); return true;
    case kClearButton: OnClear(); return true;
    case kShowButton: OnShowOnMap(); return true;
    default: return false;
  }
}

// Enter is caught before the dialog's own key handling and starts the action that fits the focused
// control. No WM_COMMAND follows from it, so each branch calls Sync itself.
bool CDodeZezeSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (ComboKeys(facilityBox_, msg) || ComboKeys(businessBox_, msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    if (msg.hwnd == facilityBox_.Handle()) {
      if (view_.searchEnabled) OnSearchByName();
      Sync();
      return true;
    }
    if (msg.hwnd == businessBox_.Handle()) {
      if (view_.filterEnabled) OnFilterByKind();
      Sync();
      return true;
    }
    if (msg.hwnd == list_.Handle()) {
      OnShowOnMap();
      Sync();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CDodeZezeSearchPage::OnSize(UINT, int cx, int cy) {
  // A zero size comes with minimising, and an early WM_SIZE can come before the controls exist;
  // neither gives a usable layout.
  if (cx == 0 || cy == 0 || list_.Handle() == 0) return;
  // The button row is placed first because its top edge is the lower limit handed to the splitter
  // layout.
  const int top = PlaceButtonRow(*this, {&prev_, &next_, &clear_, &show_}, cy);
  // Both search buttons keep to the right edge; their combos take the rest.
  PlaceEntryRow(*this, facilityBox_, search_, cx);
  PlaceEntryRow(*this, businessBox_, filter_, cx);
  layout_.Resize(cx, top);
  Sync();
}

void CDodeZezeSearchPage::StopTimer() { progress_.Stop(*this); }

void CDodeZezeSearchPage::OnTimer(UINT_PTR id) {
  // Tick works on the caption text in view_; the Sync that WindowProc makes after WM_TIMER carries
  // it to the control.
  if (progress_.Tick(id, view_.caption)) Invalidate(false);
}

std::string CDodeZezeSearchPage::NormalizeWord(std::string_view word) const {
  // Half-width kana take one byte and full-width kana two, so the text can double: a word of 3
  // bytes gets a buffer of 8, enough for 6 bytes and the terminator. The string is then cut at the
  // terminator.
  std::string wide(word.size() * 2 + 2, '\0');
  HalfKanaToFullKana(word, true, wide.data(), wide.size());
  wide.resize(std::strlen(wide.c_str()));
  return wide;
}

// Returns true when the search must not go on; the user has then been told to choose a prefecture,
// index 0 meaning that none is chosen.
bool CDodeZezeSearchPage::NeedPrefecture() {
  if (CSearchPalette::PrefectureIndex() != 0) return false;
  palette_.Host().ShowMessageBox("タウンページデータベースの検索をする場合は、都道府県を指定してください。"_sj, kMbOk);
  return true;
}

void CDodeZezeSearchPage::ClearMatchedKinds() { matched_.clear(); }
void CDodeZezeSearchPage::ClearFilteredKinds() { filtered_.clear(); }

// The map is told to drop the block before the memory is freed; the other way round it would be
// left holding a freed handle.
void CDodeZezeSearchPage::WithdrawIcons() {
  if (iconBlock_ == 0) return;
  SendIconBlock(palette_, 0);
  FreeIconBlock(iconBlock_);
}

void CDodeZezeSearchPage::UncheckAll(std::vector<KindNode>& tree) {
  for (KindNode* leaf : dodezeze::Leaves(tree)) leaf->checked = false;
}

// Goes back to page one with no listings and no request pending. A nonzero keepInput spares the
// words, the kind lists and the trees, which a new listing search still needs. With 0 those go
// too, except genreTree_: it is loaded separately and just loses its checks and open branches.
// chosen_ is emptied in both cases, so callers must set it after this call.
void CDodeZezeSearchPage::ResetSearch(int keepInput) {
  start_ = 1;
  chosen_ = {};
  listings_.clear();
  if (keepInput == 0) {
    ClearMatchedKinds();
    ClearFilteredKinds();
    matchTree_.clear();
    UncheckAll(genreTree_);
    for (KindNode& large : genreTree_) {
      large.expanded = false;
      for (KindNode& middle : large.children) middle.expanded = false;
    }
    // Reads mode_, so SetMode must store the new mode before it calls ResetSearch.
    view_.matchTreeShown = mode_ == 0 || mode_ == 1;
    view_.genreTreeShown = mode_ == 2;
    view_.facilityWord.clear();
    view_.businessWord.clear();
    view_.searchEnabled = view_.filterEnabled = false;
    facilityWord_.clear();
    businessWord_.clear();
  }
  total_ = 0;
  view_.lines.clear();
  view_.selected = -1;
  view_.prevEnabled = view_.nextEnabled = false;
  EndBusy(0);
}

// Dropping token_ cuts the tie to the running request. With full equal to 1 the kinds, listings
// and icons go as well, but the trees stay; their leaves may then hold indexes past the emptied
// lists, which the range check in ChooseMatchedKind catches.
void CDodeZezeSearchPage::EndBusy(int full) {
  busy_ = 0;
  token_ = 0;
  view_.caption.clear();
  view_.countText.clear();
  if (full != 1) return;
  ClearMatchedKinds();
  ClearFilteredKinds();
  listings_.clear();
  view_.searchText = "検索"_sj;
  view_.facilityEnabled = mode_ == 0;
  view_.businessEnabled = mode_ == 1;
  view_.clearEnabled = view_.showEnabled = false;
  WithdrawIcons();
}

// Puts the inputs back and forgets the request, but keeps what is on screen: the caption stays as
// long as there are list lines or matched kinds under it.
void CDodeZezeSearchPage::OnStopAll() {
  view_.searchText = "検索"_sj;
  view_.facilityEnabled = mode_ == 0;
  view_.businessEnabled = mode_ == 1;
  view_.captionShown = !view_.lines.empty() || !matchTree_.empty();
  busy_ = 0;
  token_ = 0;
}

// Returns 0 when loaded, -1 when offline and -2 when the client cannot load; in both failures the
// former kinds and tree remain.
int CDodeZezeSearchPage::LoadGenreList() {
  if (palette_.Host().IsOnline() == 0) return -1;
  CSearchFacility& client = palette_.Client();
  if (!client.LoadTPGenreList()) return -2;
  allKinds_.clear();
  const int held = client.GetCount();
  for (int i = 0; i < held; ++i) {
    tagSTPDATA kind{};
    if (client.GetTPData(i, &kind) == 0) break;
    allKinds_.push_back(kind);
  }
  // The leaves hold indexes into allKinds_, so the tree must be rebuilt whenever that list
  // changes.
  genreTree_ = dodezeze::BuildKindTree(allKinds_);
  Sync();
  return 0;
}

// A change of mode abandons everything in progress: timer, request, words and results. Choosing
// the current mode again returns early and so keeps the results.
void CDodeZezeSearchPage::SetMode(int mode) {
  if (mode < 0 || mode > 2 || mode == mode_) return;
  StopTimer();
  view_.clearEnabled = view_.showEnabled = false;
  view_.captionShown = view_.countShown = false;
  busy_ = 0;
  palette_.Client().StopSearch();
  view_.searchText = "検索"_sj;
  mode_ = mode;
  ResetSearch(0);
  view_.facilityEnabled = mode == 0;
  view_.businessEnabled = mode == 1;
  view_.matchTreeShown = mode != 2;
  view_.genreTreeShown = mode == 2;
  if (mode != 2) palette_.EnablePrefecture(true);
  FocusWordOrTree();
  palette_.EndSearch(kTpNameSearchKind);
}

void CDodeZezeSearchPage::SetFacilityWord(std::string_view text) {
  view_.facilityWord = text;
  // The button depends on what is left after cleaning, so a word that cleans down to nothing
  // cannot be searched. The typed text stays in view_; facilityWord_ takes it over when a search
  // starts, so later typing does not alter the paging of a running search.
  view_.searchEnabled = mode_ == 0 && !CleanKeyword(text, true).empty();
}

void CDodeZezeSearchPage::SetBusinessWord(std::string_view text) {
  view_.businessWord = text;
  view_.filterEnabled = mode_ == 1 && !CleanKeyword(text, true).empty();
}

// Serves both states of the button. The word is checked and the old results are dropped first;
// then a label of 中止 means a search is running and is to be stopped, otherwise a new request goes
// out. The answer arrives in OnKindMatchReply.
void CDodeZezeSearchPage::OnSearchByName() {
  if (mode_ != 0 || NeedPrefecture()) return;
  view_.clearEnabled = view_.showEnabled = false;
  facilityWord_ = view_.facilityWord;
  const std::string cleaned = CleanKeyword(facilityWord_, false);
  if (cleaned.size() > kMaxWordBytes) {
    palette_.Host().ShowMessageBox("検索文字列は、128字以下にして下さい。"_sj, kMbOk);
    view_.focus = tpname_ids::kFacilityCombo;
    return;
  }
  if (cleaned.empty()) return;
  // OnKindMatchReply appends to matched_, so the kinds of the last search must be gone before a
  // new one.
  ClearMatchedKinds();
  ResetSearch(1);
  CSearchFacility& client = palette_.Client();
  client.ClearResult();
  prefCode_ = PrefCode();
  view_.captionShown = view_.countShown = true;
  // Stops the running search and frees the word box and the prefecture choice again; EndBusy then
  // drops the token and the caption.
  if (view_.searchText == "中止"_sjv) {
    StopTimer();
    client.StopSearch();
    Sleep100();
    palette_.EnablePrefecture(true);
    view_.searchText = "検索"_sj;
    view_.facilityEnabled = true;
    EndBusy(0);
    return;
  }
  palette_.EnablePrefecture(false);
  busy_ = 1;
  view_.searchText = "中止"_sj;
  view_.facilityEnabled = false;
  matchTree_.clear();
  view_.matchTreeShown = true;
  view_.genreTreeShown = false;
  view_.caption = "検索中"_sj;
  view_.countText.clear();
  // Kept aside rather than recorded now: the word enters the history when the reply brings kinds,
  // so words without a match stay out.
  historyWord_ = cleaned;
  recordWord_ = true;
  progress_.Start(*this);
  client.SearchTPFreeGenre(prefCode_, NormalizeWord(facilityWord_));
  // Read straight after the request, as the token names the latest one; the reply is checked
  // against it.
  token_ = client.GetRequestToken();
  palette_.EndSearch(kTpNameSearchKind);
}

// Takes the kinds that match the facility word. A total of 1 to 999 becomes the tree, 0 gives a
// message line in the list, and from 1000 on the user is asked to narrow the word. The listings
// are not fetched until a leaf is checked.
void CDodeZezeSearchPage::OnKindMatchReply() {
  if (!palette_.TakeAnswer(token_)) return;
  StopTimer();
  busy_ = 0;
  if (palette_.ReportAnswerError()) {
    recordWord_ = false;
    return;
  }
  CSearchFacility& client = palette_.Client();
  const int n = client.GetTotal();
  if (n >= 1 && n < kTooManyKinds) {
    for (int i = 0; i < n; ++i) {
      tagSTPDATA kind{};
      // A row that cannot be read is skipped, which is why the count shown below comes from
      // matched_ and not from n.
      if (client.GetTPData(i, &kind) != 0) matched_.push_back(kind);
    }
    if (recordWord_ && !historyWord_.empty())
      if (CSearchStringHistory* words = palette_.Host().WordHistory()) words->AddString(kFacilityWordKind, historyWord_);
    recordWord_ = false;
    matchTree_ = dodezeze::BuildKindTree(matched_);
    for (KindNode& large : matchTree_) {
      large.expanded = true;
      for (KindNode& middle : large.children) middle.expanded = true;
    }
    view_.caption = "該当業種"_sj;
    view_.countText = CountText(static_cast<int>(matched_.size()));
    FocusMatchRoot();
    view_.searchText = "検索"_sj;
    view_.facilityEnabled = mode_ == 0;
    // The answer may come after the user has moved to another page of the palette; the prefecture
    // choice is then not opened on that page's behalf.
    palette_.EnablePrefecture(palette_.CurrentKind() == kPageTPName);
    view_.clearEnabled = true;
    return;
  }
  if (n == 0) {
    view_.lines.assign(1, "指定された情報では、該当するデータがありませんでした。"_sj);
    view_.caption = "該当業種"_sj;
    view_.countText = CountText(0);
  } else {
    view_.captionShown = view_.countShown = false;
    palette_.Host().ShowMessageBox("該当結果が多すぎます。\n施設名を絞り込んで入力して下さい。"_sj, kMbOk);
  }
  ClearMatchedKinds();
  view_.searchText = "検索"_sj;
  view_.facilityEnabled = mode_ == 0;
  matchTree_.clear();
  view_.clearEnabled = true;
  palette_.EnablePrefecture(true);
  recordWord_ = false;
}

// Filters allKinds_ in memory, with no request and no reply to wait for, so the tree is ready on
// return. The listings are asked for later, when a leaf is checked.
void CDodeZezeSearchPage::OnFilterByKind() {
  if (mode_ != 1 || NeedPrefecture()) return;
  view_.clearEnabled = view_.showEnabled = false;
  const std::string word = CleanKeyword(view_.businessWord, false);
  if (word.size() > kMaxWordBytes) {
    palette_.Host().ShowMessageBox("検索文字列は、128字以下にして下さい。"_sj, kMbOk);
    view_.focus = tpname_ids::kBusinessCombo;
    return;
  }
  if (word.empty()) return;
  // Turns away ASCII space and the signs from ! to /. Testing single bytes is sound in Shift-JIS,
  // where the second byte of a character starts at 0x40 and cannot fall in this range.
  if (std::any_of(word.begin(), word.end(), [](char c) { return c >= 0x20 && c <= 0x2F; })) {
    view_.lines.assign(1, "指定された文字列を含む業種は取得できませんでした。"_sj);
    return;
  }
  ClearFilteredKinds();
  ResetSearch(1);
  palette_.Client().ClearResult();
  prefCode_ = PrefCode();
  // businessWord_ holds the normalised form; a word already equal to it needs no new conversion.
  if (word != businessWord_) businessWord_ = NormalizeWord(word);
  // One hit on any of the three levels is enough, so a hit on a large name brings in all the kinds
  // under it.
  for (const tagSTPDATA& kind : allKinds_)
    if (Contains(kind.largeName, businessWord_) || Contains(kind.middleName, businessWord_) ||
        Contains(kind.smallName, businessWord_))
      filtered_.push_back(kind);
  if (!filtered_.empty())
    if (CSearchStringHistory* words = palette_.Host().WordHistory())
      words->AddString(kBusinessWordKind, view_.businessWord);
  matchTree_ = dodezeze::BuildKindTree(filtered_);
  // Opens the tree as far as the hits: a middle name that matches opens its large branch, a
  // matching leaf opens both levels above it. Where just the large name matches, the branch stays
  // closed.
  for (KindNode& large : matchTree_)
    for (KindNode& middle : large.children) {
      if (Contains(middle.text, businessWord_)) large.expanded = true;
      for (const KindNode& leaf : middle.children)
        if (Contains(leaf.text, businessWord_)) large.expanded = middle.expanded = true;
    }
  view_.matchTreeShown = true;
  view_.captionShown = view_.countShown = true;
  view_.caption = "該当業種"_sj;
  view_.countText = CountText(static_cast<int>(filtered_.size()));
  FocusMatchRoot();
  view_.businessEnabled = mode_ == 1;
  palette_.EnablePrefecture(true);
  busy_ = 0;
  view_.clearEnabled = true;
}

// Returns the caption to the number of kinds once a listing search is undone; it had been showing
// the search or its results.
void CDodeZezeSearchPage::ShowKindCount() {
  view_.caption = "該当業種"_sj;
  view_.countText = CountText(static_cast<int>(mode_ == 1 ? filtered_.size() : matched_.size()));
  view_.captionShown = view_.countShown = true;
}

// Works as a toggle. Unchecking the chosen leaf stops its search and goes back to the kind count;
// checking another one clears the rest, so a single kind is chosen at a time. The prefecture is
// the one stored when the kinds were searched, not read anew.
void CDodeZezeSearchPage::ChooseMatchedKind(int leaf) {
  std::vector<KindNode*> leaves = dodezeze::Leaves(matchTree_);
  if (leaf < 0 || static_cast<std::size_t>(leaf) >= leaves.size()) return;
  StopTimer();
  KindNode& node = *leaves[static_cast<std::size_t>(leaf)];
  CSearchFacility& client = palette_.Client();
  if (node.checked) {
    node.checked = false;
    view_.lines.clear();
    total_ = 0;
    EndBusy(0);
    view_.nextEnabled = view_.clearEnabled = view_.showEnabled = false;
    palette_.EnablePrefecture(true);
    client.StopSearch();
    Sleep100();
    ShowKindCount();
    return;
  }
  // node.data is an index into the list the tree was built from, and that differs by mode; the
  // wrong list would give another kind.
  const std::vector<tagSTPDATA>& kinds = mode_ == 1 ? filtered_ : matched_;
  if (node.data < 0 || static_cast<std::size_t>(node.data) >= kinds.size()) return;
  UncheckAll(matchTree_);
  node.checked = true;
  const tagSTPDATA kind = kinds[static_cast<std::size_t>(node.data)];
  client.ClearResult();
  ResetSearch(1);
  // Must follow ResetSearch, which empties chosen_.
  chosen_ = kind;
  StartListingSearch();
}

// The counterpart of ChooseMatchedKind for the full tree. No earlier step has checked or stored
// the prefecture in this mode, so both happen here.
void CDodeZezeSearchPage::ChooseListedKind(int leaf, bool doubleClick) {
  if (mode_ != 2) return;
  std::vector<KindNode*> leaves = dodezeze::Leaves(genreTree_);
  if (leaf < 0 || static_cast<std::size_t>(leaf) >= leaves.size()) return;
  KindNode& node = *leaves[static_cast<std::size_t>(leaf)];
  CSearchFacility& client = palette_.Client();
  if (node.checked) {
    node.checked = false;
    view_.lines.clear();
    total_ = 0;
    StopTimer();
    EndBusy(0);
    palette_.EnablePrefecture(true);
    client.StopSearch();
    view_.nextEnabled = view_.clearEnabled = view_.showEnabled = false;
    return;
  }
  if (node.data < 0 || static_cast<std::size_t>(node.data) >= allKinds_.size()) return;
  // Asked before any check is changed, so a refusal leaves the tree and the former results as they
  // were.
  if (NeedPrefecture()) {
    view_.focus = tpname_ids::kGenreTree;  // the tree keeps the focus
    return;
  }
  UncheckAll(genreTree_);
  node.checked = true;
  palette_.EnablePrefecture(false);
  busy_ = 1;
  client.StopSearch();
  if (doubleClick) {
    facilityWord_.clear();
    businessWord_.clear();
  } else {
    Sleep100();
  }
  ClearMatchedKinds();
  ClearFilteredKinds();
  ResetSearch(1);
  view_.clearEnabled = view_.showEnabled = false;
  view_.captionShown = view_.countShown = true;
  prefCode_ = PrefCode();
  chosen_ = allKinds_[static_cast<std::size_t>(node.data)];
  client.ClearResult();
  StartListingSearch();
}

// Requests one page from start_, prefCode_, chosen_ and facilityWord_, which callers must set
// beforehand. The first page and both paging directions come through here. total_ is left alone,
// since OnListingReply compares the new answer with the earlier total. In modes 1 and 2
// facilityWord_ is empty, SetMode having cleared it, so the kind alone decides.
void CDodeZezeSearchPage::StartListingSearch() {
  WithdrawIcons();
  progress_.Start(*this);
  palette_.EnablePrefecture(false);
  busy_ = 1;
  CSearchFacility& client = palette_.Client();
  client.SearchTPFree(start_, prefCode_, chosen_.largeCode, chosen_.middleCode, chosen_.smallCode,
                      NormalizeWord(facilityWord_));
  token_ = client.GetRequestToken();
  palette_.EndSearch(kTpNameSearchKind);
  view_.lines.clear();
  view_.selected = -1;
  view_.caption = "検索中"_sj;
  view_.captionShown = view_.countShown = true;
}

void CDodeZezeSearchPage::OnListingReply() {
  if (!palette_.TakeAnswer(token_)) return;
  palette_.EnablePrefecture(palette_.CurrentKind() == kPageTPName);
  busy_ = 0;
  StopTimer();
  if (palette_.ReportAnswerError()) return;
  CSearchFacility& client = palette_.Client();
  view_.lines.clear();
  view_.selected = -1;
  listings_.clear();
  const int count = client.GetCount();
  for (int i = 0; i < count; ++i) {
    tagSTPDATA r{};
    if (client.GetTPData(i, &r) == 0) break;
    // Lines and listings_ grow together, so a row number in the list is also the index of its
    // record.
    view_.lines.push_back(dodezeze::ListingLine(r.name, r.phone, r.address));
    listings_.push_back(r);
  }
  view_.clearEnabled = true;
  const int b = client.GetTotal();
  if (b > 0) {
    view_.selected = listings_.empty() ? -1 : 0;
    view_.focus = tpname_ids::kList;
    // start_ counts from 1. With a page of 50 and 120 results, page one has a next page (120 >=
    // 51), the page from 51 too (120 >= 101), but the page from 101 has none (120 < 151).
    view_.nextEnabled = b >= start_ + kPageSize;
    view_.showEnabled = true;
    SendResultIcons();
  } else if (palette_.IsServerConnected() != 0) {
    if (total_ != 0 && start_ > kPageSize) {
      // The page went empty under the user's feet: one page back.
      start_ -= kPageSize;
      // With total_ at 0 a second empty answer fails the test above and ends in the message, so
      // the page steps back once and does not loop.
      total_ = 0;
      StartListingSearch();
      return;
    }
    view_.lines.assign(1, "指定されたジャンルの情報は取得できませんでした。"_sj);
  }
  total_ = b;
  view_.countText = b > 0 ? PageText(b, start_) : CountText(0);
  view_.caption = "検索結果："_sj;
}

// Replaces the icons on the map with those of the current page. The page keeps the new block and
// frees it in WithdrawIcons or in the destructor, so the map must not outlive its use of it.
void CDodeZezeSearchPage::SendResultIcons() {
  WithdrawIcons();
  std::vector<IconRecord> records;
  for (const tagSTPDATA& r : listings_)
    records.push_back(IconRecord{r.longitude, r.latitude, kListingIcon, 0,
                                 std::string(r.name) + "\t" + r.address + "\t" + r.phone + "\t" + r.postalCode + "\t"});
  iconBlock_ = BuildIconBlock(0, 0, records);
  if (iconBlock_ != 0) SendIconBlock(palette_, iconBlock_);
}

void CDodeZezeSearchPage::OnNextPage() {
  // The same limit as nextEnabled, checked again so that a call at the last page changes nothing.
  if (start_ + kPageSize > total_) return;
  start_ += kPageSize;
  view_.countText = PageText(total_, start_);
  StartListingSearch();
  view_.prevEnabled = true;
  view_.nextEnabled = total_ >= start_ + kPageSize;
}

void CDodeZezeSearchPage::OnPrevPage() {
  // With a page of 50, start_ 51 gives 1 and is allowed, while 1 gives -49 and is refused.
  if (start_ - kPageSize <= 0) return;
  start_ -= kPageSize;
  view_.countText = PageText(total_, start_);
  StartListingSearch();
  view_.nextEnabled = true;
  view_.prevEnabled = start_ > 1;
}

// Moves the map to the selected listing at its present scale, then records it in the history and
// copies its line. A selected message line has no record in listings_ and is refused by the range
// check.
void CDodeZezeSearchPage::OnShowOnMap() {
  if (view_.selected < 0 || static_cast<std::size_t>(view_.selected) >= listings_.size()) return;
  const tagSTPDATA& r = listings_[static_cast<std::size_t>(view_.selected)];
  CSearchPaletteHost& host = palette_.Host();
  // A zero in either coordinate counts as no position; such a listing is neither shown nor
  // recorded.
  if (r.longitude == 0 || r.latitude == 0) {
    host.ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kMbOk);
    return;
  }
  host.UpdateMap(r.longitude, r.latitude, host.GetMapScale(), 0.0);
  host.FocusMainWindow();
  view_.focus = 0;
  palette_.History().AddFull(kTpNameHistoryKind, r.name, r.phone, r.postalCode, r.address, r.longitude, r.latitude);
  CopyResultLine(r.name, r.phone, r.address, r.longitude, r.latitude);
}

// Empties the page but keeps the mode and the loaded genre tree. Besides the input it ends the
// request and the timer and takes the icons off the map, which ResetSearch does not do.
void CDodeZezeSearchPage::OnClear() {
  ResetSearch(0);
  CSearchFacility& client = palette_.Client();
  client.ClearResult();
  view_.countText.clear();
  if (mode_ != 2) {
    view_.genreTreeShown = false;
    view_.matchTreeShown = true;
  }
  view_.captionShown = view_.countShown = false;
  view_.clearEnabled = view_.showEnabled = false;
  palette_.EnablePrefecture(true);
  busy_ = 0;
  client.StopSearch();
  StopTimer();
  WithdrawIcons();
  view_.searchText = "検索"_sj;
  view_.facilityEnabled = mode_ == 0;
  view_.businessEnabled = mode_ == 1;
  if (mode_ != 2) FocusWordOrTree();
}

// In mode 2 focusRoot is set as well, so the focus request is for the root of the tree; the next
// Sync carries it out.
void CDodeZezeSearchPage::FocusWordOrTree() {
  using namespace tpname_ids;
  view_.focus = mode_ == 0 ? kFacilityCombo : mode_ == 1 ? kBusinessCombo : kGenreTree;
  view_.focusRoot = mode_ == 2;
}

void CDodeZezeSearchPage::FocusMatchRoot() {
  view_.focus = tpname_ids::kMatchTree;
  view_.focusRoot = true;
}

void CDodeZezeSearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                         long lat) {
  // A line needs a name and an address; without either nothing is copied. A missing phone becomes
  // an empty field.
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "ﾀｳﾝﾍﾟｰｼﾞ業種"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}
