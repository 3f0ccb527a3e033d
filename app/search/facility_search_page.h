// The facility page of the search palette (tab "施設"): facilities of the
// search service in the chosen prefecture, found by name (a keyword gives
// the genres that hold matches, checking one lists its facilities) or by
// genre (the service's whole genre tree; checking a sub-genre lists all its
// facilities). Results come 50 a page and go onto the map as result icons;
// a chosen result centres the map and goes into the result history
// (kind 2). The page also owns the service's genre list with the icon ids,
// which the nearby page builds its tree from.
//
// Answers are taken only for the request the page made last (the client's
// request token), as on the address page.
//
// The page's buttons, captions and lists are kept as the view state below.
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/genre_tree.h"
#include "app/search/search_page.h"
#include "app/search/search_page_util.h"
#include "app/service/search_records.h"
#include "platform/component/global_memory.h"
#include "app/search/page_controls.h"
#include "app/ui/controls/splitter_bar.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CSearchPalette;

inline constexpr unsigned kFacilityPageTemplate = 153;

namespace facility_ids {
inline constexpr int kKeywordCombo = 1306;
inline constexpr int kSearchButton = 1049;
inline constexpr int kNameRadio = 1794;  // placeholders of the skinned radio buttons
inline constexpr int kGenreRadio = 1795;
inline constexpr int kSkinNameRadio = 5100;
inline constexpr int kSkinGenreRadio = 5102;
inline constexpr int kMatchedTree = 1096;
inline constexpr int kGenreTree = 1047;
inline constexpr int kSplitter = 1050;
inline constexpr int kList = 1115;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1058;
inline constexpr int kPrevButton = 1174;
inline constexpr int kNextButton = 1176;
inline constexpr int kClearButton = 1051;
inline constexpr int kShowButton = 1054;
}  // namespace facility_ids

class CFacilitySearchPage : public CSkinDlg, public CSearchPage {
 public:
  enum Tree { kMatchedTree = 0, kGenreTree = 1 };
  struct View {
    std::string keyword, searchText, caption, countText;
    std::vector<std::string> lines;  // the result list
    int selected = -1;
    bool captionShown = false, countShown = false;
    bool keywordEnabled = false, searchEnabled = false, prevEnabled = false, nextEnabled = false;
    bool clearEnabled = false, showEnabled = false;
    bool matchedTreeShown = false;  // tree of the matched genres, else the full genre tree
    int focus = 0;                  // the control to take the keyboard focus next (0: none)
    bool focusRoot = false;         // a tree taking it selects its first root item
  };

  explicit CFacilitySearchPage(CSearchPalette& palette);
  ~CFacilitySearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The input of the mode takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int all) override;
  void EndBusy(int clear) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }
  void OnSearchFailed() override;
  void ClearMatchedGenres();

  // 0 done (also offline), -1 failure, 1 out of memory.
  int LoadGenreList();
  const std::vector<tagSPOIGENRE>& GenreList() const { return genres_; }
  const std::vector<int>& GenreIcons() const { return genreIcons_; }

  // What the user does.
  void SetMode(int mode);  // 0 by name, 1 by genre
  void SetKeyword(std::string_view text);
  void OnSearchButton();
  // A click on a child's check box, Space or a double-click (headings ignored).
  void ToggleGenre(int tree, int item, bool doubleClick = false);
  void OnNextPage();
  void OnPrevPage();
  void Select(int line) { view_.selected = line; }
  void OnShowOnMap();
  void OnClear();
  void CopyResultLine(const char* name, const char* phone, const char* address, long lon, long lat);

  // The client's answers, forwarded by the palette.
  void OnGenreMatchReply();
  void OnPoiReply();

  const View& GetView() const { return view_; }
  int Mode() const { return mode_; }
  int StartPosition() const { return start_; }
  CGenreTree& MatchedTree() { return matchedTree_; }
  CGenreTree& FullTree() { return fullTree_; }
  const std::vector<tagSPOIDATA>& Results() const { return results_; }

  // The controls show the view state.
  void Sync() override;
  searchpage::CCheckTree& TreeControl(int tree) { return tree == kMatchedTree ? matchedView_ : genreView_; }
  CGridListBox& ListControl() { return list_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void StartTimer();
  // The paging of a list that is gone: back to the first page, no page buttons.
  void ForgetPaging();
  void StartGenreMatch();
  void StartPoiSearch();
  bool TakeAnswer();
  bool ReplyError();
  void FreeIconBlock(bool tellMap);
  void SendResultIcons();
  int FindGenreIcon(const tagSPOIGENRE& genre) const;
  std::string ConvertedKeyword() const;

  void OnTreeToggle(int tree, HTREEITEM item, bool doubleClick);

  CSearchPalette& palette_;
  View view_;
  plat::ctl::ComboBox keyword_;
  CSkinButton search_, prev_, next_, clear_, show_;
  CSkinRadioButton nameRadio_, genreRadio_;
  searchpage::CCheckTree matchedView_, genreView_;
  searchpage::GenreTreeShow matchedShow_, genreShow_;
  CSkinStatic caption_, count_;
  CSplitterBar splitter_;
  CGridListBox list_;
  searchpage::ListShow listShow_;
  searchpage::WordComboShow words_;
  bool syncing_ = false;
  searchpage::ModeRadios radios_{{&nameRadio_, &genreRadio_}};
  CGenreTree matchedTree_, fullTree_;
  std::vector<tagSPOIGENRE> genres_;
  std::vector<int> genreIcons_;
  std::vector<tagSPOIGENRE> matched_;
  std::vector<int> matchedIcons_;
  tagSPOIGENRE chosen_{};
  int chosenIcon_ = 0;
  std::string searchKeyword_, historyKeyword_, prefCode_;
  bool newKeyword_ = false;
  std::vector<tagSPOIDATA> results_;
  int mode_ = 1;
  int start_ = 1;
  int total_ = 0;        // total of the last answer
  bool steppedBack_ = false;  // the empty page after a non-empty one was asked again once
  // The genre ticked for the search that has not answered yet (-1: none).
  int tickingTree_ = -1, tickingItem_ = -1;
  HGLOBAL iconBlock_ = 0;
  int busy_ = 0;
  searchpage::ProgressTimer progress_;
  std::uint32_t token_ = 0;
  // The trees above the bar, the list below.
  searchpage::SplitLayout layout_{*this, {&matchedView_, &genreView_}, splitter_, caption_, count_, list_};
};
