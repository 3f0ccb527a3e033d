// The station page of the search palette (tab "駅"): stations by name in
// the chosen prefecture, 50 a page (mode 0), or the stations nearest to
// the map centre or within a distance of it (mode 1), shown as one group
// "鉄道" with the next ball and marker of the nearby page's group sequence
// and drawn on the map around the search centre. A chosen station moves the
// map (by name) or frames it with the centre (around) and goes into the
// result history (kind 2).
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
#include "platform/component/global_memory.h"
#include "app/search/page_controls.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/tree_view.h"

class CSearchPalette;

inline constexpr unsigned kStationPageTemplate = 201;

namespace station_ids {
inline constexpr int kNameRadio = 1796;  // placeholders of the skinned radio buttons
inline constexpr int kAroundRadio = 1797;
inline constexpr int kSkinNameRadio = 5400;
inline constexpr int kSkinAroundRadio = 5401;
inline constexpr int kKeywordCombo = 1308;
inline constexpr int kMethodCombo = 1161;
inline constexpr int kValueCombo = 1166;
inline constexpr int kCountUnit = 1056;
inline constexpr int kMetreUnit = 1167;
inline constexpr int kSearchButton = 1192;
inline constexpr int kList = 1187;
inline constexpr int kTree = 1186;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1058;
inline constexpr int kPrevButton = 1174;
inline constexpr int kNextButton = 1176;
inline constexpr int kClearButton = 1190;
inline constexpr int kShowButton = 1191;
}  // namespace station_ids

class CStationSearchPage : public CSkinDlg, public CSearchPage {
 public:
  struct Around {
    std::int32_t lon = 0, lat = 0;
    std::string name, address, phone, postalCode, line;
  };
  struct View {
    std::string keyword, searchText, caption, countText, value, unit;
    std::vector<std::string> values;
    std::vector<std::string> lines;  // the name mode's list
    std::string heading;             // the around group's heading ("" when none)
    int headingBall = -1;            // its ball (0-11)
    int selected = -1;
    bool captionShown = false, countShown = false, keywordEnabled = true, combosEnabled = false;
    bool searchEnabled = false, prevEnabled = false, nextEnabled = false, clearEnabled = false, showEnabled = false;
    int focus = 0;  // the control to take the keyboard focus next (0: none)
  };

  explicit CStationSearchPage(CSearchPalette& palette);
  ~CStationSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The input of the mode takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int all) override;
  void EndBusy(int clear) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }

  void SetMode(int mode);  // 0 by name, 1 around
  void SetKeyword(std::string_view text);
  void SetMethod(int method);
  void SetValue(std::string_view text);  // a chosen or typed value: the around results go
  void OnSearchButton();
  void OnNextPage();
  void OnPrevPage();
  void Select(int index) { view_.selected = index; }
  void OnShowOnMap();
  void OnClear();
  void SearchAroundCentre();
  void CopyResultLine(const char* name, const char* phone, const char* address, long lon, long lat);

  void OnStationReply();
  void OnNearStationReply();

  const View& GetView() const { return view_; }
  int Mode() const { return mode_; }
  const std::vector<tagSSTATIONDATA>& Stations() const { return stations_; }
  const std::vector<Around>& AroundResults() const { return around_; }
  int AroundMarker() const { return marker_; }

  // The controls show the view state.
  void Sync() override;
  plat::ctl::TreeView& TreeControl() { return tree_; }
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
  void RequestNamePage();
  void SearchByName();
  void SearchAround();
  bool TakeAnswer();
  bool ReplyError();
  // Ends the outside command the running around search serves, once.
  void AbandonOutside();
  void FreeIcons(bool tellMap);
  void ResetGroups();

  void ShowTree();
  void SelectFromTree();

  CSearchPalette& palette_;
  View view_;
  plat::ctl::ComboBox keyword_, methodCombo_, value_;
  CSkinButton search_, prev_, next_, clear_, show_;
  CSkinRadioButton nameRadio_, aroundRadio_;
  CSkinStatic countUnit_, metreUnit_, caption_, count_;
  CGridListBox list_;
  plat::ctl::TreeView tree_;
  searchpage::ListShow listShow_;
  searchpage::WordComboShow words_;
  std::vector<std::string> treeShown_;  // heading then the lines the tree shows
  std::vector<HTREEITEM> treeItems_;    // the children, in result order
  bool syncing_ = false;
  searchpage::ModeRadios radios_{{&nameRadio_, &aroundRadio_}};
  int mode_ = 0;
  int method_ = 0;
  std::string searchKeyword_, historyKeyword_, prefCode_;
  bool newKeyword_ = false;
  std::vector<tagSSTATIONDATA> stations_;
  int start_ = 1;
  int total_ = 0;
  std::vector<Around> around_;
  int marker_ = 0;
  long centreLon_ = 0, centreLat_ = 0;
  HGLOBAL iconBlock_ = 0;
  int busy_ = 0;
  searchpage::ProgressTimer progress_;
  std::uint32_t token_ = 0;
  searchpage::NearCombos combos_{methodCombo_, value_, countUnit_, metreUnit_};
  bool outsideAsked_ = false;  // the running around search serves an outside command
};
