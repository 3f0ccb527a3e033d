/*
 * Runs a tabbed search window around one shared search client. OnInitDialog builds the tabs and
 * then the pages, whose searches run through that client; its answers come back as window messages
 * to WindowProc, which hands them to the page concerned and then syncs the pages' controls. A tab
 * number is not a page kind: tabKinds_ translates between them, since the settings can leave tabs
 * out. currentKind_, lineState_ and serverConnected_ hold the shared state: tab changes are
 * checked against the connection flag, and a failed line puts the pages back to idle and sends the
 * host offline.
 */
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
#include "app/search/tp_name_page.h"
#include "app/search/tp_near_page.h"
#include "app/search/tp_tel_page.h"
#include "app/search/zip_search_page.h"
#include "app/search/address_tree.h"
#include "app/search/history_search_page.h"
#include "app/search/search_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/draw/bitmap.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

using namespace palette_ids;
constexpr int kMinHeight = 340;
// The tool-button actions whose searches answer here: the one-click genre
// buttons and the nearest-station button.
constexpr int kGenreButtonAction = 37;
constexpr int kNearStationAction = 12;
constexpr unsigned kMbOk = 0;
// Indexed by page kind. MakePage passes the entry as the child control id when it has to create an
// empty frame instead of a real page.
constexpr unsigned kPageTemplates[kSearchPageKinds] = {151, 152, 153, 199, 201, 240, 247, 338, 339, 340, 267};

// The texts stand in page-kind order and the index is not checked, so kind must lie in 0 to
// kSearchPageKinds - 1.
const char* TabTextOf(int kind) {
  static const char* const texts[kSearchPageKinds] = {
      "住所"_sj, "郵便番号"_sj, "施設"_sj, "最寄り"_sj, "駅"_sj, "ﾏｯﾌﾟｺｰﾄﾞ"_sj, "経緯度"_sj,
      "ﾀｳﾝﾍﾟｰｼﾞ業種"_sj, "ﾀｳﾝﾍﾟｰｼﾞ最寄り"_sj, "ﾀｳﾝﾍﾟｰｼﾞTEL"_sj, "履歴"_sj};
  return texts[kind];
}

// True for kinds 0-4 and 7-9. MapCode (5), latitude/longitude (6) and history (10) stay usable
// without a connection, which is what OnTabChanged tells the user offline.
bool NeedsServer(int kind) { return (kind >= 0 && kind <= 4) || (kind >= 7 && kind <= 9); }

void Sleep100() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// Kept outside the class so that the chosen range survives the palette being destroyed and created
// again.
int g_prefectureIndex = 0;

// A page of a search that comes with a later change: an empty frame.
class CEmptyPage : public plat::ctl::Control {};

// Draws a bitmap file at its own size; nothing for a file that does not load.
void DrawBitmapFile(plat::draw::DC& dc, const std::string& file, int x, int y) {
  if (file.empty()) return;
  // The image is declared before the memory DC, so it is destroyed after it and is never deleted
  // while still selected there.
  const plat::draw::Bitmap image = plat::draw::Bitmap::LoadBmp(file);
  if (!image) return;
  const auto source = plat::draw::DC::CreateMemory(&dc);
  if (!source) return;
  source->SelectBitmap(image);
  dc.BitBlt(x, y, image.Width(), image.Height(), *source, 0, 0, SRCCOPY);
}

}  // namespace

// No window exists yet: the controls are bound here and the handle-dependent work, such as giving
// the client its target window, waits for OnInitDialog. The history store learns at once whether
// the phone directory is in use.
CSearchPalette::CSearchPalette(CSettingInfo& settings, const CMapServiceTable& services, CSearchPaletteHost& host,
                               CSearchHistory& history, HWND parent)
    : CSkinDlg(kSearchPaletteTemplate, parent), settings_(settings), host_(host),
      client_(std::make_unique<CSearchFacility>(settings, services)), history_(history) {
  history_.SetPhoneDirectory(PhoneDirectory());
  tabs_ = std::make_unique<CSkinTabCtrl>();
  BindControl(kTabCtrl, tabs_.get());
  BindControl(kClose, &close_);
  BindControl(kRangeCaption, &rangeCaption_);
  BindControl(kPrefectureCombo, &prefCombo_);
}

CSearchPalette::~CSearchPalette() {
  // The client stops its worker before the pages and the window go.
  client_.reset();
  // The pages hold a reference to the palette and use its client and controls, so they go while
  // the palette's own window still exists. The tab control is freed after Destroy, because
  // handlers such as OnPaint use tabs_ without testing the pointer.
  for (auto& page : pages_) page.reset();
  Destroy();
  tabs_.reset();
}

