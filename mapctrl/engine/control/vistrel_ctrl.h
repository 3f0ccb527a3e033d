// The map control object: the component that the main program creates by
// class id inside its map view and drives through the dispatch interface
// (vistrel_dispids.h) and the events. It owns every object of the map side
// (engine with its threads, routes, traffic, off-screen buffer, area
// download, marks), holds the view and the display options, and turns the
// engine's completion messages into repaints and events.
//
// Files: vistrel_ctrl.cpp (life cycle, window, messages, events),
// vistrel_ctrl_view.cpp (properties, view and scale members),
// vistrel_ctrl_net.cpp (Initalize, servers, services, cache, download),
// vistrel_ctrl_rubber.cpp, vistrel_ctrl_icons.cpp, vistrel_ctrl_route.cpp,
// vistrel_ctrl_route_query.cpp, vistrel_ctrl_traffic.cpp,
// vistrel_ctrl_dispatch*.cpp (Invoke), vistrel_ctrl_draw.cpp and
// vistrel_ctrl_input*.cpp (painting and input).
//
// Threading: every member, property, message handler and event runs on the
// GUI thread, except GetNearRouteMapList and GetMapData, which run on the
// download thread that calls them (their choice of route and target is
// made on the GUI thread, their requests on the caller's). The engine's drawing and loading threads and the area
// download's thread reach the control only through the EngineWindow and
// MessagePoster members (Post, ClientRect, Invalidate, Exists), which are
// safe from any thread and never wait for the GUI thread. The usable-map
// list that going online asks for (when none is in use) comes on a thread
// of its own, which posts to the control when it has come.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/common/icon_list.h"
#include "mapctrl/engine/download/area_download.h"
#include "mapctrl/engine/threads/engine_window.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "mapctrl/engine/marks/simple_overlays.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "mapctrl/engine/marks/simple_overlays_marks.h"
#include "mapctrl/engine/control/store_pictures.h"
#include "mapctrl/engine/control/vistrel_ctrl_types.h"
#include "mapctrl/overlays/route/route_result.h"
#include "mapctrl/overlays/traffic/vics_manager.h"
#include "platform/component/component.h"
#include "platform/window/window.h"

class CVistrelApp;
class CVistrelCtrl;
namespace plat::draw {
class DC;
}

// The dispatch and event interfaces of the control (vistrel_dispatch_table.cpp).
const plat::component::TypeDescription& VistrelType();

// The control's child window: every message goes to the control.
class CVistrelWindow final : public plat::Window {
 protected:
  // A click on the map gives it the keys (the arrows move the map).
  bool TakesFocusOnClick() const override { return true; }

 public:
  explicit CVistrelWindow(CVistrelCtrl& ctrl) : ctrl_(ctrl) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The window layer's own handling of a message.
  LRESULT BaseProc(UINT msg, WPARAM wParam, LPARAM lParam) { return plat::Window::WindowProc(msg, wParam, lParam); }

 protected:
  void OnPaint(plat::PaintContext& pc) override;

 private:
  CVistrelCtrl& ctrl_;
};

class CVistrelCtrl final : public plat::component::Component, public EngineWindow {
 public:
  using DispStatus = plat::component::DispStatus;
  explicit CVistrelCtrl(CVistrelApp& app);
  ~CVistrelCtrl() override;

  // Component.
  DispStatus Invoke(const plat::component::DispatchMember& member, plat::component::InvokeKind kind,
                    std::span<plat::component::Value> args, plat::component::Value& result) override;
  HWND CreateControlWindow(HWND parent, const RECT& rect) override;
  // The Properties verb shows the property page (OnProperties).
  bool DoVerb(plat::component::Verb verb, HWND parent) override;
  std::span<const plat::component::PropertyPageInfo> PropertyPages() const override;

  // EngineWindow and MessagePoster: any thread.
  void Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  RECT ClientRect() override;
  void Invalidate(const RECT* rect) override;
  bool Exists() override;

