// The nearby facility page of the search palette (tab "最寄り"): facilities
// around the map centre for any number of genres at once. Every sub-genre
// checked in the genre tree (built from the facility page's genre list)
// queues its own search, for the nearest n facilities (method 0, "最寄り")
// or all within a distance (method 1, "周辺"); each answer adds one group
// marked with the next of twelve coloured balls (or the genre's downloaded
// icon), and all groups go onto the map together around the search centre.
// The one-click genre buttons start a search here (SearchGenre).
//
// The queue is the client's: its worker sends each answer to the palette
// and waits while the page copies the records; unchecking a genre cancels
// its request, also while its answer is being delivered (the client's
// contract), so the page never waits for a worker itself.
//
// The group counter (the next group's ball and marker) is shared with the
// station page's around answers.
//
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <utility>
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
#include "app/ui/controls/icon_tree.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CSearchPalette;

inline constexpr unsigned kNearPageTemplate = 199;
inline constexpr int kGroupBalls = 12;

namespace near_ids {
inline constexpr int kMethodCaption = 1162;
inline constexpr int kMethodCombo = 1161;
inline constexpr int kValueCombo = 1166;
inline constexpr int kCountUnit = 1056;
inline constexpr int kMetreUnit = 1167;
inline constexpr int kGenreTree = 1168;
inline constexpr int kSplitter = 1169;
inline constexpr int kResultTree = 1163;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1058;
inline constexpr int kResearchButton = 1164;
inline constexpr int kClearButton = 1170;
inline constexpr int kShowButton = 1165;
}  // namespace near_ids

// The thirteen 16 x 16 balls of the result groups (red, blue, green, cyan,
// yellow, magenta, dark red, navy, dark green, teal, olive, purple, red).
const plat::draw::Bitmap& GroupBallStrip();

class CNearPoiSearchPage : public CSkinDlg, public CSearchPage {
 public:
  struct Result {
    std::int32_t lon = 0, lat = 0;
    std::string name, address, phone, postalCode, text, line;
  };
  struct Group {
    int key = 0;     // the genre tree item (the request key)
    int marker = 0;  // 1-12: the ball (marker - 1) and the map marker
    int iconId = 0;  // the genre's downloaded icon (20000 and up), else 0
    std::string heading;
    std::vector<Result> results;
  };
  struct View {
    std::vector<std::string> values;  // the value list of the method
    std::string value, unit, caption, countText, researchText;
    bool captionShown = false, countShown = false, combosEnabled = true;
    bool researchEnabled = false, clearEnabled = false, showEnabled = false;
    int focus = 0;         // the control to take the keyboard focus next (0: none)
    int focusGroup = -1;   // the group whose first result the result tree selects then
  };

  explicit CNearPoiSearchPage(CSearchPalette& palette);
  ~CNearPoiSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The genre tree takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int all) override;
  void EndBusy(int clear) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }
  void OnSearchFailed() override;

  // Builds the genre tree from the facility page's genre list.
  void UpdateGenreTree();
  void SetMethod(int method);
  void SetValue(std::string_view text) { view_.value = text; }
  // A click on a child's check box, Space or a double-click (headings ignored).
  void ToggleGenre(int item);
  void OnResearch();  // 再検索 / 中止
  void OnClear();
  // One-click search: 1 started, 0 when no such genre is in the tree.
  int SearchGenre(std::string_view genre, std::string_view subGenre);
  void OnShowOnMap(int group, int index);
  void CopyResultLine(const char* name, const char* phone, const char* address, long lon, long lat);

  // The client's answer for the request with that key.
  void OnNearPoiReply(const tagSPOIGENRE* genre, std::uint32_t key);

  // The group sequence shared with the station page.
  int GroupCounter() const { return groupCounter_; }
  int TakeGroupMarker();  // the next marker (1-12); advances the counter
  void ResetGroupCounter() { groupCounter_ = 0; }

  const View& GetView() const { return view_; }
  CGenreTree& Tree() { return tree_; }
  const std::vector<Group>& Groups() const { return groups_; }
  const std::vector<int>& Checked() const { return checked_; }
  int Total() const { return total_; }
  int Method() const { return method_; }

  // The controls show the view state.
  void Sync() override;
  searchpage::CCheckTree& GenreTreeControl() { return genreView_; }
  CIconTree& ResultTreeControl() { return resultView_; }
  // The result (group, index) of a result tree item; {-1, -1} for headings.
  std::pair<int, int> ResultOf(HTREEITEM item) const;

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
  void StartNearSearch(int item);
  void RemoveGenreResults(int item);
  void SendIcons();
  void FreeIcons(bool tellMap);
  void DeleteResults();
  const tagSPOIGENRE* RecordOf(int item) const;
  int IconOf(int item) const;

  void ShowResults();
  void ShowSelected();
  // Selects the first result of the group asked for and shows its heading first.
  void SelectGroupStart();

  CSearchPalette& palette_;
  View view_;
  CSkinStatic methodCaption_, countUnit_, metreUnit_, caption_, count_;
  CSplitterBar splitter_;
  plat::ctl::ComboBox methodCombo_, valueCombo_;
  searchpage::CCheckTree genreView_;
  searchpage::GenreTreeShow genreShow_;
  CIconTree resultView_;
  CSkinButton research_, clear_, show_;
  std::vector<std::string> resultShown_;  // the headings and lines the result tree shows
  std::vector<std::pair<HTREEITEM, std::pair<int, int>>> resultItems_;
  bool syncing_ = false;
  CGenreTree tree_;
  std::vector<int> checked_;  // tree items in the order they were checked
  std::vector<int> ticking_;  // checked for a search of their own that has not answered yet
  // The one-click bar's genre buttons, each with the genre tree's child of
  // its codes (-1: none); the one-click search finds its genre here.
  struct OneClickGenre {
    std::string genre, subGenre;
    int item = -1;
  };
  std::vector<OneClickGenre> oneClick_;
  std::vector<Group> groups_;
  int method_ = 0;
  int total_ = 0;
  int groupCounter_ = 0;
  long centreLon_ = 0, centreLat_ = 0;
  HGLOBAL iconBlock_ = 0;
  int busy_ = 0;  // requests of this page wait in the client's queue
  searchpage::ProgressTimer progress_;
  searchpage::NearCombos combos_{methodCombo_, valueCombo_, countUnit_, metreUnit_};
  // The genre tree above the bar, the result tree below.
  searchpage::SplitLayout layout_{*this, {&genreView_}, splitter_, caption_, count_, resultView_};
};
