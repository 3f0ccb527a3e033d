// The conditions pane of the route palette: travel mode, priority, vehicle
// class, smart interchanges and the traffic option, over the conditions
// object of the route search page, and the list of the route points of the
// map control's rubber band with the buttons that re-edit, move, delete and
// reverse them. GUI thread only; the search page outlives the pane.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/favorites/lists/mybox_list_box.h"
#include "app/route/route_conditions.h"
#include "app/route/route_fold.h"
#include "app/service/mybox_records.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/date_time_picker.h"
#include "platform/controls/static_control.h"

class CRouteSearchPage;
class CRouteHost;

inline constexpr unsigned kRouteConditionTemplate = 347;

class CRouteConditionPage : public CFoldingPane {
 public:
  CRouteConditionPage(HWND parent, CRouteSearchPage& page, CRouteHost& host);

  bool Create(const RECT& rect);

  // Shows the conditions object's state in the controls.
  void ShowConditions();
  // Rebuilds the point list from the map control: one favourite row a
  // point, drawn with the point label of start ("1"), goal ("2") or its via
  // number (from "3"); false when the list stays empty.
  bool UpdatePointList(bool keepSelection);
  // Empties the point list and frees its rows' records.
  void FreePointItems();
  void UpdateButtons(bool routePresent, int pointCount, bool simulating);
  void EnableControls(bool enable);
  // The date and time pickers of "未来の渋滞予測".
  void EnableDateControls(bool enable);
  // Both pickers show the chosen time.
  void ShowChosenTime();
  // A date or a time picked: the chosen time takes it (the other part
  // kept), pulled into the allowed range, and both pickers show it.
  void OnDatePicked(const plat::LocalTime& date);
  void OnTimePicked(const plat::LocalTime& time);
  // 0 toggles, 1 folds when the map leaves no room below the unfolded pane
  // and the two panes under it, -1 folds. Unfolding without room folds the
  // simulation pane or the route search page (or both) when that frees
  // enough, else nothing changes; afterwards the chosen time is pulled into
  // its range.
  void ToggleFold(int how) override;
  // The travel mode radios: a change by the user drops a shown route.
  void OnModeChosen(route_flags::Mode mode);
  // The same switch made by the program (a saved or imported route shown):
  // the route stays.
  void SwitchModeByProgram(route_flags::Mode mode) {
    userChange_ = false;
    OnModeChosen(mode);
    userChange_ = true;
  }
  // The list buttons (ids of route_templates.h).
  void OnListButton(int id);

  const CMyBoxListBox& PointList() const { return points_; }
  plat::ctl::ComboBox& VehicleCombo() { return vehicle_; }
  plat::ctl::ComboBox& PriorityCombo() { return priority_; }
  plat::ctl::DateTimePicker& DatePicker() { return date_; }
  plat::ctl::DateTimePicker& TimePicker() { return time_; }
  // After the travel mode switched (1 car, 2 walking).
  std::function<void(int mode)> onModeSwitched;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;

 private:
  void FillChoices();

  CRouteSearchPage& page_;
  CRouteHost& host_;
  bool userChange_ = true;
  std::vector<std::unique_ptr<tagSMYBOXDATA>> pointItems_;  // the point list's rows point here
  plat::ctl::Button fold_, car_, walk_, smartIc_, traffic_, trafficNow_, trafficFuture_;
  plat::ctl::Button reEdit_, up_, down_, delete_, reverse_;
  CFoldCaption caption_;
  plat::ctl::DateTimePicker date_, time_;
  plat::ctl::ComboBox vehicle_, priority_;
  CMyBoxListBox points_;
};