  // The window's message procedure (vistrel_ctrl.cpp).
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  HWND Handle() const { return hwnd_.load(); }

  // Properties (vistrel_ctrl_view.cpp).
  void SetLongitude(int32_t v) { centreLon_ = v; }
  void SetLatitude(int32_t v) { centreLat_ = v; }
  void SetScale(double v);
  void SetExecMode(int32_t v);
  void SetCacheSize(int32_t v);
  void SetCacheDir(const char* folder);

  // View, scale and map definition members (vistrel_ctrl_view.cpp).
  int32_t UpdateMap(int32_t lon, int32_t lat, double scale, double angle);
  int32_t UpdateMap2(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int32_t UpdateMap3(int32_t lon, int32_t lat, int16_t level, double angle);
  void SetMaxScale(double d);
  void SetMinScale(double d);
  int32_t CalcWindowToLonlat(int32_t x, int32_t y, int32_t* lon, int32_t* lat);
  int32_t CalcLonlatToWindow(int32_t lon, int32_t lat, int32_t* x, int32_t* y);
  int32_t GetMapType(double scale);
  int32_t SetLayerFileNum(int16_t number);
  int32_t SetScaleFileNum(int16_t number);
  int32_t ApplyTemplate(const char* path, int16_t target);
  // Map kind and display level from the scale.
  void SetMapKindFromScale();
  static char KindForScale(double scale);
  // Moves a position into the valid area; 1 when it was inside, else 0.
  static int ClampCentre(int32_t& lon, int32_t& lat);

  // Network, services, cache and area download (vistrel_ctrl_net.cpp).
  int32_t Initalize();
  int32_t SetNetMode(int16_t online);
  int16_t GetNetMode();
  int32_t SetMapServerInfo(const char* host, const char* cid, const char* sid);
  int32_t SetNetInfo(const char* host, const char* cid, const char* sid, const char* aid);
  int32_t SetAID(const char* aid);
  int32_t SetBoxServerInfo(const char* host, const char* cid, const char* sid);
  int32_t SetUID(const char* uid);
  // Nonzero (the default): the map servers are asked over https; 0: plain http.
  int32_t SetSecureRequests(int16_t secure);
  int32_t UpdateServiceInfo();
  int32_t UpdateServiceInfoFromFile(const char* text);
  int32_t ClearCache();
  int32_t GetMapTotalSize();
  int32_t ReadLocalContentsFile();
  void UpdateSymbol();
  int32_t SetDLPTelNo(const char* phone);
  std::string GetDLPTelNo() const { return phone_; }
  int32_t SetDownloadArea(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t mapType);
  int32_t SetDownloadAddr(const char* code, int32_t mapType);
  int32_t GetDownloadMapSize(int32_t mapType, int32_t* wide, int32_t* road, int32_t* city);
  int32_t DownloadMap(int32_t type);
  int32_t ReleaseDownloadArea();

  // Rubber band (vistrel_ctrl_rubber.cpp).
  int32_t BeginRubber(int32_t type, int32_t flag, COLORREF rgb);
  int32_t EndRubber(int32_t flag, COLORREF rgb);
  int32_t AddRubberPoint(int32_t lon, int32_t lat);
  int32_t CancelRubberPoint();
  int32_t GetRubberPointNum() const;
  int32_t GetRubberPoint(int32_t index, int32_t* lon, int32_t* lat) const;
  int32_t ReplaceRubberPoint(int32_t pos1, int32_t pos2);
  int32_t DelRubberPoint(int32_t pos);
  int32_t SwitchRoutePoints(int32_t status, COLORREF rgb);

  // Bulk blocks, icons, hit tests and display settings (vistrel_ctrl_icons.cpp).
  int32_t SetIconInfo(HGLOBAL block);
  int32_t SetPointList(HGLOBAL block);
  std::string GetIconString(int32_t lon, int32_t lat);
  int32_t GetPointList(int32_t lon, int32_t lat);
  int32_t SearchFigureID(int32_t lon, int32_t lat, int32_t* figureId);
  int32_t SearchFigureID2(int32_t lon, int32_t lat, int32_t* figureId, int32_t* markId, bool* memo, int32_t* figLon,
                          int32_t* figLat);
  std::string SearchFigureID3(int32_t lon, int32_t lat, bool* editable, bool* iconExists);
  int32_t SetTempIcon(int16_t type, int32_t lon, int32_t lat);
  int32_t SetTempIcon2(int16_t type, int32_t lon, int32_t lat, const char* file);
  int32_t SetTempIcon3(int16_t type, int32_t lon, int32_t lat, int16_t addOn);
  int32_t SetMemberPopupInfo(int32_t lon, int32_t lat, const char* text);
  int32_t SetPaperInfo(const int32_t (&values)[8]);
  void UpdateIcon();
  // The favourite icon at a client point: 0 and the record, or 14.
  int HitFavouriteIcon(POINT point, std::optional<tagSLOCALCONTENT>* found);
  // The id of the first point-list record within 16 pixels of a client point; -1 when none.
  int32_t HitPointList(POINT point, bool needImage);
  // Reads "IconMng.dat" into the icon list map while it is empty.
  void LoadIconList();

  // Routes (vistrel_ctrl_route.cpp, vistrel_ctrl_route_query.cpp).
  int32_t SetRouteFileName(const char* file, int32_t mode, int32_t flag, int32_t minutes, int32_t basis);
  int32_t ClearRouteFile();
  // Colours of -1 keep the stored ones; resultBoxTrans is always stored.
  int32_t SetRouteColor(const vistrel::RouteColourSet& colours);
  void ActiveRoute(int32_t index);
  int32_t GetRouteInfo(int16_t index, int32_t* cost, int32_t* length, int32_t* minutes);
  int32_t IsNearRoute(int32_t lon, int32_t lat);
  int32_t DrawCrossPoint(plat::HandleId dc, RECT* rect, int32_t routeNo, double angle, int32_t simDist, double dimAngle);
  int32_t GetRouteSimInfo(int32_t simDist, int32_t findMode, int32_t* lon, int32_t* lat, int32_t* nextDist,
                          int32_t* nextNo, int32_t* nextType, std::string* nextDesc);
  int32_t GetNearestRouteInfo(int32_t lon, int32_t lat, int32_t* nearLon, int32_t* nearLat, double* dist,
                              int32_t* fromStart);
  int32_t GetRouteRect(RECT* rect);
  int32_t DrawJCT(plat::HandleId dc, RECT* rect, int32_t routeNo, int32_t drawArrow, int32_t simDist);
  int32_t SearchCrossPointByLonlat(int32_t lon, int32_t lat, int32_t* crossNo, int32_t* jctNo);
  int32_t GetRouteTollInfo(int32_t no, std::string* start, std::string* end, int32_t* toll, int32_t* sectionDist,
                           int32_t* total);
  int32_t GetNearRouteMapList(int16_t mapType, int16_t onlyStartEnd, std::vector<int32_t>* list);
  int32_t GetMapData(int16_t mapType, int16_t zx, int16_t zy, int16_t block, int32_t* size, std::string* path);
  // The folder (with its cache limit in bytes) that GetNearRouteMapList
  // judges against and GetMapData fetches into; empty or CacheDir: the
  // map's own cache. The map's cache folder and index stay as they are.
  int32_t SetRouteMapTarget(const char* folder, int32_t limit);
  int32_t GetRouteCutInfo(int32_t mode, int32_t* scale, int32_t width, int32_t height, const char* file);
  int32_t GetRouteGuideInfo(int32_t no, int32_t* type, std::string* info, int32_t* lon, int32_t* lat,
                            int32_t* distance, int32_t* icon);
  int32_t DrawRouteGuide(plat::HandleId dc, RECT* rect, int32_t routeNo, int32_t drawArrow, int32_t simDist);
  int32_t GetSaPaDataSize(int32_t routeNo, int32_t* textSize, int32_t* codeCount);
  int32_t GetSaPaData(int32_t routeNo, std::string* text, int32_t* codes);
  bool GetRouteGuideInformationEx(int32_t routeNo, int32_t execMode, int32_t* type, std::string* info,
                                  std::string* caption, int32_t* icon, int32_t* wndMode);
  // The route object of the active slot, or null when the slot is empty.
  CRouteResultBase* ActiveRouteObject();
  CRouteResult* ActiveCarRoute();
  // The GUI thread's step of a route map member called from a download
  // thread: the active route pointed at the download's target, and its
  // frame call (clearStop: a stop asked earlier no longer holds).
  enum class RouteMapStep { NoGuiThread, NoRoute, Ready };
  RouteMapStep BeginRouteMapCall(bool clearStop, CRouteResultBase::MapCall& call);

  // Traffic (vistrel_ctrl_traffic.cpp).
  int32_t SetVicsFile(const char* file);
  int32_t ClearVicsFiles();
  int32_t IsVicsEnable(double scale);
  int32_t GetVicsCgiParam(int32_t* odt, int32_t* edt);
  int32_t SetVicsDispInfo(int32_t opt, int32_t emph);
  // Starts the emphasis timer when ExecMode has 0x100000; stops it.
  void StartVicsTimer();
  void StopVicsTimer();

  // Registered messages (vistrel_ctrl.cpp).
  LRESULT OnDrawMapDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnReadDataDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnBeginNetAccess();
  LRESULT OnEndNetAccess();
  LRESULT OnChangeNetMode(WPARAM wParam);
  LRESULT OnCertifyError();
  LRESULT OnGroupBoxDone();
  LRESULT OnMapDownloading(WPARAM wParam, LPARAM lParam);
  // The usable-map list asked for aside (vistrel_ctrl_net.cpp): one request
  // at a time; the stop cancels it and joins. After a change of the cache
  // folder (`folderChanged`) a request under way is followed by another
  // one, for the new folder; `download` asks the download's client's list
  // too.
  void LoadUsableListAside(bool folderChanged = false, bool download = false);
  void StopUsableListLoad();
  // Waits for the list asked for aside with the windows painting under the
  // wait cursor (the user's input waits for its end), at most
  // kUsableWaitLimitMs: a service that holds its answer longer has the
  // request cancelled. Returns the status of the live client's last load
  // (13 when cancelled). With paintsOnly only paints and sends run in the
  // wait, as for a member the host calls while it sets itself up; else
  // timers and posted messages run too (WaitPainting).
  int WaitUsableList(bool paintsOnly);
  // The engine's synchronous draw into a caller's DC, run on a thread of
  // its own while this thread waits with the windows painting (the user's
  // input waits for its end), so that a silent map service freezes no
  // window (vistrel_ctrl_draw_dc.cpp).
  int DrawMapSyncAside(plat::draw::DC& dc, char kind, int level, int32_t lon, int32_t lat, double scale,
                       const RECT& rect, double printMul);
  // DrawMapToDC3 called from another thread than the GUI thread, and the
  // route image's overlays drawn on the GUI thread.
  int32_t DrawRouteImageOffGui(plat::draw::DC& dc, int32_t lon, int32_t lat, double scale, const RECT& rect,
                               int32_t distance);
  void DrawRouteImageOverlays(plat::draw::DC& dc, char kind, int32_t lon, int32_t lat, double scale, const RECT& rect,
                              int32_t distance);
  int OnCreate();
  void OnSize(int width, int height);

  // Events (vistrel_ctrl.cpp): fired synchronously to the host's sink.
  void FireBeginNetAccess();
  void FireEndNetAccess();
  void FireUpdateMap(int32_t lon, int32_t lat, double scale);
  void FireChangeNetMode(int16_t online);
  // LButtonDown .. RButtonUp, CursorMove, MouseMove and the middle-button
  // events: (x, y, longitude, latitude).
  void FireMouseEvent(int32_t eventId, int32_t x, int32_t y, int32_t lon, int32_t lat);
  void FireKeyEvent(int32_t eventId, int32_t key, int32_t flags);
  // The stock KeyPress with the character's code (short*, the sink may read it).
  void FireKeyPress(int16_t code);
  void FireCertifyError();
  void FireAnyEvent(int32_t param1);
  void FireSelChangedVicsSymbol();

  // Helpers shared by the member files.
  // The device context of a handle id the host passed; null when none.
  static std::shared_ptr<plat::draw::DC> DcFromHandle(plat::HandleId id);
  OverlayView CurrentView();  // centre, scale, client rectangle, kind
  void InvalidateControl();   // the whole client area, without erasing
  void StopEngineDraw() { engine_.StopDraw(); }
  // After a change of the layer, scale or template definitions: the view is
  // drawn again, also when a draw asked before the change is still on its way.
  void RedrawWithNewDefinitions();
  bool HasWindow() const { return window_ != nullptr && window_->Handle() != 0; }

  // The records of the control's copies of the bulk blocks, read afresh on
  // each call (the drawing may clear icon numbers in the copy); nullopt for
  // no copy or a malformed one. The texts point into the copy and live
  // until the next SetIconInfo or SetPointList.
  std::optional<IconInfoItems> IconInfo() const;
  std::optional<std::vector<PointListItem>> PointList() const;
  const IconListMap& IconList() const { return iconList_; }

  // --- Painting and input (vistrel_ctrl_draw.cpp, vistrel_ctrl_input.cpp) ---
  // Called first by the window procedure; true: handled, result returned.
  bool HandleViewMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The control's paint (WM_PAINT through the window's paint handler).
  void OnDraw(plat::PaintContext& pc);
  int32_t DrawMapToDC(plat::HandleId dc, int32_t lon, int32_t lat, double scale, double angle, int32_t left, int32_t top,
                      int32_t right, int32_t bottom);
  int32_t DrawMapToDC2(plat::HandleId drawDc, plat::HandleId printerDc, int32_t lon, int32_t lat, double scale, double angle,
                       int32_t left, int32_t top, int32_t right, int32_t bottom, double printMul);
  // DrawMapToDC2 and DrawMapToDC3 answer the map's drawing: 0 drawn, else
  // the map data's failure (the route and the marks are drawn either way).
  int32_t DrawMapToDC3(plat::HandleId dc, int32_t lon, int32_t lat, double scale, double angle, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, int32_t distance);
  int32_t ChangeCursor(const char* path, int16_t hotX, int16_t hotY);
  int32_t DeletePopupWindow();
  // The built-in icon strip and its mask (iconStrip_).
  int LoadIconStrip();
  // The right double-click routine: with flags 0 it only recentres on the
  // client point (no event), clamps the centre and invalidates.
  void OnRButtonDblClk(UINT flags, int x, int y);
  // Drag start and end, in both scroll modes (0: the drag timer scrolls
  // towards the cursor; 1: the map follows the mouse).
  void BeginDrag(UINT flags, POINT point);
  void EndDrag();