int CSearchPalette::PrefectureIndex() { return g_prefectureIndex; }
void CSearchPalette::SetPrefectureIndex(int index) {
  // An index outside 0-47 is ignored and the last valid choice stays, for instance when a combo
  // without a selection reports -1.
  if (index >= 0 && index <= 47) g_prefectureIndex = index;
}

// Read from the settings at each call, while the tab row is built once in OnInitDialog. A setting
// changed later therefore alters these answers but not the tabs already inserted.
bool CSearchPalette::PhoneDirectory() const { return settings_.AppIni().Values().dodezezeTab != 0; }
bool CSearchPalette::HistoryTab() const { return settings_.AppIni().Values().historyTab != 0; }

bool CSearchPalette::Create(const RECT& rect) {
  // The templates must be registered before the dialog is created from one of them.
  RegisterSearchDialogTemplates();
  if (!CSkinDlg::Create()) return false;
  Move(rect);
  return true;
}

void CSearchPalette::EnablePrefecture(bool enable) {
  if (prefCombo_.Handle() != 0) prefCombo_.Enable(enable);
}

// The steps depend on each other: tabs first, then the layout that gives them their width, then
// the strip height that follows from the number of rows, and then the pages, which are created at
// the rectangle left below the strip.
bool CSearchPalette::OnInitDialog() {
  tabKinds_.clear();
  tabs_->SetMinTabWidth(20);
  for (int kind = 0; kind < kSearchPageKinds; ++kind) {
    // A kind skipped here gets no tab and shifts the later ones. With the phone directory off and
    // the history on, tabKinds_ becomes 0-6 followed by 10, so tab 7 is the history page.
    if (kind >= kPageTPName && kind <= kPageTPTel && !PhoneDirectory()) continue;
    if (kind == kPageHistory && !HistoryTab()) continue;
    tabs_->InsertItem(static_cast<int>(tabKinds_.size()), TabTextOf(kind));
    tabs_->AddItem(TabTextOf(kind), 1);
    tabKinds_.push_back(kind);
  }
  tabs_->stripHeight = TabRowHeight();
  // The tabs repaint the nearby page's genre tree while it has the focus.
  tabs_->repaintPartner = 1;
  // The page is looked up when the tab control asks, not now: it is created further down, and
  // until then the answer is null.
  tabs_->partner = [this]() -> plat::Window* {
    CNearPoiSearchPage* page = NearPage();
    return page != nullptr ? &page->GenreTreeControl() : nullptr;
  };
  // The prefecture range: nationwide, then the 47 prefectures in code order.
  prefCombo_.AddString("全国"_sj);
  // Adding the names in code order makes the combo index equal to the prefecture code, so
  // PrefectureIndex can be stored and restored without translation.
  for (int code = 1; code <= 47; ++code) prefCombo_.AddString(CAddressTree::PrefectureName(code));
  // The flag starts as 1, so a program already offline has to clear it here for OnTabChanged to
  // refuse the server pages.
  if (host_.IsOnline() == 0) serverConnected_ = 0;
  // The client posts its answers to this window, so it gets the handle only now that the window
  // exists.
  client_->SetAccessInfo(Handle(), settings_.GetSearchCID(), settings_.GetSearchSID(), settings_.GetAID());
  Layout();
  tabs_->stripHeight = TabRowHeight();  // the rows at the laid-out width
  const RECT pageRect = PageRect();
  // Creation order of the pages: address, zip, facility, nearby, station,
  // MapCode, lat/lon, history, the phone directory.
  const int order[kSearchPageKinds] = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 9};
  // Each kind gets a page, even one whose tab the settings hide. Such a page cannot be reached
  // through SelectTab or ShowPage, which need a tab for the kind.
  for (int kind : order) {
    if (kind == kPageAddress) {
      auto page = std::make_unique<CAddressSearchPage>(*this);
      if (!page->Create(pageRect)) return false;
      // The typed pointer is set only after Create has succeeded; until then WindowProc skips the
      // address messages because it is still null.
      address_ = page.get();
      pages_[kind] = std::move(page);
    } else if (kind == kPageHistory) {
      auto page = std::make_unique<CHistorySearchPage>(*this);
      if (!page->Create(pageRect)) return false;
      history_page_ = page.get();
      pages_[kind] = std::move(page);
    } else if (!MakePage(kind, pageRect)) {
      return false;
    }
  }
  // This marks the tab and sets currentKind_ without switching pages or moving the focus; ShowPage
  // does that.
  SelectTab(0);
  EnablePrefecture(false);
  prefCombo_.SetCurSel(g_prefectureIndex);
  // Cleared last, so that OnSize ignores the size messages that arrive while tabs and pages are
  // still being built.
  initialising_ = 0;
  return false;  // the focus stays where it is
}

