#include "app/search/search_palette.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/search/address_search_page.h"
#include "app/search/facility_search_page.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/station_search_page.h"
#include "app/search/zip_search_page.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr int kTabCtrlId = 1020;
constexpr int kMinHeight = 340;
constexpr unsigned kMbOk = 0;
constexpr unsigned kPageTemplates[kSearchPageKinds] = {151, 152, 153, 199, 201, 240, 247, 338, 339, 340, 267};

const char* TabTextOf(int kind) {
  static const char* const texts[kSearchPageKinds] = {
      "住所"_sj, "郵便番号"_sj, "施設"_sj, "最寄り"_sj, "駅"_sj, "ﾏｯﾌﾟｺｰﾄﾞ"_sj, "経緯度"_sj,
      "ﾀｳﾝﾍﾟｰｼﾞ業種"_sj, "ﾀｳﾝﾍﾟｰｼﾞ最寄り"_sj, "ﾀｳﾝﾍﾟｰｼﾞTEL"_sj, "履歴"_sj};
  return texts[kind];
}

bool NeedsServer(int kind) { return (kind >= 0 && kind <= 4) || (kind >= 7 && kind <= 9); }

void Sleep100() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

int g_prefectureIndex = 0;

// A page of a search that comes with a later change: an empty frame.
class CEmptyPage : public plat::ctl::Control {};

}  // namespace

CSearchPalette::CSearchPalette(CSettingInfo& settings, const CMapServiceTable& services, CSearchPaletteHost& host,
                               CSearchHistory& history)
    : settings_(settings), host_(host), client_(std::make_unique<CSearchFacility>(settings, services)),
      history_(history) {
  history_.SetPhoneDirectory(PhoneDirectory());
}

CSearchPalette::~CSearchPalette() {
  // The client stops its worker before the pages and the window go.
  client_.reset();
  for (auto& page : pages_) page.reset();
  tabs_.reset();
}

int CSearchPalette::PrefectureIndex() { return g_prefectureIndex; }
void CSearchPalette::SetPrefectureIndex(int index) {
  if (index >= 0 && index <= 47) g_prefectureIndex = index;
}

bool CSearchPalette::PhoneDirectory() const { return settings_.AppIni().Values().dodezezeTab != 0; }
bool CSearchPalette::HistoryTab() const { return settings_.AppIni().Values().historyTab != 0; }

bool CSearchPalette::Create(HWND parent, const RECT& rect) {
  return CreateEx(0, "", WS_CHILD, rect, parent, static_cast<int>(kSearchPaletteTemplate));
}

int CSearchPalette::OnCreate(const plat::CreateStruct&) {
  tabKinds_.clear();
  tabs_ = std::make_unique<CSkinTabCtrl>();
  const RECT client = GetClientRect();
  tabs_->Create(WS_VISIBLE, RECT{3, 25, client.right - 3, client.bottom - 3}, Handle(), kTabCtrlId);
  tabs_->SetMinTabWidth(20);
  for (int kind = 0; kind < kSearchPageKinds; ++kind) {
    if (kind >= kPageTPName && kind <= kPageTPTel && !PhoneDirectory()) continue;
    if (kind == kPageHistory && !HistoryTab()) continue;
    tabs_->InsertItem(static_cast<int>(tabKinds_.size()), TabTextOf(kind));
    tabs_->AddItem(TabTextOf(kind), 1);
    tabKinds_.push_back(kind);
  }
  if (host_.IsOnline() == 0) serverConnected_ = 0;
  client_->SetAccessInfo(Handle(), settings_.GetSearchCID(), settings_.GetSearchSID(), settings_.GetAID());
  const RECT pageRect = PageRect();
  // Creation order of the pages: address, zip, facility, nearby, station,
  // MapCode, lat/lon, history, the phone directory.
  const int order[kSearchPageKinds] = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 9};
  for (int kind : order) {
    if (kind == kPageAddress) {
      auto page = std::make_unique<CAddressSearchPage>(*this);
      if (!page->Create(Handle(), pageRect)) return -1;
      address_ = page.get();
      pages_[kind] = std::move(page);
    } else if (!MakePage(kind, pageRect)) {
      return -1;
    }
  }
  SelectTab(0);
  initialising_ = 0;
  return 0;
}

