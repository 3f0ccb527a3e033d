// CVistrel: the program's client of the map control's dispatch interface,
// the only way the program talks to the control. Each member makes exactly
// one dispatch call with the member's dispatch id and argument types and
// returns the control's result unchanged. The modules reach it through the
// interfaces of their own needs (app/mapif/: CRouteMap, CPrintMap,
// CSettingMap), which it implements.
//
// Types: `long` is std::int32_t (window, device-context and memory-block
// handles travel as such, as ids of the process handle table); `short` is
// std::int16_t; BOOL is std::int32_t (0 false); input strings are CP932
// texts; output strings (the control's BSTR outputs) are written into the
// caller's std::string. Output pointers are the caller's variables, used
// only during the call; a null one is passed on as null.
//
// A call that cannot be made (no control, or the dispatch layer refuses it)
// returns -1 for `long` results, FALSE, 0.0 or an empty string, never the
// success value 0; LastCallStatus tells why.
//
// Threading: create, destroy and SetEventHandler on the GUI thread. The
// members may be called from any thread while the control exists: a call
// from a worker runs on the GUI thread while the worker waits
// (plat::component), so the GUI thread must not wait for that worker.
// Events reach the handler on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/vistrel_events.h"
#include "app/mapif/print_map.h"
#include "app/mapif/route_map.h"
#include "app/mapif/setting_map.h"
#include "platform/component/host.h"
#include "platform/window/win_types.h"

class CVistrel : public CRouteMap, public CPrintMap, public CSettingMap {
 public:
  // The control's class identifier.
  static constexpr char kClassId[] = "{EF7C6FDA-988D-4DC5-B882-4F4B53AAFE07}";
  using L = std::int32_t;

  CVistrel();
  ~CVistrel() override;
  CVistrel(const CVistrel&) = delete;
  CVistrel& operator=(const CVistrel&) = delete;

  // Creates the control by its class identifier as a child window of
  // parent. False (and a message in LastCreateMessage) when it cannot.
  bool Create(std::string_view windowName, std::uint32_t style, const RECT& rect, HWND parent, int id);
  void Destroy();
  bool IsCreated() const { return object_ != nullptr; }
  HWND GetSafeHwnd() const override { return hwnd_; }
  int GetDlgCtrlID() const { return id_; }
  const std::string& LastCreateMessage() const { return createMessage_; }
  plat::component::DispStatus LastCallStatus() const { return lastStatus_.load(); }
  // Connects the receiver of the control's events (null disconnects).
  void SetEventHandler(CVistrelEvents* handler);
  // Moves the control window (parent client coordinates); shows or hides it.
  void MoveWindow(const RECT& rect);
  void ShowWindow(bool show);
  void SetFocus() override;

  // Properties.
  L GetLongitude() override;
  L GetLatitude() override;
  double GetScale() override;
  L GetExecMode() override;
  void SetExecMode(L value) override;
  L GetCacheSize() override;
  void SetCacheSize(L bytes) override;
  std::string GetCacheDir() override;
  void SetCacheDir(std::string_view folder) override;
  std::string GetVicsRestrict();

