// Between the two back ends of the browser control: the web back end's
// library exports its factory under kWebViewFactory, and reads the print
// preview responder of the simple one.
#pragma once

#include "platform/controls/browser_view.h"

namespace plat::ctl {

// The name of the web back end's factory in its library: a function
// `BrowserView* ()` whose result the caller owns.
inline constexpr char kWebViewFactory[] = "PelmaroCreateWebBrowserView";
// The web back end's library, next to the library of the controls.
inline constexpr char kWebViewLibrary[] = "libpn_platform_web.so";

// The responder installed with SetPrintPreviewResponder (may be empty).
const PrintPreviewResponder& ActivePrintPreviewResponder();

}  // namespace plat::ctl

extern "C" plat::ctl::BrowserView* PelmaroCreateWebBrowserView();
