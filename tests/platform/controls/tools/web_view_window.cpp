// Shows a web page in the web back end of the browser control, in a window
// of its own, for checking the engine by eye (under Xvfb, say):
//   web_view_window <http or https address> [width height]
// It prints each page's end ("finished <address> ok|failed") and each link
// clicked (then followed); it runs until the window is closed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/controls/browser_view.h"
#include "platform/controls/control.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

namespace {

// The top-level window: ends the program when closed.
class Frame : public plat::ctl::Control {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_DESTROY) plat::Application::Quit(0);
    return plat::ctl::Control::WindowProc(msg, wParam, lParam);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <http or https address> [width height]\n", argv[0]);
    return 2;
  }
  const int width = argc >= 4 ? std::atoi(argv[2]) : 640, height = argc >= 4 ? std::atoi(argv[3]) : 480;
  plat::Application app(argc, argv);
  std::unique_ptr<plat::ctl::BrowserView> view = plat::ctl::CreateBrowserView(plat::ctl::BrowserEngine::Web);
  if (!view) {
    std::fprintf(stderr, "this build has no web engine\n");
    return 1;
  }
  Frame frame;
  if (!frame.CreateEx(0, "web view", WS_POPUP | WS_VISIBLE, RECT{0, 0, width, height}, 0, 0) ||
      !view->Create(WS_VISIBLE, RECT{0, 0, width, height}, frame.Handle(), 1)) {
    std::fprintf(stderr, "cannot make the window\n");
    return 1;
  }
  plat::ctl::BrowserView* v = view.get();
  view->SetNavigateFinished([](const std::string& location, bool ok) {
    std::printf("finished %s %s\n", location.c_str(), ok ? "ok" : "failed");
    std::fflush(stdout);
  });
  view->SetLinkClicked([v](const std::string& url) {
    std::printf("link %s\n", url.c_str());
    std::fflush(stdout);
    v->Navigate(url);
  });
  if (!view->Navigate(argv[1])) {
    std::fprintf(stderr, "not a web address: %s\n", argv[1]);
    return 1;
  }
  const int code = app.Run();
  view.reset();
  return code;
}
