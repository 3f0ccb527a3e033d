// What the route panes ask of the map control: the view and its rubber
// band, the route files and their results, the route guide, the route
// images and the map download along a route. The map control's wrapper
// (CVistrel) implements it; each member makes the control's call of the
// same name and returns its result unchanged (see CVistrel for the types,
// the failure values and the threads a call may come from).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/win_types.h"

class CRouteMap {
 public:
  using L = std::int32_t;

  virtual ~CRouteMap() = default;

  // The control's window and the focus.
  virtual HWND GetSafeHwnd() const = 0;
  virtual void SetFocus() = 0;

  // The view.
  virtual L GetLongitude() = 0;
  virtual L GetLatitude() = 0;
  virtual double GetScale() = 0;
  virtual L GetExecMode() = 0;
  virtual void SetExecMode(L value) = 0;
  virtual std::int16_t GetNetMode() = 0;
  virtual L UpdateMap(L lLongitude, L lLatitude, double dScale, double dAngle) = 0;
  virtual L UpdateMap2(L x1, L y1, L x2, L y2) = 0;
  virtual L SetCursorMode(L lCursorMode) = 0;

  // Drawing into a device context for the route images.
  virtual L DrawMapToDC3(L hDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop, L lRight,
                         L lBottom, L lDistance) = 0;
  virtual L SetPrintMode(L lPrintMode) = 0;
  // The print mode last set through SetPrintMode.
  virtual L PrintMode() const = 0;

  // The rubber band of the route points.
  virtual L BeginRubber(L lType, L lFlag, L rgb) = 0;
  virtual L EndRubber(L lFlag, L rgb) = 0;
  virtual L AddRubberPoint(L lLongitude, L lLatitude) = 0;
  virtual L CancelRubberPoint() = 0;
  virtual L GetRubberPointNum() = 0;
  virtual L GetRubberPoint(L lIndex, L* plLongitude, L* plLatitude) = 0;
  virtual L ReplaceRubberPoint(L lPos1, L lPos2) = 0;
  virtual L DelRubberPoint(L lPos) = 0;

  // The disk cache the map download judges against.
  virtual L GetCacheSize() = 0;
  virtual std::string GetCacheDir() = 0;
  virtual L GetMapTotalSize() = 0;

  // Routes: rectangles are four longs (left, top, right, bottom); the route
  // map list is the caller's array of longs that the control appends to.
  virtual L SetRouteFileName(std::string_view pszFileName, L lMode, L lFlag, L lMinutes, L lBasis) = 0;
  virtual L ClearRouteFile() = 0;
  virtual void ActiveRoute(L lIndex) = 0;
  virtual L GetRouteInfo(std::int16_t shIndex, L* plCost, L* plLength, L* plMinutes) = 0;
  virtual L GetRouteSimInfo(L lSimPointDist, L lFindMode, L* plSimLon, L* plSimLat, L* plNextCrossDist,
                            L* plNextCrossNo, L* plNextCrossType, std::string* pszNextCrossDesc) = 0;
  virtual L GetRouteRect(L* pstRouteRect) = 0;
  virtual L GetRouteTollInfo(L lTollInfoNo, std::string* pszStartName, std::string* pszEndName, L* plToll,
                             L* plSectionDist, L* plTotalTollNum) = 0;
  virtual L GetNearRouteMapList(std::int16_t shMapType, std::int16_t shOnlyStartEnd,
                                std::vector<L>* pstRouteMapArray) = 0;
  virtual L GetMapData(std::int16_t shMapType, std::int16_t shZuNoX, std::int16_t shZuNoY, std::int16_t shBlock,
                       L* plFileSize, std::string* pszSavePath) = 0;
  // The folder (and its cache limit in bytes) the two calls above judge
  // against and fetch into; empty: the control's CacheDir.
  virtual L SetRouteMapTarget(std::string_view pszFolder, L lCacheSize) = 0;
  virtual L GetRouteGuideInfo(L lGuideInfoNo, L* plType, std::string* pszInformation, L* plLongitude,
                              L* plLatitude, L* plDistance, L* plIconNo) = 0;
  virtual L SetRouteColor(L crSimPath, L crBase, L crBaseToll, L crParallel1, L crParallel1Toll, L crParallel2,
                          L crParallel2Toll, L bResultBoxTrans, L crBoxBaseEdge, L crBoxBaseBk,
                          L crBoxParallel1Edge, L crBoxParallel1Bk, L crBoxParallel2Edge,
                          L crBoxParallel2Bk) = 0;
  virtual L SwitchRoutePoints(L lStatus, L rgb) = 0;
  virtual L GetRouteCutInfo(L lMode, L* plScale, L lWidth, L lHeight, std::string_view pszFileName) = 0;
  virtual L DrawRouteGuide(L hDC, L* pstWinRect, L lRouteNo, L lDrawArrow, L lSimPointDist) = 0;
  virtual L GetSaPaDataSize(L lRouteNo, L* lpTextSize, L* lpServiceCodeCnt) = 0;
  virtual L GetSaPaData(L lRouteNo, std::string* pszTextData, L* lpServiceCode) = 0;
  virtual L GetRouteGuideInformationEx(L lRouteNo, L lExecMode, L* plType, std::string* pszGuideInfoStr,
                                       std::string* pszGuideCaption, L* plIconNo, L* plWndDispMode) = 0;
};
