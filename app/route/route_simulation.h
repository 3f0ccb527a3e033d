// The route simulation's state and its steps over the map control: the
// distance travelled along the route on display, the position the map is
// centred on, and the guide pop-up for the guide point ahead.
//
// Each step asks the control for the position at the distance and the next
// guide point (crossings with find-mode bit 1, guidance pictures with bit 2)
// and shows the point's picture while it lies within its start distance
// ahead; a point whose pop-up the user closed stays closed until it is
// passed. GUI thread only; the map and the pop-up outlive the object.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class CRouteMap;
class CRouteGuidePopup;

class CRouteSimulation {
 public:
  virtual ~CRouteSimulation() = default;

  // What the steps work on; the pop-up may be null.
  void Attach(CRouteMap* map, CRouteGuidePopup* popup) {
    map_ = map;
    popup_ = popup;
  }
  void SetPopup(CRouteGuidePopup* popup) { popup_ = popup; }
  // The start messages go here (information to the user).
  std::function<void(std::string_view)> showMessage;

  // Step results.
  static constexpr int kFailed = 0, kMoved = 1, kGoal = 2;

  // Starts at `from` metres (a running simulation is stopped first); false
  // after a refusal message or a failed first step.
  bool Start(double from);
  // Running off; the pop-up hidden.
  void Stop();
  // Advances by the distance covered at `kmh` in one step period and steps;
  // 0 when not running.
  int Advance(int kmh);
  // Moves to the current distance: kFailed, kMoved or kGoal.
  int Step();

  // The metres one step period covers at `kmh` (1 when that is not above 0
  // while the speed is not 0).
  double StepMetres(int kmh) const;

  int running = 0;
  int speed = 0;             // km/h
  int crossDistance = 3000;  // metres before a crossing picture shows
  int jctDistance = 3000;    // metres before any other guide picture shows
  int periodMs = 1000;
  double distance = 0.0;     // from the route's start, metres
  int closedPoint = -1;      // the guide point whose pop-up the user closed
  int lon = 0, lat = 0;      // the last simulated position
  int findMode = 0;          // 1 crossings shown, 2 guidance shown

 private:
  void HidePopup();

  CRouteMap* map_ = nullptr;
  CRouteGuidePopup* popup_ = nullptr;
};
