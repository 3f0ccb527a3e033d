/*
 * Searches for facilities around the map centre, one queued request per ticked genre, and shows
 * the answers as groups in a tree and as icons on the map. ToggleGenre, SearchGenre and OnResearch
 * lead to StartNearSearch, which sends the request with the tree item as its key; OnNearPoiReply
 * turns the answer into a Group, and SendIcons rebuilds the map's icon block from all groups.
 * Handlers change view_, groups_, checked_ and ticking_, and Sync() then brings the controls in
 * line. groups_ and total_ must change together, and a group has to go when its genre leaves
 * checked_.
 */
#include "app/search/near_facility_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "app/common/registered_messages.h"
#include "app/search/facility_search_page.h"
#include "app/search/search_page_util.h"
#include "app/search/search_palette.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;
using namespace searchpage;

namespace {

constexpr int kNearHistoryKind = 2;
constexpr int kDownloadedIcon = 20000;

}  // namespace

const plat::draw::Bitmap& GroupBallStrip() {
  // Built once, on the first call, and shared from then on. Ball 2 occupies x 34 to 46 of its cell
  // 32 to 48, which leaves a margin of two pixels on each side.
  static const plat::draw::Bitmap strip = [] {
    const COLORREF colours[13] = {RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 160, 0),   RGB(0, 255, 255), RGB(255, 255, 0),
                                  RGB(255, 0, 255), RGB(128, 0, 0),   RGB(0, 0, 128),   RGB(0, 100, 0),   RGB(0, 128, 128),
                                  RGB(128, 128, 0), RGB(128, 0, 128), RGB(255, 0, 0)};
    plat::draw::Bitmap bmp = plat::draw::Bitmap::CreateDibSection(13 * 16, 16);
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    dc->SelectBitmap(bmp);
    dc->FillRect(RECT{0, 0, 13 * 16, 16}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    for (int i = 0; i < 13; ++i) {
      dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, RGB(64, 64, 64)));
      dc->SelectBrush(plat::draw::Brush::Solid(colours[i]));
      dc->Ellipse(i * 16 + 2, 2, i * 16 + 14, 14);
    }
    dc->SelectBitmap(plat::draw::Bitmap());
    return bmp;
  }();
  return strip;
}

CNearPoiSearchPage::CNearPoiSearchPage(CSearchPalette& palette)
    : CSkinDlg(kNearPageTemplate, palette.Handle()), palette_(palette) {
  using namespace near_ids;
  BindControl(kMethodCaption, &methodCaption_);
  BindControl(kMethodCombo, &methodCombo_);
  BindControl(kValueCombo, &valueCombo_);
  BindControl(kCountUnit, &countUnit_);
  BindControl(kMetreUnit, &metreUnit_);
  BindControl(near_ids::kGenreTree, &genreView_);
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
  view_.value = "10";
  view_.unit = "件"_sj;
}

CNearPoiSearchPage::~CNearPoiSearchPage() {
  StopTimer();
  FreeIconBlock(iconBlock_);  // without the map control: it goes first
  Destroy();
}

bool CNearPoiSearchPage::Create(HWND, const RECT& rect) {
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

bool CNearPoiSearchPage::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(valueCombo_.Handle(), false);
  combos_.Fill();
  genreView_.SetStateImages(CheckBoxStrip(), 16);
  genreView_.onToggle = [this](HTREEITEM item, bool) {
    const int index = genreShow_.ItemOf(item);
    if (index >= 0) ToggleGenre(index);
    Sync();
  };
  // The bar keeps the top third of its place; dragged, it shares the height anew.
  layout_.Init();
  resultView_.SetStateImages(GroupBallStrip(), 16);
  view_.clearEnabled = view_.showEnabled = view_.researchEnabled = false;
  view_.captionShown = view_.countShown = false;
  UpdateGenreTree();
  return false;
}

// Headings never enter resultItems_, so they and an empty selection give {-1, -1}, which
// OnShowOnMap ignores.
std::pair<int, int> CNearPoiSearchPage::ResultOf(HTREEITEM item) const {
  for (const auto& [handle, result] : resultItems_)
    if (handle == item) return result;
  return {-1, -1};
}

