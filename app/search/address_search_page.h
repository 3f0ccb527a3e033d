// The address page of the search palette (tab "住所"): a free word sent to
// the search server with the hits shown 50 a page in a tree that opens
// further, or a drill-down list from the regions and prefectures whose
// lower levels load when a branch opens. A chosen address centres the map
// and goes into the result history (kind 1), and the searched word into
// the keyword history (kind 0). It also serves the outside address command.
//
// Answers are taken only for the request the page made last: the page
// keeps the client's request token of its request and drops an answer
// whose results carry another one (a search started after it), and a
// drill-down answer for a tree item that was deleted meanwhile.
//
// The state of the page's buttons, captions and keyword entry is kept as
// the view state below; the page's controls show it after every step.
//
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/search/address_tree.h"
#include "app/search/search_page.h"
#include "app/search/search_page_util.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/tree_view.h"

class CSearchPalette;

inline constexpr unsigned kAddressPageTemplate = 151;
inline constexpr int kAddressResultTreeId = 1178;
inline constexpr int kAddressListTreeId = 1027;
inline constexpr std::size_t kMaxAddressWordBytes = 128;

namespace address_ids {
inline constexpr int kNameRadio = 1801;  // placeholders of the skinned radio buttons
inline constexpr int kListRadio = 1802;
inline constexpr int kSkinRadio = 5300;
inline constexpr int kKeywordCombo = 1305;
inline constexpr int kSearchButton = 1030;
inline constexpr int kResultCaption = 1055;
inline constexpr int kCountText = 1056;
inline constexpr int kPrevButton = 1174;
inline constexpr int kNextButton = 1176;
inline constexpr int kClearButton = 1029;
inline constexpr int kShowButton = 1031;
}  // namespace address_ids

class CAddressSearchPage : public CSkinDlg, public CSearchPage {
 public:
  // What the page's controls show.
  struct View {
    std::string searchText, caption, countText, keyword;
    bool captionShown = false, countShown = false;
    bool searchEnabled = false, keywordEnabled = true, prevEnabled = false, nextEnabled = false;
    bool clearEnabled = false, showEnabled = false;
    int focus = 0;  // the control to take the keyboard focus next (0: none)
  };

  explicit CAddressSearchPage(CSearchPalette& palette);
  ~CAddressSearchPage() override;

  // The page window over the palette's page area, hidden.
  bool Create(const RECT& rect);
  // The input of the mode takes the keyboard focus (the page is shown): the
  // keyword, or the list of places.
  void FocusMainInput();

  // The page contract.
  void StopTimer() override;
  void ResetSearch(int keepInput) override;
  void EndBusy(int resetButton) override;
  void OnStopAll() override;
  int IsBusy() const override { return busy_; }

  // What the user does.
  void SetMode(int mode);  // 0 free word ("名称"), 1 drill-down list
  void SetKeyword(std::string_view text);
  void OnSearchButton();
  void OnNextPage();
  void OnPrevPage();
  void OnShowOnMap();
  void OnClear();
  // TVN_ITEMEXPANDING of either tree: true allows the expansion.
  bool OnItemExpanding(plat::ctl::TreeView* tree, HTREEITEM item);
  // Leaving an item (before the selection moves).
  void OnSelChanging(plat::ctl::TreeView* tree, HTREEITEM oldItem);
  void OnSelChanged(plat::ctl::TreeView* tree);

  // The client's answers, forwarded by the palette.
  void OnFreeWordReply();
  void OnUnderAddrReply(WPARAM item, LPARAM state);
  void OnAddressStringReply();
  void OnFallbackReply();

  int SearchOutside(const char* text);
  std::string BuildAddressText(HTREEITEM item) const;
  void CopyResultLine(const char* name, long lon, long lat);

  const View& GetView() const { return view_; }
  int Mode() const { return mode_; }
  int StartPosition() const { return start_; }
  int Total() const { return total_; }
  plat::ctl::TreeView& ResultTree() { return resultTree_; }
  plat::ctl::TreeView& ListTree() { return listTree_; }
  plat::ctl::TreeView& ActiveTree() { return mode_ == 0 ? resultTree_ : listTree_; }
  CAddressTree& Model() { return model_; }
  plat::ctl::ComboBox& KeywordCombo() { return keywordCombo_; }
  CSkinButton& SearchButton() { return search_; }
  CSkinButton& ShowButton() { return show_; }
  CSkinRadioButton& ModeRadio(int mode) { return mode == 0 ? nameRadio_ : listRadio_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;

 private:
  // The outside command's request given up (stopped, or replaced): the
  // command ends, as no answer will come to end it.
  void AbandonOutside();
  struct SyncOnExit;
  void StartRequest();
  void StartTimer();
  bool TakeAnswer();  // the answer belongs to the page's request (consumes the token)
  bool ReplyError();  // the result code's error was shown
  void ClearTree();
  void BindModel();
  void SetCountText(int total, int start);
  void AddKeywordToHistory();
  void ShowNode(const tagSADDRESSNODE* node, HTREEITEM item, bool messageWithoutPosition);
  void AddDrillChildren(HTREEITEM item, int level);
  // The controls show the view state.
  void Sync() override;
  void FillKeywords();

  CSearchPalette& palette_;
  plat::ctl::TreeView resultTree_;
  plat::ctl::TreeView listTree_;
  CSkinRadioButton nameRadio_, listRadio_;
  plat::ctl::ComboBox keywordCombo_;
  CSkinButton search_, prev_, next_, clear_, show_;
  CSkinStatic caption_, count_;
  CAddressTree model_;
  tagSADDRESSNODE expanding_{};
  View view_;
  int mode_ = 0;
  int start_ = 1;
  int requestStart_ = 1;
  int total_ = 0;
  std::string keyword_;
  std::string prefCode_ = "00";
  int busy_ = 0;
  searchpage::ProgressTimer progress_;
  bool historyFlag_ = false;
  std::uint32_t token_ = 0;       // request token of the free-word and address-string requests
  bool outsideAsked_ = false;     // the address-string request in flight serves an outside command
  std::uint32_t drillToken_ = 0;  // request token of the drill-down
};