bool CSearchPalette::MakePage(int kind, const RECT& rect) {
  // A page enters its slot only once its window has been created. On failure the local pointer
  // frees it, the slot stays empty and OnInitDialog stops building.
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
    case kPageTPName: return make(std::make_unique<CDodeZezeSearchPage>(*this));
    case kPageTPNear: return make(std::make_unique<CDodeZezeNearSearchPage>(*this));
    case kPageTPTel: return make(std::make_unique<CDodeZezeTelSearchPage>(*this));
    default: break;
  }
  auto page = std::make_unique<CEmptyPage>();
  if (!page->CreateEx(0, "", WS_CHILD, rect, Handle(), static_cast<int>(kPageTemplates[kind]))) return false;
  pages_[kind] = std::move(page);
  return true;
}

// The static cast relies on MakePage putting just this type into the slot. An empty slot gives
// null, so callers test the result before the page has been created.
CMapCodeSearchPage* CSearchPalette::MapCodePage() const {
  return static_cast<CMapCodeSearchPage*>(pages_[kPageMapCode].get());
}
CFacilitySearchPage* CSearchPalette::FacilityPage() const {
  return static_cast<CFacilitySearchPage*>(pages_[kPageFacility].get());
}

CStationSearchPage* CSearchPalette::StationPage() const {
  return static_cast<CStationSearchPage*>(pages_[kPageStation].get());
}

CDodeZezeSearchPage* CSearchPalette::TPNamePage() const {
  // The dynamic cast gives null both for an empty slot and for a slot that holds a CEmptyPage
  // frame, so callers need a single test.
  return dynamic_cast<CDodeZezeSearchPage*>(pages_[kPageTPName].get());
}

CDodeZezeNearSearchPage* CSearchPalette::TPNearPage() const {
  return dynamic_cast<CDodeZezeNearSearchPage*>(pages_[kPageTPNear].get());
}

CDodeZezeTelSearchPage* CSearchPalette::TPTelPage() const {
  return dynamic_cast<CDodeZezeTelSearchPage*>(pages_[kPageTPTel].get());
}

CZipSearchPage* CSearchPalette::ZipPage() const {
  return static_cast<CZipSearchPage*>(pages_[kPageZip].get());
}

CNearPoiSearchPage* CSearchPalette::NearPage() const {
  return static_cast<CNearPoiSearchPage*>(pages_[kPageNearby].get());
}

// Running searches are stopped first, which holds the calling thread for about 200 ms. The result
// says only that the search began: the hits come later through ForwardAnswer, which then also
// releases the genre tool buttons.
bool CSearchPalette::SearchNearGenre(std::string_view genre, std::string_view subGenre) {
  CNearPoiSearchPage* near = NearPage();
  if (near == nullptr) return false;
  StopAllSearches();
  ShowPage(kPageNearby);
  const bool started = near->SearchGenre(genre, subGenre) == 1;
  near->Sync();
  return started;
}

int CSearchPalette::LoadGenreList() {
  CFacilitySearchPage* facility = FacilityPage();
  // A list that is already loaded returns 0 without another request, so this may be called as
  // often as needed.
  if (facility == nullptr || !facility->FullTree().Empty()) return 0;
  const int result = facility->LoadGenreList();
  // The nearby page takes its tree from the facility list, so it is updated after the load and
  // only while its own tree is empty.
  if (CNearPoiSearchPage* near = NearPage(); near != nullptr && near->Tree().Empty()) near->UpdateGenreTree();
  return result;
}

int CSearchPalette::LoadTPGenreList() {
  CDodeZezeSearchPage* name = TPNamePage();
  // Zero means nothing to do as well as success. ShowPage calls this each time a phone-directory
  // page is shown, and a filled list makes that call cheap.
  if (name == nullptr || !name->AllKinds().empty()) return 0;
  const int result = name->LoadGenreList();
  if (result == 0 && TPNearPage() != nullptr) TPNearPage()->RebuildKindTree();
  // A download that failed is told as every search page tells a failed
  // exchange (offline nothing was asked).
  if (result == -2) ReportAnswerError();
  return result;
}

