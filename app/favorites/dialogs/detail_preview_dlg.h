// CDetailPreviewDlg: the detail preview window, a resizable skinned pop-up
// that shows a page the program wrote (a favourite's or an imported
// point's detail page) in the simple HTML viewer, with back, forward and
// print (a print preview). The buttons take the skin's preview button
// pictures when it has them. The map view opens and places any number of
// them and forgets each one when it reports its closing.
//
// A window shows either pages the program wrote (local files, in the
// simple viewer) or web pages (http and https addresses, in the web engine,
// as the browser palette shows them). A link to another page of the
// window's kind is shown here and joins the window's history; a link to a
// web page from a local page opens in the desktop's browser. The back and
// forward buttons follow that history.
//
// GUI thread only; the hooks outlive the window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/controls/deferred_links.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/browser_view.h"

inline constexpr unsigned kDetailPreviewTemplate = 248;

class CDetailPreviewDlg : public CSkinDlg {
 public:
  static constexpr int kClose = 1, kBrowser = 1425, kBack = 1018, kForward = 1019, kPrint = 1305;
  static constexpr int kMinWidth = 270, kMinHeight = 400;

  struct Hooks {
    // The preview extra key: a page whose location holds it gets no back
    // and forward.
    std::function<std::string()> extraKey;
    // The window's rectangle kept as the preview position.
    std::function<void(const RECT&)> saveRect;
    // The window closed (hidden): the owner may forget it now.
    std::function<void(CDetailPreviewDlg&)> closed;
  };

  // engine: the viewer wanted; the web engine falls back to the simple
  // viewer (which shows no web page) when the build or the environment has
  // none (Engine() then tells).
  CDetailPreviewDlg(HWND owner, Hooks hooks, plat::ctl::BrowserEngine engine = plat::ctl::BrowserEngine::Simple);
  ~CDetailPreviewDlg() override;

  // Before Create: false gives a window without back, forward and print.
  void SetShowButtons(bool show) { showButtons_ = show; }
  bool ShowButtons() const { return showButtons_; }

  // Shows the page (simple viewer: a local file or "file:" address; web
  // engine: an http or https address); false when it cannot be shown.
  bool Navigate(std::string_view location);
  void Close();

  // Commands.
  void OnBack();
  void OnForward();
  void OnPrint();

  // State, for the owner and tests.
  int BackDepth() const { return backDepth_; }
  int ForwardCount() const { return forwardCount_; }
  CSkinButton& BackButton() { return back_; }
  CSkinButton& ForwardButton() { return forward_; }
  CSkinButton& PrintButton() { return print_; }
  CSkinButton& CloseButton() { return close_; }
  plat::ctl::BrowserView* Browser() const { return browser_.get(); }
  plat::ctl::BrowserEngine Engine() const { return engine_; }

  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void OnNavigateComplete(const std::string& location);
  void OnLinkClicked(const std::string& url);
  // The history's step: false when there is no page that way.
  bool Step(int by);

  Hooks hooks_;
  plat::ctl::BrowserEngine engine_;
  CSkinButton back_, forward_, print_;
  std::unique_ptr<plat::ctl::BrowserView> browser_;
  CSkinButton close_;
  int backDepth_ = -1;
  int forwardCount_ = 0;
  bool navigating_ = false;
  bool showButtons_ = true;
  std::vector<std::string> history_;
  CDeferredLinks links_;  // web links clicked, followed once the engine's handling is over
  int current_ = -1;
};

// Registers the window's dialog template (once).
void RegisterDetailPreviewTemplate();