// Rebuilding the tree loses its selection, so it is done only when the wanted lines differ from
// those shown or the item count does not fit. One group with three results makes five entries in
// want, its end mark included; the tree then holds four items, and 4 + 1 group = 5.
void CNearPoiSearchPage::ShowResults() {
  std::vector<std::string> want;
  for (const Group& g : groups_) {
    want.push_back(g.heading);
    for (const Result& r : g.results) want.push_back(r.line);
    want.emplace_back();  // the end of a group
  }
  if (want == resultShown_ && resultView_.GetCount() + static_cast<int>(groups_.size()) == static_cast<int>(want.size()))
    return;
  resultView_.DeleteAllItems();
  resultItems_.clear();
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const Group& group = groups_[g];
    // A genre with its own picture shows it (14 x 14, in the room its
    // text leaves) in place of the group's ball.
    const bool picture = group.iconId >= kDownloadedIcon;
    // The state image index sits in bits 12 to 15 of the item state, hence the shift: marker 3
    // gives 0x3000. Index 0 shows no ball.
    const HTREEITEM heading = resultView_.InsertIconItem(
        TVIF_TEXT | TVIF_STATE, group.heading.c_str(), 0, 0, picture ? 0 : static_cast<UINT>(group.marker) << 12,
        TVIS_STATEIMAGEMASK, nullptr, TVI_ROOT, TVI_LAST);
    if (picture) resultView_.SetItemIcon(heading, group.iconId, group.iconId, 14, 14);
    for (std::size_t i = 0; i < group.results.size(); ++i) {
      const HTREEITEM child = resultView_.InsertIconItem(TVIF_TEXT, group.results[i].line.c_str(), 0, 0, 0, 0, nullptr,
                                                         heading, TVI_LAST);
      resultItems_.push_back({child, {static_cast<int>(g), static_cast<int>(i)}});
    }
    resultView_.Expand(heading, TVE_EXPAND);
  }
  resultShown_ = std::move(want);
}

// Order matters: ShowResults builds the items that SelectGroupStart looks for, and the focus moves
// once the selection stands. syncing_ keeps notifications raised by filling the controls from
// being taken as input, and stops nested calls.
void CNearPoiSearchPage::Sync() {
  if (syncing_ || research_.Handle() == 0) return;
  syncing_ = true;
  combos_.Show(method_, view_.values, view_.value, view_.combosEnabled);
  genreShow_.Show(genreView_, tree_);
  ShowResults();
  ShowText(caption_, view_.caption);
  caption_.Show(view_.captionShown);
  ShowText(count_, view_.countText);
  count_.Show(view_.countShown);
  ShowText(research_, view_.researchText);
  research_.Enable(view_.researchEnabled);
  clear_.Enable(view_.clearEnabled);
  show_.Enable(view_.showEnabled);
  SelectGroupStart();
  TakeFocusRequest(*this, view_.focus);
  syncing_ = false;
}

void CNearPoiSearchPage::SelectGroupStart() {
  // The request is used up here, so a later Sync() leaves the user's own selection alone.
  const int group = std::exchange(view_.focusGroup, -1);
  if (group < 0) return;
  HTREEITEM heading = resultView_.GetChildItem(TVI_ROOT);
  // Top-level items stand in the order of groups_, so group 2 is two siblings after the first
  // heading.
  for (int g = 0; g < group && heading != 0; ++g) heading = resultView_.GetNextSiblingItem(heading);
  if (heading == 0) return;
  if (const HTREEITEM first = resultView_.GetChildItem(heading); first != 0) resultView_.SelectItem(first);
  resultView_.SelectSetFirstVisible(heading);
}

void CNearPoiSearchPage::FocusMainInput() {
  view_.focus = near_ids::kGenreTree;
  Sync();
}

void CNearPoiSearchPage::ShowSelected() {
  const auto [group, index] = ResultOf(resultView_.GetSelectedItem());
  OnShowOnMap(group, index);
}

LRESULT CNearPoiSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->idFrom == static_cast<UINT_PTR>(near_ids::kResultTree) && hdr->code == NM_DBLCLK) {
      ShowSelected();
      Sync();
      return 0;
    }
  }
  // The base class runs first, as OnCommand and OnTimer change view_ inside it and Sync() must see
  // the result.
  const LRESULT result = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_COMMAND || msg == WM_TIMER) Sync();
  return result;
}