// The message number alone selects the page; whether the answer still belongs to that page's
// search is a matter for its token, see TakeAnswer. If the page is missing, the message counts as
// not handled and goes on to the base class. The comma expressions run the handler and then return
// true.
bool CSearchPalette::ForwardAnswer(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CFacilitySearchPage* facility = FacilityPage()) {
    if (msg == VornNetForPC_GetFreeWordPilotGenre) return facility->OnGenreMatchReply(), true;
    if (msg == VornNetForPC_GetFreePilot) return facility->OnPoiReply(), true;
  }
  if (CZipSearchPage* zip = ZipPage(); zip != nullptr && msg == VornNetForPC_GetZipInfo) return zip->OnZipReply(), true;
  if (CStationSearchPage* station = StationPage()) {
    if (msg == VornNetForPC_GetFreeStation) return station->OnStationReply(), true;
    if (msg == VornNetForPC_GetNearStation) {
      station->OnNearStationReply();
      // The tool button is released after the page has dealt with the reply, whatever the reply
      // contained, so that it cannot stay pressed after a failed search.
      host_.ReleaseToolButtons(kNearStationAction);
      return true;
    }
  }
  if (CDodeZezeSearchPage* name = TPNamePage()) {
    if (msg == VornNetForPC_GetFreeWordDodeZezeGenre) return name->OnKindMatchReply(), true;
    if (msg == VornNetForPC_GetDodeZeze) return name->OnListingReply(), true;
  }
  if (CDodeZezeNearSearchPage* near = TPNearPage(); near != nullptr && msg == VornNetForPC_GetTPNearPilot) {
    near->OnNearReply(reinterpret_cast<const tagSTPDATA*>(wParam), static_cast<std::uint32_t>(lParam));
    return true;
  }
  if (CDodeZezeTelSearchPage* tel = TPTelPage(); tel != nullptr && msg == VornNetForPC_GetTPTel)
    return tel->OnTelReply(), true;
  if (CNearPoiSearchPage* near = NearPage(); near != nullptr && msg == VornNetForPC_GetNearPilot) {
    // Unlike the replies that the page fetches for itself, this one carries its data in the
    // message: a pointer in wParam and a 32-bit value in lParam.
    near->OnNearPoiReply(reinterpret_cast<const tagSPOIGENRE*>(wParam), static_cast<std::uint32_t>(lParam));
    host_.ReleaseToolButtons(kGenreButtonAction);
    return true;
  }
  return false;
}

CLatLonSearchPage* CSearchPalette::LatLonPage() const {
  return static_cast<CLatLonSearchPage*>(pages_[kPageLatLon].get());
}

bool CSearchPalette::TakeAnswer(std::uint32_t& token) {
  const std::uint32_t mine = token;
  // A token of 0 means that no search is waiting. If a page holds 5 and the client's result
  // carries 6, the answer is refused and the 5 is kept; a match clears the token, so one answer
  // cannot be taken twice.
  if (mine == 0 || Client().GetResultToken() != mine) return false;
  token = 0;
  return true;
}

bool CSearchPalette::ReportAnswerError() {
  const std::string text = GetResultCodeMessage(Client().GetResultCode());
  if (text.empty()) {
    Client().SetLineFailureReport(1);
    return false;
  }
  host_.ShowMessageBox(text, kMbOk);
  // Posted rather than sent, so that the page's reply handler returns before OnSearchError resets
  // the pages. The zero lParam marks the search client as the source of the error.
  plat::PostMessage(Handle(), VornNetForPC_SearchError, 0, 0);
  return true;
}

// The height of the rows plus 4 pixels: two rows of 20 give 44. Without a tab to measure, the 4
// pixels alone remain.
int CSearchPalette::TabRowHeight() const {
  RECT tab{0, 0, 0, 0};
  if (!tabs_ || !tabs_->GetItemRect(0, &tab)) return 4;
  return tabs_->GetRowCount() * RectHeight(tab) + 4;
}

void CSearchPalette::Layout() {
  const RECT client = GetClientRect();
  // A height of 20 stands in until the combo exists.
  const RECT combo = prefCombo_.Handle() != 0 ? prefCombo_.GetWindowRect() : RECT{0, 0, 0, 20};
  const int comboHeight = RectHeight(combo);
  // The 8 pixels are 5 above the tab control and 3 below it. With a client height of 400 and a
  // combo of 20, the control is 372 high and reaches from 25 to 397.
  int height = client.bottom - comboHeight - 8;
  // In a very small window the tab control keeps 78 pixels and runs past the client's lower edge
  // instead of collapsing.
  if (height < 78) height = 78;
  if (tabs_->Handle() != 0) tabs_->Move(RECT{3, comboHeight + 5, client.right - 3, comboHeight + 5 + height});
  if (close_.Handle() != 0) close_.Move(RECT{client.right - 5 - 16, 5, client.right - 5, 21});
}

