// CRoutePalette: the top pane of the route palette, above the conditions
// pane: the three summary lines of the route on display (or the hints, or
// the busy text), the decide and clear buttons, the close button, and the
// open and save menus. Menu choices are handed to the owner's callbacks.
//
// Ownership: the route windows own it; the search page outlives it. GUI
// thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/route/route_summary.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"

class CImportRouteListHost;
class CMenuDlg;
class CRouteHost;
class CRouteSearchPage;

inline constexpr unsigned kRoutePaletteTemplate = 209;

namespace route_palette_ids {
inline constexpr int kLine1 = 1260, kLine2 = 1441, kLine3 = 1713, kBackground = 1722, kOpen = 1467, kSave = 1569,
                     kClear = 1228, kDecide = 1192;
}  // namespace route_palette_ids

// Registers the pane's template (once; the pane does it as it is made).
void RegisterRoutePaletteTemplate();

class CRoutePalette : public CSkinDlg {
 public:
  CRoutePalette(HWND parent, CRouteSearchPage& page, CRouteHost& host);
  ~CRoutePalette() override;

  // Creates the pane as a child of the parent at rect's top left corner.
  bool Create(const RECT& rect);

  // 0 hints, 1 result, 2 searching, 3 result during the simulation; keep
  // false takes the conditions of the conditions pane into the record.
  void UpdateSummary(int type, bool keep);
  void UpdateButtons(int pointCount, bool routePresent, bool enable);
  // While a search runs the decide button reads "検索中止" (and cancels)
  // and the clear, open and save buttons are off.
  void SetSearching(bool searching);
  bool GetRouteSummary(tagSROUTESUMMARY* out);
  const RouteSummaryRecord& Record() const { return record_; }
  void CloseMenu();
  CMenuDlg* Menu() const { return menu_.get(); }

  // After an import that brought routes: the imported route list over the
  // host's imported routes, run modally; a route kept by its file's
  // retention mode that the list put on the map cannot be saved. The main
  // window is enabled afterwards. Nothing without a list host.
  void ShowImportRouteList();
  CImportRouteListHost* importListHost = nullptr;

  // The menus' choices, by menu (0 open, 1 save) and index.
  std::function<void(int menu, int index)> onMenuChoice;

  CSkinButton& Button(int id);
  CSkinStatic& Line(int index);  // 0-2

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  void OnOK() override {}
  void OnCancel() override;

 private:
  void OpenMenu(int menu);
  void Clear();

  CRouteSearchPage& page_;
  CRouteHost& host_;
  RouteSummaryRecord record_;
  std::unique_ptr<CMenuDlg> menu_;
  CSkinStatic lines_[3], background_;
  CSkinButton open_, save_, clear_, decide_, close_;
};
