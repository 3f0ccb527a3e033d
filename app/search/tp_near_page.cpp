/*
 * Searches phone-directory listings around the map centre, one request for each business kind
 * ticked in the kind tree, and shows the answers as branches of a result tree with coloured icons
 * on the map. A kind is known by its leaf index in tree order; the request key is that index plus
 * one, and OnNearReply turns it back into the leaf. Handlers record their outcome in view_, tree_
 * and branches_, and Sync then carries it to the controls. checked_ holds the ticked kinds, and it
 * decides whether a reply is still wanted. The kind records belong to the name page and are looked
 * up there.
 */
#include "app/search/tp_near_page.h"

#include <algorithm>

#include "app/common/registered_messages.h"
#include "app/search/near_facility_page.h"
#include "app/search/search_palette.h"
#include "app/search/tp_name_page.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace searchpage;

namespace {

constexpr int kTpNearHistoryKind = 6;
constexpr int kTpNearSearchKind = 6;
// Markers run from 1 to this number and then start again. They also serve as state image indexes
// in the result tree, which have four bits, so the number must not exceed 15.
constexpr int kColours = 12;

}  // namespace

CDodeZezeNearSearchPage::CDodeZezeNearSearchPage(CSearchPalette& palette)
    : CSkinDlg(kTPNearPageTemplate, palette.Handle()), palette_(palette) {
  colorScheme = 2;
  using namespace tpnear_ids;
  BindControl(kMethodCaption, &methodCaption_);
  BindControl(kMethodCombo, &methodCombo_);
  BindControl(kValueCombo, &valueCombo_);
  BindControl(kCountUnit, &countUnit_);
  BindControl(kMetreUnit, &metreUnit_);
  BindControl(kKindTree, &kindView_);
  BindControl(kSplitter, &splitter_);
  BindControl(kResultTree, &resultView_);
  BindControl(kCaption, &caption_);
  BindControl(kCountText, &count_);
  BindControl(kResearchButton, &research_);
  BindControl(kClearButton, &clear_);
  BindControl(kShowButton, &show_);
  view_.caption = "検索結果："_sj;
  view_.researchText = "再検索"_sj;
  view_.values = NearValues(0);
  // The fifth value is the default, here and in SetMethod, so NearValues must give at least five
  // entries for either method.
  view_.value = view_.values[4];
  view_.unit = "件"_sj;
}

CDodeZezeNearSearchPage::~CDodeZezeNearSearchPage() {
  StopTimer();
  FreeIconBlock(iconBlock_);  // without the map control: it goes first
  Destroy();
}

bool CDodeZezeNearSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  // Comes after the window is created, because the Sync at its end does nothing while the controls
  // don't exist.
  RebuildKindTree();
  return true;
}

bool CDodeZezeNearSearchPage::OnInitDialog() {
  combos_.Fill();
  kindView_.SetStateImages(CheckBoxStrip(), 16);
  kindView_.onToggle = [this](HTREEITEM item, bool) {
    // LeafOf gives a negative number for an item that is no leaf; such a click starts no search,
    // but the view is still synchronised.
    const int leaf = kindShow_.LeafOf(item);
    if (leaf >= 0) ToggleKind(leaf);
    Sync();
  };
  resultView_.SetStateImages(GroupBallStrip(), 16);
  resultView_.onFocus = [this] {
    // After a double-click on a listing the focus goes on to the main window.
    if (TakeFocusBack()) palette_.Host().FocusMainWindow();
  };
  view_.researchEnabled = view_.clearEnabled = view_.showEnabled = false;
  view_.captionShown = view_.countShown = false;
  // The bar keeps the top third of its place; dragged, it shares the height anew.
  layout_.Init();
  Sync();
  return false;
}

// Only listings are recorded in resultItems_, so a branch item, or no selection at all, gives {-1,
// -1}, which OnShowOnMap and OnResultDoubleClick both turn away.
std::pair<int, int> CDodeZezeNearSearchPage::ResultOf(HTREEITEM item) const {
  for (const auto& [handle, result] : resultItems_)
    if (handle == item) return result;
  return {-1, -1};
}

