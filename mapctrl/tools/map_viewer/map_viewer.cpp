// map_viewer: a window holding the map control, for a person to pan and
// zoom the map by hand (drag, wheel, Page Up/Down, arrow keys,
// double-clicks). A test host for people, not a part of the program.
//
//   map_viewer --server HOST:PORT --cache DIR [--library PATH]
//              [--lon MS] [--lat MS] [--scale N] [--size WxH] [--grab]
//              [--uid ID] [--exec-mode BITS] [--route FILE --route-kind 1|2]
//              [--traffic FILE]
//
// It registers the control library into the registry of the current
// sandbox (PELMARO_SANDBOX), creates the control by its class id in a
// top-level window, points its map services (usable-map list, rectangle
// list, blocks, block sizes, areas) at the server and its cache at DIR, and
// runs until the window is closed. The program folder must hold the map
// definitions ("Layer00.inf", "ScaleInfo.ini", "Image\Symbol.ini"); for
// the local test service, scripts/run-viewer.sh writes them.
// --route loads a route result file into the control (kind 1 a car route
// "RouteResult.dat", 2 a pedestrian route "PRouteResult.dat").
// --grab selects the grab-and-drag scroll mode (the map follows the mouse).
// --uid names the user whose local contents file (favourites) in the cache
// folder is drawn; --exec-mode sets the control's ExecMode (for example
// 0x10047 to show favourites and imported points as well, with 0x100000
// the emphasised traffic blinks); --traffic hands a traffic data file to
// the control (SetVicsFile).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/component/host.h"
#include "platform/component/registration.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

#ifndef PN_VISTREL_LIBRARY
#define PN_VISTREL_LIBRARY ""
#endif

namespace {

using plat::component::Value;

struct Options {
  std::string server, cache, library = PN_VISTREL_LIBRARY;
  long lon = 502'920'000, lat = 128'448'000;  // the synthetic test world's centre
  double scale = 10000;
  int width = 1024, height = 768;
  bool grab = false;
  std::string uid;
  long execMode = -1;
  std::string route;
  long routeKind = 1;
  std::string traffic;
};

int Usage(const char* why) {
  std::fprintf(stderr,
               "map_viewer: %s\n"
               "usage: map_viewer --server HOST:PORT --cache DIR [--library PATH] [--lon MS] [--lat MS]\n"
               "                  [--scale N] [--size WxH] [--grab] [--uid ID] [--exec-mode BITS]\n"
               "                  [--route FILE --route-kind 1|2] [--traffic FILE]\n",
               why);
  return 2;
}

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--grab") {
      o.grab = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    char* end = nullptr;
    if (arg == "--server") {
      o.server = value;
    } else if (arg == "--cache") {
      o.cache = value;
    } else if (arg == "--library") {
      o.library = value;
    } else if (arg == "--lon") {
      o.lon = std::strtol(value, &end, 10);
    } else if (arg == "--lat") {
      o.lat = std::strtol(value, &end, 10);
    } else if (arg == "--scale") {
      o.scale = std::strtod(value, &end);
    } else if (arg == "--uid") {
      o.uid = value;
    } else if (arg == "--route") {
      o.route = value;
    } else if (arg == "--route-kind") {
      o.routeKind = std::strtol(value, &end, 10);
    } else if (arg == "--exec-mode") {
      o.execMode = std::strtol(value, &end, 0);
    } else if (arg == "--traffic") {
      o.traffic = value;
    } else if (arg == "--size") {
      char x = 0;
      if (std::sscanf(value, "%d%c%d", &o.width, &x, &o.height) != 3 || x != 'x') return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (end != nullptr && (end == value || *end != '\0')) return std::nullopt;
  }
  if (o.server.empty() || o.cache.empty() || o.library.empty() || o.scale <= 0 || o.width < 64 || o.height < 64 ||
      o.width > 8192 || o.height > 8192)
    return std::nullopt;
  return o;
}

// The map services of the control's endpoint table on one server, with the
// usual CGI paths.
std::string MapServicesOn(const std::string& host) {
  std::string text;
  for (const char* tag : {"UseableMap", "MapUpdateInfo", "GetMap", "GetRectMapSize", "GetArea_Shkid"})
    text += std::string("<") + tag + ">\r\nhost=" + host + "\r\ncgi=/cgi-bin/" + tag + ".cgi\r\n</" + tag + ">\r\n";
  return text;
}

// The top-level window: keeps the control's window over its client area
// and ends the program when it is closed.
class ViewerWindow final : public plat::Window {
 public:
  void SetControl(HWND control) { control_ = control; }

 protected:
  void OnSize(UINT, int width, int height) override {
    if (plat::Window* c = plat::Window::FromHandle(control_)) c->Move(RECT{0, 0, width, height});
  }
  void OnDestroy() override { plat::Application::Quit(0); }

 private:
  HWND control_ = 0;
};

