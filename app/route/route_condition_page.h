// The conditions pane of the route palette: travel mode, priority, vehicle
// class, smart interchanges and the traffic option, over the conditions
// object of the route search page, and the list of the route points of the
// map control's rubber band with the buttons that re-edit, move, delete and
// reverse them. GUI thread only; the search page outlives the pane.
#pragma once

#include <functional>

#include "app/route/route_conditions.h"
#include "app/ui/dialogs/stack_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/list_box.h"
#include "platform/controls/static_control.h"

class CRouteSearchPage;
class CRouteHost;

inline constexpr unsigned kRouteConditionTemplate = 347;

class CRouteConditionPage : public CStackDlg {
 public:
  CRouteConditionPage(HWND parent, CRouteSearchPage& page, CRouteHost& host);

  bool Create(const RECT& rect);

  // Shows the conditions object's state in the controls.
  void ShowConditions();
  // Rebuilds the point list from the map control; false when not rebuilt.
  bool UpdatePointList(bool keepSelection);
  void UpdateButtons(bool routePresent, int pointCount, bool simulating);
  void EnableControls(bool enable);
  // The travel mode radios: a change by the user drops a shown route.
  void OnModeChosen(route_flags::Mode mode);
  // The list buttons (ids of route_templates.h).
  void OnListButton(int id);

  const plat::ctl::ListBox& PointList() const { return points_; }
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
  int unfoldedHeight_ = 0;
  plat::ctl::Button fold_, car_, walk_, smartIc_, traffic_, trafficNow_, trafficFuture_;
  plat::ctl::Button reEdit_, up_, down_, delete_, reverse_;
  plat::ctl::Static caption_;
  plat::ctl::ListBox vehicle_, priority_, points_;
};