// Flattens the branches into a list of strings and compares it with what was shown last. The tree
// is rebuilt only on a difference, so the frequent calls from Sync don't lose the user's selection
// or scroll position.
void CDodeZezeNearSearchPage::ShowResults() {
  std::vector<std::string> want;
  for (const Branch& b : branches_) {
    // The marker is part of the compared text, so a branch whose colour alone has changed is
    // redrawn too.
    want.push_back(b.text + "\t" + std::to_string(b.marker));
    for (const Result& r : b.results) want.push_back(r.line);
    want.emplace_back();  // the end of a branch
  }
  if (want == resultShown_) return;
  resultView_.DeleteAllItems();
  resultItems_.clear();
  HTREEITEM first = 0, chosen = 0;
  for (std::size_t n = 0; n < branches_.size(); ++n) {
    const Branch& branch = branches_[n];
    const HTREEITEM item = resultView_.InsertItem(branch.text, TVI_ROOT);
    // The branch's ball has the colour of its icons on the map.
    resultView_.SetItemState(item, static_cast<UINT>(branch.marker) << 12, TVIS_STATEIMAGEMASK);
    for (std::size_t i = 0; i < branch.results.size(); ++i) {
      const HTREEITEM child = resultView_.InsertItem(branch.results[i].line, item);
      if (first == 0) first = child;
      // Chosen is the first listing of the branch that OnNearReply has just added; selectedBranch
      // is -1 at other times and matches nothing.
      if (i == 0 && static_cast<int>(n) == view_.selectedBranch) chosen = child;
      resultItems_.push_back({child, {static_cast<int>(n), static_cast<int>(i)}});
    }
    resultView_.Expand(item, TVE_EXPAND);
  }
  // The new branch's first listing, else the first listing of all.
  if (chosen != 0 || first != 0) resultView_.SelectItem(chosen != 0 ? chosen : first);
  resultShown_ = std::move(want);
}

// Carries the whole view state to the controls. It returns at once before the controls exist, and
// also when a control's notification leads back here during an update.
void CDodeZezeNearSearchPage::Sync() {
  if (syncing_ || research_.Handle() == 0) return;
  syncing_ = true;
  combos_.Show(method_, view_.values, view_.value, view_.combosEnabled);
  kindShow_.Show(kindView_, tree_);
  ShowResults();
  // The wish to select a new branch holds for one showing; kept, it would move the selection again
  // at the next rebuild.
  view_.selectedBranch = -1;
  ShowText(caption_, view_.caption);
  caption_.Show(view_.captionShown);
  ShowText(count_, view_.countText);
  count_.Show(view_.countShown);
  ShowText(research_, view_.researchText);
  research_.Enable(view_.researchEnabled);
  clear_.Enable(view_.clearEnabled);
  show_.Enable(view_.showEnabled);
  // Last, when the result tree has been filled and the buttons enabled, so that the focus goes to
  // a control in its final state.
  TakeFocusRequest(*this, view_.focus);
  syncing_ = false;
}

void CDodeZezeNearSearchPage::FocusMainInput() {
  view_.focus = tpnear_ids::kKindTree;
  Sync();
}

void CDodeZezeNearSearchPage::ShowSelected() {
  const auto [branch, index] = ResultOf(resultView_.GetSelectedItem());
  OnShowOnMap(branch, index);
}

LRESULT CDodeZezeNearSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Handled before the base class and ended here with its own Sync, as the one below runs only
    // for commands and timer ticks.
    if (hdr->idFrom == static_cast<UINT_PTR>(tpnear_ids::kResultTree) && hdr->code == NM_DBLCLK) {
      const auto [branch, index] = ResultOf(resultView_.GetSelectedItem());
      OnResultDoubleClick(branch, index);
      Sync();
      return 0;
    }
  }
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  // The base class has run the handlers by now, so OnCommand and OnTimer need only change the
  // state and leave the showing to this line.
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CDodeZezeNearSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace tpnear_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kMethodCombo || id == kValueCombo) {
    // While Sync sets the combos, their notifications come from the page itself and must not be
    // taken for the user's input.
    if (!syncing_) combos_.Notify(*this, id == kMethodCombo, code);
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kResearchButton: OnResearch(); return true;
    case kClearButton: OnClear(); return true;
    case kShowButton: ShowSelected(); return true;
    default: return false;
  }
}

