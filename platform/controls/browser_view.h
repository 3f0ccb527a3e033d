// The browser control: a child control that shows an HTML page. One
// interface with two back ends:
// - Simple: Qt's rich-text browser, for the pages the program generates
//   itself (local files or texts). It runs no scripts and loads nothing
//   that is not a local file: a page, style sheet or image named by any
//   other URL is refused.
// - Web: a full web engine (scripts run) for the service pages of the
//   browser palette, in a library loaded on first use; CreateBrowserView
//   answers null for it when the build has no web engine, and for the root
//   user unless the environment turns the engine's sandbox off
//   (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox among
//   QTWEBENGINE_CHROMIUM_FLAGS): the engine would end the process. Its Navigate
//   takes http and https addresses only; the page's own moves (redirects,
//   forms) go on to http and https addresses only, and nothing opens a new
//   window. A load the engine refused ends with ok false.
//
// Navigation: Navigate shows a local file (a path, either separator, or a
// "file:" URL) in the simple back end, a web address in the web one;
// LoadHtml shows a text, its relative resources found in a local folder. Either way the navigate-finished callback follows
// asynchronously (posted to the control), once per page, with the page's
// location (empty for a text) and whether it loaded. A link click opens
// nothing: the link-clicked callback gets the link's URL, and the caller
// navigates when it wants to (the web engine counts a script's move to
// another address as a link too). Right clicks open no menu.
//
// Texts and paths are CP932. A file's bytes are CP932 unless its markup
// declares UTF-8 (a "charset=utf-8" in its head).
//
// Printing goes through the print module's current printer setup (a PDF
// file in tests). PrintPreview shows Qt's preview dialog; with a responder
// installed (SetPrintPreviewResponder) the responder stands in for the
// person, gets the number of pages the preview laid out, and answers
// whether to print them.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/control.h"

namespace plat::ctl {

enum class BrowserEngine { Simple, Web };

class BrowserView : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  using NavigateFinished = std::function<void(const std::string& location, bool ok)>;
  using LinkClicked = std::function<void(const std::string& url)>;

  // A child control (WS_CHILD is added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
    return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
  }

  // False (and the page unchanged) for a location the back end does not
  // take (simple: not a local file, or one that cannot be read; web: not an
  // http or https address).
  virtual bool Navigate(std::string_view location) = 0;
  // `baseFolder` (may be empty) resolves the text's relative resources.
  virtual bool LoadHtml(std::string_view html, std::string_view baseFolder) = 0;
  // The shown page's path (CP932, "/" separators), or its web address;
  // empty for a text.
  virtual std::string Location() const = 0;
  // The page's text as shown, lines ending in "\n" (CP932).
  virtual std::string PlainText() const = 0;

  // The page on the printer of the current setup; false when there is no
  // printer or printing fails.
  virtual bool Print() = 0;
  // The preview; true when the pages were printed from it.
  virtual bool PrintPreview() = 0;

  void SetNavigateFinished(NavigateFinished f) { navigateFinished_ = std::move(f); }
  void SetLinkClicked(LinkClicked f) { linkClicked_ = std::move(f); }

 protected:
  NavigateFinished navigateFinished_;
  LinkClicked linkClicked_;
};

// A browser control of the engine; null for an engine this build lacks.
std::unique_ptr<BrowserView> CreateBrowserView(BrowserEngine engine);

// Stands in for the person in PrintPreview: gets the page count, answers
// whether to print. An empty responder brings back the real dialog.
using PrintPreviewResponder = std::function<bool(int pages)>;
void SetPrintPreviewResponder(PrintPreviewResponder responder);

}  // namespace plat::ctl
