#include "app/search/near_facility_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/common/registered_messages.h"
#include "app/search/facility_search_page.h"
#include "app/search/search_page_util.h"
#include "app/search/search_palette.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using namespace searchpage;

namespace {

constexpr int kHistoryKind = 2;
constexpr int kDownloadedIcon = 20000;

std::vector<std::string> ValuesOf(int method) {
  if (method == 0) return {"1", "2", "3", "4", "5", "10", "20"};
  return {"100", "200", "300", "500", "1000", "1500", "2000", "5000"};
}

}  // namespace

CNearPoiSearchPage::CNearPoiSearchPage(CSearchPalette& palette) : palette_(palette) {
  view_.caption = "検索結果："_sj;
  view_.researchText = "再検索"_sj;
  view_.values = ValuesOf(0);
  view_.value = "10";
  view_.unit = "件"_sj;
}

CNearPoiSearchPage::~CNearPoiSearchPage() {
  StopTimer();
  FreeIconBlock(iconBlock_);  // without the map control: it goes first
}

bool CNearPoiSearchPage::Create(HWND parent, const RECT& rect) {
  if (!CreateEx(0, "", WS_CHILD, rect, parent, static_cast<int>(kNearPageTemplate))) return false;
  UpdateGenreTree();
  return true;
}

void CNearPoiSearchPage::StopTimer() { progress_.Stop(*this); }

void CNearPoiSearchPage::OnTimer(UINT_PTR id) {
  if (!progress_.Tick(id, view_.caption)) return;
  Invalidate(false);
}

void CNearPoiSearchPage::UpdateGenreTree() {
  if (CFacilitySearchPage* facility = palette_.FacilityPage()) tree_.Add(facility->GenreList(), false);
}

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
  const int marker = groupCounter_ % kGroupBalls + 1;
  ++groupCounter_;
  return marker;
}

void CNearPoiSearchPage::FreeIcons(bool tellMap) {
  if (iconBlock_ == 0) return;
  if (tellMap) SendIconBlock(palette_, 0);
  FreeIconBlock(iconBlock_);
}

void CNearPoiSearchPage::SendIcons() {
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

void CNearPoiSearchPage::ResetSearch(int all) {
  if (all == 0) {
    tree_.UncheckAll();
    tree_.CollapseAll();
    checked_.clear();
    view_.combosEnabled = true;
  }
  EndBusy(0);
}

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

void CNearPoiSearchPage::SetMethod(int method) {
  if (method != 0 && method != 1) return;
  palette_.Client().StopSearch();
  method_ = method;
  DeleteResults();
  FreeIcons(true);
  view_.values = ValuesOf(method);
  view_.value = method == 0 ? "10" : "1000";
  view_.unit = method == 0 ? "件"_sj : "ｍ"_sj;
  tree_.UncheckAll();
  checked_.clear();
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
  checked_.push_back(item);
  StartNearSearch(item);
}

void CNearPoiSearchPage::StartNearSearch(int item) {
  const tagSPOIGENRE* record = RecordOf(item);
  if (record == nullptr) return;
  CSearchPaletteHost& host = palette_.Host();
  centreLon_ = host.GetMapLongitude();
  centreLat_ = host.GetMapLatitude();
  view_.combosEnabled = false;
  view_.captionShown = true;
  if (groups_.empty()) total_ = 0;
  int value = ClampNearValue(method_, view_.value);
  const long distance = method_ == 1 ? value : 0, count = method_ == 1 ? 0 : value;
  progress_.Start(*this);
  tagSNEARSEARCHREQ block{};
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
  if (!error.empty()) {
    StopTimer();
    palette_.Host().ShowMessageBox(error, kMbOk);
    plat::PostMessage(palette_.Handle(), VornNetForPC_SearchError, 0, 0);
    view_.researchText = "再検索"_sj;
    return;
  }
  client.SetLineFailureReport(1);
  const int item = static_cast<int>(key) - 1;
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
    SendIcons();
    view_.clearEnabled = view_.showEnabled = view_.researchEnabled = true;
  } else if (!checked_.empty()) {
    view_.researchEnabled = view_.clearEnabled = true;
  }
  view_.countText = CountText(total_);
  if (client.GetNearQueueCount() == 0) {
    StopTimer();
    busy_ = 0;
    view_.caption = "検索結果："_sj;
    view_.combosEnabled = true;
    view_.researchText = "再検索"_sj;
  }
}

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
  for (std::size_t i = 0; i < tree_.Items().size(); ++i)
    if (!tree_.Items()[i].heading && tree_.Items()[i].checked) checked_.push_back(static_cast<int>(i));
  groupCounter_ = 0;
  view_.countShown = false;
  view_.clearEnabled = view_.showEnabled = false;
  view_.researchText = "中止"_sj;
  for (int item : checked_) StartNearSearch(item);
}

void CNearPoiSearchPage::OnClear() {
  palette_.Client().StopSearch();
  palette_.Client().ClearResult();
  DeleteResults();
  ResetSearch(0);
  groupCounter_ = 0;
  checked_.clear();
  view_.showEnabled = view_.clearEnabled = view_.researchEnabled = false;
  view_.captionShown = view_.countShown = false;
  StopTimer();
  FreeIcons(true);
  view_.combosEnabled = true;
  view_.researchText = "再検索"_sj;
}

int CNearPoiSearchPage::SearchGenre(std::string_view genre, std::string_view subGenre) {
  const CFacilitySearchPage* facility = palette_.FacilityPage();
  const int item = facility != nullptr && !subGenre.empty() ? tree_.FindChild(facility->GenreList(), genre, subGenre)
                                                            : -1;
  if (item < 0) {
    palette_.Host().ShowMessageBox("該当するジャンルがありませんでした。"_sj, kMbOk);
    return 0;
  }
  GenreTreeItem& it = tree_.Items()[static_cast<std::size_t>(item)];
  if (it.parent >= 0) tree_.Items()[static_cast<std::size_t>(it.parent)].expanded = true;
  if (it.checked) RemoveGenreResults(item);  // searched again; it stays checked
  it.checked = true;
  checked_.push_back(item);
  char value[16];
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
  if (r.lon == 0 || r.lat == 0) {
    host.ShowMessageBox("選択されている住所は正しい経緯度が取得されていません。"_sj, kMbOk);
    return;
  }
  host.UpdateMap2(r.lon, r.lat, centreLon_, centreLat_);
  host.FocusMainWindow();
  palette_.History().AddFull(kHistoryKind, r.name.c_str(), r.phone.c_str(), r.postalCode.c_str(), r.address.c_str(),
                             r.lon, r.lat);
  CopyResultLine(r.name.c_str(), r.phone.c_str(), r.address.c_str(), r.lon, r.lat);
}

void CNearPoiSearchPage::CopyResultLine(const char* name, const char* phone, const char* address, long lon,
                                        long lat) {
  if (name == nullptr || address == nullptr) return;
  CopyPlaceLine(palette_, "最寄り"_sj, name, phone != nullptr ? phone : "", address, lon, lat);
}