bool CSearchPalette::MakePage(int kind, const RECT& rect) {
  auto make = [&](auto page) {
    if (!page->Create(Handle(), rect)) return false;
    pages_[kind] = std::move(page);
    return true;
  };
  switch (kind) {
    case kPageZip: return make(std::make_unique<CZipSearchPage>(*this));
    case kPageFacility: return make(std::make_unique<CFacilitySearchPage>(*this));
    case kPageNearby: return make(std::make_unique<CNearPoiSearchPage>(*this));
    case kPageStation: return make(std::make_unique<CStationSearchPage>(*this));
    case kPageMapCode: return make(std::make_unique<CMapCodeSearchPage>(*this));
    case kPageLatLon: return make(std::make_unique<CLatLonSearchPage>(*this));
    default: break;
  }
  auto page = std::make_unique<CEmptyPage>();
  if (!page->CreateEx(0, "", WS_CHILD, rect, Handle(), static_cast<int>(kPageTemplates[kind]))) return false;
  pages_[kind] = std::move(page);
  return true;
}

CMapCodeSearchPage* CSearchPalette::MapCodePage() const {
  return static_cast<CMapCodeSearchPage*>(pages_[kPageMapCode].get());
}
CFacilitySearchPage* CSearchPalette::FacilityPage() const {
  return static_cast<CFacilitySearchPage*>(pages_[kPageFacility].get());
}

CStationSearchPage* CSearchPalette::StationPage() const {
  return static_cast<CStationSearchPage*>(pages_[kPageStation].get());
}

CZipSearchPage* CSearchPalette::ZipPage() const {
  return static_cast<CZipSearchPage*>(pages_[kPageZip].get());
}

CNearPoiSearchPage* CSearchPalette::NearPage() const {
  return static_cast<CNearPoiSearchPage*>(pages_[kPageNearby].get());
}

bool CSearchPalette::SearchNearGenre(std::string_view genre, std::string_view subGenre) {
  CNearPoiSearchPage* near = NearPage();
  if (near == nullptr) return false;
  StopAllSearches();
  ShowPage(kPageNearby);
  return near->SearchGenre(genre, subGenre) == 1;
}

int CSearchPalette::LoadGenreList() {
  CFacilitySearchPage* facility = FacilityPage();
  if (facility == nullptr || !facility->FullTree().Empty()) return 0;
  const int result = facility->LoadGenreList();
  if (CNearPoiSearchPage* near = NearPage(); near != nullptr && near->Tree().Empty()) near->UpdateGenreTree();
  return result;
}

bool CSearchPalette::ForwardAnswer(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CFacilitySearchPage* facility = FacilityPage()) {
    if (msg == VornNetForPC_GetFreeWordPilotGenre) return facility->OnGenreMatchReply(), true;
    if (msg == VornNetForPC_GetFreePilot) return facility->OnPoiReply(), true;
  }
  if (CZipSearchPage* zip = ZipPage(); zip != nullptr && msg == VornNetForPC_GetZipInfo) return zip->OnZipReply(), true;
  if (CStationSearchPage* station = StationPage()) {
    if (msg == VornNetForPC_GetFreeStation) return station->OnStationReply(), true;
    if (msg == VornNetForPC_GetNearStation) return station->OnNearStationReply(), true;
  }
  if (CNearPoiSearchPage* near = NearPage(); near != nullptr && msg == VornNetForPC_GetNearPilot) {
    near->OnNearPoiReply(reinterpret_cast<const tagSPOIGENRE*>(wParam), static_cast<std::uint32_t>(lParam));
    return true;
  }
  return false;
}

CLatLonSearchPage* CSearchPalette::LatLonPage() const {
  return static_cast<CLatLonSearchPage*>(pages_[kPageLatLon].get());
}

RECT CSearchPalette::PageRect() const {
  const RECT client = GetClientRect();
  const int tabRow = 24;
  const int height = client.bottom - 25 - 3 - tabRow;
  return RECT{3, 25 + tabRow, client.right - 3, 25 + tabRow + (height < 78 ? 78 : height)};
}

void CSearchPalette::OnSize(UINT, int cx, int cy) {
  if (initialising_ != 0 || cx == 0 || cy == 0) return;
  if (tabs_) tabs_->Move(RECT{3, 25, cx - 3, cy - 3});
  const RECT pageRect = PageRect();
  for (auto& page : pages_)
    if (page) page->Move(pageRect);
}