bool CDodeZezeNearSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  // The Return key in the result tree acts like the show button; it is caught here, before the
  // dialog's own key handling.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == resultView_.Handle()) {
    ShowSelected();
    Sync();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CDodeZezeNearSearchPage::OnSize(UINT, int cx, int cy) {
  if (cx == 0 || cy == 0 || research_.Handle() == 0) return;
  // The button row is placed first at the bottom; its upper edge is the height left for the trees
  // and the bar.
  const int top = PlaceButtonRow(*this, {&research_, &clear_, &show_}, cy);
  layout_.Resize(cx, top);
}

void CDodeZezeNearSearchPage::StopTimer() { progress_.Stop(*this); }

void CDodeZezeNearSearchPage::OnTimer(UINT_PTR id) {
  if (progress_.Tick(id, view_.caption)) Invalidate(false);
}

void CDodeZezeNearSearchPage::RebuildKindTree() {
  CDodeZezeSearchPage* name = palette_.TPNamePage();
  if (name == nullptr) return;
  std::vector<dodezeze::KindNode> more = dodezeze::BuildKindTree(name->AllKinds());
  tree_.insert(tree_.end(), more.begin(), more.end());
  Sync();
}

// Goes from leaf to record in two steps: the leaf's data is an index into the name page's complete
// kind list. Both indexes are checked, and null is returned when either is out of range. The
// pointer leads into that page's vector, so it must not be kept beyond a change of the list.
const tagSTPDATA* CDodeZezeNearSearchPage::RecordOf(int leaf) const {
  const CDodeZezeSearchPage* name = palette_.TPNamePage();
  const std::vector<const dodezeze::KindNode*> leaves = dodezeze::Leaves(tree_);
  if (name == nullptr || leaf < 0 || static_cast<std::size_t>(leaf) >= leaves.size()) return nullptr;
  const int record = leaves[static_cast<std::size_t>(leaf)]->data;
  if (record < 0 || static_cast<std::size_t>(record) >= name->AllKinds().size()) return nullptr;
  return &name->AllKinds()[static_cast<std::size_t>(record)];
}

void CDodeZezeNearSearchPage::WithdrawIcons() {
  if (iconBlock_ == 0) return;
  // The palette is told to drop the icons before the block is freed, so that the map isn't left
  // with a freed handle.
  SendIconBlock(palette_, 0);
  FreeIconBlock(iconBlock_);
}

// Replaces the icons as a whole: the old block is withdrawn, then one block is built from the
// listings of all branches. With no listings left, the withdrawal alone remains.
void CDodeZezeNearSearchPage::SendIcons() {
  WithdrawIcons();
  std::vector<IconRecord> records;
  for (const Branch& b : branches_)
    for (const Result& r : b.results)
      records.push_back(IconRecord{r.lon, r.lat, b.marker, 0,
                                   r.name + "\t" + r.address + "\t" + r.phone + "\t" + r.postalCode + "\t"});
  if (records.empty()) return;
  iconBlock_ = BuildIconBlock(centreLon_, centreLat_, records);
  if (iconBlock_ != 0) SendIconBlock(palette_, iconBlock_);
}

// With keepInput 0 the ticks, the opened branches and the lists of kinds are reset as well. Either
// way the results in branches_ stay, because EndBusy is called with 0.
void CDodeZezeNearSearchPage::ResetSearch(int keepInput) {
  if (keepInput == 0) {
    for (dodezeze::KindNode* leaf : dodezeze::Leaves(tree_)) leaf->checked = false;
    for (dodezeze::KindNode& large : tree_) {
      large.expanded = false;
      for (dodezeze::KindNode& middle : large.children) middle.expanded = false;
    }
    checked_.clear();
    ticking_.clear();
    view_.combosEnabled = true;
  }
  EndBusy(0);
}

// With full 1 the results, kind lists and icons go too. The ticks in tree_ are not touched here,
// so a caller that wants them gone must clear them itself, as SetMethod does.
void CDodeZezeNearSearchPage::EndBusy(int full) {
  if (full == 1) {
    checked_.clear();
    ticking_.clear();
    branches_.clear();
    total_ = 0;
    view_.researchEnabled = view_.clearEnabled = view_.showEnabled = false;
    WithdrawIcons();
  }
  busy_ = 0;
  view_.caption.clear();
  view_.countText.clear();
}

void CDodeZezeNearSearchPage::OnStopAll() {
  busy_ = 0;
  view_.combosEnabled = true;
  // The caption stays only if there are results for it to head.
  view_.captionShown = total_ > 0;
}