  // View, drawing and hit tests (vistrel_view.cpp).
  L UpdateMap(L lLongitude, L lLatitude, double dScale, double dAngle) override;
  L UpdateMap2(L x1, L y1, L x2, L y2) override;
  L UpdateMap3(L lLongitude, L lLatitude, std::int16_t shLevel, double dAngle);
  L DrawMapToDC(L hDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop, L lRight,
                L lBottom) override;
  L DrawMapToDC2(L hDrawDC, L hPrinterDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop,
                 L lRight, L lButton, double dPrintMul) override;
  L DrawMapToDC3(L hDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop, L lRight,
                 L lBottom, L lDistance) override;
  L CalcWindowToLonlat(L lWinX, L lWinY, L* plLongitude, L* plLatitude);
  L CalcLonlatToWindow(L lLongitude, L lLatitude, L* plWinX, L* plWinY);
  L SetPrintMode(L lPrintMode) override;
  // The print mode last set through SetPrintMode (the control's own 3 until then).
  L PrintMode() const override { return printMode_.load(); }
  void SetPreviewMul(double dPreviewMul);
  L SetPaperInfo(L lPhysicalWidth, L lPhysicalHeight, L lPhysicalOffsetX, L lPhysicalOffsetY, L lHorzSize,
                 L lVertSize, L lLogPixelsX, L lLogPixelsY) override;
  L GetMapType(double dDenomi);
  L SetCursorMode(L lCursorMode) override;
  void SetScrollMode(L lMode) override;
  L SetTempIcon(std::int16_t shType, L lLongitude, L lLatitude);
  L SetTempIcon2(std::int16_t shType, L lLongitude, L lLatitude, std::string_view pszIconFileName);
  L SetTempIcon3(std::int16_t shType, L lLongitude, L lLatitude, std::int16_t shAddonInfo);
  std::string GetIconString(L lLongitude, L lLatitude);
  L SetIconInfo(L lMemHandle);
  L SetPointList(L lMemHandle);
  L GetPointList(L lLongitude, L lLatitude);
  L SearchFigureID2(L lLongitude, L lLatitude, L* plFigureID, L* plMarkID, L* pbMemo, L* plFigLongitude,
                    L* plFigLatitude);
  std::string SearchFigureID3(L lLongitude, L lLatitude, L* pbEditable, L* pbIconExist);
  L SetMemberPopupInfo(L lLongitude, L lLatitude, std::string_view pszPopupString);
  L DeletePopupWindow();
  // Rubber band.
  L BeginRubber(L lType, L lFlag, L rgb) override;
  L EndRubber(L lFlag, L rgb) override;
  L AddRubberPoint(L lLongitude, L lLatitude) override;
  L CancelRubberPoint() override;
  L GetRubberPointNum() override;
  L GetRubberPoint(L lIndex, L* plLongitude, L* plLatitude) override;
  L ReplaceRubberPoint(L lPos1, L lPos2) override;
  L DelRubberPoint(L lPos) override;

  // Engine, servers, data files, download and traffic (vistrel_data.cpp).
  L Initalize();
  L ClearCache() override;
  L SetNetMode(std::int16_t shOnline);
  // 1 while the control reaches the map service; 0 once it went offline
  // (told to, or after a failed request: at once, before its event).
  std::int16_t GetNetMode() override;
  L SetLayerFileNum(std::int16_t shLayerFileNum) override;
  L SetScaleFileNum(std::int16_t shScaleFileNum) override;
  L SetAID(std::string_view pszAID);
  L SetUID(std::string_view pszUID);
  L SetBoxServerInfo(std::string_view pszHostAddress, std::string_view pszCID, std::string_view pszSID);
  L SetMapServerInfo(std::string_view pszHostAddress, std::string_view pszCID, std::string_view pszSID);
  L UpdateServiceInfo();
  L UpdateServiceInfoFromFile(std::string_view pszServiceInfoFile);
  L ReadLocalContentsFile();
  L GetMapTotalSize() override;
  void UpdateSymbol();
  void UpdateIcon();
  L SetDLPTelNo(std::string_view pszTelNo) override;
  std::string GetDLPTelNo() override;
  L SetDownloadArea(L lLongitude1, L lLatitude1, L lLongitude2, L lLatitude2, L lMapType);
  L GetDownloadMapSize(L lMapType, L* plWideSize, L* plRoadSize, L* plCitySize);
  L DownloadMap(L lDownloadType);
  L ReleaseDownloadArea();
  L SetVicsFile(std::string_view pszFileName);
  L ClearVicsFiles();
  L GetVicsCgiParam(L* odt, L* edt);
  L SetVicsDispInfo(L lOpt, L lEmph);

