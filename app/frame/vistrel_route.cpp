// CVistrel: route members. They act on the control's active route slot.
#include "app/frame/vistrel.h"
#include "app/frame/vistrel_args.h"

using plat::component::Value;
using vistrel_args::Rect;
using vistrel_args::Str;
using L = CVistrel::L;

L CVistrel::SetRouteFileName(std::string_view pszFileName, L lMode, L lFlag, L lMinutes, L lBasis) {
  // The dispatch layer matches arguments by position, so this order and the Long types must stay
  // as the control declares them.
  return CallLong(17, {Str(pszFileName), Value::Long(lMode), Value::Long(lFlag), Value::Long(lMinutes),
                       Value::Long(lBasis)});
}

L CVistrel::ClearRouteFile() { return CallLong(18); }

// Returns nothing, though the route members that follow depend on the slot chosen here. If the
// call fails, LastCallStatus is the one sign of it.
void CVistrel::ActiveRoute(L lIndex) { CallVoid(91, {Value::Long(lIndex)}); }

L CVistrel::GetRouteInfo(std::int16_t shIndex, L* plCost, L* plLength, L* plMinutes) {
  // The index is a short: a caller's 70000 would already have become 4464 (70000 - 65536) on the
  // way in.
  return CallLong(22, {Value::Short(shIndex), Value::Ref(plCost), Value::Ref(plLength), Value::Ref(plMinutes)});
}

L CVistrel::GetRouteSimInfo(L lSimPointDist, L lFindMode, L* plSimLon, L* plSimLat, L* plNextCrossDist,
                            L* plNextCrossNo, L* plNextCrossType, std::string* pszNextCrossDesc) {
  // Two inputs come first, then six outputs, of which the last is a string. The outputs are
  // references to the caller's variables, valid for this call and untouched when there is no
  // control.
  return CallLong(52, {Value::Long(lSimPointDist), Value::Long(lFindMode), Value::Ref(plSimLon), Value::Ref(plSimLat),
                       Value::Ref(plNextCrossDist), Value::Ref(plNextCrossNo), Value::Ref(plNextCrossType),
                       Value::Ref(pszNextCrossDesc)});
}

// Rect spans four longs from the pointer, so the caller's buffer must hold at least four. A null
// pointer goes over as an empty buffer.
L CVistrel::GetRouteRect(L* pstRouteRect) { return CallLong(55, {Rect(pstRouteRect)}); }

L CVistrel::SearchCrossPointByLonlat(L lLongitude, L lLatitude, L* plCrossRouteNo, L* plJCTRouteNo) {
  return CallLong(57, {Value::Long(lLongitude), Value::Long(lLatitude), Value::Ref(plCrossRouteNo),
                       Value::Ref(plJCTRouteNo)});
}

L CVistrel::GetRouteTollInfo(L lTollInfoNo, std::string* pszStartName, std::string* pszEndName, L* plToll,
                             L* plSectionDist, L* plTotalTollNum) {
  return CallLong(58, {Value::Long(lTollInfoNo), Value::Ref(pszStartName), Value::Ref(pszEndName), Value::Ref(plToll),
                       Value::Ref(plSectionDist), Value::Ref(plTotalTollNum)});
}

L CVistrel::GetNearRouteMapList(std::int16_t shMapType, std::int16_t shOnlyStartEnd, std::vector<L>* pstRouteMapArray) {
  // The vector itself is passed by reference and the control appends to it. One that still holds 6
  // longs from an earlier call keeps them in front of the new ones, so clear it before reusing it.
  return CallLong(59, {Value::Short(shMapType), Value::Short(shOnlyStartEnd), Value::Ref(pstRouteMapArray)});
}

L CVistrel::GetMapData(std::int16_t shMapType, std::int16_t shZuNoX, std::int16_t shZuNoY, std::int16_t shBlock,
                       L* plFileSize, std::string* pszSavePath) {
  // The map is named by four shorts; the file size and the saved path come back through the last
  // two arguments.
  return CallLong(60, {Value::Short(shMapType), Value::Short(shZuNoX), Value::Short(shZuNoY), Value::Short(shBlock),
                       Value::Ref(plFileSize), Value::Ref(pszSavePath)});
}

L CVistrel::SetRouteMapTarget(std::string_view pszFolder, L lCacheSize) {
  // Sets state in the control that later GetNearRouteMapList and GetMapData calls depend on, so
  // call it before them when they should use another folder.
  return CallLong(100, {Str(pszFolder), Value::Long(lCacheSize)});
}

