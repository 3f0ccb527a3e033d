// The postal-code page of the search palette (tab "郵便番号"): a seven-digit
// code (or "123-4567") sent to the search service, the places with that
// code listed 50 a page; a chosen place centres the map and goes into the
// result history (kind 5) named by the code with its hyphen. A code with a
// single place is shown at once.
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
#include "app/service/search_records.h"
#include "app/search/page_controls.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CSearchPalette;

inline constexpr unsigned kZipPageTemplate = 152;

namespace zip_ids {
inline constexpr int kInstruction = 1060;
inline constexpr int kMark = 1036;
inline constexpr int kEntry = 1307;
inline constexpr int kSearchButton = 1037;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1061;
inline constexpr int kList = 1116;
inline constexpr int kPrevButton = 1174;
inline constexpr int kNextButton = 1176;
inline constexpr int kClearButton = 1041;
inline constexpr int kShowButton = 1040;
}  // namespace zip_ids

class CZipSearchPage : public CSkinDlg, public CSearchPage {
 public:
  struct View {
    std::string entry, searchText, caption, countText;
    std::vector<std::string> lines;
    int selected = -1;
    bool captionShown = false, countShown = false, entryEnabled = true;
    bool searchEnabled = false, prevEnabled = false, nextEnabled = false, clearEnabled = false, showEnabled = false;
    int focus = 0;  // the control to take the keyboard focus next (0: none)
  };

  explicit CZipSearchPage(CSearchPalette& palette);
  ~CZipSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The code entry takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int keepInput) override;
  void EndBusy(int resetButton) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }

  static bool IsValidZip(std::string_view code);
  void SetEntry(std::string_view text);
  void OnSearchButton();
  void OnNextPage();
  void OnPrevPage();
  void Select(int line) { view_.selected = line; }
  void OnShowOnMap();
  void OnClear();
  // The outside zip command: -1 for no text or an invalid code, else 0.
  int SearchOutside(const char* code);
  void CopyResultLine(const char* code, long lon, long lat);

  void OnZipReply();
  // The controls show the view state.
  void Sync() override;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

  const View& GetView() const { return view_; }
  const std::vector<tagSZIPDATA>& Results() const { return results_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void StartRequest();
  void ShowResult(const tagSZIPDATA& r);
  // An answer that is not taken (stopped meanwhile, or an error): the
  // outside command it served ends, so later outside commands run.
  void DropAnswer();
  // The request given up (stopped, or replaced by another page's): an
  // outside command it served ends, as no answer will come to end it.
  void Abandon();

  CSearchPalette& palette_;
  View view_;
  plat::ctl::ComboBox entry_;
  CSkinButton search_, prev_, next_, clear_, show_;
  CSkinStatic instruction_, mark_, caption_, count_;
  CGridListBox list_;
  searchpage::ListShow listShow_;
  searchpage::WordComboShow words_;
  bool syncing_ = false;
  std::vector<tagSZIPDATA> results_;
  std::string code_;  // the code searched last
  int start_ = 1;
  int requestStart_ = 0;
  int total_ = 0;
  int busy_ = 0;
  searchpage::ProgressTimer progress_;
  bool historyFlag_ = false;
  std::uint32_t token_ = 0;
  bool outsideAsked_ = false;  // the request in flight serves an outside command
};