plat::Window* CSearchPalette::Page(int kind) const {
  return kind >= 0 && kind < kSearchPageKinds ? pages_[kind].get() : nullptr;
}

std::string CSearchPalette::TabText(int kind) const {
  for (int k : tabKinds_)
    if (k == kind) return TabTextOf(kind);
  return {};
}

int CSearchPalette::SelectTab(int kind) {
  if (kind < 0 || kind >= kSearchPageKinds) return -1;
  for (std::size_t i = 0; i < tabKinds_.size(); ++i) {
    if (tabKinds_[i] != kind) continue;
    if (tabs_) tabs_->SetCurSel(static_cast<int>(i));
    currentKind_ = kind;
    return 0;
  }
  return -1;
}

bool CSearchPalette::ShowPage(int kind) {
  if (SelectTab(kind) != 0) return false;
  for (int k = 0; k < kSearchPageKinds; ++k)
    if (pages_[k]) pages_[k]->Show(k == kind);
  return true;
}

CSearchPage* CSearchPalette::ServerPage(int kind) const {
  // The pages of the other server searches join when they are built.
  switch (kind) {
    case kPageAddress: return address_;
    case kPageZip: return ZipPage();
    case kPageFacility: return FacilityPage();
    case kPageNearby: return NearPage();
    case kPageStation: return StationPage();
    default: return nullptr;
  }
}

void CSearchPalette::EndSearch(int kind) {
  // Search kinds 0-4 name the pages 0-4; 5-7 the phone-directory pages.
  const int keep = kind >= 0 && kind <= 4 ? kind : kind >= 5 && kind <= 7 ? kind + 2 : -1;
  for (int page : {kPageAddress, kPageZip, kPageFacility, kPageNearby, kPageStation, kPageTPName, kPageTPNear,
                   kPageTPTel}) {
    if (page == keep) continue;
    if (CSearchPage* p = ServerPage(page)) {
      p->StopTimer();
      p->ResetSearch(0);
      p->EndBusy(1);
    }
  }
}

void CSearchPalette::StopAllSearches() {
  for (int i = 0; i < 2; ++i) {
    client_->StopSearch();
    Sleep100();
  }
  for (int page : {kPageAddress, kPageFacility, kPageZip, kPageNearby, kPageStation, kPageTPName, kPageTPNear,
                   kPageTPTel})
    if (CSearchPage* p = ServerPage(page)) {
      p->StopTimer();
      p->OnStopAll();
    }
}

void CSearchPalette::ClearAllResults() {
  if (address_ != nullptr) address_->EndBusy(0);
}

std::string CSearchPalette::GetResultCodeMessage(int code) {
  char text[32];
  std::snprintf(text, sizeof text, "%08d", code);
  if (text[4] == '7') return "二重ログインかサーバエラーにより、アプリケーションを終了します。"_sj;
  if (text[4] == '9') return "データベースへのアクセスができません。検索パレットを終了します。"_sj;
  if (std::string_view(text) == "02000000") return "サーバへのアクセスに失敗しました。検索パレットを終了します。"_sj;
  return {};
}

int CSearchPalette::SetLineState(int state) {
  lineState_ = state;
  Invalidate(false);
  return 1;
}

bool CSearchPalette::ReconnectServer() {
  if (client_->CheckServerStatus()) {
    serverConnected_ = 1;
    SetLineState(0);
    return true;
  }
  serverConnected_ = 0;
  return false;
}

void CSearchPalette::UpdateLineState(int state, int keep) {
  if (keep == 0) {
    lineState_ = state;
    if (state == 1) serverConnected_ = 0;
  }
  if (lineState_ == 1) {
    if (host_.IsSearchPaletteCurrent()) host_.ReleaseSearchButton();
    host_.GoOffline();
  }
  Invalidate(false);
}