L CVistrel::GetRouteGuideInfo(L lGuideInfoNo, L* plType, std::string* pszInformation, L* plLongitude, L* plLatitude,
                              L* plDistance, L* plIconNo) {
  return CallLong(83, {Value::Long(lGuideInfoNo), Value::Ref(plType), Value::Ref(pszInformation),
                       Value::Ref(plLongitude), Value::Ref(plLatitude), Value::Ref(plDistance), Value::Ref(plIconNo)});
}

L CVistrel::SetRouteColor(L crSimPath, L crBase, L crBaseToll, L crParallel1, L crParallel1Toll, L crParallel2,
                          L crParallel2Toll, L bResultBoxTrans, L crBoxBaseEdge, L crBoxBaseBk, L crBoxParallel1Edge,
                          L crBoxParallel1Bk, L crBoxParallel2Edge, L crBoxParallel2Bk) {
  // Fourteen arguments by position. The eighth, bResultBoxTrans, is the one Bool among Longs: any
  // nonzero value, such as 2, goes over as true. A colour added or moved here would shift those
  // after it.
  return CallLong(84, {Value::Long(crSimPath), Value::Long(crBase), Value::Long(crBaseToll), Value::Long(crParallel1),
                       Value::Long(crParallel1Toll), Value::Long(crParallel2), Value::Long(crParallel2Toll),
                       Value::Bool(bResultBoxTrans != 0), Value::Long(crBoxBaseEdge), Value::Long(crBoxBaseBk),
                       Value::Long(crBoxParallel1Edge), Value::Long(crBoxParallel1Bk), Value::Long(crBoxParallel2Edge),
                       Value::Long(crBoxParallel2Bk)});
}

L CVistrel::SwitchRoutePoints(L lStatus, L rgb) { return CallLong(85, {Value::Long(lStatus), Value::Long(rgb)}); }

L CVistrel::GetRouteCutInfo(L lMode, L* plScale, L lWidth, L lHeight, std::string_view pszFileName) {
  // plScale is passed by reference in second place, between plain inputs, and not at the end as
  // outputs are elsewhere.
  return CallLong(89, {Value::Long(lMode), Value::Ref(plScale), Value::Long(lWidth), Value::Long(lHeight),
                       Str(pszFileName)});
}

L CVistrel::DrawRouteGuide(L hDC, L* pstWinRect, L lRouteNo, L lDrawArrow, L lSimPointDist) {
  // The device context travels as a Long handle id, while the rectangle goes through Rect as a
  // buffer of four longs, left, top, right, bottom.
  return CallLong(96, {Value::Long(hDC), Rect(pstWinRect), Value::Long(lRouteNo), Value::Long(lDrawArrow),
                       Value::Long(lSimPointDist)});
}

L CVistrel::GetSaPaDataSize(L lRouteNo, L* lpTextSize, L* lpServiceCodeCnt) {
  // Gives the text size and the number of service codes for the route number that GetSaPaData
  // takes, so a caller can make room before asking for the data.
  return CallLong(97, {Value::Long(lRouteNo), Value::Ref(lpTextSize), Value::Ref(lpServiceCodeCnt)});
}

L CVistrel::GetSaPaData(L lRouteNo, std::string* pszTextData, L* lpServiceCode) {
  // The text goes into a string that can grow, but lpServiceCode is passed as a bare pointer with
  // no element count, unlike Rect's span. The room behind it is up to the caller.
  return CallLong(98, {Value::Long(lRouteNo), Value::Ref(pszTextData), Value::Ref(lpServiceCode)});
}

L CVistrel::GetRouteGuideInformationEx(L lRouteNo, L lExecMode, L* plType, std::string* pszGuideInfoStr,
                                       std::string* pszGuideCaption, L* plIconNo, L* plWndDispMode) {
  // Goes through CallBool, unlike the other route members with a result: 1 is TRUE, and 0 is
  // either FALSE or a failed call. Do not test it for -1, or take 0 as success.
  return CallBool(99, {Value::Long(lRouteNo), Value::Long(lExecMode), Value::Ref(plType), Value::Ref(pszGuideInfoStr),
                       Value::Ref(pszGuideCaption), Value::Ref(plIconNo), Value::Ref(plWndDispMode)});
}