 private:
  // Painting (vistrel_ctrl_draw.cpp, vistrel_ctrl_draw_dc.cpp).
  bool DragPastFirstPaint() const;
  void DrawDesignText(plat::draw::DC& dc, const RECT& bounds);
  // Copies the engine's bitmap, draws the overlays onto the copy, copies it to the window.
  void ComposeAndCopy(plat::draw::DC& target, const RECT& client, double p, int mode);
  void ComposeMapOverlays(plat::draw::DC& dc, const OverlayView& view, double p, int mode);
  // The centre mark, scale bar, readout, result icons and point list.
  void DrawScreenMarks(plat::draw::DC& dc, const RECT& client, double p, int mode);
  void DrawTempIcons(plat::draw::DC& dc, const OverlayView& view);
  void DrawTempIcon1(plat::draw::DC& dc);
  void DrawCursorIcon(plat::draw::DC& dc);
  int DrawIconInfoOn(plat::draw::DC& dc, const OverlayView& view, double scale, int colourMode, double xm, double ym,
                     const RECT* rect);
  struct PaperInfo StoredPaper() const;
  // The scale denominator at which the current view comes out on the
  // default printer's paper (the SetPaperInfo values when none is -1, else
  // the printer's own); -1 without a printer. screen: the screen's metrics.
  // The printer is asked once per printer setup and SetPaperInfo, not at
  // every paint of a preview.
  double CalcPrintScale(const plat::draw::DC& screen);
  // Input (vistrel_ctrl_input.cpp, vistrel_ctrl_input_mouse.cpp).
  POINT LonAt(POINT client);  // x longitude, y latitude at the current view
  POINT CustomHotSpotPoint(POINT p) const;
  void RecentreAt(POINT client);
  void ApplyInputScale(double scale);
  void OnViewMouseMove(UINT flags, POINT pt);
  void OnViewMouseLeave();
  void SetCursorMode(uint32_t mode);  // redraws the icon that follows the mouse
  void OnViewLButtonDown(UINT flags, POINT pt);
  void OnViewLButtonUp(POINT pt);
  void OnViewLButtonDblClk(POINT pt);
  void OnViewKeyDown(UINT vk, UINT flags);
  bool OnViewTimer(UINT_PTR id);
  // Shows the cursor the decision gives for a mouse point; false: the class cursor.
  bool ApplyCursor(POINT mouse);
  struct PopupSources MakePopupSources();

