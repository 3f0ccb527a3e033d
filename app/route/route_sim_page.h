// The route simulation pane: the lowest of the stacked route panes. It
// drives the map along the route on display once a second at the chosen
// speed (timer 201), with play/pause, stop, previous and next guide point,
// the two checks that switch crossing and guidance pictures (ExecMode bits
// 0x40 and 0x100) and the speed box, and opens the guide pop-up for the
// guide point ahead. ExecMode bit 0x80 is set while a simulation runs.
//
// GUI thread only; the other panes, the pop-up, the settings and the host
// outlive the pane.
#pragma once

#include <cstdint>
#include <string>

#include "app/route/route_fold.h"
#include "app/route/route_simulation.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/static_control.h"

class CRouteHost;
class CRouteSearchPage;
class CRoutePalette;
class CRouteGuidePopup;
class CSettingInfo;

inline constexpr unsigned kRouteSimTemplate = 354;

namespace route_sim_ids {
inline constexpr int kCaption = 1685, kFold = 1304, kPrevious = 1735, kStop = 1736, kPlay = 1737, kNext = 1250,
                     kCrossings = 1529, kGuidance = 1530, kSpeedLabel = 1130, kSpeed = 1131, kUnit = 1225,
                     kFrame = 1531;
}  // namespace route_sim_ids

class CRouteSimPage : public CFoldingPane {
 public:
  static constexpr UINT_PTR kStepTimer = 201;
  static constexpr int kStopped = 0, kPlaying = 1, kPaused = 2;

  CRouteSimPage(HWND parent, CRouteSearchPage& search, CRoutePalette& palette, CSettingInfo& settings,
                CRouteHost& host);
  ~CRouteSimPage() override;

  bool Create(const RECT& rect);
  void SetPopup(CRouteGuidePopup* popup);

  // Stops a running simulation and resets the control's simulation state;
  // 0 when the pane has no window.
  int StopSimulation();
  // The speed list for mode 1 (car) or 2 (walking); with `switching` the
  // shown number is kept as the other mode's speed first.
  void FillSpeedList(int mode, bool switching);
  void EnableButtons(bool routeShown);
  // 0 toggles, 1 folds only when short of room, -1 folds. Unfolding
  // without room folds the route search pane or the conditions pane (or
  // both) when that frees enough, else nothing changes.
  void ToggleFold(int mode) override;
  // After the map's size changed: when this pane unfolded would reach
  // below `bottom` (a screen y, the main window's client bottom), it and
  // the route search and conditions panes fold.
  void CollapseToFit(int bottom);

  // The controls' actions (also reached by their notifications).
  void OnPlay();
  void OnStopButton();
  void OnPrevious();
  void OnNext();
  void OnCheck(int id);
  void OnStepTimer();

  bool IsRunning() const { return sim_.running != 0; }
  int PlayState() const { return playState_; }
  CRouteSimulation& Simulation() { return sim_; }
  plat::ctl::ComboBox& SpeedBox() { return speed_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;

 private:
  int Mode() const;  // 1 car, 2 walking
  int SpeedNumber() const;  // the speed text as a number, -1 when empty or a blank
  bool Start();
  bool BackToStart();
  bool MoveToGoal();
  bool CentreOnGuide(int index);
  void StoreSpeedAndSummary();
  void TakeDistances();
  void UpdateFindMode();
  void OnSpeedEdited();
  void OnSpeedChosen();
  void OnSpeedLeft();
  void SetExecBit(std::int32_t bit, bool on);

  CRouteSearchPage& search_;
  CRoutePalette& palette_;
  CSettingInfo& settings_;
  CRouteHost& host_;
  CRouteGuidePopup* popup_ = nullptr;
  CRouteSimulation sim_;
  UINT_PTR timer_ = 0;
  int playState_ = kStopped;
  int crossDistance_ = 3000, jctDistance_ = 3000;
  bool stepPending_ = false;
  plat::ctl::Button fold_, previous_, stop_, play_, next_, crossings_, guidance_;
  CFoldCaption caption_;
  plat::ctl::Static speedLabel_, unit_;
  plat::ctl::Button frame_;
  plat::ctl::ComboBox speed_;
};