void CDodeZezeNearSearchPage::OnSearchFailed() {
  const std::vector<dodezeze::KindNode*> leaves = dodezeze::Leaves(tree_);
  RestoreAfterFailedSearch(view_, ticking_, checked_, total_, [&leaves](int leaf) {
    // The leaf number comes from the stored lists, so it is checked against the present tree
    // before the tick is removed.
    if (leaf >= 0 && static_cast<std::size_t>(leaf) < leaves.size()) leaves[static_cast<std::size_t>(leaf)]->checked = false;
  });
  StopTimer();
  busy_ = 0;
}

void CDodeZezeNearSearchPage::SetMethod(int method) {
  if (method != 0 && method != 1) return;
  palette_.Client().StopSearch();
  StopTimer();
  method_ = method;
  // The results are dropped below, so the colours begin again with marker 1.
  branchCounter_ = 0;
  view_.values = NearValues(method);
  view_.value = view_.values[4];
  view_.unit = method == 0 ? "件"_sj : "ｍ"_sj;
  for (dodezeze::KindNode* leaf : dodezeze::Leaves(tree_)) leaf->checked = false;
  EndBusy(1);
}

// Unticking a kind removes its results; ticking one starts a search for it alone and leaves the
// other kinds' results in place.
void CDodeZezeNearSearchPage::ToggleKind(int leaf) {
  const std::vector<dodezeze::KindNode*> leaves = dodezeze::Leaves(tree_);
  if (leaf < 0 || static_cast<std::size_t>(leaf) >= leaves.size()) return;
  palette_.Client().ClearResult();
  dodezeze::KindNode& node = *leaves[static_cast<std::size_t>(leaf)];
  if (node.checked) {
    node.checked = false;
    RemoveKindResults(leaf);
    if (checked_.empty()) {
      view_.combosEnabled = true;
      view_.captionShown = view_.countShown = false;
    } else if (total_ > 0) {
      view_.countText = CountText(total_);
    }
    return;
  }
  // Checked before the tick is set: with an unusable value the kind stays unticked and no request
  // goes out.
  if (!CheckNearValue(palette_, method_, view_.value, nullptr)) return;
  node.checked = true;
  view_.captionShown = true;
  view_.countShown = !checked_.empty();
  // Must be entered before the search starts, because OnNearReply drops the listings of a kind
  // that isn't in checked_.
  checked_.push_back(leaf);
  ticking_.push_back(leaf);
  StartNearSearch(leaf);
}

void CDodeZezeNearSearchPage::StartNearSearch(int leaf) {
  const tagSTPDATA* record = RecordOf(leaf);
  if (record == nullptr) return;
  CSearchPaletteHost& host = palette_.Host();
  view_.combosEnabled = false;
  view_.captionShown = view_.countShown = true;
  // The centre is taken anew at each start and kept, as the icon block and OnShowOnMap use it
  // later, when the map may have moved.
  centreLon_ = host.GetMapLongitude();
  centreLat_ = host.GetMapLatitude();
  if (branches_.empty()) total_ = 0;
  const int value = ClampNearValue(method_, view_.value);
  // Method 0 limits by number and method 1 by metres; the unused limit is 0. A value of 50 gives
  // distance 0 and count 50 under method 0, but distance 50 and count 0 under method 1.
  const long distance = method_ == 1 ? value : 0, count = method_ == 1 ? 0 : value;
  CSearchFacility& client = palette_.Client();
  client.ClearResult();
  progress_.Start(*this);
  tagSNEARSEARCHREQ block{};
  // Leaf 0 sends 1 and leaf 7 sends 8; OnNearReply subtracts the one again.
  block.requestId = static_cast<std::uint32_t>(leaf) + 1;  // never 0
  block.tp = *record;
  busy_ = 1;
  client.SearchTPNear(centreLon_, centreLat_, distance, count, block, 1);
  palette_.EndSearch(kTpNearSearchKind);
  view_.caption = "検索中"_sj;
  // Under method 0 the total of the kinds already found stays readable while a further kind is
  // searched.
  if (checked_.empty() || method_ == 1) view_.countText.clear();
}

