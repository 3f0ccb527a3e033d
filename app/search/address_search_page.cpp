/*
 * Runs a palette page that finds addresses by keyword, as paged rows in a result tree, or by
 * drilling down a list tree level by level. Handlers change view_, and a scope guard then writes
 * it to the controls. Searches are asynchronous: a request leaves its token in token_, or in
 * drillToken_ for a drill-down, and reply handlers drop answers that do not belong to it. A
 * keyword search without hits can go on to a fallback request with its own reply handler. Both
 * trees share one model holding the nodes, so trees and model are emptied together and the model
 * is bound again.
 */
#include "app/search/address_search_page.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "app/common/kana.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/search/page_controls.h"
#include "app/search/search_page_util.h"
#include "app/search/search_palette.h"
#include "app/search/search_string_history.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace address_ids;
using plat::ctl::TreeView;

namespace {

constexpr int kPageSize = 50;
constexpr int kClipboardBit = 0x40000;
constexpr unsigned kOkOnly = 0;

// The keyword: full-width blanks removed, blanks trimmed at both ends.
std::string CleanKeyword(std::string_view text) {
  // The text is walked by whole characters, not bytes, so the trail byte of one double-byte
  // character and the lead byte of the next cannot be mistaken for a full-width blank. Full-width
  // blanks go everywhere, while ordinary blanks inside the text stay.
  std::string out;
  const std::string_view wide = "　"_sjv;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = plat::text::CharLength(text, i);
    if (text.substr(i, n) != wide) out.append(text.substr(i, n));
    i += n;
  }
  const auto first = out.find_first_not_of(" \t");
  // Text made of blanks alone gives an empty string, which callers treat as having no keyword.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

// A started page counts as a page: 100 records give 2, 101 give 2 + 1 = 3, and 0 give 0.
int PageCount(int total) { return total / kPageSize + (total % kPageSize != 0 ? 1 : 0); }

void Pause100() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

void SetCode(char* field, std::size_t size, const char* value) { plat::text::CopyToField(field, size, value); }

// Whether any child flag from character `from` to 3 is '1'.
bool FlagsFrom(const tagSADDRESSNODE& node, int from) {
  // A negative start is read as 0, and a start above 3 gives false. Character 4 is not looked at
  // here; the parcel code in AddDrillChildren tests it separately.
  for (int k = from < 0 ? 0 : from; k <= 3 && k < 5; ++k)
    if (node.childFlags[k] == '1') return true;
  return false;
}

}  // namespace

// Shows the view state in the controls when the step that changed it ends.
struct CAddressSearchPage::SyncOnExit {
  // Declared first in a handler, the guard is destroyed after the handler's later locals and also
  // on early returns. When one guarded step calls another, the inner one syncs first, so the
  // controls can pass through intermediate states.
  CAddressSearchPage* page;
  ~SyncOnExit() { page->Sync(); }
};