  // Routes (vistrel_route.cpp). Rectangles are four longs (left, top,
  // right, bottom); the route map list is the caller's array of longs that
  // the control appends to.
  L SetRouteFileName(std::string_view pszFileName, L lMode, L lFlag, L lMinutes, L lBasis) override;
  L ClearRouteFile() override;
  void ActiveRoute(L lIndex) override;
  L GetRouteInfo(std::int16_t shIndex, L* plCost, L* plLength, L* plMinutes) override;
  L GetRouteSimInfo(L lSimPointDist, L lFindMode, L* plSimLon, L* plSimLat, L* plNextCrossDist, L* plNextCrossNo,
                    L* plNextCrossType, std::string* pszNextCrossDesc) override;
  L GetRouteRect(L* pstRouteRect) override;
  L SearchCrossPointByLonlat(L lLongitude, L lLatitude, L* plCrossRouteNo, L* plJCTRouteNo);
  L GetRouteTollInfo(L lTollInfoNo, std::string* pszStartName, std::string* pszEndName, L* plToll,
                     L* plSectionDist, L* plTotalTollNum) override;
  L GetNearRouteMapList(std::int16_t shMapType, std::int16_t shOnlyStartEnd, std::vector<L>* pstRouteMapArray) override;
  L GetMapData(std::int16_t shMapType, std::int16_t shZuNoX, std::int16_t shZuNoY, std::int16_t shBlock,
               L* plFileSize, std::string* pszSavePath) override;
  // The folder (and its cache limit in bytes) the two calls above judge
  // against and fetch into; empty: the control's CacheDir.
  L SetRouteMapTarget(std::string_view pszFolder, L lCacheSize) override;
  // Nonzero: the control asks the map servers over https (its default); 0: plain http.
  L SetSecureRequests(std::int16_t shSecure);
  L GetRouteGuideInfo(L lGuideInfoNo, L* plType, std::string* pszInformation, L* plLongitude, L* plLatitude,
                      L* plDistance, L* plIconNo) override;
  L SetRouteColor(L crSimPath, L crBase, L crBaseToll, L crParallel1, L crParallel1Toll, L crParallel2,
                  L crParallel2Toll, L bResultBoxTrans, L crBoxBaseEdge, L crBoxBaseBk, L crBoxParallel1Edge,
                  L crBoxParallel1Bk, L crBoxParallel2Edge, L crBoxParallel2Bk) override;
  L SwitchRoutePoints(L lStatus, L rgb) override;
  L GetRouteCutInfo(L lMode, L* plScale, L lWidth, L lHeight, std::string_view pszFileName) override;
  L DrawRouteGuide(L hDC, L* pstWinRect, L lRouteNo, L lDrawArrow, L lSimPointDist) override;
  L GetSaPaDataSize(L lRouteNo, L* lpTextSize, L* lpServiceCodeCnt) override;
  L GetSaPaData(L lRouteNo, std::string* pszTextData, L* lpServiceCode) override;
  L GetRouteGuideInformationEx(L lRouteNo, L lExecMode, L* plType, std::string* pszGuideInfoStr,
                               std::string* pszGuideCaption, L* plIconNo, L* plWndDispMode) override;

 private:
  class Sink;
  using Value = plat::component::Value;
  plat::component::InvokeResult Invoke(int id, plat::component::InvokeKind kind, std::vector<Value> args);
  L CallLong(int id, std::vector<Value> args = {});
  L CallBool(int id, std::vector<Value> args);  // TRUE (1) or FALSE (0)
  void CallVoid(int id, std::vector<Value> args = {});
  std::string CallString(int id, std::vector<Value> args = {});
  L GetLong(int id);
  std::string GetString(int id);
  void Put(int id, Value v);

  std::unique_ptr<plat::component::ComponentObject> object_;
  std::unique_ptr<Sink> sink_;
  HWND hwnd_ = 0;
  int id_ = 0;
  std::string createMessage_;
  std::atomic<plat::component::DispStatus> lastStatus_{plat::component::DispStatus::Ok};
  std::atomic<L> printMode_{3};
};