// Takes the answer for one kind. An error ends the handling early, before any list is changed;
// otherwise the kind's listings become a new branch, and the last answer in the queue ends the
// busy state.
void CDodeZezeNearSearchPage::OnNearReply(const tagSTPDATA* kind, std::uint32_t key) {
  CSearchFacility& client = palette_.Client();
  const std::string error = CSearchPalette::GetResultCodeMessage(client.GetResultCode());
  if (!error.empty()) {
    StopTimer();
    palette_.Host().ShowMessageBox(error, kMbOk);
    plat::PostMessage(palette_.Handle(), VornNetForPC_SearchError, 0, 0);
    view_.researchText = "再検索"_sj;
    return;
  }
  client.SetLineFailureReport(1);
  const int leaf = static_cast<int>(key) - 1;
  ticking_.erase(std::remove(ticking_.begin(), ticking_.end(), leaf), ticking_.end());
  const int n = client.GetCount();
  // Only for a kind still ticked (a cancelled kind never gets a branch).
  const bool wanted = key != 0 && std::find(checked_.begin(), checked_.end(), leaf) != checked_.end();
  if (n > 0 && wanted) {
    Branch branch;
    branch.key = static_cast<int>(key);
    ++branchCounter_;
    // The first branch gets marker 1, the twelfth 12, and the thirteenth (13 - 1) % 12 + 1 = 1
    // again. The counter doesn't go down when a branch is removed, so a new branch doesn't simply
    // take the last one's colour.
    branch.marker = (branchCounter_ - 1) % kColours + 1;
    const tagSTPDATA* record = kind != nullptr ? kind : RecordOf(leaf);
    branch.text = record != nullptr ? record->smallName : "";
    for (int i = 0; i < n; ++i) {
      tagSTPNEARDATA r{};
      // Stops at the first record that can't be read; total_ therefore counts the listings really
      // stored, not n.
      if (client.GetTPNearData(i, &r) == 0) break;
      Result result{r.longitude, r.latitude, r.name, r.address, r.phone, r.postalCode, {}};
      result.line = result.phone.empty() ? result.name + "  " + result.address
                                         : result.name + "  ℡"_sj + result.phone + "   " + result.address;
      branch.results.push_back(std::move(result));
    }
    total_ += static_cast<int>(branch.results.size());
    branches_.push_back(std::move(branch));
    SendIcons();
    // The new branch's first listing is selected and the result tree takes the focus.
    view_.selectedBranch = static_cast<int>(branches_.size()) - 1;
    view_.focus = tpnear_ids::kResultTree;
    view_.researchEnabled = view_.clearEnabled = view_.showEnabled = true;
  } else if (!checked_.empty()) {
    // A kind without listings gets no branch, but the search can still be repeated or cleared.
    view_.researchEnabled = view_.clearEnabled = true;
  }
  view_.countText = CountText(total_);
  // Several kinds may be waiting at once, so the timer and the busy state end only when no request
  // is left.
  if (client.GetNearQueueCount() == 0) {
    StopTimer();
    busy_ = 0;
    view_.caption = "検索結果："_sj;
    view_.combosEnabled = true;
    view_.researchText = "再検索"_sj;
  }
}

void CDodeZezeNearSearchPage::RemoveKindResults(int leaf) {
  const int key = leaf + 1;
  const auto branch = std::find_if(branches_.begin(), branches_.end(), [&](const Branch& b) { return b.key == key; });
  if (branch != branches_.end()) {
    total_ -= static_cast<int>(branch->results.size());
    branches_.erase(branch);
    view_.countText = CountText(std::max(total_, 0));
    if (total_ <= 0) {
      total_ = 0;
      view_.captionShown = view_.countShown = false;
      view_.showEnabled = false;
    }
    CSearchPaletteHost& host = palette_.Host();
    // Position and scale are read before the icons are replaced and handed back unchanged, so the
    // map is redrawn where it stood.
    const long lon = host.GetMapLongitude(), lat = host.GetMapLatitude();
    const double scale = host.GetMapScale();
    SendIcons();
    host.UpdateMap(lon, lat, scale, -1.0);
  }
  // Also needed for a kind without a branch, whose request may still be waiting. The key is the
  // one StartNearSearch sent, leaf + 1.
  palette_.Client().CancelNearSearch(static_cast<std::uint32_t>(key));
  checked_.erase(std::remove(checked_.begin(), checked_.end(), leaf), checked_.end());
  ticking_.erase(std::remove(ticking_.begin(), ticking_.end(), leaf), ticking_.end());
  if (checked_.empty()) {
    view_.researchEnabled = view_.clearEnabled = false;
    busy_ = 0;
    StopTimer();
  } else {
    // As many branches as ticked kinds means that each has its answer: with three kinds ticked and
    // two answered, unticking the third leaves two of each and ends the search.
    if (total_ > 0 && branches_.size() == checked_.size()) {
      StopTimer();
      busy_ = 0;
      view_.caption = "検索結果："_sj;
    }
    if (total_ == 0) view_.clearEnabled = false;
  }
}

