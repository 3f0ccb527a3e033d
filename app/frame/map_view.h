// The map view: the child window that fills the main frame's map area. It
// creates and configures the map control (through CVistrel), lays out the
// palette column on its left with the splitter, the zoom bar on its right
// edge and the two ticker strips, and receives the control's events.
//
// Ownership: the main frame owns one map view for its whole life; the view
// owns the control wrapper, the column, the zoom bar and the tickers.
// Threading: GUI thread only, like every window. The wrapper alone may be
// called from workers (app/frame/vistrel.h).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/favorites/dialogs/detail_preview_dlg.h"
#include "app/frame/cmd_window.h"
#include "app/frame/frame_links.h"
#include "app/frame/map_view_layout.h"
#include "app/frame/memo_wnd.h"
#include "app/frame/vistrel.h"
#include "app/frame/zoom_window.h"
#include "app/service/weather_facility.h"
#include "app/ui/controls/telop_wnd.h"
#include "platform/window/window.h"

class CMapServiceTable;
class CSettingInfo;

// The attribution line over the print preview's map, as the paper has it:
// black text on its own white ground. The window is the part of the line
// inside the page's printable area: the line's right end and bottom are at
// `textEnd` of it.
class CPrintAttributionWnd : public plat::Window {
 public:
  void Place(const RECT& shown, POINT textEnd, int fontHeight);

 protected:
  void OnPaint(plat::PaintContext& pc) override;

 private:
  POINT textEnd_{};
  int fontHeight_ = 1;
};

// What the map view needs of the main frame, which implements it.
class CMapViewFrame {
 public:
  virtual ~CMapViewFrame() = default;
  virtual int GetOnlineFlag() const = 0;  // 1 online, 0 offline
  // CMainFrame::SetNetStatus: 0 online, 1 offline (the one way into the
  // offline state), 2 the communication picture's network-access state.
  virtual void SetNetStatus(int status) = 0;
  virtual bool IsFrameMinimized() const = 0;
  // The frame command's layer choice without a button (it switches the
  // control's layer with SetLayerFileNum and stores the index).
  virtual void SelectLayer(int layerIndex) = 0;
  // CMainFrame::ShowMessageBox: every message to the user.
  virtual int ShowMessageBox(std::string_view text, unsigned type, HWND parent) = 0;
  // Colours of the view's painting: the skin's dialog background and the
  // application's splitter colour.
  virtual COLORREF GetDialogBackground() const = 0;
  virtual COLORREF GetSplitterColor() const = 0;
  // The service endpoint table; it outlives the view. Called from the
  // view's constructor (the view's weather clients keep the reference).
  virtual const CMapServiceTable& GetServiceTable() const = 0;
  // The modules (frame_links.h), the frame's tool buttons by action id
  // (CMainFrame::RunToolButton, EnableToolButton and one state for every
  // button of an id), the session check (false: stop quietly) and the main
  // window's input.
  virtual CFrameLinks& Links() = 0;
  virtual int RunToolButton(int actionId, int show) = 0;
  virtual void EnableToolButton(int actionId, int enable) = 0;
  virtual void SetToolButtonState(int actionId, int state) = 0;
  virtual bool CheckSession() = 0;
  virtual void EnableFrame(bool enable) = 0;
  // The favourite genre lists made ready (CMainFrame::EndFavoriteEdit).
  virtual bool EndFavoriteEdit() = 0;
  // The search palette's command gating (the frame command of the search
  // button, without a button): favourite modes and memos ended, the
  // offline page, the session check, own-position publishing ended; false
  // refuses the command.
  virtual bool OpenSearchPalette() = 0;
  // The favourites sync started, its progress dialog run until the sync
  // ends, when the skin has a favourites button (action 9).
  virtual void SyncFavourites() = 0;
  // Closes the program by force after an authentication failure: only the
  // first call of a run posts the close.
  virtual void ForceClose() = 0;
};

// Cursor modes of the map control used by the tools.
namespace cursor_mode {
inline constexpr int kNormal = 0, kMeasure = 1, kMemo = 2, kRoutePoint = 3, kIconPlace = 4, kPhoneLink = 5,
                     kSelfLocation = 6, kWebLink = 7, kSendPoint = 8;
}

// Favourite mode bits of the view.
namespace favourite_mode {
inline constexpr int kRegistering = 0x01, kChanging = 0x02, kMoving = 0x04, kStoring = 0x08, kMemo = 0x10,
                     kNew = 0x20;
}

