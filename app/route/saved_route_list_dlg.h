// CSavedRouteListDlg: the saved routes with their update dates, newest
// first; the chosen route is shown on the map (the dialog ends with OK and
// the caller opens the chosen copy), renamed, exported or deleted.
//
// Any number of rows can be selected: showing and renaming take exactly
// one route, export and delete every selected one. A press on a column
// title flips that column's order and sorts by it. GUI thread only; the
// list and the host outlive the dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/route/saved_routes.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/list_view.h"

inline constexpr unsigned kSavedRouteListTemplate = 277;
inline constexpr int kSavedRouteList = 1485, kSavedRouteRename = 1489, kSavedRouteExport = 1305,
                     kSavedRouteDelete = 1304;

// What the dialog needs of the program around it.
class CSavedRouteListHost {
 public:
  virtual ~CSavedRouteListHost() = default;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // The route on display: shown at all, and its saved conditions (zero for
  // a searched route not saved).
  virtual bool RouteShown() = 0;
  virtual tagSROUTECOND ShownConditions() = 0;
  // Asks for a name and saves the route on display; false when not saved.
  virtual bool SaveCurrentRoute(HWND parent) = 0;
  // The route on display was deleted from the saved routes.
  virtual void ClearShownRoute() = 0;
  // Export: whether a CSV or POIX export is enabled, and the export of
  // the routes (file dialog and file).
  virtual bool ExportEnabled() = 0;
  virtual void ExportRoutes(HWND parent, const std::vector<const tagSSAVEDROUTE*>& routes) = 0;
};

class CSavedRouteListDlg : public CSkinDlg {
 public:
  CSavedRouteListDlg(HWND parent, CSavedRouteList& list, CSavedRouteListHost& host);
  ~CSavedRouteListDlg() override;

  tagSSAVEDROUTE chosen;  // the route to open after OK

  plat::ctl::ListView& List() { return list_; }
  // The order of a column: true ascending (the date column starts
  // descending, newest first).
  bool Ascending(int column) const { return column >= 0 && column < 2 && ascending_[column]; }
  CSkinButton& Button(int id);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  void OnOK() override;

 private:
  void FillList();
  void FitDateColumn();
  void UpdateButtons();
  std::vector<const tagSSAVEDROUTE*> Selected() const;
  // Selects the rows of the routes with these favourite numbers (the first
  // one focused and shown) and gives the list the keyboard focus.
  void Reselect(const std::vector<int>& dtnos);
  void SortBy(int column);
  void Rename();
  void Delete();
  void Export();

  CSavedRouteList& saved_;
  CSavedRouteListHost& host_;
  plat::ctl::ListView list_;
  bool ascending_[2] = {false, false};
  CSkinButton show_, rename_, export_, delete_, close_;
};