void CDodeZezeNearSearchPage::OnResearch() {
  palette_.Client().StopSearch();
  Sleep100();
  // The button's text is the state: OnResearch sets it to \"中止\" when it starts, and a click then
  // means cancel. The ticks and the results found so far are kept.
  if (view_.researchText == "中止"_sjv) {
    view_.combosEnabled = true;
    view_.captionShown = view_.countShown = false;
    view_.researchText = "再検索"_sj;
    busy_ = 0;
    StopTimer();
    return;
  }
  if (!CheckNearValue(palette_, method_, view_.value, nullptr)) return;
  branches_.clear();
  total_ = 0;
  WithdrawIcons();
  checked_.clear();
  ticking_.clear();
  const std::vector<dodezeze::KindNode*> leaves = dodezeze::Leaves(tree_);
  // The ticks in tree_ are the source here, since checked_ has just been emptied; the kinds are
  // thus searched in tree order, not in the order of ticking.
  for (std::size_t i = 0; i < leaves.size(); ++i)
    if (leaves[i]->checked) checked_.push_back(static_cast<int>(i));
  branchCounter_ = 0;
  view_.countShown = false;
  view_.clearEnabled = view_.showEnabled = false;
  view_.researchText = "中止"_sj;
  for (int leaf : checked_) StartNearSearch(leaf);
}

void CDodeZezeNearSearchPage::OnClear() {
  branches_.clear();
  total_ = 0;
  // Unticks and folds the kind tree and frees the combos; the results, icons, buttons and running
  // search are dealt with in the lines around it.
  ResetSearch(0);
  CSearchFacility& client = palette_.Client();
  client.ClearResult();
  view_.captionShown = view_.countShown = false;
  view_.researchEnabled = view_.clearEnabled = view_.showEnabled = false;
  checked_.clear();
  ticking_.clear();
  client.StopSearch();
  StopTimer();
  busy_ = 0;
  WithdrawIcons();
  branchCounter_ = 0;
  view_.researchText = "再検索"_sj;
}

void CDodeZezeNearSearchPage::OnShowOnMap(int branch, int index) {
  if (branch < 0 || static_cast<std::size_t>(branch) >= branches_.size()) return;
  const std::vector<Result>& results = branches_[static_cast<std::size_t>(branch)].results;
  if (index < 0 || static_cast<std::size_t>(index) >= results.size()) return;
  const Result& r = results[static_cast<std::size_t>(index)];
  CSearchPaletteHost& host = palette_.Host();
  // Also for a double-click: a listing without a position is neither shown
  // nor kept in the result history.
  if (r.lon == 0 || r.lat == 0) {
    host.ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kMbOk);
    return;
  }
  host.UpdateMap2(r.lon, r.lat, centreLon_, centreLat_);
  host.FocusMainWindow();
  // Withdraws a pending focus request, which the next Sync would otherwise use to take the focus
  // back from the main window.
  view_.focus = 0;
  palette_.History().AddFull(kTpNearHistoryKind, r.name.c_str(), r.phone.c_str(), r.postalCode.c_str(), r.address.c_str(),
                             r.lon, r.lat);
  CopyResultLine(r.name.c_str(), r.phone.c_str(), r.address.c_str(), r.lon, r.lat);
}

void CDodeZezeNearSearchPage::OnResultDoubleClick(int branch, int index) {
  if (branch < 0 || index < 0) return;  // a branch: it only opens or closes
  OnShowOnMap(branch, index);
  // Set after the listing is shown, for the moment when the tree gets the focus back from the
  // click; onFocus then passes it on to the main window.
  focusBack_ = true;
}

// Reading the flag clears it, so one double-click sends the focus away once and the tree can be
// entered normally afterwards.
bool CDodeZezeNearSearchPage::TakeFocusBack() {
  const bool back = focusBack_;
  focusBack_ = false;
  return back;
}

void CDodeZezeNearSearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                             long lat) {
  // A listing needs a name and an address to be copied; a missing phone number becomes empty text.
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "ﾀｳﾝﾍﾟｰｼﾞ最寄り"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}