// Palette codes of the view (-1: none).
namespace palette_code {
inline constexpr int kNone = -1, kSearch = 1, kPrint = 3, kSettings = 4, kFavourites = 9, kRegist = 31,
                     kSelfLocation = 32, kSync = 34, kOutsideCommand = 39;
}

class CMapView : public plat::Window, public CVistrelEvents, public CMemoOwner, private CCmdWindowHost {
 public:
  static constexpr int kControlId = 139;
  static constexpr int kCmdWindowId = 6001;
  static constexpr int kZoomWindowId = 6003;
  static constexpr int kTelopId = 10003;
  static constexpr int kVicsTelopId = 10004;
  // Posted to itself: memo pop-ups that ended themselves are deleted.
  static constexpr UINT kDeleteEndedMemos = WM_APP + 0x136;
  // Posted to itself: an Escape key press handed to the main frame.
  static constexpr UINT kPostedEscape = WM_APP + 0x137;

  CMapView(CSettingInfo& settings, CMapViewFrame& frame);
  ~CMapView() override;

  // The control wrapper that the frame and the palettes call.
  CVistrel& Vistrel() { return vistrel_; }
  CCmdWindow& CmdWindow() { return cmdWindow_; }
  CZoomWindow& ZoomWindow() { return zoomWindow_; }
  CTelopWnd& TelopWindow() { return telop_; }
  CWeatherFacility& WeatherTelopFacility() { return weatherTelop_; }
  CWeatherFacility& AddressFacility() { return weatherAddress_; }
  // The scale range and the last scale the control reported, as the zoom
  // bar shows them.
  double GetZoomScale() const { return zoomWindow_.GetScale(); }
  void SetZoomScale(double scale) { zoomWindow_.SetScale(scale); }
  double GetZoomMinScale() const { return zoomWindow_.GetMinScale(); }
  double GetZoomMaxScale() const { return zoomWindow_.GetMaxScale(); }

  // 5 shows the palette column, 0 hides it (the map then takes the width).
  void ShowCmdWindow(int nShow);
  // Runs the end-of-drag layout at the splitter's current position.
  void RelayoutColumn(int flag);

  // View state read and set by the frame's commands and the palettes.
  int GetCurrentPalette() const { return palette_; }
  void SetCurrentPalette(int palette) { palette_ = palette; }
  int GetFavoriteMode() const { return favoriteMode_; }
  void SetFavoriteMode(int bits) { favoriteMode_ = bits; }
  bool IsCmdWindowShown() const { return columnShown_; }
  int GetColumnWidth() const { return columnWidth_; }
  int GetColumnRightLimit() const { return columnRightLimit_; }
  // The top-left corner of the map on the screen as it lies beside the
  // palette column, whether the column shows now or not: a window placed
  // from it covers no palette when one opens later.
  POINT MapCornerBesideColumn() const;
  // Where the tools floating over the map (route, measuring, map link)
  // stand: 15 pixels into the map, below the weather ticker when shown.
  POINT FloatingToolsAt() const { return floatingAt_; }
  bool IsTelopShown() const { return telopShown_; }
  void SetTelopShown(bool shown) { telopShown_ = shown; }

  // The weather ticker (weather_telop.cpp): force 1 (re)starts it, 0
  // toggles it; 1 when done, 0 when refused (printing, no session).
  int ToggleWeatherTelop(int force);
  // Gives the map control the endpoint table the program itself uses.
  void HandServiceTableToControl();
  // The map-link mail of a point without a name: looks up the address of
  // the position, which names the point that is then mailed.
  void LookUpMailAddress(int lon, int lat);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool IsVicsTelopShown() const { return vicsTelopShown_; }
  // The traffic ticker at the bottom of the map (vics_telop.cpp): destroyed
  // when it exists, else created there in yellow; -1 when it cannot be
  // created, else 1.
  int ToggleVicsTelop();
  // The ticker's text replaced and started (nothing while it is off).
  void SetVicsTelopText(std::string_view text);
  CTelopWnd& VicsTelopWindow() { return vicsTelop_; }
  bool IsIconChangeFromMenu() const { return iconChangeFromMenu_; }
  void SetIconChangeFromMenu(bool on) { iconChangeFromMenu_ = on; }
  bool IsPositionExchange() const { return positionExchange_; }
  void SetPositionExchange(bool on) { positionExchange_ = on; }
  // The position exchange (the group window) closed, by whatever way: the
  // column held hidden for it comes back to a registration.
  void EndPositionExchange();
  double GetPreviewMul() const { return previewMul_; }
  // The scale the map had when printing was opened (0 before).
  double GetPrintScale() const { return printScale_; }
  // The print preview's page, printable part, map rectangle and title and
  // comment bands while printing shows it (an empty page otherwise).
  const PrintPreviewLayout& PrintPreview() const { return preview_; }

