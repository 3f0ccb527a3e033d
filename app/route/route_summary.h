// The route palette's texts and button states: the three summary lines of
// a searched route (distance, toll and vehicle; time and speed; the search
// conditions), the route summary record of the phone route images, and
// which palette buttons and menu items are offered. Plain functions; any
// thread.
#pragma once

#include <string>
#include <vector>

#include "platform/sync/local_time.h"

// The conditions of the route shown in the summary.
struct RouteSummaryRecord {
  int length = 0;   // metres
  int minutes = 0;
  int toll = 0;     // yen
  int mode = 0;     // 0 car, 1 pedestrian
  int vehicle = 0;  // 0-4
  int priority = 0; // the priority list's index
  int traffic = 0;  // 1: searched with the traffic option
  int trafficKind = 0;  // 1 current, 0 predicted
  plat::LocalTime trafficTime = {};
};

// The record the phone route images take.
struct tagSROUTESUMMARY {
  int mode = 0;
  int length = 0;
  int minutes = 0;  // -1 when the speed used is not above 0
  int toll = 0;
  int speed = 0;    // km/h; -1 when the minutes come from the traffic search
  char vehicle[32] = {};
  char priority[32] = {};
  char traffic[32] = {};  // car only
};

std::string RoutePriorityText(int mode, int priority);
std::string RouteVehicleText(int vehicle);
// " 渋滞考慮(現在)", " 渋滞考慮(未来)" or " 渋滞考慮なし".
std::string RouteTrafficText(const RouteSummaryRecord& r);

// The travel time of a length at a speed, in whole minutes (a part of a
// minute counts as one, then rounded); the time text "所要時間：約…"
// ("--分" for a length or speed below 1).
int EstimateRouteMinutes(int length, int speed);
std::string RouteTimeText(int length, int speed);

struct RouteSummaryLines {
  std::string line1, line2, line3;
};
// The summary of a route: remaining >= 0 shows that distance with "残り："
// instead of the record's length. A route without the traffic option takes
// its minutes from the speed of its mode (carSpeed or walkSpeed).
RouteSummaryLines FormatRouteSummary(const RouteSummaryRecord& r, int carSpeed, int walkSpeed, int remaining = -1);
// The palette's hint texts.
RouteSummaryLines RouteHintLines();

// The phone route images' record of a route of the given length and toll.
tagSROUTESUMMARY MakeRouteSummary(const RouteSummaryRecord& r, int length, int toll, int routeMinutes, int carSpeed,
                                  int walkSpeed);

// The palette's buttons.
struct RoutePaletteButtons {
  bool decide = false, clear = false, open = false, save = false;
};
RoutePaletteButtons RoutePaletteButtonStates(int pointCount, bool routePresent, bool enable, bool online);

// The items of the palette's open menu ("ﾙｰﾄ一覧", "外部ﾃﾞｰﾀから読み込む")
// and save menu ("携帯端末用のﾙｰﾄ画像作成", "ﾙｰﾄ保存", "外部ﾃﾞｰﾀへ書き出す",
// "周辺地図保存") with their enabled states.
struct RouteMenuItem {
  std::string label;
  bool enabled = false;
};
std::vector<RouteMenuItem> RouteOpenMenu(int savedRoutes, bool carMode);
// savedOrImported: the route on display is a saved or an imported one.
std::vector<RouteMenuItem> RouteSaveMenu(bool savedOrImported, bool carMode);