// The page area: below the tab row, reaching the tab control's right edge
// and one pixel above its bottom.
RECT CSearchPalette::PageRect() const {
  if (!tabs_ || tabs_->Handle() == 0) return GetClientRect();
  const RECT tab = tabs_->GetWindowRect();
  const POINT topLeft = ScreenToClient(POINT{tab.left, tab.top});
  const int rows = TabRowHeight();
  // The page overlaps the last pixel row of the strip. With the control at top 25, height 372 and
  // a strip of 24, the page reaches from 48 to 396.
  return RECT{topLeft.x, topLeft.y + rows - 1, topLeft.x + RectWidth(tab), topLeft.y + RectHeight(tab) - 1};
}

void CSearchPalette::OnSize(UINT, int cx, int cy) {
  // A zero width or height carries no usable layout, so the last one is kept.
  if (initialising_ != 0 || cx == 0 || cy == 0) return;
  Layout();
  // A new width can change the number of tab rows, so the strip is measured after Layout has moved
  // the tab control and before the page area is derived from it. Hidden pages are moved as well
  // and fit when they are shown.
  tabs_->stripHeight = TabRowHeight();
  const RECT pageRect = PageRect();
  for (auto& page : pages_)
    if (page) page->Move(pageRect);
  Invalidate(true);
}

void CSearchPalette::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const CSkinData& skin = GetAppSkin();
  if (tabs_->Handle() != 0) {
    // A closed line around the tab control in the dialog colour.
    const RECT tab = tabs_->GetWindowRect();
    const POINT p = ScreenToClient(POINT{tab.left, tab.top});
    // Three pixels outside the control matches the margins set in Layout: a control from 3 to
    // client.right - 3 puts the side lines exactly on the client's edges.
    const RECT r{p.x - 3, p.y - 3, p.x + RectWidth(tab) + 3, p.y + RectHeight(tab) + 3};
    const plat::draw::Brush line = plat::draw::Brush::Solid(skin.dialogBG);
    dc.FillRect(RECT{r.left, r.top, r.right, r.top + 1}, line);
    dc.FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, line);
    dc.FillRect(RECT{r.left, r.top, r.left + 1, r.bottom}, line);
    dc.FillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, line);
  }
  // The line indicator right of the prefecture combo.
  if (prefCombo_.Handle() != 0) {
    const RECT combo = prefCombo_.GetWindowRect();
    const POINT p = ScreenToClient(POINT{combo.right, combo.top});
    // States other than 0 and 1 draw the access image. A skin without the file simply leaves the
    // place empty.
    const std::string& file = lineState_ == 0   ? skin.statusOnlineImage
                              : lineState_ == 1 ? skin.statusOfflineImage
                                                : skin.statusAccessImage;
    DrawBitmapFile(dc, file, p.x + 30, p.y);
  }
}

bool CSearchPalette::PreTranslateMessage(plat::ctl::MSG& msg) {
  // The test on the window handle leaves these keys working in the edit fields and lists of the
  // pages. Key-up is swallowed along with key-down so that the control sees neither half.
  if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && tabs_ && msg.hwnd == tabs_->Handle()) {
    switch (msg.wParam) {
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
      case VK_HOME:
      case VK_END: return true;
      default: break;
    }
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

bool CSearchPalette::OnCommand(WPARAM wParam, LPARAM) {
  const int id = LoWord(wParam);
  const int code = HiWord(wParam);
  if (id == kClose && code == BN_CLICKED) {
    // The palette does not close itself: the host releases the search button and decides what
    // happens to the window.
    host_.ReleaseSearchButton();
    return true;
  }
  if (id == kPrefectureCombo && code == CBN_SELCHANGE) {
    // Stored at once, so the next search and the next palette both see the new range.
    SetPrefectureIndex(prefCombo_.GetCurSel());
    return true;
  }
  return false;
}

plat::Window* CSearchPalette::Page(int kind) const {
  return kind >= 0 && kind < kSearchPageKinds ? pages_[kind].get() : nullptr;
}

std::string CSearchPalette::TabText(int kind) const {
  for (int k : tabKinds_)
    if (k == kind) return TabTextOf(kind);
  return {};
}

// Returns 0, or -1 for a kind that is out of range or has no tab. On -1 neither the selected tab
// nor currentKind_ changes.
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
  // A kind without a tab ends here, before a page has been hidden, so the page now shown stays.
  if (SelectTab(kind) != 0) return false;
  if (kind == kPageTPName || kind == kPageTPNear || kind == kPageTPTel) LoadTPGenreList();
  // The phone-number page is switched through its own ShowPage instead of the plain window Show;
  // the other pages need no more than being shown or hidden.
  for (int k = 0; k < kSearchPageKinds; ++k)
    if (k == kPageTPTel && TPTelPage() != nullptr) TPTelPage()->ShowPage(k == kind);
    else if (pages_[k]) pages_[k]->Show(k == kind);
  if (kind == kPageHistory && history_page_ != nullptr) history_page_->OnShown();
  // The prefecture range applies to the free-word address, facility, station
  // by name and phone-directory-by-name searches.
  const bool range = (kind == kPageAddress && address_ != nullptr && address_->Mode() == 0) || kind == kPageFacility ||
                     (kind == kPageStation && StationPage() != nullptr && StationPage()->Mode() == 0) ||
                     kind == kPageTPName;
  EnablePrefecture(range);
  FocusMainInput(kind);
  return true;
}

