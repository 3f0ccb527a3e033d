// The phone-directory nearby page (tab "ﾀｳﾝﾍﾟｰｼﾞ最寄り"): listings of the
// business kinds ticked in the kind tree (the name page's complete list)
// around the map centre, the nearest n (method 0, "最寄り") or all within
// a distance (method 1, "周辺"). Every ticked kind queues its own search in
// the client; each answer adds one branch with the next of twelve colours
// and its icons in the same colour on the map around the search centre.
// Unticking a kind removes its branch and icons and cancels its search.
//
// A chosen listing frames the map with the search centre and goes into
// the result history (kind 6); one without a position is refused, also on
// a double-click.
//
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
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
#include "platform/controls/tree_view.h"

class CSearchPalette;

inline constexpr unsigned kTPNearPageTemplate = 339;

namespace tpnear_ids {
inline constexpr int kMethodCaption = 1605;
inline constexpr int kMethodCombo = 1444;
inline constexpr int kValueCombo = 1472;
inline constexpr int kCountUnit = 1611;
inline constexpr int kMetreUnit = 1606;
inline constexpr int kKindTree = 1421;
inline constexpr int kSplitter = 1607;
inline constexpr int kResultTree = 1608;
inline constexpr int kCaption = 1055;
inline constexpr int kCountText = 1058;
inline constexpr int kResearchButton = 1304;
inline constexpr int kClearButton = 1609;
inline constexpr int kShowButton = 1610;
}  // namespace tpnear_ids

class CDodeZezeNearSearchPage : public CSkinDlg, public CSearchPage {
 public:
  struct Result {
    std::int32_t lon = 0, lat = 0;
    std::string name, address, phone, postalCode, line;
  };
  struct Branch {
    int key = 0;     // the kind's leaf (tree order) + 1: the request key
    int marker = 0;  // 1-12: the icon code on the map; the ball is marker % 12
    std::string text;
    std::vector<Result> results;
  };
  struct View {
    std::vector<std::string> values;
    std::string value, unit, caption, countText, researchText;
    bool captionShown = false, countShown = false, combosEnabled = true;
    bool researchEnabled = false, clearEnabled = false, showEnabled = false;
    int focus = 0;             // the control that takes the keyboard focus at the next showing (0: none)
    int selectedBranch = -1;   // the branch whose first listing is selected at the next showing
  };

  explicit CDodeZezeNearSearchPage(CSearchPalette& palette);
  ~CDodeZezeNearSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The kind tree takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int keepInput) override;
  void EndBusy(int full) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }
  void OnSearchFailed() override;

  // Builds the kind tree from the name page's complete kind list.
  void RebuildKindTree();
  void SetMethod(int method);
  void SetValue(std::string_view text) { view_.value = text; }
  // Ticks or unticks a kind (its leaf in tree order).
  void ToggleKind(int leaf);
  void OnResearch();  // 再検索 / 中止
  void OnClear();
  // The map button (and Enter) on a listing of a branch.
  void OnShowOnMap(int branch, int index);
  // A double-click on a listing: the same, then the focus goes on to the
  // main window the next time the result tree would take it.
  void OnResultDoubleClick(int branch, int index);
  // Whether the result tree passes the focus on (and forgets it).
  bool TakeFocusBack();
  void CopyResultLine(const char* name, const char* phone, const char* address, long lon, long lat);

  // The client's answer for the request with that key.
  void OnNearReply(const tagSTPDATA* kind, std::uint32_t key);

  // The controls show the view state.
  void Sync() override;
  searchpage::CCheckTree& KindTreeControl() { return kindView_; }
  CSplitterBar& Splitter() { return splitter_; }
  plat::ctl::TreeView& ResultTreeControl() { return resultView_; }
  // The listing (branch, index) of a result tree item; {-1, -1} for a branch.
  std::pair<int, int> ResultOf(HTREEITEM item) const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

  const View& GetView() const { return view_; }
  const std::vector<dodezeze::KindNode>& KindTree() const { return tree_; }
  const std::vector<Branch>& Branches() const { return branches_; }
  int Total() const { return total_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void ShowResults();
  void ShowSelected();
  const tagSTPDATA* RecordOf(int leaf) const;
  void StartNearSearch(int leaf);
  void RemoveKindResults(int leaf);
  void SendIcons();
  void WithdrawIcons();

  CSearchPalette& palette_;
  View view_;
  CSkinStatic methodCaption_, countUnit_, metreUnit_, caption_, count_;
  CSplitterBar splitter_;
  plat::ctl::ComboBox methodCombo_, valueCombo_;
  searchpage::CCheckTree kindView_;
  searchpage::KindTreeShow kindShow_;
  // The result tree tells the page when it takes the focus.
  class CResultTree : public plat::ctl::TreeView {
   public:
    std::function<void()> onFocus;

   protected:
    void OnSetFocus(HWND) override {
      if (onFocus) onFocus();
    }
  };
  CResultTree resultView_;
  CSkinButton research_, clear_, show_;
  std::vector<std::string> resultShown_;  // the branch texts and lines the result tree shows
  std::vector<std::pair<HTREEITEM, std::pair<int, int>>> resultItems_;
  bool syncing_ = false;
  std::vector<dodezeze::KindNode> tree_;
  std::vector<int> checked_;  // leaves in the order they were ticked
  std::vector<int> ticking_;  // ticked for a search of their own that has not answered yet
  std::vector<Branch> branches_;
  int method_ = 0;
  int total_ = 0;
  int branchCounter_ = 0;
  long centreLon_ = 0, centreLat_ = 0;
  HGLOBAL iconBlock_ = 0;
  int busy_ = 0;
  bool focusBack_ = false;
  searchpage::ProgressTimer progress_;
  searchpage::NearCombos combos_{methodCombo_, valueCombo_, countUnit_, metreUnit_};
  // The kind tree above the bar, the result tree below.
  searchpage::SplitLayout layout_{*this, {&kindView_}, splitter_, caption_, count_, resultView_};
};
