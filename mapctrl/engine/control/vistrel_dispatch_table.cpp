// The type description of the map control: the dispatch interface _DVistrel
// (properties 1 to 7, methods 8 to 99, the stock hWnd) and the event
// interface _DVistrelEvents, with the argument types the host converts to.
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_dispids.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace plat::component;

namespace {

using VT = VarType;
namespace d = vistrel::dispid;
namespace e = vistrel::event;

// Short names that keep a table row on one line. In a method row the result type stands before the
// braces and the arguments inside them, so L, {L, L, D, D} for UpdateMap reads as a long result
// from two longs and two doubles. Colours travel as L too: the third argument of BeginRubber is a
// COLORREF.
constexpr VT L = VT::Long, S = VT::Short, D = VT::Double, B = VT::String, H = VT::Handle;
// The by-reference types carry results back to the host and match pointer parameters: the two LR
// of CalcWindowToLonlat are its lon and lat pointers. Types without a short name, such as
// VT::LongBufferRef, are written out in the rows.
constexpr VT LR = VT::LongRef, DR = VT::DoubleRef, BR = VT::BoolRef, SR = VT::StringRef;

// A property takes no arguments, hence the empty list, and type is the type of its value. It is
// writable unless the row passes true, as VicsRestrict and hWnd do.
DispatchMember Prop(DispId id, std::string_view name, VT type, bool readOnly = false) {
  return DispatchMember{id, name, MemberKind::Property, type, {}, readOnly};
}
// The size of params is the number of arguments the host has to match, so a changed signature in
// the control needs the same change in its row. The false says not read-only; the thread field
// after it is left at its default.
DispatchMember Method(DispId id, std::string_view name, VT result, std::vector<VT> params) {
  return DispatchMember{id, name, MemberKind::Method, result, std::move(params), false};
}
// A method that runs on the thread that calls it.
DispatchMember AnyThreadMethod(DispId id, std::string_view name, VT result, std::vector<VT> params) {
  // The last true is the only difference from Method. GetNearRouteMapList, GetMapData and
  // DrawMapToDC3 are entered this way. Before another method joins them, its body must be able to
  // run while the window's own thread is using the same control.
  return DispatchMember{id, name, MemberKind::Method, result, std::move(params), false, true};
}

// One row for each member of the dispatch interface. The id comes from the enum and not from the
// row's place, so moving a row changes no id, whereas inserting a name in the middle of the enum
// shifts the ones after it; the static_assert beside the enum catches some of those shifts. Names
// are what a host looks up, so their spelling, Initalize included, is part of the interface.
std::vector<DispatchMember> Members() {
  // The types follow the control's own signatures: level in UpdateMap3 is an int16_t and so S, and
  // methods without a result, such as SetMaxScale, have VT::Empty. SetRouteColor is the longest
  // row with 14 arguments: seven line colours, the VT::Bool for resultBoxTrans in eighth place,
  // then six box colours, in the order of RouteColourSet.
  return {
      Prop(d::kLongitude, "Longitude", L), Prop(d::kLatitude, "Latitude", L), Prop(d::kScale, "Scale", D),
      Prop(d::kExecMode, "ExecMode", L), Prop(d::kCacheSize, "CacheSize", L), Prop(d::kCacheDir, "CacheDir", B),
      Prop(d::kVicsRestrict, "VicsRestrict", B, true),
      Method(d::kUpdateMap, "UpdateMap", L, {L, L, D, D}),
      Method(d::kSetNetInfo, "SetNetInfo", L, {B, B, B, B}),
      Method(d::kInitalize, "Initalize", L, {}),
      Method(d::kClearCache, "ClearCache", L, {}),
      Method(d::kDrawMapToDC, "DrawMapToDC", L, {H, L, L, D, D, L, L, L, L}),
      Method(d::kSetNetMode, "SetNetMode", L, {S}),
      Method(d::kGetNetMode, "GetNetMode", S, {}),
      Method(d::kUpdateMap2, "UpdateMap2", L, {L, L, L, L}),
      Method(d::kSetLayerFileNum, "SetLayerFileNum", L, {S}),
      Method(d::kSetRouteFileName, "SetRouteFileName", L, {B, L, L, L, L}),
      Method(d::kClearRouteFile, "ClearRouteFile", L, {}),
      Method(d::kBeginRubber, "BeginRubber", L, {L, L, L}),
      Method(d::kEndRubber, "EndRubber", L, {L, L}),
      Method(d::kCalcWindowToLonlat, "CalcWindowToLonlat", L, {L, L, LR, LR}),
      Method(d::kGetRouteInfo, "GetRouteInfo", L, {S, LR, LR, LR}),
      Method(d::kSetAID, "SetAID", L, {B}),
      Method(d::kSetBoxServerInfo, "SetBoxServerInfo", L, {B, B, B}),
      Method(d::kSetUID, "SetUID", L, {B}),
      Method(d::kSetMapServerInfo, "SetMapServerInfo", L, {B, B, B}),
      Method(d::kSearchFigureID, "SearchFigureID", L, {L, L, LR}),
      Method(d::kSetScaleFileNum, "SetScaleFileNum", L, {S}),
      Method(d::kCalcLonlatToWindow, "CalcLonlatToWindow", L, {L, L, LR, LR}),
      Method(d::kSetPrintMode, "SetPrintMode", L, {L}),
      Method(d::kCancelRubberPoint, "CancelRubberPoint", L, {}),
      Method(d::kGetRubberPointNum, "GetRubberPointNum", L, {}),
      Method(d::kGetRubberPoint, "GetRubberPoint", L, {L, LR, LR}),
      Method(d::kSetTempIcon, "SetTempIcon", L, {S, L, L}),
      Method(d::kDrawMapToDC2, "DrawMapToDC2", L, {H, H, L, L, D, D, L, L, L, L, D}),
      Method(d::kGetMapType, "GetMapType", L, {D}),
      Method(d::kGetIconString, "GetIconString", B, {L, L}),
      Method(d::kSetIconInfo, "SetIconInfo", L, {H}),
      Method(d::kSearchFigureID2, "SearchFigureID2", L, {L, L, LR, LR, BR, LR, LR}),
      Method(d::kSetCursorMode, "SetCursorMode", L, {L}),
      Method(d::kUpdateServiceInfo, "UpdateServiceInfo", L, {}),
      Method(d::kSetPreviewMul, "SetPreviewMul", VT::Empty, {D}),
      Method(d::kApplyTemplate, "ApplyTemplate", L, {B, S}),
      Method(d::kChangeCursor, "ChangeCursor", L, {B, S, S}),
      Method(d::kGetMaxScale, "GetMaxScale", D, {}),
      Method(d::kSetMaxScale, "SetMaxScale", VT::Empty, {D}),
      Method(d::kGetMinScale, "GetMinScale", D, {}),
      Method(d::kSetMinScale, "SetMinScale", VT::Empty, {D}),
      Method(d::kUpdateServiceInfoFromFile, "UpdateServiceInfoFromFile", L, {B}),
      Method(d::kIsNearRoute, "IsNearRoute", L, {L, L}),
      Method(d::kDrawCrossPoint, "DrawCrossPoint", L, {H, VT::LongBufferRef, L, D, L, D}),
      Method(d::kGetRouteSimInfo, "GetRouteSimInfo", L, {L, L, LR, LR, LR, LR, LR, SR}),
      Method(d::kAddRubberPoint, "AddRubberPoint", L, {L, L}),
      Method(d::kGetNearestRouteInfo, "GetNearestRouteInfo", L, {L, L, LR, LR, DR, LR}),
      Method(d::kGetRouteRect, "GetRouteRect", L, {VT::LongBufferRef}),
      Method(d::kDrawJCT, "DrawJCT", L, {H, VT::LongBufferRef, L, L, L}),
      Method(d::kSearchCrossPointByLonlat, "SearchCrossPointByLonlat", L, {L, L, LR, LR}),
      Method(d::kGetRouteTollInfo, "GetRouteTollInfo", L, {L, SR, SR, LR, LR, LR}),
      AnyThreadMethod(d::kGetNearRouteMapList, "GetNearRouteMapList", L, {S, S, VT::LongListRef}),
      AnyThreadMethod(d::kGetMapData, "GetMapData", L, {S, S, S, S, LR, SR}),
      Method(d::kSetMemberPopupInfo, "SetMemberPopupInfo", L, {L, L, B}),
      Method(d::kReadLocalContentsFile, "ReadLocalContentsFile", L, {}),
      Method(d::kGetMapTotalSize, "GetMapTotalSize", L, {}),
      Method(d::kUpdateSymbol, "UpdateSymbol", VT::Empty, {}),
      Method(d::kUpdateIcon, "UpdateIcon", VT::Empty, {}),
      Method(d::kSetDLPTelNo, "SetDLPTelNo", L, {B}),
      Method(d::kGetDLPTelNo, "GetDLPTelNo", B, {}),
      Method(d::kSearchFigureID3, "SearchFigureID3", B, {L, L, BR, BR}),
      Method(d::kUpdateMap3, "UpdateMap3", L, {L, L, S, D}),
      Method(d::kSetTempIcon2, "SetTempIcon2", L, {S, L, L, B}),
      Method(d::kSetPaperInfo, "SetPaperInfo", L, {L, L, L, L, L, L, L, L}),
      Method(d::kSetDownloadArea, "SetDownloadArea", L, {L, L, L, L, L}),
      Method(d::kSetDownloadAddr, "SetDownloadAddr", L, {B, L}),
      Method(d::kGetDownloadMapSize, "GetDownloadMapSize", L, {L, LR, LR, LR}),
      Method(d::kDownloadMap, "DownloadMap", L, {L}),
      Method(d::kReleaseDownloadArea, "ReleaseDownloadArea", L, {}),
      Method(d::kDeletePopupWindow, "DeletePopupWindow", L, {}),
      Method(d::kSetVicsFile, "SetVicsFile", L, {B}),
      Method(d::kClearVicsFiles, "ClearVicsFiles", L, {}),
      Method(d::kIsVicsEnable, "IsVicsEnable", L, {D}),
      Method(d::kGetVicsCgiParam, "GetVicsCgiParam", L, {LR, LR}),
      Method(d::kSetVicsDispInfo, "SetVicsDispInfo", L, {L, L}),
      Method(d::kGetRouteGuideInfo, "GetRouteGuideInfo", L, {L, LR, SR, LR, LR, LR, LR}),
      Method(d::kSetRouteColor, "SetRouteColor", L, {L, L, L, L, L, L, L, VT::Bool, L, L, L, L, L, L}),
      Method(d::kSwitchRoutePoints, "SwitchRoutePoints", L, {L, L}),
      Method(d::kSetPointList, "SetPointList", L, {H}),
      Method(d::kGetPointList, "GetPointList", L, {L, L}),
      Method(d::kSetTempIcon3, "SetTempIcon3", L, {S, L, L, S}),
      Method(d::kGetRouteCutInfo, "GetRouteCutInfo", L, {L, LR, L, L, B}),
      AnyThreadMethod(d::kDrawMapToDC3, "DrawMapToDC3", L, {H, L, L, D, D, L, L, L, L, L}),
      Method(d::kActiveRoute, "ActiveRoute", VT::Empty, {L}),
      Method(d::kReplaceRubberPoint, "ReplaceRubberPoint", L, {L, L}),
      Method(d::kDelRubberPoint, "DelRubberPoint", L, {L}),
      Method(d::kSetScrollMode, "SetScrollMode", VT::Empty, {L}),
      Method(d::kGetScrollMode, "GetScrollMode", L, {}),
      Method(d::kDrawRouteGuide, "DrawRouteGuide", L, {H, VT::LongBufferRef, L, L, L}),
      Method(d::kGetSaPaDataSize, "GetSaPaDataSize", L, {L, LR, LR}),
      Method(d::kGetSaPaData, "GetSaPaData", L, {L, SR, LR}),
      Method(d::kGetRouteGuideInformationEx, "GetRouteGuideInformationEx", VT::Bool, {L, L, LR, SR, SR, LR, LR}),
      Method(d::kSetRouteMapTarget, "SetRouteMapTarget", L, {B, L}),
      Method(d::kSetSecureRequests, "SetSecureRequests", L, {S}),
      Prop(d::kHwnd, "hWnd", H, true),
  };
}

// The events the control can raise, with the argument types a handler receives; there is no result
// type. Event ids are numbered apart from member ids, so UpdateMap is 3 here and 8 as a method,
// and the prefixes e and d keep the two from being mixed up.
std::vector<EventMember> Events() {
  // Shared by the button events, MouseMove and CursorMove. A change here alters the signature of
  // all of them at once, so an event that needs other arguments should get a list of its own.
  const std::vector<VT> mouse{L, L, L, L};
  // Empty braces mark an event without arguments. KeyPress has the negative id of the stock event
  // and passes its key by reference, so a handler can change the character or clear it.
  return {
      {e::kBeginNetAccess, "BeginNetAccess", {}},
      {e::kEndNetAccess, "EndNetAccess", {}},
      {e::kUpdateMap, "UpdateMap", {L, L, D, D}},
      {e::kChangeNetMode, "ChangeNetMode", {S}},
      {e::kLButtonDown, "LButtonDown", mouse},
      {e::kLButtonDblClk, "LButtonDblClk", mouse},
      {e::kRButtonDown, "RButtonDown", mouse},
      {e::kRButtonDblClk, "RButtonDblClk", mouse},
      {e::kLButtonUp, "LButtonUp", mouse},
      {e::kRButtonUp, "RButtonUp", mouse},
      {e::kKeyDownEx, "KeyDownEx", {L, L}},
      {e::kKeyUpEx, "KeyUpEx", {L, L}},
      {e::kCertifyError, "CertifyError", {}},
      {e::kMouseMove, "MouseMove", mouse},
      {e::kMButtonDown, "MButtonDown", mouse},
      {e::kMButtonUp, "MButtonUp", mouse},
      {e::kMButtonDblClk, "MButtonDblClk", mouse},
      {e::kAnyEvent, "AnyEvent", {L, L, L}},
      {e::kCursorMove, "CursorMove", mouse},
      {e::kSelChangedVicsSymbol, "SelChangedVicsSymbol", {}},
      {e::kKeyPress, "KeyPress", {VT::ShortRef}},
  };
}

}  // namespace

// The one description that the class factory hands out for the control. It is built on the first
// call, and the language makes that first call thread-safe; later calls cost no rebuilding of the
// tables.
const TypeDescription& VistrelType() {
  // The fields are filled by position, so each interface id has to stay with its own name and
  // list: kDispatchId with _DVistrel and Members(), kEventsId with _DVistrelEvents and Events().
  // The display text is the only one here that is not ASCII and goes through the _sjv literal.
  static const TypeDescription type{vistrel::kTypeLibraryId,
                                    1,
                                    0,
                                    "Vistrel ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ"_sjv,
                                    vistrel::kDispatchId,
                                    "_DVistrel",
                                    Members(),
                                    vistrel::kEventsId,
                                    "_DVistrelEvents",
                                    Events()};
  // Returned by reference because Factory() keeps the address in the component factory; a local
  // object or a copy would leave that pointer dangling.
  return type;
}