  OffscreenView prevRequested_;   // the view asked of the engine before the current one
  POINT lastMouse_{-1, -1};        // the last mouse move, client coordinates
  uint8_t charLead_ = 0;           // lead byte of a double-byte character typed, waiting for its trail

 public:
  // --- end painting and input ---

 private:
  friend class CVistrelWindow;
  // Invoke's two halves (vistrel_ctrl_dispatch.cpp: properties and DISPIDs
  // 8 to 50; vistrel_ctrl_dispatch_more.cpp: 51 to 99). False: not theirs.
  bool InvokeFirst(int32_t id, plat::component::InvokeKind kind, std::span<plat::component::Value> a,
                   plat::component::Value& r);
  bool InvokeSecond(int32_t id, std::span<plat::component::Value> a, plat::component::Value& r);

  CVistrelApp& app_;
  StorePictures pictures_;  // the module's icon image store
  std::unique_ptr<CVistrelWindow> window_;
  std::atomic<HWND> hwnd_{0};
  mutable std::mutex clientMutex_;  // guards client_, read by the engine's threads
  RECT client_{};
  unsigned invalidateMsg_ = 0;  // posted by Invalidate from another thread
  unsigned usableMsg_ = 0;      // posted when the list asked for aside has come
  std::thread usableLoader_;
  std::atomic<bool> usableLoaded_{true};  // written under usableMutex_ by the loader
  std::atomic<int> usableStatus_{0};      // the live client's last load's status
  plat::Event usableDone_{true, true};     // set while no load runs (with usableLoaded_)
  std::mutex usableMutex_;
  bool usableAgain_ = false;     // guarded by usableMutex_: load once more
  bool usableDownload_ = false;  // guarded by usableMutex_: the download's list too
  bool syncDrawing_ = false;     // a DrawMapSyncAside is waiting for its draw
  bool userMode_ = true;        // this hosting has no design mode

