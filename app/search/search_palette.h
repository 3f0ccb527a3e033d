// The search palette: the tabbed palette of the palette column. It owns
// the one search client of the program's searches, the result history and
// the eleven pages (address, zip code, facility, nearby, station, MapCode,
// latitude/longitude, the three phone-directory pages, history; the pages
// of searches still to come are empty frames). The client answers the
// palette window, which hands every answer to the page that asked.
//
// It also turns the client's result codes into error texts, returns the
// other pages to idle when one page starts a search, keeps the line state
// (0 online, 1 offline or failed, 2 accessing) and the server-connected
// flag, and switches the program offline when the search server fails.
//
// Ownership: created by the palette column's owner; the settings, the
// endpoint table and the host outlive it. GUI thread only; the client's
// workers reach it only through posted and sent messages.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/search_history.h"
#include "app/search/search_page.h"
#include "app/search/search_palette_host.h"
#include "app/service/search_facility.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CSettingInfo;
class CMapServiceTable;
class CAddressSearchPage;
class CMapCodeSearchPage;
class CFacilitySearchPage;
class CNearPoiSearchPage;
class CZipSearchPage;
class CStationSearchPage;
class CDodeZezeSearchPage;
class CDodeZezeNearSearchPage;
class CDodeZezeTelSearchPage;
class CLatLonSearchPage;
class CHistorySearchPage;

inline constexpr int kSearchPageKinds = 11;
inline constexpr unsigned kSearchPaletteTemplate = 134;

namespace palette_ids {
inline constexpr int kClose = 1304;
inline constexpr int kRangeCaption = 1018;
inline constexpr int kPrefectureCombo = 1019;
inline constexpr int kTabCtrl = 1020;
}  // namespace palette_ids

// Page kinds, in tab order.
enum SearchPageKind : int {
  kPageAddress = 0, kPageZip, kPageFacility, kPageNearby, kPageStation, kPageMapCode, kPageLatLon,
  kPageTPName, kPageTPNear, kPageTPTel, kPageHistory,
};

class CSearchPalette : public CSkinDlg {
 public:
  // The result history store is the links' (loaded before the palette
  // first opens); it outlives the palette. The window is a child of parent.
  CSearchPalette(CSettingInfo& settings, const CMapServiceTable& services, CSearchPaletteHost& host,
                 CSearchHistory& history, HWND parent);
  ~CSearchPalette() override;

  // Creates the palette window at rect (the parent's client coordinates),
  // hidden, with its tabs and pages.
  bool Create(const RECT& rect);

  int SelectTab(int kind);
  bool ShowPage(int kind);
  // The keys into the main input of a page (the phone-directory number).
  void FocusPageEntry(int kind);
  void EndSearch(int kind);
  void StopAllSearches();
  void ClearAllResults();
  // The error text of a client result code; empty for none.
  static std::string GetResultCodeMessage(int code);
  // For the pages: whether the client's last answer is the one asked for
  // with token (the token is then used up), and the showing of the answer's
  // error (false when its code has none: a line failure is reported).
  bool TakeAnswer(std::uint32_t& token);
  bool ReportAnswerError();
  int SetLineState(int state);
  // The search client's session after a new login.
  void SetAccessInfo(const std::string& cid, const std::string& sid, const std::string& aid);
  bool ReconnectServer();
  int IsServerConnected() const { return serverConnected_; }
  void DropServerConnection() { serverConnected_ = 0; }
  int GetLineState() const { return lineState_; }
  void UpdateLineState(int state, int keep);
  int ExecSearchCommand(int command, int kind, const char* param);
  // The position as degrees, minutes, seconds and hundredths; -1 without out.
  static int FormatDms(long ms, int commaForm, char* out);

  // The page kind of each tab, in tab order.
  const std::vector<int>& TabKinds() const { return tabKinds_; }
  int CurrentKind() const { return currentKind_; }
  // The tab text of a kind; empty when the kind has no tab.
  std::string TabText(int kind) const;
  // Selected index of the prefecture range (0 nationwide, 1-47), kept for the
  // whole run.
  static int PrefectureIndex();
  static void SetPrefectureIndex(int index);
  // The prefecture range combo (enabled while the shown page allows it).
  void EnablePrefecture(bool enable);
  plat::ctl::ComboBox& PrefectureCombo() { return prefCombo_; }
  CSkinTabCtrl& Tabs() { return *tabs_; }

  CSearchFacility& Client() { return *client_; }
  CSearchHistory& History() { return history_; }
  CSearchPaletteHost& Host() { return host_; }
  CSettingInfo& Settings() { return settings_; }
  CAddressSearchPage* AddressPage() { return address_; }
  CMapCodeSearchPage* MapCodePage() const;
  CFacilitySearchPage* FacilityPage() const;
  CNearPoiSearchPage* NearPage() const;
  CZipSearchPage* ZipPage() const;
  CStationSearchPage* StationPage() const;
  // The phone-directory pages (null while the settings hide them).
  CDodeZezeSearchPage* TPNamePage() const;
  CDodeZezeNearSearchPage* TPNearPage() const;
  CDodeZezeTelSearchPage* TPTelPage() const;
  // Loads the phone directory's business-kind list while it is empty
  // (before a phone-directory page is first shown); the load's result. A
  // failed download is told (ReportAnswerError).
  int LoadTPGenreList();
  // The one-click genre search: stops the searches, shows the nearby page
  // and searches the genre there; false when refused.
  bool SearchNearGenre(std::string_view genre, std::string_view subGenre);
  // Loads the facility genre list while the genre tree is empty (online
  // only) and gives the nearby page its tree; the load's result.
  int LoadGenreList();
  CLatLonSearchPage* LatLonPage() const;
  CHistorySearchPage* HistoryPage() { return history_page_; }
  plat::Window* Page(int kind) const;
  int StationFollowUp() const { return stationFollowUp_; }
  void ClearStationFollowUp() { stationFollowUp_ = 0; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;
  // Tabs change only by mouse or by program: the arrow keys, Home and End
  // aimed at the tab control are swallowed.
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 private:
  bool PhoneDirectory() const;
  bool HistoryTab() const;
  void OnSearchError(LPARAM source);
  void OnTabChanged();
  // The shown page's main input takes the keyboard focus.
  void FocusMainInput(int kind);
  CSearchPage* ServerPage(int kind) const;
  void Layout();
  RECT PageRect() const;
  // Makes the page of a kind other than the address page.
  bool MakePage(int kind, const RECT& rect);
  // Hands a client answer to the page that asked; false when none takes it.
  bool ForwardAnswer(UINT msg, WPARAM wParam, LPARAM lParam);
  int TabRowHeight() const;
  // Every server page's controls show its state.
  void SyncPages();
  int RunSearchCommand(int command, int kind, const char* param);

  CSettingInfo& settings_;
  CSearchPaletteHost& host_;
  std::unique_ptr<CSearchFacility> client_;
  CSearchHistory& history_;
  std::unique_ptr<CSkinTabCtrl> tabs_;
  CSkinButton close_;
  CSkinStatic rangeCaption_;
  plat::ctl::ComboBox prefCombo_;
  std::array<std::unique_ptr<plat::Window>, kSearchPageKinds> pages_;
  CAddressSearchPage* address_ = nullptr;  // pages_[0]
  CHistorySearchPage* history_page_ = nullptr;  // pages_[10]
  std::vector<int> tabKinds_;
  int currentKind_ = 0;
  int lineState_ = 0;
  int serverConnected_ = 1;
  int stationFollowUp_ = 0;
  int initialising_ = 1;
};
