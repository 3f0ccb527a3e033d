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
#include "app/search/search_page.h"
#include "app/search/search_page_util.h"
#include "app/service/search_records.h"
#include "platform/component/global_memory.h"
#include "platform/controls/control.h"

class CSearchPalette;

inline constexpr unsigned kTPNamePageTemplate = 338;

class CDodeZezeSearchPage : public plat::ctl::Control, public CSearchPage {
 public:
  struct View {
    std::string facilityWord, businessWord, searchText, caption, countText;
    std::vector<std::string> lines;
    int selected = -1;
    bool captionShown = false, countShown = false;
    bool facilityEnabled = false, businessEnabled = false, searchEnabled = false, filterEnabled = false;
    bool matchTreeShown = false, genreTreeShown = true;
    bool prevEnabled = false, nextEnabled = false, clearEnabled = false, showEnabled = false;
  };

  explicit CDodeZezeSearchPage(CSearchPalette& palette);
  ~CDodeZezeSearchPage() override;
  bool Create(HWND parent, const RECT& rect);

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

  const View& GetView() const { return view_; }
  int Mode() const { return mode_; }
  const std::vector<tagSTPDATA>& AllKinds() const { return allKinds_; }
  const std::vector<tagSTPDATA>& Listings() const { return listings_; }
  const std::vector<dodezeze::KindNode>& MatchTree() const { return matchTree_; }
  const std::vector<dodezeze::KindNode>& GenreTree() const { return genreTree_; }

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  bool NeedPrefecture();
  std::string NormalizeWord(std::string_view word) const;
  void ClearMatchedKinds();
  void ClearFilteredKinds();
  void WithdrawIcons();
  void SendResultIcons();
  void StartListingSearch();
  void UncheckAll(std::vector<dodezeze::KindNode>& tree);
  void ShowKindCount();

  CSearchPalette& palette_;
  View view_;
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
};