bool Check(const plat::component::InvokeResult& r, const char* what) {
  if (r.ok()) return true;
  std::fprintf(stderr, "map_viewer: %s failed: %s\n", what, plat::component::DispStatusText(r.status));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> parsed = Parse(argc, argv);
  if (!parsed) return Usage("missing or bad arguments");
  const Options& o = *parsed;
  plat::Application app(argc, argv);

  // Self-registration into this sandbox's registry, then creation by class id.
  const plat::component::ComponentFactory* factory = nullptr;
  if (const auto r = plat::component::LoadComponentLibrary(o.library, factory); !r.ok()) {
    std::fprintf(stderr, "map_viewer: cannot load %s: %s\n", o.library.c_str(), r.message.c_str());
    return 1;
  }
  if (const auto r = plat::component::RegisterServer(o.library, plat::reg::Hive::CurrentUser); !r.ok()) {
    std::fprintf(stderr, "map_viewer: cannot register the control: %s\n", r.message.c_str());
    return 1;
  }
  plat::component::CreateResult created = plat::component::CreateComponent(factory->classId);
  if (!created.result.ok()) {
    std::fprintf(stderr, "map_viewer: cannot create the control: %s\n", created.result.message.c_str());
    return 1;
  }
  plat::component::ComponentObject& map = *created.object;

  ViewerWindow frame;
  if (!frame.Create(0, RECT{80, 60, 80 + o.width, 60 + o.height}, WS_VISIBLE)) return 1;
  const HWND control = map.CreateControlWindow(frame.Handle(), frame.GetClientRect());
  if (control == 0) {
    std::fprintf(stderr, "map_viewer: the control made no window\n");
    return 1;
  }
  frame.SetControl(control);

  const plat::component::InvokeResult init = map.InvokeByName("Initalize", plat::component::InvokeKind::Method, {});
  if (!Check(init, "Initalize")) return 1;
  if (init.value.AsLong() != 0) {
    std::fprintf(stderr, "map_viewer: Initalize returned %d (are the map definitions in the program folder?)\n",
                 init.value.AsLong());
    return 1;
  }
  using K = plat::component::InvokeKind;
  // The server given is the local test service, which speaks plain http.
  bool ok = Check(map.InvokeByName("SetSecureRequests", K::Method, {Value::Short(0)}), "SetSecureRequests") &&
            Check(map.InvokeByName("UpdateServiceInfoFromFile", K::Method, {Value::String(MapServicesOn(o.server))}),
                  "UpdateServiceInfoFromFile") &&
            Check(map.InvokeByName("CacheDir", K::PropertyPut, {Value::String(o.cache)}), "CacheDir") &&
            Check(map.InvokeByName("SetScrollMode", K::Method, {Value::Long(o.grab ? 1 : 0)}), "SetScrollMode");
  if (ok && !o.uid.empty()) ok = Check(map.InvokeByName("SetUID", K::Method, {Value::String(o.uid)}), "SetUID");
  if (ok && o.execMode >= 0)
    ok = Check(map.InvokeByName("ExecMode", K::PropertyPut, {Value::Long(static_cast<int32_t>(o.execMode))}), "ExecMode");
  const auto server = map.InvokeByName("SetMapServerInfo", K::Method,
                                       {Value::String(o.server), Value::String("guest"), Value::String("guest")});
  ok = ok && Check(server, "SetMapServerInfo");
  if (ok && server.value.AsLong() != 0)
    std::fprintf(stderr, "map_viewer: the usable-map list failed (%d); showing the cache only\n", server.value.AsLong());
  ok = ok && Check(map.InvokeByName("UpdateMap", K::Method,
                                    {Value::Long(static_cast<int32_t>(o.lon)), Value::Long(static_cast<int32_t>(o.lat)),
                                     Value::Double(o.scale), Value::Double(0.0)}),
                   "UpdateMap");
  if (ok && !o.route.empty()) {
    const auto route = map.InvokeByName("SetRouteFileName", K::Method,
                                        {Value::String(o.route), Value::Long(static_cast<int32_t>(o.routeKind)),
                                         Value::Long(1), Value::Long(600), Value::Long(0)});
    ok = Check(route, "SetRouteFileName");
    if (ok && route.value.AsLong() != 0)
      std::fprintf(stderr, "map_viewer: the route file was not loaded (%d)\n", route.value.AsLong());
  }
  if (ok && !o.traffic.empty()) {
    const auto traffic = map.InvokeByName("SetVicsFile", K::Method, {Value::String(o.traffic)});
    ok = Check(traffic, "SetVicsFile");
    if (ok && traffic.value.AsLong() != 0)
      std::fprintf(stderr, "map_viewer: the traffic file was not read (%d)\n", traffic.value.AsLong());
  }
  if (!ok) return 1;
  if (plat::Window* c = plat::Window::FromHandle(control)) c->SetFocus();
  return app.Run();
}