CAddressSearchPage::CAddressSearchPage(CSearchPalette& palette)
    : CSkinDlg(kAddressPageTemplate, palette.Handle()), palette_(palette) {
  // The button text is also state: handlers compare it with "中止" to learn whether a keyword search
  // is running. Changing the wording here means changing those comparisons too.
  view_.searchText = "検索"_sj;
  view_.caption = "検索結果："_sj;
  BindControl(kAddressResultTreeId, &resultTree_);
  BindControl(kAddressListTreeId, &listTree_);
  BindControl(kKeywordCombo, &keywordCombo_);
  BindControl(kSearchButton, &search_);
  BindControl(kResultCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kPrevButton, &prev_);
  BindControl(kNextButton, &next_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
}

CAddressSearchPage::~CAddressSearchPage() {
  // The timer is stopped while the page can still be passed to it as a window, before Destroy
  // takes the window away.
  StopTimer();
  Destroy();
}

bool CAddressSearchPage::Create(const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CAddressSearchPage::OnInitDialog() {
  const SyncOnExit sync{this};
  // The skinned radio buttons take the places of the template's two.
  for (auto [placeholder, radio] : {std::pair{kNameRadio, &nameRadio_}, std::pair{kListRadio, &listRadio_}}) {
    plat::ctl::Control* old = GetDlgItemControl(placeholder);
    if (old == nullptr) return false;
    // The placeholder's rectangle is in screen coordinates, but a child window is placed in its
    // parent's client coordinates, so the corner is converted and the size carried over.
    const RECT r = old->GetWindowRect();
    const POINT p = ScreenToClient(POINT{r.left, r.top});
    // The group's first button is its tab stop, as the template says.
    const std::uint32_t keys = old->GetStyle() & (WS_GROUP | WS_TABSTOP);
    if (!radio->CreateEx(0, old->GetWindowText(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | keys,
                         RECT{p.x, p.y, p.x + RectWidth(r), p.y + RectHeight(r)}, Handle(), kSkinRadio))
      return false;
    radio->SetFont(GetFont(), false);
  }
  nameRadio_.SetPartner(0, &listRadio_);
  listRadio_.SetPartner(0, &nameRadio_);
  model_.SetSearchFacility(&palette_.Client());
  // The parent of a running drill-down stands in expanding_. OnUnderAddrReply takes the level from
  // it, and AddDrillChildren the codes the children inherit.
  model_.SetExpandTarget(&expanding_);
  // Drill-down requests are sent by the model, so this callback is where the page learns their
  // token. Without it drillToken_ would stay 0 and OnUnderAddrReply would drop the answer. The new
  // request also displaces a waiting outside command, which is therefore ended first.
  model_.SetRequestStarted([this] {
    AbandonOutside();
    drillToken_ = palette_.Client().GetRequestToken();
    palette_.EndSearch(0);
  });
  // A first binding only: SetMode(1) below reaches BindModel through ResetSearch and binds the
  // model to the list tree.
  model_.InitTree(&resultTree_, 0, 0);
  view_.searchEnabled = view_.showEnabled = view_.clearEnabled = false;
  FillKeywords();
  // The page opens in list mode ("リストから選択" checked).
  SetMode(1);
  return false;
}

void CAddressSearchPage::FillKeywords() {
  CSearchStringHistory* words = palette_.Host().WordHistory();
  if (words == nullptr || keywordCombo_.Handle() == 0) return;
  // The entry selected before stays selected at its new place.
  const int cur = keywordCombo_.GetCurSel();
  // The selected text has to be read before ResetContent empties the list. It is then matched
  // against the history by text, and with equal entries the last one wins.
  const std::string previousText = cur >= 0 ? keywordCombo_.GetLBText(cur) : std::string();
  const tagSSEARCHSTRING* previous = nullptr;
  for (int i = 0; cur >= 0 && i < words->GetCount(0); ++i)
    if (words->GetAt(0, i)->text == previousText) previous = words->GetAt(0, i);
  const SearchWordChoice choice = words->OrderForList(0, previous);
  keywordCombo_.ResetContent();
  for (const tagSSEARCHSTRING* entry : choice.items) keywordCombo_.AddString(entry->text);
  if (choice.selected >= 0) {
    keywordCombo_.SetCurSel(choice.selected);
    // The view takes over the text of the selected entry; otherwise the next Sync would write the
    // old keyword back over it.
    view_.keyword = keywordCombo_.GetWindowText();
  }
}

void CAddressSearchPage::Sync() {
  // Handlers may run before the controls exist; the view then keeps the state until a later sync.
  if (search_.Handle() == 0) return;
  auto text = [](plat::ctl::Control& c, const std::string& t) {
    if (c.GetWindowText() != t) {
      c.SetWindowText(t);
      c.Invalidate(false);
    }
  };
  text(search_, view_.searchText);
  search_.Enable(view_.searchEnabled);
  // Each edit passes through SetKeyword and comes back here. Writing equal text again would reset
  // the caret while the user types, hence the comparison.
  if (keywordCombo_.GetWindowText() != view_.keyword) keywordCombo_.SetWindowText(view_.keyword);
  // Both conditions are needed: some steps set keywordEnabled without looking at the mode, and the
  // mode test keeps the field disabled in list mode.
  keywordCombo_.Enable(view_.keywordEnabled && mode_ == 0);
  if (caption_.GetWindowText() != view_.caption) caption_.SetText(view_.caption.c_str());
  caption_.Show(view_.captionShown);
  if (count_.GetWindowText() != view_.countText) count_.SetText(view_.countText.c_str());
  count_.Show(view_.countShown);
  prev_.Enable(view_.prevEnabled);
  next_.Enable(view_.nextEnabled);
  clear_.Enable(view_.clearEnabled);
  show_.Enable(view_.showEnabled);
  // Both buttons follow the mode (neither is checked before the first sync).
  if (nameRadio_.Handle() != 0 &&
      (nameRadio_.GetCheckState() != (mode_ == 0 ? 1 : 0) || listRadio_.GetCheckState() != (mode_ == 1 ? 1 : 0))) {
    nameRadio_.SetCheckState(mode_ == 0 ? 1 : 0);
    listRadio_.SetCheckState(mode_ == 1 ? 1 : 0);
  }
  // The focus request comes last so that the control it names has already been enabled above.
  searchpage::TakeFocusRequest(*this, view_.focus);
}

void CAddressSearchPage::FocusMainInput() {
  // The main input is the keyword field in name mode and the list tree in list mode.
  view_.focus = mode_ == 0 ? kKeywordCombo : kAddressListTreeId;
  Sync();
}

void CAddressSearchPage::StopTimer() { progress_.Stop(*this); }

void CAddressSearchPage::StartTimer() {
  progress_.Start(*this);
  view_.caption = "検索中"_sj;
}

void CAddressSearchPage::OnTimer(UINT_PTR id) {
  const SyncOnExit sync{this};
  if (!progress_.Tick(id, view_.caption)) return;
  Invalidate(false);
}

void CAddressSearchPage::ClearTree() {
  // Tree items point to nodes held by the model, so both trees are emptied along with it; an item
  // left behind would refer to a node that is gone. A caller that goes on using a tree must bind
  // the model again.
  model_.Clear();
  resultTree_.DeleteAllItems();
  listTree_.DeleteAllItems();
}

void CAddressSearchPage::BindModel() {
  // The second argument tells the model which kind of tree it serves, 0 for search results and 1
  // for the list. OnClear relies on the list tree having its root again after this.
  if (mode_ == 0) model_.InitTree(&resultTree_, 0, 0);
  else model_.InitTree(&listTree_, 1, 0);
}

void CAddressSearchPage::ResetSearch(int keepInput) {
  // With keepInput 0 the typed keyword is dropped as well; OnSearchButton passes 1 because it is
  // about to search for it. The mode must be set beforehand, since BindModel chooses the tree by
  // it.
  const SyncOnExit sync{this};
  if (keepInput == 0) {
    view_.keyword.clear();
    view_.searchEnabled = false;
  }
  view_.prevEnabled = view_.nextEnabled = false;
  ClearTree();
  BindModel();
  // The buttons follow what the tree holds: nothing is chosen in it now,
  // and the name search's tree has nothing to clear.
  view_.showEnabled = false;
  if (mode_ == 0) view_.clearEnabled = false;
  // Record numbers count from 1, so pages start at 1, 51, 101 and so on.
  start_ = 1;
  // With drillToken_ at 0, OnUnderAddrReply ignores a drill-down answer that is still on its way.
  token_ = drillToken_ = 0;
}

void CAddressSearchPage::EndBusy(int resetButton) {
  const SyncOnExit sync{this};
  if (resetButton == 1) {
    view_.showEnabled = view_.clearEnabled = false;
    view_.searchText = "検索"_sj;
  }
  view_.captionShown = view_.countShown = false;
  // In list mode the keyword field has no use, so only name mode gets it back.
  if (mode_ == 0) view_.keywordEnabled = true;
  busy_ = 0;
  AbandonOutside();
}

void CAddressSearchPage::AbandonOutside() {
  if (!outsideAsked_) return;
  // Cleared before the calls below, so a nested call returns at once and the command is not ended
  // twice. Steps that replace or stop the request of an outside command must come through here, or
  // the host would go on treating that command as running.
  outsideAsked_ = false;
  palette_.ClearStationFollowUp();
  palette_.Host().EndOutsideCommand();
}

void CAddressSearchPage::OnStopAll() {
  const SyncOnExit sync{this};
  if (mode_ == 0) {
    view_.searchText = "検索"_sj;
    view_.keywordEnabled = true;
  }
  view_.caption = "検索結果："_sj;
  // The rows found so far are kept, and the caption is shown only if there are any. In list mode
  // the result tree is empty, so the caption goes away.
  view_.captionShown = resultTree_.GetCount() > 0;
  token_ = drillToken_ = 0;
  AbandonOutside();
}

void CAddressSearchPage::SetMode(int mode) {
  const SyncOnExit sync{this};
  // Cleared even when the mode is rejected on the next line; everything else then stays as it was.
  busy_ = 0;
  if (mode != 0 && mode != 1) return;
  view_.searchText = "検索"_sj;
  palette_.Client().StopSearch();
  AbandonOutside();
  // Must be set before ResetSearch, whose BindModel picks the tree by mode_, and before the nested
  // syncs, which set the radio buttons from it.
  mode_ = mode;
  // Clear without the server stop.
  ClearTree();
  ResetSearch(0);
  view_.captionShown = view_.countShown = false;
  view_.countText.clear();
  view_.clearEnabled = view_.showEnabled = false;
  StopTimer();
  resultTree_.Show(mode_ == 0);
  listTree_.Show(mode_ == 1);
  if (mode_ == 0) {
    view_.keywordEnabled = true;
    view_.focus = kKeywordCombo;
  } else {
    view_.keyword.clear();
    view_.keywordEnabled = false;
    view_.searchEnabled = false;
    view_.prevEnabled = view_.nextEnabled = false;
  }
  // The prefecture choice narrows keyword searches only; in list mode the tree itself leads
  // through the prefectures.
  palette_.EnablePrefecture(mode_ == 0);
  palette_.EndSearch(0);
}

void CAddressSearchPage::SetKeyword(std::string_view text) {
  const SyncOnExit sync{this};
  // The raw text is stored and the cleaned form only decides the button. Storing the cleaned form
  // would make Sync delete a blank as soon as it is typed at the end.
  view_.keyword = text;
  view_.searchEnabled = !CleanKeyword(text).empty();
}

// One button starts and stops the search. Both ways first empty the result tree, forget the tokens
// and clear the client's last result, and only then part; a keyword that is too long or empty
// returns before any of this.
void CAddressSearchPage::OnSearchButton() {
  const SyncOnExit sync{this};
  const std::string keyword = CleanKeyword(view_.keyword);
  total_ = 0;
  // The limit is in bytes of the cleaned keyword, so a double-byte character counts twice.
  if (keyword.size() > kMaxAddressWordBytes) {
    palette_.Host().ShowMessageBox("検索文字列は、128字以下にして下さい。"_sj, kOkOnly);
    return;
  }
  if (keyword.empty()) return;
  // Decides the direction of this click. It is read before the branches below rewrite the text;
  // EndBusy(0) leaves the text alone.
  const bool stopping = view_.searchText == "中止"_sjv;
  ResetSearch(1);
  EndBusy(0);
  char pref[8];
  // The prefecture is sent as at least two digits: index 5 becomes "05". Index 0 becomes "00", and
  // OnFallbackReply takes that index as no restriction.
  std::snprintf(pref, sizeof pref, "%02d", CSearchPalette::PrefectureIndex());
  prefCode_ = pref;
  palette_.Client().ClearResult();
  if (stopping) {
    palette_.Client().StopSearch();
    Pause100();
    view_.searchText = "検索"_sj;
    view_.keywordEnabled = true;
    StopTimer();
    palette_.EnablePrefecture(true);
    busy_ = 0;
    token_ = 0;
    return;
  }
  // Kept apart from the field's text, because page turns, the fallback request and the history
  // entry must all use the word this search began with.
  keyword_ = keyword;
  view_.searchText = "中止"_sj;
  view_.keywordEnabled = false;
  view_.countText.clear();
  palette_.EnablePrefecture(false);
  busy_ = 1;
  view_.captionShown = view_.countShown = true;
  view_.showEnabled = view_.clearEnabled = false;
  // Marks a newly entered keyword, which goes into the history once an answer has hits. Page turns
  // clear the flag, so they do not add the word again.
  historyFlag_ = true;
  StartRequest();
}

void CAddressSearchPage::StartRequest() {
  // Asks for the page beginning at record start_; callers must have set start_, keyword_ and
  // prefCode_. The same path serves a new search and both page turns.
  requestStart_ = start_;
  StartTimer();
  // A half-width kana takes one byte in Shift-JIS and a full-width one two, so the converted text
  // is at most twice as long, plus the terminator. keyword_ itself stays as typed for the history.
  std::vector<char> wide(keyword_.size() * 2 + 1);
  HalfKanaToFullKana(keyword_, true, wide.data(), wide.size());
  // The last argument is the page number, by integer division: start 1 gives 0 + 1 = 1, start 51
  // gives 1 + 1 = 2.
  palette_.Client().SearchFreeAddr(start_, prefCode_, wide.data(), start_ / kPageSize + 1);
  // Read straight after the request, while the client's latest token is still the one of this
  // search.
  token_ = palette_.Client().GetRequestToken();
  palette_.EndSearch(0);
}

bool CAddressSearchPage::TakeAnswer() { return palette_.TakeAnswer(token_); }

bool CAddressSearchPage::ReplyError() { return palette_.ReportAnswerError(); }

void CAddressSearchPage::SetCountText(int total, int start) {
  char text[96];
  // For 120 records and start 51 the page is 51 / 50 + 1 = 2 and the page count 2 + 1 = 3, so the
  // text reads "120 件 (2/3 ﾍﾟｰｼﾞ)".
  std::snprintf(text, sizeof text, "%d 件 (%d/%d ﾍﾟｰｼﾞ)"_sj, total, start / kPageSize + 1, PageCount(total));
  view_.countText = text;
  view_.countShown = true;
}

void CAddressSearchPage::AddKeywordToHistory() {
  if (!historyFlag_) return;
  if (CSearchStringHistory* words = palette_.Host().WordHistory()) words->AddString(0, keyword_);
  // The list is refilled because the added word may change its order and selection.
  FillKeywords();
}

void CAddressSearchPage::OnFreeWordReply() {
  const SyncOnExit sync{this};
  if (!TakeAnswer()) return;  // an answer to an earlier request
  CSearchFacility& client = palette_.Client();
  if (IsVisible()) palette_.EnablePrefecture(true);
  busy_ = 0;
  StopTimer();
  if (ReplyError()) {
    historyFlag_ = false;
    return;
  }
  total_ = client.GetTotal();
  // A next page exists if its first record does: from start 1, a total of 51 reaches record 51, a
  // total of 50 does not.
  view_.nextEnabled = total_ >= start_ + kPageSize;
  if (client.GetCount() != 0) {
    ClearTree();
    model_.InitTree(&resultTree_, 0, 0);
    // The loop ends at the first index the client has no record for, not at a count.
    for (int i = 0;; ++i) {
      tagSADDRESSDATA rec{};
      if (client.GetAddressData(i, &rec) == 0) break;
      tagSADDRESSNODE node{};
      SetCode(node.prefCode, sizeof node.prefCode, rec.prefCode);
      SetCode(node.cityCode, sizeof node.cityCode, rec.cityCode);
      node.longitude = rec.longitude;
      node.latitude = rec.latitude;
      SetCode(node.childFlags, sizeof node.childFlags, rec.levelFlags);
      // A hit marked "***" carries district and sub-district codes and becomes a level 4 node.
      // Other hits are known by prefecture and city alone and become level 2, so a later
      // drill-down starts from there.
      if (std::strcmp(rec.hitMarker, "***") == 0) {
        SetCode(node.districtCode, sizeof node.districtCode, rec.districtCode);
        SetCode(node.subDistrictCode, sizeof node.subDistrictCode, rec.subDistrictCode);
        node.level = 4;
      } else {
        node.level = 2;
      }
      tagSADDRESSNODE* owned = model_.AddNode(node);
      const HTREEITEM item = CAddressTree::InsertNodeItem(&resultTree_, rec.address, owned, 0);
      // The flag for a node's direct children stands at level - 2: level 2 reads character 0,
      // level 4 character 2. The placeholder row has no node; it gives the item something to
      // expand before its real children have been asked for.
      const int flag = node.level - 2;
      if (flag >= 0 && flag < 5 && node.childFlags[flag] == '1')
        CAddressTree::InsertNodeItem(&resultTree_, kAddressPlaceholder, nullptr, item);
      // Only the first record of an answer moves the map and enters the history and clipboard, and
      // only with both coordinates known. This happens for each page that arrives, not just the
      // first.
      if (i == 0 && rec.longitude != 0 && rec.latitude != 0) {
        CSearchPaletteHost& host = palette_.Host();
        host.UpdateMap(rec.longitude, rec.latitude, host.GetMapScale(), 0);
        palette_.History().Add(1, rec.address, rec.longitude, rec.latitude);
        CopyResultLine(rec.address, rec.longitude, rec.latitude);
      }
    }
    resultTree_.SelectItem(resultTree_.GetFirstVisibleItem());
    // No control of the page may ask for the focus, or the sync at the end would take it back from
    // the main window.
    view_.focus = 0;
    palette_.Host().FocusMainWindow();
  }
  if (total_ != 0) {
    SetCountText(total_, start_);
    view_.showEnabled = view_.clearEnabled = true;
    AddKeywordToHistory();
  } else {
    view_.showEnabled = false;
    view_.clearEnabled = true;
    char pref[8];
    std::snprintf(pref, sizeof pref, "%02d", CSearchPalette::PrefectureIndex());
    prefCode_ = pref;
    // With no hit the same word is tried as an address string, and the answer goes to
    // OnFallbackReply. The early return leaves the button at "中止" and historyFlag_ set, so the
    // fallback can still add the word. If the request is not accepted, the search ends here as
    // empty.
    if (client.SearchFreeAddrStrforGUI(1, 1, prefCode_, keyword_) == 1) {
      token_ = client.GetRequestToken();
      return;  // the fallback answer finishes
    }
    view_.countText.clear();
  }
  view_.caption = "検索結果："_sj;
  view_.searchText = "検索"_sj;
  view_.keywordEnabled = true;
  // Cleared after AddKeywordToHistory has read it.
  historyFlag_ = false;
  Invalidate(false);
}

// Finishes a keyword search that had no free-word hits. Records are filtered here, so the count
// shown is that of the rows made, not the server's total.
void CAddressSearchPage::OnFallbackReply() {
  const SyncOnExit sync{this};
  if (!TakeAnswer()) return;
  CSearchFacility& client = palette_.Client();
  if (IsVisible()) palette_.EnablePrefecture(true);
  busy_ = 0;
  StopTimer();
  if (ReplyError()) {
    historyFlag_ = false;
    return;
  }
  const int prefIndex = CSearchPalette::PrefectureIndex();
  int made = 0;
  for (int i = 0;; ++i) {
    tagSADDRESSSTR rec{};
    if (client.GetAddressStrData(i, &rec) == 0) break;
    // The prefecture is the first two characters of the code: "13101" gives 13. strnlen keeps the
    // read within those two even if the field is shorter.
    const int pref = std::atoi(std::string(rec.addressCode, strnlen(rec.addressCode, 2)).c_str());
    // Prefecture index 0 lets all prefectures through. A record missing either coordinate is
    // skipped, so rows made here can be shown on the map.
    if ((prefIndex != 0 && pref != prefIndex) || rec.longitude == 0 || rec.latitude == 0) continue;
    // The shortened name serves the history and the clipboard; the tree row below takes
    // rec.address unchanged.
    std::string name = rec.address;
    if (const auto lf = name.find('\n'); lf != std::string::npos) {
      name.resize(lf);  // the character before the line feed becomes a blank
      if (!name.empty()) name.back() = ' ';
    }
    if (made == 0) {
      // A result other than 0 counts as a refusal: the user gets the message, and history and
      // clipboard are left alone. The row is added in either case, and since made then grows, the
      // map is moved for the first accepted record only.
      if (palette_.Host().UpdateMap(rec.longitude, rec.latitude, -1, -1) != 0) {
        palette_.Host().ShowMessageBox(
            "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj, kOkOnly);
      } else {
        palette_.History().Add(1, name.c_str(), rec.longitude, rec.latitude);
        CopyResultLine(name.c_str(), rec.longitude, rec.latitude);
      }
    }
    tagSADDRESSNODE node{};
    // The level text is mapped to a node level: "SHK" to 2, "GIK" to 5, anything else to 4. Codes
    // and child flags stay empty, so these rows get no placeholder and are not drilled into.
    node.level = std::strcmp(rec.levelText, "SHK") == 0 ? 2 : std::strcmp(rec.levelText, "GIK") == 0 ? 5 : 4;
    node.longitude = rec.longitude;
    node.latitude = rec.latitude;
    CAddressTree::InsertNodeItem(&resultTree_, rec.address, model_.AddNode(node), 0);
    ++made;
  }
  if (made != 0) {
    SetCountText(made, made);
    view_.showEnabled = view_.clearEnabled = true;
    view_.focus = 0;
    palette_.Host().FocusMainWindow();
    AddKeywordToHistory();
  } else {
    palette_.Host().ShowMessageBox("該当する住所がありませんでした。"_sj, kOkOnly);
    view_.countText = "0 件"_sj;
    view_.countShown = true;
    view_.focus = kAddressResultTreeId;
  }
  view_.caption = "検索結果："_sj;
  view_.searchText = "検索"_sj;
  view_.keywordEnabled = true;
  historyFlag_ = false;
  Invalidate(false);
}

void CAddressSearchPage::OnNextPage() {
  const SyncOnExit sync{this};
  // With 120 records the start goes 1, 51, 101; from 101 the next would be 151, past the total,
  // and the call does nothing.
  if (start_ + kPageSize > total_) return;
  start_ += kPageSize;
  SetCountText(total_, start_);
  view_.prevEnabled = true;
  view_.nextEnabled = total_ >= start_ + kPageSize;
  // The old rows go before the answer arrives. StartRequest then replaces token_, so an answer for
  // a page already left is not taken.
  ClearTree();
  model_.InitTree(&resultTree_, 0, 0);
  historyFlag_ = false;
  busy_ = 1;
  StartRequest();
}

void CAddressSearchPage::OnPrevPage() {
  const SyncOnExit sync{this};
  // From 51 the step back gives 1 and is allowed; from 1 it would give -49 and is refused.
  if (start_ - kPageSize < 1) return;
  start_ -= kPageSize;
  SetCountText(total_, start_);
  view_.nextEnabled = true;
  view_.prevEnabled = start_ > 1;
  ClearTree();
  model_.InitTree(&resultTree_, 0, 0);
  historyFlag_ = false;
  busy_ = 1;
  StartRequest();
}

// Returns whether the tree may open the item; WindowProc turns false into the value that stops the
// expansion. The children usually come later, through OnUnderAddrReply.
bool CAddressSearchPage::OnItemExpanding(TreeView* tree, HTREEITEM item) {
  const SyncOnExit sync{this};
  if (tree == &listTree_ && view_.searchText == "中止"_sjv) {
    view_.captionShown = false;
    view_.searchText = "検索"_sj;
    view_.keywordEnabled = true;
  }
  if (model_.Expand(tree, 0, item) == 0) return false;
  if (tree == &listTree_) model_.CollapseOthers(tree);
  else model_.CollapseOthersByDepth(tree);
  tree->EnsureVisible(item);
  if (tree == &listTree_) {
    const tagSADDRESSNODE* node = CAddressTree::NodeOf(tree, tree->GetSelectedItem());
    // The test is on the selected item, which need not be the one being expanded.
    if (node != nullptr && node->level > 0) view_.clearEnabled = true;
  }
  return true;
}

void CAddressSearchPage::OnSelChanging(TreeView* tree, HTREEITEM oldItem) {
  const tagSADDRESSNODE* node = CAddressTree::NodeOf(tree, oldItem);
  // An item that still has a child, be it a real one or the placeholder, can be expanded again
  // later and needs nothing.
  if (node == nullptr || tree->GetChildItem(oldItem) != 0) return;
  palette_.Client().StopSearch();
  // Zeroing the token makes OnUnderAddrReply drop an answer for the item being left, should it
  // still arrive.
  drillToken_ = 0;
  Pause100();
  const int level = node->level;
  // Level 1 of the list tree is assumed to have children. Levels 2 to 5 are judged by the flags
  // from level - 2 on, so level 3 looks at characters 1 to 3. Such an item without child rows was
  // left in the middle of a drill-down and is reset.
  const bool mayHaveChildren = (tree == &listTree_ && level == 1) || (level >= 2 && level <= 5 && FlagsFrom(*node, level - 2));
  if (mayHaveChildren) CAddressTree::ResetItem(tree, oldItem);
}

void CAddressSearchPage::OnSelChanged(TreeView* tree) {
  const SyncOnExit sync{this};
  const tagSADDRESSNODE* node = CAddressTree::NodeOf(tree, tree->GetSelectedItem());
  if (node == nullptr) {
    view_.showEnabled = false;
    view_.clearEnabled = true;
  } else if (tree == &resultTree_) {
    view_.showEnabled = node->longitude != 0 && node->latitude != 0;
    view_.clearEnabled = true;
  } else {
    // List items count from level 2 even without a position; OnShowOnMap then tells the user that
    // the position is missing. Result rows need both coordinates for the button to be enabled.
    view_.showEnabled = node->level >= 2;
    view_.clearEnabled = node->level > 0;
  }
}

void CAddressSearchPage::OnUnderAddrReply(WPARAM wParam, LPARAM state) {
  const SyncOnExit sync{this};
  const HTREEITEM item = static_cast<HTREEITEM>(wParam);
  TreeView& tree = ActiveTree();
  // An item deleted meanwhile (a new search, a clear, a reset branch) takes no answer.
  if (!tree.ItemExists(item)) return;
  // This state brings no children. The item gets its placeholder back and is collapsed, so the
  // user can try to expand it again. It comes before the token check, so it applies whichever
  // request is current.
  if (state == -1) {
    if (tree.GetChildItem(item) == 0) {
      CAddressTree::InsertNodeItem(&tree, kAddressPlaceholder, nullptr, item);
      tree.Expand(item, TVE_COLLAPSE);
    }
    return;
  }
  const std::uint32_t mine = drillToken_;
  if (mine == 0 || palette_.Client().GetResultToken() != mine) return;
  // Forgotten before the answer is examined, so a second message for the same request finds
  // nothing awaited.
  drillToken_ = 0;
  if (ReplyError()) return;
  // The user has moved on to another item; filling this one now would open a branch nobody is
  // looking at.
  if (tree.GetSelectedItem() != item) return;
  while (const HTREEITEM child = tree.GetChildItem(item)) tree.DeleteItem(child);
  AddDrillChildren(item, expanding_.level);
  // Expanding comes after the children are added, since a tree item without children cannot be
  // opened.
  tree.Expand(item, TVE_EXPAND);
}

// Turns the client's current answer into children of item. A child starts as a copy of the parent
// in expanding_ and gains one code of its own, so each node carries the codes of its whole path
// and can be the parent of the next drill-down.
void CAddressSearchPage::AddDrillChildren(HTREEITEM item, int level) {
  TreeView& tree = ActiveTree();
  CSearchFacility& client = palette_.Client();
  const tagSADDRESSNODE& parent = expanding_;
  const int count = client.GetTotal();
  int added = 0;
  // Inserts a child node with a placeholder when a flag from `from` to 3 is '1'.
  auto add = [&](const tagSADDRESSNODE& node, const char* name, int from) {
    const HTREEITEM child = CAddressTree::InsertNodeItem(&tree, name, model_.AddNode(node), item);
    if (from >= 0 && FlagsFrom(node, from)) CAddressTree::InsertNodeItem(&tree, kAddressPlaceholder, nullptr, child);
    ++added;
  };
  auto base = [&](int childLevel) {
    tagSADDRESSNODE node = parent;
    node.level = childLevel;
    return node;
  };
  auto fill = [&](tagSADDRESSNODE& node, std::int32_t lon, std::int32_t lat, const char* flags) {
    node.longitude = lon;
    node.latitude = lat;
    // The copy still holds the parent's flags; they are wiped so that a child without flags of its
    // own does not look expandable.
    std::memset(node.childFlags, 0, sizeof node.childFlags);
    if (flags != nullptr) SetCode(node.childFlags, sizeof node.childFlags, flags);
  };
  // A record of levels 1-4: its code, position and flags make a child of the
  // next level, with a placeholder when the flags from level - 1 say so.
  auto take = [&]<class Rec, std::size_t N, std::size_t M>(int (CSearchFacility::*get)(int, Rec*) const, int i,
                                                            char (tagSADDRESSNODE::*code)[N], char (Rec::*recCode)[M]) {
    // The member pointers let one body serve four record types that differ only in their getter
    // and in the field holding their code. False means the client has no record at this index, and
    // the loop stops.
    Rec r{};
    if (!(client.*get)(i, &r)) return false;
    tagSADDRESSNODE n = base(level + 1);
    SetCode(n.*code, N, r.*recCode);
    fill(n, r.longitude, r.latitude, r.levelFlags);
    // The range matches OnSelChanging: below a level 2 parent the child has level 3, and both 2 -
    // 1 and 3 - 2 give character 1.
    add(n, r.name, level - 1);
    return true;
  };
  for (int i = 0; i < count; ++i) {
    if (level == 1) {
      if (!take(&CSearchFacility::GetUnderAddrData1, i, &tagSADDRESSNODE::cityCode, &tagSUNDERADDRESS1::cityCode)) break;
    } else if (level == 2) {
      if (!take(&CSearchFacility::GetUnderAddrData2, i, &tagSADDRESSNODE::districtCode,
                &tagSUNDERADDRESS2::districtCode))
        break;
    } else if (level == 3) {
      if (!take(&CSearchFacility::GetUnderAddrData3, i, &tagSADDRESSNODE::subDistrictCode,
                &tagSUNDERADDRESS3::subDistrictCode))
        break;
    } else if (level == 4) {
      if (!take(&CSearchFacility::GetUnderAddrData4, i, &tagSADDRESSNODE::blockCode, &tagSUNDERADDRESS4::blockCode))
        break;
    } else if (level == 5) {
      tagSUNDERADDRESS5 r{};
      if (!client.GetUnderAddrData5(i, &r)) break;
      tagSADDRESSNODE n = base(6);
      SetCode(n.parcelCode, sizeof n.parcelCode, r.parcelCode);
      fill(n, r.longitude, r.latitude, r.levelFlags);
      // The parcel's placeholder: the flag for branch numbers (character 4).
      const HTREEITEM child = CAddressTree::InsertNodeItem(&tree, r.name, model_.AddNode(n), item);
      if (n.childFlags[4] == '1') CAddressTree::InsertNodeItem(&tree, kAddressPlaceholder, nullptr, child);
      ++added;
    } else if (level == 6) {
      tagSUNDERADDRESS6 r{};
      if (!client.GetUnderAddrData5(i, &r)) break;
      tagSADDRESSNODE n = base(7);
      SetCode(n.branchCode, sizeof n.branchCode, r.branchCode);
      fill(n, r.longitude, r.latitude, nullptr);
      // Branch numbers are the last level, so -1 asks for no placeholder.
      add(n, r.name, -1);
    }
  }
  // Done if children were added; a "なし" row exists only for parents of levels 2 to 6, which are
  // also the bounds that keep the table indexes below between 0 and 4.
  if (added != 0 || level < 2 || level > 6) return;
  // The server has no child: one "なし" child with the parent's codes.
  const char* const noneText[] = {"大字なし"_sj, "字／丁目なし"_sj, "街区なし"_sj, "地番なし"_sj, "枝番なし"_sj};
  tagSADDRESSNODE n = parent;
  n.level = level + 1;
  // The row stands for a missing level and has no place of its own; ShowNode recognises this by
  // the zeros.
  n.longitude = n.latitude = 0;
  char* codes[] = {n.districtCode, n.subDistrictCode, n.blockCode, n.parcelCode, n.branchCode};
  const std::size_t sizes[] = {sizeof n.districtCode, sizeof n.subDistrictCode, sizeof n.blockCode,
                               sizeof n.parcelCode, sizeof n.branchCode};
  // Index level - 2 picks the code the child would have had: level 2 sets districtCode to "000",
  // level 4 sets blockCode to "00000". The pointers lead into the local copy, so this must happen
  // before AddNode.
  SetCode(codes[level - 2], sizes[level - 2], level <= 3 ? "000" : "00000");
  const HTREEITEM child = CAddressTree::InsertNodeItem(&tree, noneText[level - 2], model_.AddNode(n), item);
  const int from = level - 1;  // the flags the child would use
  // Here the parent's flags are kept on purpose of the test: a level can be absent while deeper
  // ones exist, and the row then has to stay expandable.
  if (level < 5 && FlagsFrom(n, from)) CAddressTree::InsertNodeItem(&tree, kAddressPlaceholder, nullptr, child);
}

// The node must not be null; callers check that. A zero in either coordinate counts as no
// position, and messageWithoutPosition decides whether the user hears of it: the button says so, a
// double-click in the list tree stays silent.
void CAddressSearchPage::ShowNode(const tagSADDRESSNODE* node, HTREEITEM item, bool messageWithoutPosition) {
  if (node->longitude == 0 || node->latitude == 0) {
    if (messageWithoutPosition)
      palette_.Host().ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kOkOnly);
    return;
  }
  CSearchPaletteHost& host = palette_.Host();
  host.UpdateMap(node->longitude, node->latitude, host.GetMapScale(), 0);
  const std::string text = BuildAddressText(item);
  palette_.History().Add(1, text.c_str(), node->longitude, node->latitude);
  CopyResultLine(text.c_str(), node->longitude, node->latitude);
  view_.focus = 0;
  host.FocusMainWindow();
}

void CAddressSearchPage::OnShowOnMap() {
  const SyncOnExit sync{this};
  TreeView& tree = ActiveTree();
  const HTREEITEM item = tree.GetSelectedItem();
  const tagSADDRESSNODE* node = CAddressTree::NodeOf(&tree, item);
  // Country and prefecture rows are too coarse to show, so the list starts at level 2. Both tests
  // also make sure that ShowNode gets a node.
  if (mode_ == 1 && (node == nullptr || node->level < 2)) return;
  if (mode_ == 0 && (tree.GetCount() == 0 || node == nullptr)) return;
  ShowNode(node, item, true);
}

void CAddressSearchPage::OnClear() {
  const SyncOnExit sync{this};
  AbandonOutside();
  ClearTree();
  ResetSearch(0);
  // Possible because ResetSearch has just bound the model to the list tree again.
  if (mode_ == 1) listTree_.SelectItem(listTree_.GetRootItem());
  view_.captionShown = false;
  view_.countText.clear();
  view_.countShown = false;
  // Set after the root is selected, because a selection change can run OnSelChanged, which sets
  // both buttons itself.
  view_.clearEnabled = view_.showEnabled = false;
  palette_.EnablePrefecture(true);
  busy_ = 0;
  palette_.Client().StopSearch();
  Pause100();
  StopTimer();
  if (mode_ == 1) palette_.EnablePrefecture(false);
}

// Puts the address together from the item up to the root. With "本町" at level 4 and "3", "1", "2"
// at levels 5 to 7, the text grows from "2" to "1-2", "3-1-2" and "本町3-1-2": parts above level 4
// are followed by a hyphen, the others are joined directly.
std::string CAddressSearchPage::BuildAddressText(HTREEITEM item) const {
  const TreeView& tree = mode_ == 0 ? resultTree_ : listTree_;
  auto isNone = [](const std::string& t) {
    return t == "大字なし"_sjv || t == "街区なし"_sjv || t == "字／丁目なし"_sjv;
  };
  std::string text = tree.GetItemText(item);
  if (isNone(text)) text.clear();
  for (HTREEITEM it = tree.GetParentItem(item); it != 0; it = tree.GetParentItem(it)) {
    const tagSADDRESSNODE* node = CAddressTree::NodeOf(&tree, it);
    // An ancestor without a node makes the whole text empty rather than giving part of an address.
    if (node == nullptr) return {};
    // The level 0 root is a heading, not part of the address.
    if (node->level == 0) break;
    const std::string part = tree.GetItemText(it);
    if (isNone(part)) continue;
    text = node->level > 4 ? part + "-" + text : part + text;
  }
  return text;
}

void CAddressSearchPage::CopyResultLine(const char* name, long lon, long lat) {
  // Copying is optional: nothing happens unless the bit is set in the user's settings.
  if (name == nullptr || (palette_.Settings().Registry().Values().settingFlag & kClipboardBit) == 0) return;
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 1, lonText);
  CSearchPalette::FormatDms(lat, 1, latText);
  // One comma-separated line: two fixed fields, the name, then longitude before latitude, both in
  // quotes.
  std::string line = std::string("QUELMA,") + "住所"_sj + "," + name + ",\"" + lonText + "\",\"" + latText + "\"";
  palette_.Host().CopyToClipboard(line);
}

// Starts an address search for an outside command: 0 means the request is under way, -1 that the
// text was null or blank or the request was not accepted. The result comes through
// OnAddressStringReply. token_ is shared with the page's own searches, so a later one replaces
// this request.
int CAddressSearchPage::SearchOutside(const char* text) {
  if (text == nullptr) return -1;
  std::string trimmed(text);
  const auto first = trimmed.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return -1;
  trimmed = trimmed.substr(first, trimmed.find_last_not_of(" \t\r\n") - first + 1);
  if (palette_.Client().SearchFreeAddrStr(1, 1, trimmed) != 1) return -1;
  token_ = palette_.Client().GetRequestToken();
  // Set only once the request has been accepted, so AbandonOutside does not end a command that
  // never got this far.
  outsideAsked_ = true;
  return 0;
}

void CAddressSearchPage::OnAddressStringReply() {
  const SyncOnExit sync{this};
  if (!TakeAnswer()) return;
  // The answer is here, so a later AbandonOutside has nothing to end; from this point this method
  // ends the command itself.
  outsideAsked_ = false;
  busy_ = 0;
  StopTimer();
  if (IsVisible()) palette_.EnablePrefecture(true);
  CSearchPaletteHost& host = palette_.Host();
  CSearchFacility& client = palette_.Client();
  // Read once at the start, as the command may be ended further down. Message boxes appear only
  // when an outside command is running.
  const bool outside = host.IsOutsideCommandRunning();
  const std::string error = CSearchPalette::GetResultCodeMessage(client.GetResultCode());
  if (!error.empty()) {
    if (outside) host.ShowMessageBox(error, kOkOnly);
    plat::PostMessage(palette_.Handle(), VornNetForPC_SearchError, 0, 0);
    // A failed command must not keep refusing every later outside command.
    palette_.ClearStationFollowUp();
    host.EndOutsideCommand();
    return;
  }
  client.SetLineFailureReport(1);
  // The page's trees stay as they are: the answer only moves the map.
  tagSADDRESSSTR rec{};
  if (client.GetAddressStrData(0, &rec) == 0) {
    if (outside) host.ShowMessageBox("該当する住所がありませんでした。"_sj, kOkOnly);
  } else if (outside) {
    // Record 0 has been read already, so the search for the first one with both coordinates goes
    // on from 1. It can also end by running out of records, which is why the position is tested
    // again below.
    for (int i = 1; rec.longitude == 0 || rec.latitude == 0; ++i)
      if (client.GetAddressStrData(i, &rec) == 0) break;
    if (rec.longitude != 0 && rec.latitude != 0 && searchpage::ShowOutsideResult(palette_, rec.longitude, rec.latitude)) {
      char text[sizeof rec.address + 96];
      std::snprintf(text, sizeof text, "マッチングした住所は【%s】です。\r\n地図を移動します。"_sj, rec.address);
      host.ShowMessageBox(text, kOkOnly);
    }
  }
  // A pending station step continues the same command, so it is not ended here. The mark is
  // cleared before the step starts, or it could be taken up a second time.
  if (outside && palette_.StationFollowUp() != 0) {
    palette_.ClearStationFollowUp();
    palette_.ExecSearchCommand(5, 5, nullptr);
  } else {
    host.EndOutsideCommand();
  }
}

// The fit: the trees fill the page between the entry row and the
// captions, the bottom row stands 10 pixels above the bottom.
void CAddressSearchPage::OnSize(UINT, int cx, int cy) {
  // Size messages can arrive before the controls exist.
  if (search_.Handle() == 0) return;
  // Laid out from the bottom up: a height of 400 puts the button row at 368, the captions at 346
  // and the trees' lower edge at 342.
  const int rowTop = cy - 10 - 22;
  const int captionTop = rowTop - 22;
  nameRadio_.Move(RECT{6, 6, 66, 22});
  listRadio_.Move(RECT{70, 6, 190, 22});
  keywordCombo_.Move(RECT{6, 28, cx - 66, 28 + RectHeight(keywordCombo_.GetClientRect())});
  search_.Move(RECT{cx - 60, 27, cx - 6, 49});
  // On a very low page the bottom edge is held at 55, which leaves the trees one pixel high
  // instead of a reversed rectangle.
  const RECT treeRect{6, 54, cx - 6, captionTop - 4 > 55 ? captionTop - 4 : 55};
  resultTree_.Move(treeRect);
  listTree_.Move(treeRect);
  caption_.Move(RECT{6, captionTop, 86, captionTop + 16});
  count_.Move(RECT{88, captionTop, cx - 6, captionTop + 16});
  prev_.Move(RECT{5, rowTop, 71, rowTop + 22});
  next_.Move(RECT{73, rowTop, 139, rowTop + 22});
  show_.Move(RECT{cx - 5 - 66, rowTop, cx - 5, rowTop + 22});
  // Placed leftwards from the show button: at width 300 that one spans 229 to 295, and this one
  // 169 to 227 with a gap of 2.
  clear_.Move(RECT{cx - 5 - 66 - 2 - 58, rowTop, cx - 5 - 66 - 2, rowTop + 22});
  Invalidate(true);
}

void CAddressSearchPage::OnPaint(plat::PaintContext& pc) {
  DrawPageFrame(pc.dc, pc.rcPaint.left, pc.rcPaint.top, pc.rcPaint.right, pc.rcPaint.bottom);
}

bool CAddressSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kKeywordCombo) {
    if (code == CBN_EDITCHANGE) SetKeyword(keywordCombo_.GetWindowText());
    // At this notification the edit part does not show the new choice yet, so the text is taken
    // from the list entry.
    if (code == CBN_SELCHANGE) SetKeyword(keywordCombo_.GetLBText(keywordCombo_.GetCurSel()));
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kSearchButton: OnSearchButton(); return true;
    case kPrevButton: OnPrevPage(); return true;
    case kNextButton: OnNextPage(); return true;
    case kClearButton: OnClear(); return true;
    case kShowButton: OnShowOnMap(); return true;
    default: return false;
  }
}

