// The dialog templates of the route panes (search page 203, conditions
// pane 347), registered once before the first pane is created.
#pragma once

void RegisterRouteTemplates();

namespace route_ids {
inline constexpr int kFold = 1304, kBackground = 1722;
// Route search page.
inline constexpr int kSearchCaption = 1685, kGuideLabel = 1260, kGuideList = 1493, kTollLabel = 1691,
                     kTollList = 1492, kReportList = 1774, kWalkNote = 1783;
// Conditions pane.
inline constexpr int kCondCaption = 1686, kTraffic = 1709, kTrafficNow = 1700, kTrafficFuture = 1701,
                     kModeLabel = 1732, kCar = 1764, kVehicle = 1733, kWalk = 1406, kPriorityLabel = 1734,
                     kPriority = 1472, kSmartIc = 1784, kPointLabel = 1779, kPointList = 1492, kReEdit = 1762,
                     kUp = 1770, kDown = 1771, kDelete = 1254, kReverse = 1712,
                     kDate = 1266, kTime = 1699;
}  // namespace route_ids
