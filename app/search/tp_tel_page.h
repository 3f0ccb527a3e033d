// The phone-directory page by telephone number (tab "ﾀｳﾝﾍﾟｰｼﾞTEL"): the
// listings of a number, 50 a page. A number found exactly once is shown on
// the map and recorded in the result history at once; a chosen listing
// moves the map and goes into the result history (kind 6). No icons.
//
// Answers are taken only for the request the page made last.
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/search_page.h"
#include "app/search/search_page_util.h"
#include "app/search/page_controls.h"
#include "app/service/search_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CSearchPalette;

inline constexpr unsigned kTPTelPageTemplate = 340;

namespace tptel_ids {
inline constexpr int kPrompt = 1612;
inline constexpr int kMark = 1613;
inline constexpr int kNumber = 1614;
inline constexpr int kSearchButton = 1304;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1615;
inline constexpr int kList = 1492;
inline constexpr int kPrevButton = 1174;
inline constexpr int kNextButton = 1176;
inline constexpr int kClearButton = 1618;
inline constexpr int kShowButton = 1619;
}  // namespace tptel_ids

class CDodeZezeTelSearchPage : public CSkinDlg, public CSearchPage {
 public:
  struct View {
    std::string number, searchText, caption, countText;
    std::vector<std::string> lines;
    int selected = -1;
    bool captionShown = false, countShown = false, numberEnabled = true;
    bool searchEnabled = false, prevEnabled = false, nextEnabled = false, clearEnabled = false, showEnabled = false;
    int focus = 0;  // the control that takes the keyboard focus at the next showing (0: none)
  };

  explicit CDodeZezeTelSearchPage(CSearchPalette& palette);
  ~CDodeZezeTelSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The number entry takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int keepInput) override;
  void EndBusy(int keepResults) override;
  void OnStopAll() override;
  int IsBusy() const override { return searching_; }

  // 9 or 10 ASCII digits, at most 2 hyphens, blanks (also full-width)
  // ignored, at most 12 bytes in all.
  static bool IsValidTelNumber(std::string_view text);
  void SetNumber(std::string_view text);
  void OnSearch();
  void OnNextPage();
  void OnPrevPage();
  void Select(int index) { view_.selected = index; }
  void OnShowOnMap();
  void OnClear();
  void CopyResultLine(const char* name, const char* phone, const char* address, long lon, long lat);

  void OnTelReply();
  // Shows or hides the page; when the focus was inside it or is now, the
  // number entry takes it.
  void ShowPage(bool show);
  // The controls show the view state.
  void Sync() override;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

  const View& GetView() const { return view_; }
  const std::vector<tagSTPTELDATA>& Listings() const { return listings_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void StartTelSearch();
  void ShowListing(std::size_t index);

  CSearchPalette& palette_;
  View view_;
  plat::ctl::ComboBox number_box_;
  CSkinButton search_, prev_, next_, clear_, show_;
  CSkinStatic prompt_, mark_, caption_, count_;
  CGridListBox list_;
  searchpage::ListShow listShow_;
  searchpage::WordComboShow words_;
  bool syncing_ = false;
  std::string number_;
  std::vector<tagSTPTELDATA> listings_;
  int start_ = 1;
  int total_ = 0;
  int searching_ = 0;
  bool recordNumber_ = false;
  bool pageShown_ = false;
  searchpage::ProgressTimer progress_;
  std::uint32_t token_ = 0;
};