bool CAddressSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    const bool inKeyword = msg.hwnd == keywordCombo_.Handle();
    const bool inTree = msg.hwnd == resultTree_.Handle() || msg.hwnd == listTree_.Handle();
    if (inKeyword) {
      const bool arrow = msg.wParam == VK_UP || msg.wParam == VK_DOWN;
      if (keywordCombo_.GetDroppedState()) {
        // Any key but the arrows and Return closes the open list. The message still goes on to the
        // base class, so the typed character is not lost. Return with the list open is left to the
        // combo box and does not start a search.
        if (!arrow && msg.wParam != VK_RETURN) keywordCombo_.ShowDropDown(false);
      } else if (arrow) {
        keywordCombo_.ShowDropDown(true);
        return true;
      } else if (msg.wParam == VK_RETURN) {
        OnSearchButton();
        return true;
      }
    }
    if (inTree && msg.wParam == VK_RETURN) {
      OnShowOnMap();
      return true;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

LRESULT CAddressSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_SelChangeCheckBtn) {
    // A user's change of the radio buttons (the page's own setting of them
    // follows its mode and changes nothing).
    const int mode = nameRadio_.GetCheckState() == 1 ? 0 : listRadio_.GetCheckState() == 1 ? 1 : -1;
    if (mode >= 0 && mode != mode_) SetMode(mode);
    return 0;
  }
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only the two trees are handled here. The check also has to precede the cast to NMTREEVIEW
    // below, since notifications of other controls may carry a different structure.
    if (hdr->idFrom != static_cast<UINT_PTR>(kAddressListTreeId) &&
        hdr->idFrom != static_cast<UINT_PTR>(kAddressResultTreeId))
      return CSkinDlg::WindowProc(msg, wParam, lParam);
    TreeView* tree = hdr->idFrom == static_cast<UINT_PTR>(kAddressListTreeId) ? &listTree_ : &resultTree_;
    if (hdr->code == NM_DBLCLK) {
      // The result tree shows the selected address as 地図表示 does; the
      // list tree only a node with a position.
      if (tree == &resultTree_) {
        OnShowOnMap();
      } else if (const tagSADDRESSNODE* node = CAddressTree::NodeOf(tree, tree->GetSelectedItem());
                 node != nullptr && node->level >= 2 && node->longitude != 0 && node->latitude != 0) {
        ShowNode(node, tree->GetSelectedItem(), false);
      }
      return 0;
    }
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
    if (nm->hdr.code == TVN_ITEMEXPANDING) {
      // Collapsing is always allowed; only opening may need children from the server.
      if ((nm->action & TVE_EXPAND) == 0) return 0;
      // For this notification a nonzero result keeps the item from opening, so true is turned into
      // 0.
      return OnItemExpanding(tree, nm->itemNew.hItem) ? 0 : 1;
    }
    if (nm->hdr.code == TVN_SELCHANGING) {
      OnSelChanging(tree, nm->itemOld.hItem);
      return 0;
    }
    if (nm->hdr.code == TVN_SELCHANGED) {
      OnSelChanged(tree);
      return 0;
    }
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