int CSearchPalette::ExecSearchCommand(int command, int kind, const char* param) {
  stationFollowUp_ = 0;
  if (command > 10) return -1;
  static const int kPageOf[] = {-1, 0, 1, 2, 3, 4, 5, 6, 10, 4, 9};
  if (command >= 1) {
    int page = kPageOf[command];
    if (command == 9) stationFollowUp_ = 1;
    if (command == 10 && !PhoneDirectory()) page = -1;
    if (page >= 0) ShowPage(page);
  }
  if (kind == 0) return 0;
  if (kind == 1) {
    const int result = address_ != nullptr ? address_->SearchOutside(param) : -1;
    if (result != 0) stationFollowUp_ = 0;
    return result;
  }
  if (kind == 2) {
    const int result = ZipPage() != nullptr ? ZipPage()->SearchOutside(param) : -1;
    if (result != 0) stationFollowUp_ = 0;
    return result;
  }
  if (kind == 5) {
    if (StationPage() != nullptr) StationPage()->SearchAroundCentre();
    return 0;
  }
  if (kind == 6) {
    const int result = MapCodePage() != nullptr ? MapCodePage()->SearchOutside(param) : -1;
    if (result != 0) {
      stationFollowUp_ = 0;
      return result;
    }
  }
  if (stationFollowUp_ != 0) {
    stationFollowUp_ = 0;
    if (StationPage() != nullptr) StationPage()->SearchAroundCentre();
  }
  return 0;
}

int CSearchPalette::FormatDms(long ms, int commaForm, char* out) {
  if (out == nullptr) return -1;
  const unsigned long v = static_cast<unsigned long>(static_cast<std::uint32_t>(ms));
  const unsigned long deg = v / 3600000, min = v / 60000 % 60, sec = v / 1000 % 60, hund = v / 10 % 100;
  if (commaForm != 0) std::snprintf(out, 100, "%lu,%02lu,%02lu.%02lu", deg, min, sec, hund);
  else std::snprintf(out, 100, "%lu°%02lu′%02lu.%02lu″"_sj, deg, min, sec, hund);
  return 0;
}

void CSearchPalette::OnSearchError(LPARAM source) {
  if (source == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%08d", client_->GetResultCode());
    if (text[4] == '7') {
      host_.EndByDoubleLogin();
      return;
    }
  }
  client_->StopSearch();
  if (address_ != nullptr) {
    address_->EndBusy(0);
    address_->ResetSearch(1);
  }
  host_.ShowMessageBox("通信中にエラーが発生しました。検索パレットを終了します。"_sj, kMbOk);
  if (host_.IsSearchPaletteCurrent()) host_.ReleaseSearchButton();
  host_.GoOffline();
}

LRESULT CSearchPalette::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_GetServerStatus) return serverConnected_;
  if (msg == VornNetForPC_LineConnect) {
    UpdateLineState(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
  }
  if (msg == VornNetForPC_SearchError) {
    OnSearchError(lParam);
    return 0;
  }
  if (address_ != nullptr) {
    if (msg == VornNetForPC_GetFreeWordAddress) return address_->OnFreeWordReply(), 0;
    if (msg == VornNetForPC_GetUnderAddress) return address_->OnUnderAddrReply(wParam, lParam), 0;
    if (msg == VornNetForPC_GetFreeAddressString) return address_->OnAddressStringReply(), 0;
    if (msg == VornNetForPC_GetFreeAddressStringforGUI) return address_->OnFallbackReply(), 0;
  }
  if (ForwardAnswer(msg, wParam, lParam)) return 0;
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->idFrom == static_cast<UINT_PTR>(kTabCtrlId) && hdr->code == TCN_SELCHANGE && tabs_) {
      const int tab = tabs_->GetCurSel();
      if (tab >= 0 && static_cast<std::size_t>(tab) < tabKinds_.size()) {
        const int kind = tabKinds_[static_cast<std::size_t>(tab)];
        if (NeedsServer(kind) && serverConnected_ == 0) {
          std::string text = "オフラインモードでは【マップコード】【経緯度】"_sj;
          if (HistoryTab()) text += "【履歴】"_sj;
          text += "検索のみが使用可能です。"_sj;
          host_.ShowMessageBox(text, kMbOk);
          SelectTab(currentKind_);
        } else {
          ShowPage(kind);
          // The lat/lon page shows the map centre when its tab is chosen.
          if (kind == kPageLatLon) LatLonPage()->SetLonLat(host_.GetMapLongitude(), host_.GetMapLatitude());
        }
      }
      return 0;
    }
  }
  return Control::WindowProc(msg, wParam, lParam);
}
