// The browser palette as the main frame and the palette column reach it.
// GUI thread only.
#pragma once

#include <string_view>

class CMainFrame;

class CBrowserFrameLinks {
 public:
  virtual ~CBrowserFrameLinks() = default;
  // A browser button (action 53 or 54) opens, switches or closes the
  // browser palette (reopen 0: a second press closes it on any page).
  virtual void OpenBrowserButton(CMainFrame&, int actionId, std::string_view addon, int reopen) = 0;
  // The browser palette back to its blank start page, when it is left.
  virtual void BlankBrowserPalette() = 0;
};