void CSearchPalette::FocusMainInput(int kind) {
  if (!IsVisible()) return;  // the keys stay where the user is
  switch (kind) {
    case kPageAddress: if (address_ != nullptr) address_->FocusMainInput(); break;
    case kPageZip: if (ZipPage() != nullptr) ZipPage()->FocusMainInput(); break;
    case kPageFacility: if (FacilityPage() != nullptr) FacilityPage()->FocusMainInput(); break;
    case kPageNearby: if (NearPage() != nullptr) NearPage()->FocusMainInput(); break;
    case kPageStation: if (StationPage() != nullptr) StationPage()->FocusMainInput(); break;
    case kPageMapCode: if (MapCodePage() != nullptr) MapCodePage()->FocusMainInput(); break;
    case kPageLatLon: if (LatLonPage() != nullptr) LatLonPage()->FocusMainInput(); break;
    case kPageTPName: if (TPNamePage() != nullptr) TPNamePage()->FocusMainInput(); break;
    case kPageTPNear: if (TPNearPage() != nullptr) TPNearPage()->FocusMainInput(); break;
    case kPageTPTel: if (TPTelPage() != nullptr) TPTelPage()->FocusMainInput(); break;
    default: break;  // the history page focuses its filter as it is shown
  }
}

void CSearchPalette::FocusPageEntry(int kind) { FocusMainInput(kind); }

// Null stands for a kind without server searches (MapCode, latitude/longitude, history) as well as
// for a page not yet created, so the loops over the kinds need just one test.
CSearchPage* CSearchPalette::ServerPage(int kind) const {
  // The pages of the other server searches join when they are built.
  switch (kind) {
    case kPageAddress: return address_;
    case kPageZip: return ZipPage();
    case kPageFacility: return FacilityPage();
    case kPageNearby: return NearPage();
    case kPageStation: return StationPage();
    case kPageTPName: return TPNamePage();
    case kPageTPNear: return TPNearPage();
    case kPageTPTel: return TPTelPage();
    default: return nullptr;
  }
}

void CSearchPalette::SyncPages() {
  for (int kind = 0; kind < kSearchPageKinds; ++kind)
    if (CSearchPage* page = ServerPage(kind)) page->Sync();
}

// Puts the server pages other than the searching one back to idle.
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
      p->Sync();
    }
  }
}

void CSearchPalette::StopAllSearches() {
  // The stop is requested twice with a 100 ms pause after each. The pauses block the calling
  // thread, so messages posted meanwhile are handled only after the pages below have been reset.
  for (int i = 0; i < 2; ++i) {
    client_->StopSearch();
    Sleep100();
  }
  for (int page : {kPageAddress, kPageFacility, kPageZip, kPageNearby, kPageStation, kPageTPName, kPageTPNear,
                   kPageTPTel})
    if (CSearchPage* p = ServerPage(page)) {
      p->StopTimer();
      p->OnStopAll();
      p->Sync();
    }
}

