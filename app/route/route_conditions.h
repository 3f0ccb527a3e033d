// The route search conditions as the conditions pane shows them and the
// search page sends them: travel mode, priority and vehicle choices, smart
// interchanges, the traffic option with its chosen date and time, and the
// parts of SearchRouteFlag kept for the mode not shown. The panes are views
// over one object, owned by the route search page. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/route/route_flags.h"
#include "app/service/route_request_cond.h"
#include "platform/sync/local_time.h"

// A time as seconds counted from 1970-01-01 00:00 of the same wall clock
// (no time zone), and back.
std::int64_t LocalTimeSerial(const plat::LocalTime& t);
plat::LocalTime LocalTimeFromSerial(std::int64_t serial);

class CRouteConditions {
 public:
  using Mode = route_flags::Mode;

  // The pane's start: choices from SearchRouteFlag and the program ini's
  // PedestrianFlag (0: walking is not offered), the chosen time now + 30
  // minutes, the traffic option off.
  void Init(std::uint32_t flag, int carSpeed, int walkSpeed, int pedestrianFlag);

  // Switches the lists to a mode; with saveOld the choices of the mode left
  // are kept in its part of the settings word first.
  void SwitchMode(Mode mode, bool saveOld);
  // A priority or vehicle choice changed: the shown mode's kept part follows.
  void OnChoiceChanged();
  // Mode, priority and vehicle from a settings word (a search through given
  // points); then the traffic option off. Nothing with skip.
  void SetConditionFlags(std::uint32_t flags, bool skip);
  // The traffic option: check = on, "現在の渋滞情報", chosen time now + 30 min.
  void ResetTrafficOption(bool check);

  // The allowed range of the chosen time: now + 30 minutes to the same
  // time one year later (seconds 0).
  void RefreshRange(std::int64_t* min, std::int64_t* max) const;
  // Sets the chosen time, pulled into the allowed range.
  void SetChosenTime(plat::LocalTime t);
  // The chosen time; with clamp a time outside the range is replaced by the
  // nearer limit, which becomes the chosen time, and the answer is false.
  bool GetChosenTime(plat::LocalTime* out, bool clamp);

  // The settings word written at closing (with the simulation pane's checks).
  std::uint32_t PackFlag(bool intersectionView, bool guidanceView) const;

  // The conditions of a search through points (at least two; at most the
  // first kMaxRoutePoints count: the goal is the last one sent). For a car
  // search also the number of extra time-shifted requests and the variant.
  tagSROUTECOND CarConditions(const std::vector<tagSROUTEPOINT>& points, int* extraRequests, int* variant) const;
  tagSROUTECOND WalkConditions(const std::vector<tagSROUTEPOINT>& points) const;

  Mode mode = Mode::Car;
  int priority = 0;  // by mode, -1 none
  int vehicle = 1;   // -1 none
  bool smartIc = false;
  bool walkOffered = true;    // PedestrianFlag != 0
  bool traffic = false;       // "渋滞情報を反映したルート（ｵﾌﾟｼｮﾝｻｰﾋﾞｽ）"
  bool predicted = false;     // "未来の渋滞予測" (else "現在の渋滞情報")
  bool alsoShifted = false;   // hidden "指定日時に対する次の情報も取得"
  int spanChoice = 0;         // hidden "前後30分" .. "前後1日"
  int basisChoice = 0;        // hidden "出発日時" / "到着日時"
  std::int64_t chosen = 0;    // LocalTimeSerial, seconds 0
  std::uint32_t carWord = 0;  // SearchRouteFlag without the walking bits
  std::uint32_t walkBits = 0; // SearchRouteFlag & 0x6000
  int carSpeed = 60, walkSpeed = 3;
};