bool CNearPoiSearchPage::OnCommand(WPARAM wParam, LPARAM) {
  using namespace near_ids;
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kMethodCombo || id == kValueCombo) {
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

bool CNearPoiSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == resultView_.Handle()) {
    ShowSelected();
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

void CNearPoiSearchPage::OnSize(UINT, int cx, int cy) {
  if (cx == 0 || cy == 0 || research_.Handle() == 0) return;
  const int top = PlaceButtonRow(*this, {&research_, &clear_, &show_}, cy);
  layout_.Resize(cx, top);
}

void CNearPoiSearchPage::StopTimer() { progress_.Stop(*this); }

void CNearPoiSearchPage::OnTimer(UINT_PTR id) {
  if (!progress_.Tick(id, view_.caption)) return;
  Invalidate(false);
}

// Each button starts with item -1 and keeps it when it has no sub-genre, so SearchGenre passes it
// over. The tree is filled before FindChild looks up the buttons' genres in it.
void CNearPoiSearchPage::UpdateGenreTree() {
  oneClick_.clear();
  for (auto& [genre, subGenre] : palette_.Host().OneClickGenres()) oneClick_.push_back({genre, subGenre, -1});
  if (CFacilitySearchPage* facility = palette_.FacilityPage()) {
    tree_.Add(facility->GenreList(), false);
    for (OneClickGenre& entry : oneClick_)
      if (!entry.subGenre.empty()) entry.item = tree_.FindChild(facility->GenreList(), entry.genre, entry.subGenre);
  }
  Sync();
}

// Goes from tree item to record number to the facility page's list, and gives null if a step is
// out of range. The pointer leads into that page's vector, so callers use it at once or, as
// StartNearSearch does, copy the record.
const tagSPOIGENRE* CNearPoiSearchPage::RecordOf(int item) const {
  const CFacilitySearchPage* facility = palette_.FacilityPage();
  if (facility == nullptr || item < 0 || static_cast<std::size_t>(item) >= tree_.Items().size()) return nullptr;
  const int record = tree_.Items()[static_cast<std::size_t>(item)].record;
  if (record < 0 || static_cast<std::size_t>(record) >= facility->GenreList().size()) return nullptr;
  return &facility->GenreList()[static_cast<std::size_t>(record)];
}

int CNearPoiSearchPage::IconOf(int item) const {
  const CFacilitySearchPage* facility = palette_.FacilityPage();
  const tagSPOIGENRE* record = RecordOf(item);
  if (record == nullptr) return 0;
  return facility->GenreIcons()[static_cast<std::size_t>(record - facility->GenreList().data())];
}

int CNearPoiSearchPage::TakeGroupMarker() {
  // Counter 0 gives marker 1, 11 gives 12 and 12 starts again at 1, so a marker is never 0.
  const int marker = groupCounter_ % kGroupBalls + 1;
  ++groupCounter_;
  return marker;
}

// With tellMap the map is sent 0 before the block is freed, so it is not left with a handle to
// freed memory.
void CNearPoiSearchPage::FreeIcons(bool tellMap) {
  if (iconBlock_ == 0) return;
  if (tellMap) SendIconBlock(palette_, 0);
  FreeIconBlock(iconBlock_);
}

void CNearPoiSearchPage::SendIcons() {
  // The map is not told here, as both ways out of this method send it something: 0 when no result
  // is left, else the new block.
  FreeIcons(false);
  std::vector<IconRecord> records;
  for (const Group& g : groups_)
    for (const Result& r : g.results) records.push_back(IconRecord{r.lon, r.lat, g.marker, g.iconId, r.text});
  if (records.empty()) {
    SendIconBlock(palette_, 0);
    return;
  }
  iconBlock_ = BuildIconBlock(centreLon_, centreLat_, records);
  SendIconBlock(palette_, iconBlock_);
}

void CNearPoiSearchPage::DeleteResults() {
  groups_.clear();
  total_ = 0;
}

// Zero is the wider reset: it also clears and folds the genre tree. Results stay either way,
// because EndBusy(0) does not delete them.
void CNearPoiSearchPage::ResetSearch(int all) {
  if (all == 0) {
    tree_.UncheckAll();
    tree_.CollapseAll();
    checked_.clear();
    ticking_.clear();
    view_.combosEnabled = true;
  }
  EndBusy(0);
}

// Results, icons and buttons go only for 1; any other value just ends the busy state and blanks
// the texts. The progress timer is left to the caller, so SetMethod and OnClear stop it
// themselves.
void CNearPoiSearchPage::EndBusy(int clear) {
  if (clear == 1) {
    DeleteResults();
    FreeIcons(true);
    view_.clearEnabled = view_.researchEnabled = view_.showEnabled = false;
  }
  busy_ = 0;
  view_.caption.clear();
  view_.countText.clear();
}

void CNearPoiSearchPage::OnStopAll() {
  busy_ = 0;
  view_.combosEnabled = true;
  view_.captionShown = total_ > 0;
}

void CNearPoiSearchPage::OnSearchFailed() {
  auto& items = tree_.Items();
  RestoreAfterFailedSearch(view_, ticking_, checked_, total_, [&items](int item) {
    if (item >= 0 && static_cast<std::size_t>(item) < items.size()) items[static_cast<std::size_t>(item)].checked = false;
  });
  StopTimer();
  busy_ = 0;
}

// A number of facilities means nothing as a distance, so a new method drops what belongs to the
// old one: queued searches, results, icons, ticks and the value, which becomes 10 facilities or
// 1000 metres. The client is stopped before the data is cleared.
void CNearPoiSearchPage::SetMethod(int method) {
  if (method != 0 && method != 1) return;
  palette_.Client().StopSearch();
  method_ = method;
  DeleteResults();
  FreeIcons(true);
  view_.values = NearValues(method);
  view_.value = method == 0 ? "10" : "1000";
  view_.unit = method == 0 ? "件"_sj : "ｍ"_sj;
  tree_.UncheckAll();
  checked_.clear();
  ticking_.clear();
  groupCounter_ = 0;
  EndBusy(1);
  StopTimer();
}

void CNearPoiSearchPage::ToggleGenre(int item) {
  auto& items = tree_.Items();
  if (item < 0 || static_cast<std::size_t>(item) >= items.size() || items[static_cast<std::size_t>(item)].heading)
    return;
  GenreTreeItem& it = items[static_cast<std::size_t>(item)];
  if (it.checked) {
    it.checked = false;
    RemoveGenreResults(item);
    if (checked_.empty()) {
      view_.captionShown = view_.countShown = false;
      view_.combosEnabled = true;
    } else if (total_ > 0) {
      view_.countText = CountText(total_);
    }
    return;
  }
  if (!CheckNearValue(palette_, method_, view_.value, nullptr)) return;
  it.checked = true;
  view_.captionShown = true;
  view_.countShown = !checked_.empty();
  // The item enters checked_ before the search starts, since OnNearPoiReply drops the records of a
  // genre that is not there.
  checked_.push_back(item);
  ticking_.push_back(item);
  StartNearSearch(item);
}

void CNearPoiSearchPage::StartNearSearch(int item) {
  const tagSPOIGENRE* record = RecordOf(item);
  if (record == nullptr) return;
  CSearchPaletteHost& host = palette_.Host();
  // The centre is read anew for each search, and the one pair of fields serves all groups:
  // SendIcons and OnShowOnMap use the latest centre.
  centreLon_ = host.GetMapLongitude();
  centreLat_ = host.GetMapLatitude();
  view_.combosEnabled = false;
  view_.captionShown = view_.countShown = true;
  if (groups_.empty()) total_ = 0;
  int value = ClampNearValue(method_, view_.value);
  // Just one of the two limits is set: value 10 in method 0 gives distance 0 and count 10, value
  // 1000 in method 1 gives distance 1000 and count 0.
  const long distance = method_ == 1 ? value : 0, count = method_ == 1 ? 0 : value;
  progress_.Start(*this);
  tagSNEARSEARCHREQ block{};
  // Tree item 0 travels as id 1. OnNearPoiReply takes the 1 off again and RemoveGenreResults adds
  // it to cancel, so all three must agree.
  block.requestId = static_cast<std::uint32_t>(item) + 1;  // never 0
  block.genre = *record;
  busy_ = 1;
  palette_.Client().SearchNearPoi(centreLon_, centreLat_, distance, count, block, 1);
  palette_.EndSearch(3);
  view_.caption = "検索中"_sj;
  if (checked_.empty() || method_ == 1) view_.countText.clear();
}

void CNearPoiSearchPage::OnNearPoiReply(const tagSPOIGENRE* genre, std::uint32_t key) {
  CSearchFacility& client = palette_.Client();
  const std::string error = CSearchPalette::GetResultCodeMessage(client.GetResultCode());
  // On an error the item stays in ticking_, the list OnSearchFailed works from. The message is
  // posted, so the palette handles it after this call has returned.
  if (!error.empty()) {
    StopTimer();
    palette_.Host().ShowMessageBox(error, kMbOk);
    plat::PostMessage(palette_.Handle(), VornNetForPC_SearchError, 0, 0);
    view_.researchText = "再検索"_sj;
    return;
  }
  client.SetLineFailureReport(1);
  const int item = static_cast<int>(key) - 1;
  ticking_.erase(std::remove(ticking_.begin(), ticking_.end(), item), ticking_.end());
  const int n = client.GetCount();
  // Only for a genre still checked (its group may not exist yet).
  const bool wanted = key != 0 && std::find(checked_.begin(), checked_.end(), item) != checked_.end();
  if (n > 0 && wanted) {
    Group group;
    group.key = item;
    group.marker = TakeGroupMarker();
    const int icon = IconOf(item);
    group.iconId = icon > 0 ? icon : 0;
    const std::string sub = genre != nullptr ? genre->genreName : tree_.Items()[static_cast<std::size_t>(item)].text;
    group.heading = icon >= kDownloadedIcon ? "　　"_sj + sub : sub;
    for (int i = 0; i < n; ++i) {
      tagSNEARPOIDATA r{};
      // Reading stops at the first record that cannot be fetched, so total_ grows by the results
      // kept and not by n: with n = 10 and a failure at the fourth, it grows by 3.
      if (client.GetNearPoiData(i, &r) == 0) break;
      Result result{r.longitude, r.latitude, r.name, r.address, r.phone, r.postalCode, {}, {}};
      result.text = result.name + "\t" + result.address + "\t" + result.phone + "\t" + result.postalCode + "\t" +
                    r.additionalText;
      result.line = result.phone.empty() ? result.name + "  " + result.address
                                         : result.name + "  ℡"_sj + result.phone + "   " + result.address;
      group.results.push_back(std::move(result));
    }
    total_ += static_cast<int>(group.results.size());
    groups_.push_back(std::move(group));
    // The new group's first result is chosen in the focused result tree.
    view_.focusGroup = static_cast<int>(groups_.size()) - 1;
    view_.focus = near_ids::kResultTree;
    SendIcons();
    view_.clearEnabled = view_.showEnabled = view_.researchEnabled = true;
  } else if (!checked_.empty()) {
    view_.researchEnabled = view_.clearEnabled = true;
  }
  view_.countText = CountText(total_);
  // Several genres may be queued. While requests still wait, an answer leaves the timer, the
  // caption and the locked combos as they are; the search ends once the queue is empty.
  if (client.GetNearQueueCount() == 0) {
    StopTimer();
    busy_ = 0;
    view_.caption = "検索結果："_sj;
    view_.combosEnabled = true;
    view_.researchText = "再検索"_sj;
  }
}

// Takes away a genre's group, pending request and list entries but leaves the tick in the tree to
// the caller: ToggleGenre has cleared it, while SearchGenre sets it again and adds the item back
// to checked_.
void CNearPoiSearchPage::RemoveGenreResults(int item) {
  const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.key == item; });
  if (group != groups_.end()) {
    total_ -= static_cast<int>(group->results.size());
    groups_.erase(group);
    view_.countText = CountText(total_ > 0 ? total_ : 0);
    if (total_ <= 0) {
      total_ = 0;
      view_.showEnabled = false;
      view_.captionShown = view_.countShown = false;
    }
    // The control refits to the remaining results; the view stays put.
    CSearchPaletteHost& host = palette_.Host();
    const long lon = host.GetMapLongitude(), lat = host.GetMapLatitude();
    const double scale = host.GetMapScale();
    SendIcons();
    host.UpdateMap(lon, lat, scale, -1.0);
  }
  palette_.Client().CancelNearSearch(static_cast<std::uint32_t>(item) + 1);
  checked_.erase(std::remove(checked_.begin(), checked_.end(), item), checked_.end());
  ticking_.erase(std::remove(ticking_.begin(), ticking_.end(), item), ticking_.end());
  // No genre left means idle. If each genre left has its group, nothing is awaited: with three
  // ticked and two answered with results, unticking the third leaves 2 groups for 2 genres and the
  // search is over.
  if (checked_.empty()) {
    view_.captionShown = false;
    view_.researchEnabled = view_.clearEnabled = false;
    busy_ = 0;
    StopTimer();
  } else if (total_ > 0 && groups_.size() == checked_.size()) {
    StopTimer();
    busy_ = 0;
    view_.caption = "検索結果："_sj;
  } else if (total_ == 0) {
    view_.clearEnabled = false;
  }
}