// Another account: the server pages forget their results and withdraw
// their icons from the map. The address and station lists go as well:
// nothing the last user found stays in view.
void CSearchPalette::ClearAllResults() {
  if (address_ != nullptr) {
    address_->EndBusy(0);
    address_->ResetSearch(1);
  }
  if (CZipSearchPage* zip = ZipPage()) zip->ResetSearch(0);
  if (CStationSearchPage* station = StationPage()) {
    station->EndBusy(1);
    station->ResetSearch(0);
  }
  if (CFacilitySearchPage* facility = FacilityPage()) {
    facility->EndBusy(1);
    facility->ResetSearch(0);
    facility->ClearMatchedGenres();
  }
  if (CNearPoiSearchPage* near = NearPage()) near->EndBusy(1);
  if (CDodeZezeSearchPage* name = TPNamePage()) {
    name->EndBusy(1);
    name->ResetSearch(0);
    name->ClearMatchedKinds();
    name->ClearFilteredKinds();
  }
  if (CDodeZezeNearSearchPage* tpNear = TPNearPage()) tpNear->EndBusy(1);
  if (CDodeZezeTelSearchPage* tel = TPTelPage()) tel->EndBusy(1);
  // The calls above change the pages' state; this brings the controls into line with it.
  SyncPages();
}

std::string CSearchPalette::GetResultCodeMessage(int code) {
  char text[32];
  // The code is judged as eight digits with leading zeros, mainly by the fifth. Code 7000 becomes
  // 00007000 and gives the double-login text; 2000000 becomes 02000000 and gives the server text.
  // Code 0 matches nothing and returns an empty string, which ReportAnswerError treats as a line
  // failure.
  std::snprintf(text, sizeof text, "%08d", code);
  if (text[4] == '7') return "二重ログインかサーバエラーにより、アプリケーションを終了します。"_sj;
  if (text[4] == '9') return "データベースへのアクセスができません。検索パレットを終了します。"_sj;
  if (std::string_view(text) == "02000000") return "サーバへのアクセスに失敗しました。検索パレットを終了します。"_sj;
  return {};
}

// Changes the indicator only. The connection flag and the host are left alone, unlike in
// UpdateLineState.
int CSearchPalette::SetLineState(int state) {
  lineState_ = state;
  Invalidate(false);
  return 1;
}

void CSearchPalette::SetAccessInfo(const std::string& cid, const std::string& sid, const std::string& aid) {
  client_->SetAccessInfo(Handle(), cid, sid, aid);
}

bool CSearchPalette::ReconnectServer() {
  if (client_->CheckServerStatus()) {
    serverConnected_ = 1;
    SetLineState(0);
    return true;
  }
  // The indicator is not touched on failure; only the flag that guards the server tabs is cleared.
  serverConnected_ = 0;
  return false;
}

void CSearchPalette::UpdateLineState(int state, int keep) {
  // A nonzero keep ignores the reported state and leaves lineState_ as it is. The offline steps
  // below still run if the kept state is 1.
  if (keep == 0) {
    lineState_ = state;
    if (state == 1) serverConnected_ = 0;
  }
  if (lineState_ == 1) {
    // The search button is released only while this palette is the one on display, so that another
    // palette is not closed in its place.
    if (host_.IsSearchPaletteCurrent()) host_.ReleaseSearchButton();
    host_.GoOffline();
  }
  Invalidate(false);
}

// The wrapper syncs the pages once, whichever of the many returns RunSearchCommand takes.
int CSearchPalette::ExecSearchCommand(int command, int kind, const char* param) {
  const int result = RunSearchCommand(command, kind, param);
  SyncPages();
  return result;
}