  // Modes that the frame's commands and the view's tools share.
  struct ToolFlags {
    bool printOverRoute = false;    // printing over a shown route: leaving print returns to it
    bool trafficSuspended = false;  // traffic windows hidden for printing
    bool helpMenuOpen = false, timeMenuOpen = false;
    bool iconPlacing = false;       // the register command places a new favourite
    bool memoStart = false;
    bool memoSaving = false;
    bool memoMoveOnce = false;      // the next map update keeps the memo pop-ups
    bool selfLocationShown = false; // the own-position dialog was shown once
  };
  ToolFlags& Tools() { return tools_; }

  // Palettes of the column and the map's tools (map_view_tools.cpp).
  void ToggleSearchPalette();
  void ToggleSettingsPalette();
  void ToggleMyBoxPalette();
  void TogglePrintPanel();
  void ShowFavouritesPalette();
  void ToggleRouteSearch();
  void ToggleMeasure();
  void ToggleMailLink(int kind);
  void ToggleRegistMode();
  void StartMemo();
  void EndRegistMode();
  void CancelMemo();
  void EndFavoriteModes(bool keepMemo) override;
  // The item menu's choice on a favourite has ended (a memo saved or given
  // up, a point moved): the icon window it showed goes, and the register
  // panel and the icon window forget the favourite. The register mode and
  // the favourites palette keep the icon window they work with.
  void EndItemIconWindow();
  // The item menu's flags of the favourite asked for (edit, details, URL,
  // memo) cleared: they last for one choice of the menu.
  void ClearMenuFlags();
  void TogglePositionExchange();
  void ToggleSelfLocation();
  void ToggleDlpDialog();
  void SyncMyBoxData();
  void SetRegisterFlag(bool on);
  void GoHome();
  // Opens a page: a page the program wrote (a file of the private
  // temporary folder; no other local file) in a detail preview window, a new one or, without newWindow, the one reused window
  // (which has no back, forward and print); an http or https address in
  // a new window of the web engine (the desktop's browser when the engine
  // cannot run). Anything else is refused with a message.
  bool ShowDetailPreview(std::string_view address, bool newWindow);
  // The viewer of web pages (tests without a web engine take the simple
  // one, which hands web pages to the desktop's browser).
  void SetWebPageEngine(plat::ctl::BrowserEngine engine) { webPageEngine_ = engine; }
  // A preview window reported its closing: it is destroyed and forgotten.
  void ForgetDetailPreview(HWND window);
  // The skin applied again to every open detail preview window (after a
  // skin change).
  void RefreshPopupSkins();
  bool OpenDetailPreview(std::string_view address, bool newWindow, const std::string& title,
                         plat::ctl::BrowserEngine engine);
  const std::vector<std::unique_ptr<CDetailPreviewDlg>>& DetailPreviews() const { return previews_; }
  void SearchNearGenre(std::string_view genre, std::string_view subGenre);
  // The route search along given points (an imported route): the map's
  // other tools closed, the route tool opened and the search run with the
  // condition flags. -1 without points or route panes, -2 while the
  // favourites sync runs (nothing else happens then).
  int SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags);
  int ExecSearchCommand(int command, int kind, std::string_view text);
  int ExecMyBoxCommand(int command);
  void SetSendPointCursor(int kind);

  // The control's events (map_view_events.cpp).
  void OnUpdateMapVistrel(std::int32_t lon, std::int32_t lat, double scale, double angle) override;
  void OnLButtonDownVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) override;
  void OnLButtonDblClkVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) override;
  void OnRButtonDownVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) override;
  void OnLButtonUpVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) override;
  // After a click on the map: the keys to the memo being written, the
  // register panel of a change, else the map control.
  void FocusAfterClick();
  void OnKeyUpExVistrel(std::int32_t ch, std::int32_t flag) override;
  void OnCursorMoveVistrel(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) override;
  void OnSelChangedVicsSymbolVistrel() override;
  void OnRButtonUpVistrel(std::int32_t x, std::int32_t y, std::int32_t lon, std::int32_t lat) override;
  // The favourite-item menu's choice (map_view_item_menu.cpp): menu kind 6
  // and the item index; -1 for an item that needs a selection when there is
  // none.
  int OnSelectMenu(int kind, int item);

  // Favourites and memos on the map (map_view_favorites.cpp). The store's
  // answers come from the main frame after it checked their result codes.
  void RequestFavoriteDetail(int dataNumber, POINT point);
  void OnFavoriteSearched(int code, int answerFlags, bool failed);
  void OnFavoriteAdded();
  void OnFavoriteUpdated();
  void OnFavoriteDeleted();
  // A left click in memo mode: the new-memo pop-up at the clicked point.
  void StartNewMemo(int lon, int lat, POINT point);
  void SaveMemo(int keep) override;
  // The main window moved to this screen position.
  void MoveNewMemo(POINT mainWindow);
  void CloseMemoPopup(CMemoDlg* memo);
  // The read-only memo pop-up of that window closed (0: every one); a
  // window that is none of them changes nothing.
  void CloseMemoWindow(HWND window);
  void CloseMemoPopups();
  CMemoDlg* NewMemo() const { return newMemo_.get(); }
  const std::vector<std::unique_ptr<CMemoDlg>>& MemoList() const { return memos_; }
  int ItemMode() const { return itemMode_; }
  void SetFavouritesReopen(bool on) { reopenFavourites_ = on; }
  // A memo changed in place from the favourites palette: its window point
  // kept and the favourite mode 0x12 (changing a memo).
  void BeginMemoChange(POINT window);
  bool FavouritesReopen() const { return reopenFavourites_; }
  // The favourite the item menu was opened on (its data number, 0 none).
  int MenuFavourite() const { return menuFavourite_; }
  // CMemoOwner.
  bool TakeFavouritesReopen() override;
  int RunToolButton(int actionId, int show) override { return frame_.RunToolButton(actionId, show); }
  void EnableToolButton(int actionId, int enable) override { frame_.EnableToolButton(actionId, enable); }
  void MemoClosed(CMemoDlg* memo) override;

  // What the last left press selected: an imported point's id or a
  // favourite's data number (0 none).
  const std::string& SelectedImport() const { return selectedImport_; }
  int SelectedFavourite() const { return selectedFavourite_; }

 protected:
  int OnCreate(const plat::CreateStruct& cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint(plat::PaintContext& pc) override;
  void OnMouseMove(UINT flags, POINT p) override;
  void OnLButtonDown(UINT flags, POINT p) override;
  void OnLButtonUp(UINT flags, POINT p) override;
  bool OnSetCursor(HWND hwnd, UINT hit, UINT msg) override;

  // The control's line events become the frame's net status: a download
  // starts (2) and ends (0), and the control switches itself offline after
  // a failed map request (1) or online again (0).
  void OnBeginNetAccessVistrel() override;
  void OnEndNetAccessVistrel() override;
  void OnChangeNetModeVistrel(std::int16_t online) override;

 private:
  // The ticker's client takes the session of now before each request.
  void SetTickerAccess();
  // CCmdWindowHost.
  CFrameLinks& ColumnLinks() override { return frame_.Links(); }
  void EndFavoriteEdit() override { frame_.EndFavoriteEdit(); }
  POINT MapCentre() override;
  int LayerIndex(bool print) override;
  void SetMapLayer(int index) override;

  // The palette the column shows takes the keys as it comes into sight.
  void GivePaletteTheKeys();
  int CreateControl(int columnWidth);
  void ConfigureControl();
  bool CreateChild(plat::Window& child, const RECT& rect, std::string_view failureText);
  void ApplyLayout(const MapViewLayout& layout);
  // After each layout: in print mode the control moves into the print
  // preview's map rectangle with its preview multiplier (true); otherwise
  // a preview's multiplier returns to 1.0.
  bool PlaceControlForPrint();
  void SetControlPreviewMul(double mul);
  void PaintPrintPreview(plat::draw::DC& dc, const RECT& client);
  // The attribution over the preview's map (shown) or hidden.
  void PlacePrintAttribution(bool shown);
  MapViewState LayoutState() const;
  void EndSplitterDrag(POINT p);
  // The drag line at x over everything in the view (palettes and map);
  // x < 0 takes it away.
  void DrawSplitterLine(int x);
  bool OnSplitter(POINT p) const;
  // The weather ticker's answers and its layout.
  void OnAreaAddress(int code, int requester);
  void OnWeatherInfo(int code);
  void RelayoutFloatingTools();
  // Memo pop-ups.
  std::unique_ptr<CMemoDlg> MakeMemo(const std::string& caption, const std::string& text, POINT screenPoint);
  RECT ViewScreenRect() const;
  void RememberNewMemoOffset();

  CSettingInfo& settings_;
  CMapViewFrame& frame_;
  CVistrel vistrel_;
  CCmdWindow cmdWindow_;
  CZoomWindow zoomWindow_;
  CTelopWnd telop_;          // the weather and news ticker strip
  CTelopWnd vicsTelop_;      // the traffic ticker strip, made on demand
  CWeatherFacility weatherTelop_;    // the weather ticker's client
  CWeatherFacility weatherAddress_;  // address lookups of the map-link panel

  int palette_ = -1;
  int favoriteMode_ = 0;
  bool columnShown_ = false;
  // The palette the column last gave the keys to (-1: none since it was hidden).
  int keysPalette_ = -1;
  // The icon window is the item menu's, shown for its choice (not the
  // register mode's, nor the favourites palette's).
  bool itemIconWindow_ = false;
  int columnWidth_ = 0;
  int controlWidth_ = 0;
  int columnRightLimit_ = 0;
  POINT floatingAt_{15, 15};
  bool telopShown_ = false;
  bool vicsTelopShown_ = false;
  int telopLon_ = 0, telopLat_ = 0;  // the map centre the ticker was started for
  int mailLon_ = 0, mailLat_ = 0;    // the map-link point waiting for its address
  bool iconChangeFromMenu_ = false;
  int pendingIcon_ = -1;  // the icon the menu-started change starts from (-1 none)
  bool positionExchange_ = false;
  double previewMul_ = 1.0;
  double printScale_ = 0.0;
  PrintPreviewLayout preview_;
  PrintPage previewPage_;  // what the preview's title and comment are drawn from
  CPrintAttributionWnd attribution_;  // made with the first preview, above the control
  ToolFlags tools_;
  // The last left press: position (-1 none), window point, result (0
  // nothing, 1 a favourite opened, 2 a guide point shown); the right press.
  int pressLon_ = -1, pressLat_ = -1;
  POINT pressPoint_{-1, -1};
  int pressResult_ = 0;
  POINT rightPoint_{0, 0};
  int rightLon_ = 0, rightLat_ = 0;
  POINT lastMeasurePoint_{-10000, -10000};
  std::string selectedImport_;
  int selectedFavourite_ = 0;
  std::string selfLocationMessage_;
  // Favourites on the map: the item menu's mode and the right click's
  // selection; the favourite asked for and where it was clicked; the memo
  // being changed or moved; the pop-ups (the new-memo one, the read-only
  // list, and ended ones waiting to be deleted).
  int itemMode_ = -1;
  int menuFavourite_ = 0;
  std::string menuImport_;
  // The right-clicked favourite's mark and icon position; the search-result
  // icon's record (resultRead_: its text gave a position).
  int menuMark_ = 0;
  POINT menuIconPos_{0, 0};
  tagSMYBOXDETAIL menuResult_{};
  bool resultRead_ = false;
  POINT favouritePoint_{0, 0};
  int requestedFavourite_ = 0;
  // The item menu's flags for the favourite asked for: change it (edit),
  // show its detail page only (details, the answer's 0x100), its address
  // (URL), a memo's text (memo).
  bool editFlag_ = false, detailsFlag_ = false, urlFlag_ = false, memoFlag_ = false;
  bool reopenFavourites_ = false;
  tagSMYBOXDETAIL editRecord_{};
  int memoLon_ = 0, memoLat_ = 0;
  std::unique_ptr<CMemoDlg> newMemo_;
  POINT newMemoOffset_{0, 0};
  std::vector<std::unique_ptr<CMemoDlg>> memos_;
  std::vector<std::unique_ptr<CMemoDlg>> endedMemos_;
  // Detail preview windows: all open ones, the reused one, and the count
  // opened and the first one's corner, for the cascade.
  std::vector<std::unique_ptr<CDetailPreviewDlg>> previews_;
  CDetailPreviewDlg* singlePreview_ = nullptr;
  plat::ctl::BrowserEngine webPageEngine_ = plat::ctl::BrowserEngine::Web;
  int previewsOpened_ = 0;
  POINT previewCorner_{0, 0};
  int relayoutFlag_ = 0;
  // Splitter drag: flag, last drawn line, grab offset, lower and upper bound.
  bool dragging_ = false;
  int dragLine_ = -1;
  std::unique_ptr<plat::Window> dragLineWindow_;  // the line, above the view's children
  int dragAnchor_ = 0;
  int dragLow_ = 0, dragHigh_ = 0;
};
