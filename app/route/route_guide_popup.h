// The route guide pop-up: a small modeless skinned window that shows the
// guide picture of one guide point of the car route on display, drawn by
// the map control, or, for a service or parking area, a page made from the
// template "Templates\SaPa_Template.html" and shown in the simple HTML
// viewer. The route simulation opens it for the guide point ahead; the map
// window for a guide mark the user clicks.
//
// The service-area page is written to "VORNSAPADETAIL.HTML" in the private
// per-user temporary folder, every value escaped. Failures (no guide
// information, no service-area data, no template, an unwritable page, a
// picture the control cannot draw) hide the pop-up without a message.
//
// GUI thread only; the host and the simulation outlive the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/route/route_guide_page.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/browser_view.h"
#include "platform/controls/button.h"
#include "platform/controls/static_control.h"

class CRouteHost;
class CRouteSimulation;

inline constexpr unsigned kRouteGuidePopupTemplate = 261;

class CRouteGuidePopup : public CSkinDlg {
 public:
  static constexpr int kPicture = 1457, kBrowser = 1425;
  static constexpr UINT_PTR kBlinkTimer = 1;

  CRouteGuidePopup(HWND owner, CRouteHost& host);
  ~CRouteGuidePopup() override;

  // Creates the window hidden at `rect` (a window rectangle on the screen),
  // or, with an empty rectangle, at the top right corner of `corner`.
  bool Create(const RECT& rect, const RECT& corner);
  void SetSimulation(CRouteSimulation* simulation) { simulation_ = simulation; }

  // Kind -1 shows the current point again, 0 drops it (the next painting
  // hides the window), any other kind shows point `number`.
  void ShowGuidePoint(int kind, int number);
  // Records the shown point as the simulation's closed one, drops it and
  // hides the window.
  void ClosePopup();
  // Reads ServiceCode.ini of the program folder; the built-in table stays
  // when it cannot be read.
  bool LoadServiceCode();

  int CurrentPoint() const { return current_; }
  int CurrentKind() const { return kind_; }
  int BlinkPhase() const { return blink_; }
  const CServiceCodeTable& ServiceCodes() const { return codes_; }
  plat::ctl::BrowserView* Browser() const { return browser_.get(); }
  // The page file of the service-area pages.
  static std::string PagePath();

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override { ClosePopup(); }
  void OnCancel() override { ClosePopup(); }
  void OnPaint(plat::PaintContext& pc) override;
  void OnTimer(UINT_PTR id) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Drop();
  bool BuildSaPaPage();
  void SizeFor(int windowMode);

  CRouteHost& host_;
  CRouteSimulation* simulation_ = nullptr;
  CServiceCodeTable codes_;
  int current_ = -1, kind_ = 0, blink_ = 0;
  plat::ctl::Button close_;
  plat::ctl::Static picture_;
  std::unique_ptr<plat::ctl::BrowserView> browser_;
};