void CNearPoiSearchPage::OnResearch() {
  palette_.Client().StopSearch();
  // The button's text is also its state: while it reads 中止 a click stops the search, otherwise a
  // click searches all ticked genres again. OnNearPoiReply puts the text back when the queue runs
  // empty.
  if (view_.researchText == "中止"_sjv) {
    view_.captionShown = view_.countShown = false;
    view_.researchText = "再検索"_sj;
    view_.combosEnabled = true;
    busy_ = 0;
    StopTimer();
    return;
  }
  if (!CheckNearValue(palette_, method_, view_.value, nullptr)) return;
  DeleteResults();
  FreeIcons(true);
  checked_.clear();
  ticking_.clear();
  // checked_ is rebuilt from the tree, so the searches go out in tree order and not in the order
  // of ticking. ticking_ stays empty, as no genre was newly ticked for this search.
  for (std::size_t i = 0; i < tree_.Items().size(); ++i)
    if (!tree_.Items()[i].heading && tree_.Items()[i].checked) checked_.push_back(static_cast<int>(i));
  groupCounter_ = 0;
  view_.countShown = false;
  view_.clearEnabled = view_.showEnabled = false;
  view_.researchText = "中止"_sj;
  for (int item : checked_) StartNearSearch(item);
}

// ResetSearch(0) unticks the tree but keeps results and timer, so DeleteResults, StopTimer and
// FreeIcons are called beside it. The client is stopped before its results are cleared.
void CNearPoiSearchPage::OnClear() {
  palette_.Client().StopSearch();
  palette_.Client().ClearResult();
  DeleteResults();
  ResetSearch(0);
  groupCounter_ = 0;
  checked_.clear();
  ticking_.clear();
  view_.showEnabled = view_.clearEnabled = view_.researchEnabled = false;
  view_.captionShown = view_.countShown = false;
  StopTimer();
  FreeIcons(true);
  view_.combosEnabled = true;
  view_.researchText = "再検索"_sj;
}

