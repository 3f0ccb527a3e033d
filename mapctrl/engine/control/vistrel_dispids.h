// Dispatch ids of the map control's dispatch interface (properties 1 to 7,
// methods 8 to 99, the stock window handle) and of its events. The member
// and event tables themselves (names, argument types) are in
// vistrel_dispatch_table.cpp.
#pragma once

#include <cstdint>

namespace vistrel::dispid {

enum : std::int32_t {
  kLongitude = 1, kLatitude, kScale, kExecMode, kCacheSize, kCacheDir, kVicsRestrict,
  kUpdateMap = 8, kSetNetInfo, kInitalize, kClearCache, kDrawMapToDC, kSetNetMode, kGetNetMode, kUpdateMap2,
  kSetLayerFileNum, kSetRouteFileName, kClearRouteFile, kBeginRubber, kEndRubber, kCalcWindowToLonlat,
  kGetRouteInfo, kSetAID, kSetBoxServerInfo, kSetUID, kSetMapServerInfo, kSearchFigureID, kSetScaleFileNum,
  kCalcLonlatToWindow, kSetPrintMode, kCancelRubberPoint, kGetRubberPointNum, kGetRubberPoint, kSetTempIcon,
  kDrawMapToDC2, kGetMapType, kGetIconString, kSetIconInfo, kSearchFigureID2, kSetCursorMode, kUpdateServiceInfo,
  kSetPreviewMul, kApplyTemplate, kChangeCursor, kGetMaxScale, kSetMaxScale, kGetMinScale, kSetMinScale,
  kUpdateServiceInfoFromFile, kIsNearRoute, kDrawCrossPoint, kGetRouteSimInfo, kAddRubberPoint,
  kGetNearestRouteInfo, kGetRouteRect, kDrawJCT, kSearchCrossPointByLonlat, kGetRouteTollInfo,
  kGetNearRouteMapList, kGetMapData, kSetMemberPopupInfo, kReadLocalContentsFile, kGetMapTotalSize, kUpdateSymbol,
  kUpdateIcon, kSetDLPTelNo, kGetDLPTelNo, kSearchFigureID3, kUpdateMap3, kSetTempIcon2, kSetPaperInfo,
  kSetDownloadArea, kSetDownloadAddr, kGetDownloadMapSize, kDownloadMap, kReleaseDownloadArea, kDeletePopupWindow,
  kSetVicsFile, kClearVicsFiles, kIsVicsEnable, kGetVicsCgiParam, kSetVicsDispInfo, kGetRouteGuideInfo,
  kSetRouteColor, kSwitchRoutePoints, kSetPointList, kGetPointList, kSetTempIcon3, kGetRouteCutInfo,
  kDrawMapToDC3, kActiveRoute, kReplaceRubberPoint, kDelRubberPoint, kSetScrollMode, kGetScrollMode,
  kDrawRouteGuide, kGetSaPaDataSize, kGetSaPaData, kGetRouteGuideInformationEx,
  // The folder the route's frame list judges against and fetches into.
  kSetRouteMapTarget = 100,
  // The scheme of the map servers' requests: nonzero https, 0 plain http.
  kSetSecureRequests = 101,
  kHwnd = -515,
};
static_assert(kUpdateMap3 == 69 && kSetRouteColor == 84 && kGetRouteGuideInformationEx == 99);

}  // namespace vistrel::dispid

namespace vistrel::event {

enum : std::int32_t {
  kBeginNetAccess = 1, kEndNetAccess, kUpdateMap, kChangeNetMode, kLButtonDown, kLButtonDblClk, kRButtonDown,
  kRButtonDblClk, kLButtonUp, kRButtonUp, kKeyDownEx, kKeyUpEx, kCertifyError, kMouseMove, kMButtonDown,
  kMButtonUp, kMButtonDblClk, kAnyEvent, kCursorMove, kSelChangedVicsSymbol,
  kKeyPress = -603,
};
static_assert(kSelChangedVicsSymbol == 20);

}  // namespace vistrel::event
