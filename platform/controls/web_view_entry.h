// Between the two back ends of the browser control: the web back end's
// library exports its factory under kWebViewFactory, and reads the print
// preview responder of the simple one.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "platform/controls/browser_view.h"

class QPrinter;
class QWidget;

namespace plat::ctl {

// The name of the web back end's factory in its library: a function
// `BrowserView* ()` whose result the caller owns.
inline constexpr char kWebViewFactory[] = "PelmaroCreateWebBrowserView";
// The web back end's library, next to the library of the controls.
inline constexpr char kWebViewLibrary[] = "libpn_platform_web.so";

// The responder installed with SetPrintPreviewResponder (may be empty).
const PrintPreviewResponder& ActivePrintPreviewResponder();

// Printing a page as both back ends do; `paint` draws the page on a printer
// and answers whether it could.
// PrintPage: to the printer of the print set-up; true when the page was
// painted and the printer reported no error.
bool PrintPage(const std::function<bool(QPrinter*)>& paint);
// PreviewPage: through the installed responder when there is one (the page
// is printed when it agrees), else Qt's preview dialog over `owner`.
bool PreviewPage(QWidget* owner, const std::function<bool(QPrinter*)>& paint);

// The navigate-finished reports of a browser control: queued when a page
// ends and handed out one per posted message, so the caller hears of each
// page from the control's own window procedure, never from inside a load.
class NavigateFinishedQueue {
 public:
  // Queues a report and posts `message` to the control's window.
  void Post(HWND window, UINT message, std::string location, bool ok);
  // Hands the oldest report to `callback` (nothing when none is queued).
  void Deliver(const std::function<void(const std::string&, bool)>& callback);

 private:
  std::deque<std::pair<std::string, bool>> reports_;
};

}  // namespace plat::ctl

extern "C" plat::ctl::BrowserView* PelmaroCreateWebBrowserView();
