/*
 * Converts between list selections, bits of the settings word and request values, and gathers
 * route colours and time spans. The functions keep no state; selections are list row numbers, so
 * both directions of a conversion must change together.
 */
#include "app/route/route_flags.h"

#include "app/common/contents_info.h"

namespace route_flags {

// Inverse of CarPriorityBits: 0x5 gives 0, 0x1 gives 1, 0x4 gives 3, and neither bit gives 2.
int CarPriorityFromBits(std::uint32_t flag) {
  const bool toll = (flag & 0x1) != 0, straight = (flag & 0x4) != 0;
  if (toll && straight) return 0;
  if (toll) return 1;
  if (straight) return 3;
  return 2;
}

std::uint32_t CarPriorityBits(int selection) {
  switch (selection) {
    case 0: return 0x5;
    case 1: return 0x1;
    case 3: return 0x4;
    default: return 0;
  }
}

// With neither walking bit set the answer is 2, whereas WalkPriorityFromGivenFlags answers 0.
int WalkPriorityFromBits(std::uint32_t flag) {
  const std::uint32_t bits = flag & kWalkPriorityMask;
  if (bits == kWalkPriorityMask) return 0;
  return bits == 0x2000 ? 1 : 2;
}

int WalkPriorityFromGivenFlags(std::uint32_t flag) {
  const std::uint32_t bits = flag & kWalkPriorityMask;
  if (bits == 0x2000) return 1;
  if (bits == 0x4000) return 2;
  return 0;
}

std::uint32_t WalkPriorityBits(int selection) {
  switch (selection) {
    case 0: return 0x6000;
    case 1: return 0x2000;
    case 2: return 0x4000;
    default: return 0;
  }
}

// The lowest vehicle bit wins if several are set; none gives 1.
int VehicleFromBits(std::uint32_t flag) {
  for (int i = 0; i < kVehicleCount; ++i)
    if ((flag & (0x100u << i)) != 0) return i;
  return 1;
}

std::uint32_t VehicleBit(int selection) {
  return selection >= 0 && selection < kVehicleCount ? 0x100u << selection : 0;
}

// No valid vehicle falls back to 0x200: vehicle -1 with priority 3 gives 0x204.
std::uint32_t CarWordFromChoices(int vehicle, int priority) {
  const std::uint32_t bit = vehicle == 1 || VehicleBit(vehicle) == 0 ? 0x200u : VehicleBit(vehicle);
  return bit | CarPriorityBits(priority);
}

// The shown mode's priority comes from the choices, the other mode's from its kept word. Car,
// priority 1, vehicle 1 and walkBits 0x4000 give 0x4201 plus kModeCar.
std::uint32_t PackFlag(const Choices& c, std::uint32_t carWord, std::uint32_t walkBits) {
  std::uint32_t flags = c.mode == Mode::Car ? walkBits | kModeCar | CarPriorityBits(c.priority)
                                            : carWord | kModeWalk | WalkPriorityBits(c.priority);
  flags |= VehicleBit(c.vehicle);
  if (c.smartIc) flags |= kSmartIc;
  if (c.intersectionView) flags |= kIntersectionView;
  if (c.guidanceView) flags |= kGuidanceView;
  return flags;
}

// The first value follows bit 0x1 of CarPriorityBits, the second bit 0x4.
CarPriorityFields CarPriorityToFields(int selection) {
  switch (selection) {
    case 0: return {1, 1};
    case 1: return {1, 0};
    case 3: return {0, 1};
    default: return {0, 0};
  }
}

std::int32_t WalkPriorityToPsc(int selection) {
  if (selection == 1) return 3;
  if (selection == 2) return 5;
  return 1;
}

// Values are told apart by position alone, and index 7 is bResultBoxTrans, so the order must stay.
RouteColours CarRouteColours(const CContentsInfo& c) {
  return {c.crSimPath,     c.crBase,        c.crBaseToll,         c.crParallel1,      c.crParallel1Toll,
          c.crParallel2,   c.crParallel2Toll, c.bResultBoxTrans,  c.crBoxBaseEdge,    c.crBoxBaseBk,
          c.crBoxParallel1Edge, c.crBoxParallel1Bk, c.crBoxParallel2Edge, c.crBoxParallel2Bk};
}

RouteColours WalkRouteColours(const CContentsInfo& c) {
  // Entries from index 3 on stay zero.
  RouteColours colours{};
  colours[0] = static_cast<std::int32_t>(c.GetPRouteColor(0, 1));
  colours[1] = static_cast<std::int32_t>(c.GetPRouteColor(0, 0));
  colours[2] = static_cast<std::int32_t>(c.GetPRouteColor(1, 1));
  return colours;
}

// Selections outside 0 to 3 give 0.
int TimeSpanMinutes(int selection) {
  static constexpr int kSpans[] = {30, 60, 90, 1440};
  return selection >= 0 && selection < 4 ? kSpans[selection] : 0;
}

}  // namespace route_flags
