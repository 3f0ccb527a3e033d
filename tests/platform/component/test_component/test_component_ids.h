// Identifiers of the test component, shared by the component library and
// the tests that host it.
#pragma once

#include "platform/component/dispatch.h"

namespace pntest::component {

inline constexpr const char kClassId[] = "{6B0E3C1A-52D4-4F8E-9A71-3C5D2E8F4A10}";
inline constexpr const char kProgId[] = "PNTEST.TestComponent.1";
inline constexpr const char kPageClassId[] = "{0C9D8E7F-1A2B-4C3D-8E9F-A0B1C2D3E4F5}";
inline constexpr const char kPageProgId[] = "PNTEST.TestPropPage.1";
inline constexpr const char kLibraryId[] = "{D3A1F2E4-7B6C-4D5E-8F90-1A2B3C4D5E6F}";
inline constexpr const char kDispatchId[] = "{5E4D3C2B-1A09-4F8E-8D7C-6B5A49382716}";
inline constexpr const char kEventsId[] = "{7A6B5C4D-3E2F-4A1B-9C8D-7E6F5A4B3C2D}";
inline constexpr unsigned kMiscStatus = 0xA0191;

// When this environment variable is set, the factory's create throws.
inline constexpr const char kFailCreateVariable[] = "PN_TEST_COMPONENT_FAIL_CREATE";

using plat::component::DispId;

namespace id {
inline constexpr DispId kLongitude = 1;      // long, read and write
inline constexpr DispId kScale = 2;          // double, read and write
inline constexpr DispId kCacheDir = 3;       // string, read and write
inline constexpr DispId kVicsRestrict = 4;   // string, read-only
inline constexpr DispId kUpdateMap = 8;      // (long, long, double, double) -> long; fires UpdateMap
inline constexpr DispId kSetNetMode = 13;    // (short) -> long; fires ChangeNetMode
inline constexpr DispId kGetNetMode = 14;    // () -> short
inline constexpr DispId kCalcWindowToLonlat = 21;  // (long, long, long*, long*) -> long
inline constexpr DispId kGetIconString = 37;       // (long, long) -> string
inline constexpr DispId kSetIconInfo = 38;         // (handle) -> long: copies a sized block
inline constexpr DispId kSetPreviewMul = 42;       // (double) -> nothing
inline constexpr DispId kFillOutputs = 52;  // (long*, short*, double*, bool*, string*, handle*) -> bool
inline constexpr DispId kGetRouteRect = 55;        // (long buffer*) -> long
inline constexpr DispId kGetNearRouteMapList = 59; // (short, short, long list*) -> long
inline constexpr DispId kSetResultBoxTrans = 84;   // (bool) -> long: -1 or 0 as stored
inline constexpr DispId kIconInfoSize = 86;        // () -> long: size of the kept copy, 0 none
inline constexpr DispId kIsOnGuiThread = 100;      // () -> bool
inline constexpr DispId kFireKeyPress = 101;       // (short) -> short after the sink saw it
inline constexpr DispId kFireChecked = 102;        // (long case) -> long: FireEvent's status
inline constexpr DispId kThrow = 103;              // () -> long; throws
inline constexpr DispId kBadResult = 104;          // () -> long; answers a string
inline constexpr DispId kRunsOnGuiThread = 105;    // () -> bool; declared to run on any thread
inline constexpr DispId kHwnd = -515;              // handle, read-only
}  // namespace id

namespace event {
inline constexpr DispId kBeginNetAccess = 1;  // ()
inline constexpr DispId kUpdateMap = 3;       // (long, long, double, double)
inline constexpr DispId kChangeNetMode = 4;   // (short)
inline constexpr DispId kLButtonDown = 5;     // (long, long, long, long)
inline constexpr DispId kKeyPress = -603;     // (short*)
}  // namespace event

}  // namespace pntest::component
