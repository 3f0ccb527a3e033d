// CImportRouteListDlg: the routes of an imported file, one row each with
// its save state; the chosen route is searched on the map or saved as a
// saved-route favourite. Closing empties the import manager's route list.
//
// The list takes several rows: "ルート保存" saves every selected route, the
// route search (its button, or a double click while online) runs for one
// route at a time. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/service/route_request_cond.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "exchange/parsora_types.h"
#include "platform/controls/button.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_control.h"

inline constexpr unsigned kImportRouteListTemplate = 313;
inline constexpr int kRouteListPrompt = 1571, kRouteList = 1492, kRouteListStatus = 1576, kRouteListSearch = 1569,
                     kRouteListSave = 1304;

// What the dialog needs of the program around it.
class CImportRouteListHost {
 public:
  virtual ~CImportRouteListHost() = default;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  virtual bool IsOnline() = 0;
  // The route search along the points (start, via points, goal).
  virtual void SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points) = 0;
  // The local store: room for another favourite, the user's maximum, and
  // the counts the status line shows.
  virtual bool CanAddFavourite() = 0;
  virtual int MaxFavourites() = 0;
  virtual void StoreCounts(int* favourites, int* routes, int* positions) = 0;
  // Saved routes: a name in use, a save (1 on success), and the current
  // route results dropped before saving.
  virtual bool IsRouteNameUsed(const std::string& name) = 0;
  virtual int SaveRoute(const std::string& name, const tagSROUTECOND& cond) = 0;
  virtual void DeleteRouteResults() = 0;
  // The import manager's route list emptied.
  virtual void ClearImportedRoutes() = 0;
};

class CImportRouteListDlg : public CSkinDlg {
 public:
  CImportRouteListDlg(CImportRouteListHost& host, HWND parent);
  ~CImportRouteListDlg() override;

  // Appends a route: -1 for a null name or conditions, else 0.
  int AddRoute(const char* name, const tagSROUTECOND* cond, int saveState);
  // The conditions of an imported route (see import_route_rules.h).
  static bool MakeRouteCond(const tagSREGROUTEDATA* route, tagSROUTECOND* cond);

  plat::ctl::ListView& List() { return list_; }
  plat::ctl::Button& SearchButton() { return search_; }
  plat::ctl::Button& SaveButton() { return save_; }
  plat::ctl::Static& Status() { return status_; }
  // After the dialog: 1 when the route its last route search put on the
  // map is kept by its file's retention mode (a non-zero save state), else 0.
  int KeptRouteShown() const { return keptRouteShown_; }
  int SaveState(int index) const { return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].state : 0; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  struct Entry {
    std::string name;
    int state = 0;
    tagSROUTECOND cond{};
  };
  void FillList();
  void UpdateStatus();
  void UpdateButtons();
  void SearchSelected();
  void SaveSelected();
  int Selected() const;
  std::vector<int> SelectedRows() const;  // in list order
  void LimitMessage();

  CImportRouteListHost& host_;
  std::vector<Entry> entries_;
  int keptRouteShown_ = 0;
  plat::ctl::Static prompt_, status_;
  plat::ctl::ListView list_;
  plat::ctl::Button search_, save_, close_;
};