int CNearPoiSearchPage::SearchGenre(std::string_view genre, std::string_view subGenre) {
  // Only the genres of the one-click bar's buttons are searched this way.
  int item = -1;
  for (const OneClickGenre& entry : oneClick_) {
    if (entry.item >= 0 && entry.genre == genre && entry.subGenre == subGenre) {
      item = entry.item;
      break;
    }
  }
  if (item < 0) {
    palette_.Host().ShowMessageBox("該当するジャンルがありませんでした。"_sj, kMbOk);
    return 0;
  }
  GenreTreeItem& it = tree_.Items()[static_cast<std::size_t>(item)];
  if (it.parent >= 0) tree_.Items()[static_cast<std::size_t>(it.parent)].expanded = true;
  if (it.checked) RemoveGenreResults(item);  // searched again; it stays checked
  else ticking_.push_back(item);
  it.checked = true;
  checked_.push_back(item);
  char value[16];
  // Where ToggleGenre refuses a bad value, this path brings it into range and writes it back, so
  // the combo shows the value that is used.
  std::snprintf(value, sizeof value, "%d", ClampNearValue(method_, view_.value));
  view_.value = value;
  view_.captionShown = true;
  StartNearSearch(item);
  return 1;
}

void CNearPoiSearchPage::OnShowOnMap(int group, int index) {
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return;
  const std::vector<Result>& results = groups_[static_cast<std::size_t>(group)].results;
  if (index < 0 || static_cast<std::size_t>(index) >= results.size()) return;
  const Result& r = results[static_cast<std::size_t>(index)];
  CSearchPaletteHost& host = palette_.Host();
  // A zero in either coordinate counts as no position, so the map is not sent there.
  if (r.lon == 0 || r.lat == 0) {
    host.ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kMbOk);
    return;
  }
  host.UpdateMap2(r.lon, r.lat, centreLon_, centreLat_);
  view_.focus = 0;
  host.FocusMainWindow();
  palette_.History().AddFull(kNearHistoryKind, r.name.c_str(), r.phone.c_str(), r.postalCode.c_str(), r.address.c_str(),
                             r.lon, r.lat);
  CopyResultLine(r.name.c_str(), r.phone.c_str(), r.address.c_str(), r.lon, r.lat);
}

void CNearPoiSearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                        long lat) {
  // Name and address are required; a missing phone becomes an empty field.
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "最寄り"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}
