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

#include "app/frame/cmd_window.h"
#include "app/frame/map_view_layout.h"
#include "app/frame/vistrel.h"
#include "app/service/weather_facility.h"
#include "platform/window/window.h"

class CMapServiceTable;
class CSettingInfo;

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
};

class CMapView : public plat::Window, public CVistrelEvents {
 public:
  static constexpr int kControlId = 139;
  static constexpr int kCmdWindowId = 6001;
  static constexpr int kZoomWindowId = 6003;
  static constexpr int kTelopId = 10003;
  static constexpr int kVicsTelopId = 10004;

  CMapView(CSettingInfo& settings, CMapViewFrame& frame);
  ~CMapView() override;

  // The control wrapper that the frame and the palettes call.
  CVistrel& Vistrel() { return vistrel_; }
  CCmdWindow& CmdWindow() { return cmdWindow_; }
  plat::Window& ZoomWindow() { return zoomWindow_; }
  plat::Window& TelopWindow() { return telop_; }
  CWeatherFacility& WeatherTelopFacility() { return weatherTelop_; }
  CWeatherFacility& AddressFacility() { return weatherAddress_; }
  // The scale range and the last scale the control reported, as the zoom
  // bar shows them.
  double GetZoomScale() const { return zoomScale_; }
  void SetZoomScale(double scale) { zoomScale_ = scale; }
  double GetZoomMinScale() const { return zoomMin_; }
  double GetZoomMaxScale() const { return zoomMax_; }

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
  bool IsTelopShown() const { return telopShown_; }
  void SetTelopShown(bool shown) { telopShown_ = shown; }
  bool IsVicsTelopShown() const { return vicsTelopShown_; }
  bool IsIconChangeFromMenu() const { return iconChangeFromMenu_; }
  void SetIconChangeFromMenu(bool on) { iconChangeFromMenu_ = on; }
  bool IsPositionExchange() const { return positionExchange_; }
  void SetPositionExchange(bool on) { positionExchange_ = on; }
  double GetPreviewMul() const { return previewMul_; }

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
  int CreateControl(int columnWidth);
  void ConfigureControl();
  bool CreateChild(plat::Window& child, const RECT& rect, std::string_view failureText);
  void ApplyLayout(const MapViewLayout& layout);
  MapViewState LayoutState() const;
  void EndSplitterDrag(POINT p);
  void DrawSplitterLine(int x);
  bool OnSplitter(POINT p) const;

  CSettingInfo& settings_;
  CMapViewFrame& frame_;
  CVistrel vistrel_;
  CCmdWindow cmdWindow_;
  plat::Window zoomWindow_;  // the zoom bar's place; its own class comes with the zoom bar
  plat::Window telop_;       // the weather and news ticker strip
  plat::Window vicsTelop_;   // the traffic ticker strip
  CWeatherFacility weatherTelop_;    // the weather ticker's client
  CWeatherFacility weatherAddress_;  // address lookups of the map-link panel
  double zoomScale_ = 0.0, zoomMin_ = 0.0, zoomMax_ = 0.0;

  int palette_ = -1;
  int favoriteMode_ = 0;
  bool columnShown_ = false;
  int columnWidth_ = 0;
  int controlWidth_ = 0;
  int columnRightLimit_ = 0;
  bool telopShown_ = false;
  bool vicsTelopShown_ = false;
  bool iconChangeFromMenu_ = false;
  bool positionExchange_ = false;
  double previewMul_ = 1.0;
  int relayoutFlag_ = 0;
  // Splitter drag: flag, last drawn line, grab offset, lower and upper bound.
  bool dragging_ = false;
  int dragLine_ = -1;
  int dragAnchor_ = 0;
  int dragLow_ = 0, dragHigh_ = 0;
};
