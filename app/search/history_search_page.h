// The history page of the search palette (tab "履歴"): lists the result
// history of one kind or of all kinds, newest first, shows an entry on
// the map again (which records it anew at the top) and deletes entries.
// It has no server search. It is refilled each time it is shown.
//
// Each list line keeps the entry it stands for, so deleting removes
// exactly the entries of the selected lines, also when two share a
// timestamp.
//
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/search/search_history.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"

class CSearchPalette;

inline constexpr unsigned kHistoryPageTemplate = 267;
inline constexpr std::size_t kHistoryLineBytes = 398;

namespace history_ids {
inline constexpr int kFilterCombo = 1472;
inline constexpr int kList = 1471;
inline constexpr int kDeleteButton = 1475;
inline constexpr int kDeleteAllButton = 1473;
inline constexpr int kShowButton = 1474;
}  // namespace history_ids

class CHistorySearchPage : public CSkinDlg {
 public:
  // One line of the list.
  struct Line {
    std::string text;
    int kind = 0;
    long lon = 0, lat = 0;
    std::string timestamp;
    const tagSSEARCHHISTORY* entry = nullptr;  // none for the empty-history line
  };

  explicit CHistorySearchPage(CSearchPalette& palette);
  ~CHistorySearchPage() override;

  // The page window over the palette's page area, hidden.
  bool Create(const RECT& rect);

  // The page is shown: the list is refilled for the filter.
  void OnShown();
  void SetFilter(int kind);
  int Filter() const { return filter_; }
  void Refill();
  void OnShowOnMap();
  void OnDelete();
  void OnDeleteAll();

  const std::vector<Line>& Lines() const { return lines_; }
  plat::ctl::ComboBox& FilterCombo() { return filterCombo_; }
  CGridListBox& List() { return list_; }
  CSkinButton& Button(int id);

  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;

 private:
  // The clipboard line of an entry, as the page of its kind writes it.
  void CopyEntryLine(const tagSSEARCHHISTORY& e);
  void ApplySelectionRule();
  static std::string LineText(const tagSSEARCHHISTORY& entry);

  CSearchPalette& palette_;
  plat::ctl::ComboBox filterCombo_;
  CGridListBox list_;
  CSkinButton delete_, deleteAll_, show_;
  std::vector<Line> lines_;
  int filter_ = 0;
};
