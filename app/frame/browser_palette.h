// The browser palette: a page of the palette column that shows the
// service's web pages in the browser control, with a close button; and the
// state of the browser buttons that open, switch and close it.
//
// The control is the web engine's when this build has one, else the
// simple viewer (which shows only the local blank start page). Only http
// and https pages are shown, a link of the page among them; right clicks
// open no menu.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/ui/controls/deferred_links.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/browser_view.h"

class CMainFrame;

inline constexpr unsigned kBrowserPaletteTemplate = 350;
inline constexpr int kBrowserPaletteClose = 1304, kBrowserPaletteView = 1726;
// The blank start page in the program folder.
inline constexpr char kBrowserBlankPage[] = "BrowsePalette_Blank.htm";

class CBrowserPalette : public CSkinDlg {
 public:
  // close: the close button's command. pointerMoved: the mouse moved over
  // the palette or its page (the frame's hovered buttons go back to
  // normal). engine: the control wanted; without a web engine in the build
  // the simple viewer stands in.
  CBrowserPalette(HWND parent, std::function<void()> close, std::function<void()> pointerMoved,
                  plat::ctl::BrowserEngine engine);
  ~CBrowserPalette() override;

  // Shows an http or https page; false (nothing shown) for any other
  // address or without a control.
  bool Navigate(const std::string& url);
  // Shows the local blank start page.
  bool ShowBlank(const std::string& path);
  // The last address navigated to (the page or the blank page's path).
  const std::string& Address() const { return address_; }
  plat::ctl::BrowserView* View() { return view_.get(); }
  plat::ctl::BrowserEngine Engine() const { return engine_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The messages of the page on their way: a mouse move over the page is
  // reported (the page's control swallows the right button itself).
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Layout();

  std::function<void()> close_;
  std::function<void()> pointerMoved_;
  plat::ctl::BrowserEngine engine_;
  CSkinButton closeButton_, ok_;
  std::unique_ptr<plat::ctl::BrowserView> view_;
  std::string address_;
  CDeferredLinks links_;  // links clicked, to follow
  bool initialising_ = true;
};

// The browser buttons' palette as the main frame's links use it.
class CBrowserPaletteLinks {
 public:
  // The control wanted for the palette (tests take the simple viewer).
  void SetEngine(plat::ctl::BrowserEngine engine) { engine_ = engine; }
  // The palette's window, made in the frame's palette column on first use
  // and showing the blank start page; null when it cannot be made.
  CBrowserPalette* Palette(CMainFrame& frame);
  // Opens, switches or closes the palette for a browser button (reopen 0:
  // a second press of the button closes it even on another page).
  void Open(CMainFrame& frame, int actionId, std::string_view addon, int reopen);
  // Back to the blank start page, no page shown.
  void Blank(CMainFrame& frame);

  // The page shown (the button's address; empty: none) and the address
  // used once instead of the next button's.
  std::string pageShown;
  std::string pendingAddress;
  // The address of the last page opened (placeholders filled).
  std::string lastAddress;

 private:
  std::unique_ptr<CBrowserPalette> palette_;
  plat::ctl::BrowserEngine engine_ = plat::ctl::BrowserEngine::Web;
};
