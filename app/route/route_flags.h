// The route search settings word SearchRouteFlag and the tables that turn it
// into the conditions pane's choices and back, the choices into the fields
// of a search, and Contents.ini's colours into the map control's route
// colour arguments. Plain functions; any thread.
#pragma once

#include <array>
#include <cstdint>

class CContentsInfo;

namespace route_flags {

inline constexpr std::uint32_t kCarPriorityMask = 0x0005;     // 0x1 toll roads, 0x4 straight
inline constexpr std::uint32_t kIntersectionView = 0x0020;    // simulation: crossings shown
inline constexpr std::uint32_t kGuidanceView = 0x0040;        // simulation: guidance shown
inline constexpr std::uint32_t kVehicleMask = 0x1F00;         // one bit of 0x100 .. 0x1000
inline constexpr std::uint32_t kWalkPriorityMask = 0x6000;    // 0x2000 no stairs, 0x4000 roofed
inline constexpr std::uint32_t kModeCar = 0x10000;
inline constexpr std::uint32_t kModeWalk = 0x20000;
inline constexpr std::uint32_t kSmartIc = 0x40000;
inline constexpr std::uint32_t kDefaultFlag = 0x16267;

// The map control's ExecMode bits that follow the simulation's two checks.
inline constexpr std::int32_t kExecIntersection = 0x40;
inline constexpr std::int32_t kExecGuidance = 0x100;

// The most points a search sends: start, ten via points and the goal.
inline constexpr int kMaxRoutePoints = 12;

enum class Mode { Car = 0, Walk = 1 };

// Choice lists: the car priorities "推奨ルート", "有料優先", "一般優先",
// "直進"; the walking priorities "推奨ルート", "階段を使わない道優先",
// "屋根のある道優先"; the vehicle classes 軽自動車 .. 特大車.
inline constexpr int kCarPriorityCount = 4, kWalkPriorityCount = 3, kVehicleCount = 5;

// Car priority choice from the car priority bits and back (-1: none).
int CarPriorityFromBits(std::uint32_t flag);
std::uint32_t CarPriorityBits(int selection);
// Walking priority choice from the walking bits; SwitchMode's form (both or
// neither → 0 or 2, see the .cpp) and the bits of a choice.
int WalkPriorityFromBits(std::uint32_t flag);        // both → 0, 0x2000 → 1, otherwise 2
int WalkPriorityFromGivenFlags(std::uint32_t flag);  // both or neither → 0, 0x2000 → 1, 0x4000 → 2
std::uint32_t WalkPriorityBits(int selection);       // 0 → 0x6000, 1 → 0x2000, 2 → 0x4000, else 0
// Vehicle choice from the vehicle bits (lowest set bit wins, none → 1) and
// the bit of a choice (none for -1 or anything else outside 0-4).
int VehicleFromBits(std::uint32_t flag);
std::uint32_t VehicleBit(int selection);
// The car settings word kept when the pane switches to walking: the
// vehicle bit (another value than 0, 2, 3, 4 counts as 普通車) | the priority bits.
std::uint32_t CarWordFromChoices(int vehicle, int priority);

// The choices the conditions pane keeps in SearchRouteFlag.
struct Choices {
  Mode mode = Mode::Car;
  int priority = -1;  // selection of the priority list (by mode), -1 none
  int vehicle = -1;   // -1 none
  bool smartIc = false;
  bool intersectionView = false, guidanceView = false;  // the simulation pane's checks
};
// The word written at closing: the mode, its priority bits, the other
// mode's kept bits (carWord or walkBits), the vehicle bit and the checks.
std::uint32_t PackFlag(const Choices& choices, std::uint32_t carWord, std::uint32_t walkBits);

// Search fields of the car priority choice: (chg, str).
struct CarPriorityFields {
  std::int32_t chg = 0, str = 0;
};
CarPriorityFields CarPriorityToFields(int selection);
// The walking search's psc of a walking priority choice.
std::int32_t WalkPriorityToPsc(int selection);

// The fourteen SetRouteColor arguments, in the control's order.
using RouteColours = std::array<std::int32_t, 14>;
RouteColours CarRouteColours(const CContentsInfo& contents);
RouteColours WalkRouteColours(const CContentsInfo& contents);

// The span of the hidden "前後30分" .. "前後1日" choice in minutes (0 for
// any other selection).
int TimeSpanMinutes(int selection);

}  // namespace route_flags