// The command chooses the page to show and the kind chooses the search to run there. Commands
// above 10 are refused with -1; command 0 and below leave the shown page alone, and kind 0 only
// switches pages.
int CSearchPalette::RunSearchCommand(int command, int kind, const char* param) {
  stationFollowUp_ = 0;
  if (command > 10) return -1;
  // Indexed by command: 8 leads to the history page (10), 9 to the station page (4) and 10 to the
  // phone-number page (9).
  static const int kPageOf[] = {-1, 0, 1, 2, 3, 4, 5, 6, 10, 4, 9};
  if (command >= 1) {
    int page = kPageOf[command];
    // Command 9 asks for the stations around a place that has yet to be found. The flag survives a
    // successful start of an address or zip search, so that it can be read through
    // StationFollowUp; a failed start clears it.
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
    // A failure ends here, while success falls through. Command 9 with kind 6 therefore finds the
    // MapCode position and then starts the station search around it in the same call.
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
  // The value is in milliseconds of arc. 128430250 gives 35 degrees, 40 minutes, 30 seconds and 25
  // hundredths, in comma form 35,40,30.25. The last digit of the milliseconds is cut off, not
  // rounded, and out must have room for 100 bytes.
  const unsigned long v = static_cast<unsigned long>(static_cast<std::uint32_t>(ms));
  const unsigned long deg = v / 3600000, min = v / 60000 % 60, sec = v / 1000 % 60, hund = v / 10 % 100;
  if (commaForm != 0) std::snprintf(out, 100, "%lu,%02lu,%02lu.%02lu", deg, min, sec, hund);
  else std::snprintf(out, 100, "%lu°%02lu′%02lu.%02lu″"_sj, deg, min, sec, hund);
  return 0;
}

// Source 0 is the search client and source 1 a favourites request. A double login ends the program
// through the host before the pages are touched; other failures put the pages back to idle, tell
// the user and go offline.
void CSearchPalette::OnSearchError(LPARAM source) {
  if (source == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%08d", client_->GetResultCode());
    // The same fifth digit that selects the double-login text in GetResultCodeMessage.
    if (text[4] == '7') {
      host_.EndByDoubleLogin();
      return;
    }
  }
  // A favourites request that failed: its code names a double login.
  if (source == 1 && host_.FavouritesResultCode().find("0301") != std::string::npos) {
    host_.EndByDoubleLogin();
    return;
  }
  client_->StopSearch();
  if (address_ != nullptr) {
    address_->EndBusy(0);
    address_->ResetSearch(1);
  }
  for (int kind : {kPageZip, kPageFacility, kPageNearby, kPageStation, kPageTPName, kPageTPNear, kPageTPTel})
    if (CSearchPage* page = ServerPage(kind)) {
      page->EndBusy(0);
      page->OnSearchFailed();
    }
  // The pages are idle and synced before the message box opens, so no search looks busy behind it.
  SyncPages();
  host_.ShowMessageBox("通信中にエラーが発生しました。検索パレットを終了します。"_sj, kMbOk);
  if (host_.IsSearchPaletteCurrent()) host_.ReleaseSearchButton();
  host_.GoOffline();
}

// Status, line and error messages come first, then the address page's replies, then those of the
// other pages, and last the tab change. What nobody takes goes to the base class.
LRESULT CSearchPalette::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The flag itself is the reply, so the sender reads the connection state from the message
  // result.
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
    // The address replies return directly; the SyncPages call below covers only the answers taken
    // by ForwardAnswer.
    if (msg == VornNetForPC_GetFreeWordAddress) return address_->OnFreeWordReply(), 0;
    if (msg == VornNetForPC_GetUnderAddress) return address_->OnUnderAddrReply(wParam, lParam), 0;
    if (msg == VornNetForPC_GetFreeAddressString) return address_->OnAddressStringReply(), 0;
    if (msg == VornNetForPC_GetFreeAddressStringforGUI) return address_->OnFallbackReply(), 0;
  }
  if (ForwardAnswer(msg, wParam, lParam)) {
    SyncPages();
    return 0;
  }
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Both the control id and the notification code are checked, since notifications of other
    // controls arrive here too.
    if (hdr->idFrom == static_cast<UINT_PTR>(kTabCtrl) && hdr->code == TCN_SELCHANGE && tabs_) {
      OnTabChanged();
      return 0;
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

void CSearchPalette::OnTabChanged() {
  const int tab = tabs_->GetCurSel();
  // No selection, or a tab number without an entry in tabKinds_, changes nothing.
  if (tab < 0 || static_cast<std::size_t>(tab) >= tabKinds_.size()) return;
  const int kind = tabKinds_[static_cast<std::size_t>(tab)];
  if (NeedsServer(kind) && serverConnected_ == 0) {
    std::string text = "オフラインモードでは【マップコード】【経緯度】"_sj;
    if (HistoryTab()) text += "【履歴】"_sj;
    text += "検索のみが使用可能です。"_sj;
    host_.ShowMessageBox(text, kMbOk);
    // The page shown stays, and its input takes the keys back from the tabs.
    SelectTab(currentKind_);
    FocusMainInput(currentKind_);
    return;
  }
  // The latitude/longitude page starts from the map's centre; the page's
  // main input takes the keys.
  if (kind == kPageLatLon && LatLonPage() != nullptr) LatLonPage()->SetLonLat(host_.GetMapLongitude(), host_.GetMapLatitude());
  ShowPage(kind);
  // ShowPage may just have enabled the range combo. While the page's search is still running it
  // must stay locked, so this check has to come afterwards.
  if (CSearchPage* p = ServerPage(kind); p != nullptr && p->IsBusy() != 0) EnablePrefecture(false);
}
