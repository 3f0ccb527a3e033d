// The phone-directory page by name (tab "ﾀｳﾝﾍﾟｰｼﾞ業種"): listings of one
// prefecture (the palette's range) by a word in the facility name (mode 0:
// the service answers the business kinds that hold such listings, the user
// picks one), by a word in the business-kind names (mode 1: the complete
// kind list filtered here) or by a kind picked from the complete list
// (mode 2). Listings come 50 a page with icons on the map; a chosen
// listing moves the map and goes into the result history (kind 6).
//
// The page owns the complete business-kind list, which the nearby page
// shows too.
//
// Answers are taken only for the request the page made last.
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/dodezeze_common.h"
#include "app/search/kind_tree_show.h"
#include "app/search/page_controls.h"
#include "app/search/search_page.h"
#include "app/search/search_page_util.h"
#include "app/ui/controls/splitter_bar.h"
#include "app/service/search_records.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/component/global_memory.h"
#include "platform/controls/combo_box.h"

class CSearchPalette;

inline constexpr unsigned kTPNamePageTemplate = 338;

namespace tpname_ids {
inline constexpr int kFacilityRadio = 1798;  // placeholders of the skinned radio buttons
inline constexpr int kBusinessRadio = 1799;
inline constexpr int kListRadio = 1800;
inline constexpr int kSkinFacilityRadio = 5500;
inline constexpr int kSkinBusinessRadio = 5501;
inline constexpr int kSkinListRadio = 5502;
inline constexpr int kFacilityCombo = 1444;
inline constexpr int kSearchButton = 1304;
inline constexpr int kBusinessCombo = 1445;
inline constexpr int kFilterButton = 1305;
inline constexpr int kMatchTree = 1421;
inline constexpr int kGenreTree = 1604;
inline constexpr int kSplitter = 1598;
inline constexpr int kList = 1492;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1599;
inline constexpr int kPrevButton = 1174;
inline constexpr int kNextButton = 1176;
inline constexpr int kClearButton = 1602;
inline constexpr int kShowButton = 1603;
}  // namespace tpname_ids

class CDodeZezeSearchPage : public CSkinDlg, public CSearchPage {
 public:
  struct View {
    std::string facilityWord, businessWord, searchText, caption, countText;
    std::vector<std::string> lines;
    int selected = -1;
    bool captionShown = false, countShown = false;
    bool facilityEnabled = false, businessEnabled = false, searchEnabled = false, filterEnabled = false;
    bool matchTreeShown = false, genreTreeShown = true;
    bool prevEnabled = false, nextEnabled = false, clearEnabled = false, showEnabled = false;
    // The control that takes the keyboard focus at the next showing (0:
    // none); with focusRoot a tree's first item is selected too.
    int focus = 0;
    bool focusRoot = false;
  };

  explicit CDodeZezeSearchPage(CSearchPalette& palette);
  ~CDodeZezeSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The input of the mode takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int keepInput) override;
  void EndBusy(int full) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }

  // Loads the complete kind list (online only); 0 when loaded, negative
  // when offline or the download failed.
  int LoadGenreList();

  void SetMode(int mode);  // 0 facility name, 1 business name, 2 business list
  void SetFacilityWord(std::string_view text);
  void SetBusinessWord(std::string_view text);
  void OnSearchByName();
  void OnFilterByKind();
  // A leaf (its index in tree order) of the matched/filtered tree or of the
  // complete tree checked or unchecked; a double-click on the complete tree
  // searches the kind without a word.
  void ChooseMatchedKind(int leaf);
  void ChooseListedKind(int leaf, bool doubleClick = false);
  void OnNextPage();
  void OnPrevPage();
  void Select(int index) { view_.selected = index; }
  void OnShowOnMap();
  void OnClear();
  void CopyResultLine(const char* name, const char* phone, const char* address, long lon, long lat);

  void OnKindMatchReply();
  void OnListingReply();
  // The controls show the view state.
  void Sync() override;
  CSplitterBar& Splitter() { return splitter_; }
  searchpage::CCheckTree& TreeControl(int tree) { return tree == tpname_ids::kMatchTree ? matchView_ : genreView_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

  const View& GetView() const { return view_; }
  int Mode() const { return mode_; }
  const std::vector<tagSTPDATA>& AllKinds() const { return allKinds_; }
  const std::vector<tagSTPDATA>& Listings() const { return listings_; }
  const std::vector<dodezeze::KindNode>& MatchTree() const { return matchTree_; }
  const std::vector<dodezeze::KindNode>& GenreTree() const { return genreTree_; }

 // The matched and filtered kinds forgotten (the palette's clearing).
  void ClearMatchedKinds();
  void ClearFilteredKinds();

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void OnTreeToggle(int tree, HTREEITEM item, bool doubleClick);
  bool NeedPrefecture();
  std::string NormalizeWord(std::string_view word) const;
  void WithdrawIcons();
  void SendResultIcons();
  void StartListingSearch();
  void UncheckAll(std::vector<dodezeze::KindNode>& tree);
  void ShowKindCount();
  // The focus goes to the word entry of the mode, or to the complete kind
  // list's first item; or to the matched kinds' first item.
  void FocusWordOrTree();
  void FocusMatchRoot();

  CSearchPalette& palette_;
  View view_;
  plat::ctl::ComboBox facilityBox_, businessBox_;
  CSkinButton search_, filter_, prev_, next_, clear_, show_;
  CSkinRadioButton facilityRadio_, businessRadio_, listRadio_;
  searchpage::CCheckTree matchView_, genreView_;
  searchpage::KindTreeShow matchShow_, genreShow_;
  CSplitterBar splitter_;
  CSkinStatic caption_, count_;
  CGridListBox list_;
  searchpage::ListShow listShow_;
  searchpage::WordComboShow facilityWords_, businessWords_;
  bool syncing_ = false;
  searchpage::ModeRadios radios_{{&facilityRadio_, &businessRadio_, &listRadio_}};
  int mode_ = -1;
  std::vector<tagSTPDATA> allKinds_, matched_, filtered_, listings_;
  std::vector<dodezeze::KindNode> matchTree_, genreTree_;
  tagSTPDATA chosen_{};
  std::string facilityWord_, businessWord_, historyWord_, prefCode_;
  bool recordWord_ = false;
  int start_ = 1;
  int total_ = 0;
  int busy_ = 0;
  HGLOBAL iconBlock_ = 0;
  searchpage::ProgressTimer progress_;
  std::uint32_t token_ = 0;
  // The trees above the bar, the list below.
  searchpage::SplitLayout layout_{*this, {&matchView_, &genreView_}, splitter_, caption_, count_, list_};
};