  // The data model, in declaration order.
  CMapEngine engine_;
  vistrel::RouteSlot slots_[2];
  int32_t activeSlot_ = 0;
  std::string routeMapTarget_;  // SetRouteMapTarget
  uint32_t routeMapLimit_ = 0;
  CPRouteResult pedestrian_;
  CRouteResult baseRoute_;
  CRouteResult* parallel1_ = nullptr;
  CRouteResult* parallel2_ = nullptr;
  CVicsManager vics_;
  RubberBand rubber_;                // type, style, colour, input, points
  POINT rubberCursor_{-1, -1};       // last cursor position of the rubber line
  int32_t rubberMax_ = vistrel::kDefaultRubberMax;
  uint32_t cursorMode_ = 0;
  POINT lastCursor_{-1, -1};
  vistrel::TempIcon1 tempIcon1_;
  vistrel::TempIcon2 tempIcon2_;
  vistrel::TempIcon3 tempIcon3_;
  int32_t centreLon_ = 503168140;
  int32_t centreLat_ = 128428680;
  double scale_ = 10000.0;
  COffscreenBuffer buffer_;
  int drawSequence_ = 0;
  int drawWanted_ = 0;   // a draw is to be asked of the engine once it is free
  int drawChanged_ = 0;  // the view-changed flag for that request
  // Draws asked of the engine whose bitmaps have not come yet (a paint may
  // ask for the next one while the last one's message is still queued).
  int drawsOnTheirWay_ = 0;
  // Of those, the ones asked before the map's definitions last changed:
  // their bitmaps show the old ones, so their arrival keeps the redraw flag.
  int drawsWithOldDefinitions_ = 0;
  int noIncrement_ = 0;
  char mapKind_ = 0;
  int32_t displayLevel_ = 1;
  int32_t redraw_ = 0;
  int32_t reload_ = 0;
  int32_t groupFlag_ = 0;
  POINT dragPress_{0, 0};
  RECT scaleBarArea_{};
  int32_t scaleBarVisible_ = 1;
  RECT readoutArea_{};
  int32_t readoutVisible_ = 1;
  vistrel::RouteColourSet colours_;
  RECT infoBoxes_[3]{};
  int32_t hotBox_ = -1;
  std::uintptr_t engineBitmap_ = 0;
  int32_t execMode_ = vistrel::kDefaultExecMode;
  int32_t printMode_ = 3;
  std::string cacheDir_;
  std::string vicsRestrict_;
  HGLOBAL iconInfo_ = 0;
  plat::draw::Bitmap iconStrip_[2];
  HGLOBAL pointList_ = 0;
  int32_t blinkCount_ = 0;
  int32_t blinkLon_ = 0, blinkLat_ = 0;
  int32_t requery_ = 0;
  int32_t dragMoved_ = 0;
  std::string popupText_;
  int32_t popupLon_ = -1, popupLat_ = -1;
  int32_t cacheSize_ = 0;
  double maxScale_ = vistrel::kScaleLimitHigh;
  double minScale_ = vistrel::kScaleLimitLow;
  int32_t cursorKind_ = 0;
  HCURSOR cursor_ = 0;
  int16_t hotSpotX_ = 0, hotSpotY_ = 0;
  int32_t dragButtons_ = 0xffff;
  int32_t firstDragPaint_ = 0;
  double previewMul_ = 1.0;
  CNetAccess downloadNet_;  // the area download's own map-server client: outlives download_
  CDownloadArea download_;
  int32_t scrollMode_ = 0;
  bool grabActive_ = false;
  int32_t grabHalfW_ = 0, grabHalfH_ = 0;
  POINT grabLast_{0, 0};
  CMapMarks marks_;
  int32_t initialised_ = 0;
  int32_t paper_[8]{-1, -1, -1, -1, -1, -1, -1, -1};  // SetPaperInfo's, -1 not given
  // What the print scale learnt of the printer, for the setup it was learnt
  // under; forgotten by SetPaperInfo.
  struct PrinterFacts {
    bool known = false;
    uint64_t setup = 0;
    bool available = false;
    int32_t metrics[8]{-1, -1, -1, -1, -1, -1, -1, -1};  // the printer's own paper, when asked for
  } printer_;
  IconListMap iconList_;

  // Kept beside the data model.
  std::string phone_ = "99999999999";
};
