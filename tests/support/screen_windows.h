// What the screen of this program's X display shows, read the way a person
// or a screen-grab tool sees it (Qt on its xcb platform): the windows the
// window manager manages with their titles and places, the active one, the
// pixels of the screen buffer, and the colormaps of windows.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pntest {

struct ScreenWindow {
  std::uint32_t id = 0;  // the program's own X window (not the manager's frame)
  std::string title;     // UTF-8
  QRect rect;            // on the screen
};

// The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING); empty
// without the xcb platform or a window manager.
std::vector<ScreenWindow> ScreenWindows();
// The managed windows titled `title` (UTF-8).
std::vector<ScreenWindow> ScreenWindowsTitled(const std::string& title);
// The window the manager calls active (0 when none).
std::uint32_t ActiveScreenWindow();
// The screen buffer's pixels in an area (what the screen shows there).
QImage GrabScreen(const QRect& area);
// Whether an X window has the screen's default colormap.
bool HasDefaultColormap(std::uint32_t window);
// The window an X window says it stands for (WM_TRANSIENT_FOR; 0 when none).
std::uint32_t TransientFor(std::uint32_t window);
// Whether an X window's _NET_WM_STATE holds the state of that name
// ("_NET_WM_STATE_MODAL", say).
bool HasNetWmState(std::uint32_t window, const char* state);
// Whether the window manager allows an action on an X window: whether its
// _NET_WM_ALLOWED_ACTIONS holds the action of that name
// ("_NET_WM_ACTION_MINIMIZE", say).
bool AllowsAction(std::uint32_t window, const char* action);
// The five values of an X window's _MOTIF_WM_HINTS (flags, functions,
// decorations, input mode, status); empty when it has none.
std::vector<std::uint32_t> MotifWmHints(std::uint32_t window);
// Asks an X window to close as the window manager does for its close
// button: WM_PROTOCOLS with WM_DELETE_WINDOW, sent to the window.
bool AskWindowToClose(std::uint32_t window);

// Whether such a close request for an X window has come to the program's
// own event handling since the watch began (before the toolkit handles it).
class CloseRequestWatch {
 public:
  explicit CloseRequestWatch(std::uint32_t window);
  ~CloseRequestWatch();
  CloseRequestWatch(const CloseRequestWatch&) = delete;
  CloseRequestWatch& operator=(const CloseRequestWatch&) = delete;
  bool Seen() const;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace pntest
