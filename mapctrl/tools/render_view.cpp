// render_view: draws one view of the map from a cache folder into a PNG
// file, the way the map control draws a map for printing or an image
// (the engine's synchronous drawing). With --server it first brings the
// view's frames up to date from a map server; without, it stays offline
// and draws what the cache holds.
//
//   render_view --cache DIR --out FILE.png [--lon MS] [--lat MS]
//               [--scale N] [--size WxH] [--kind K --level L] [--mode M]
//               [--server HOST:PORT] [--ids CID,SID,AID] [--program DIR]
//               [--world]
//
// The identities sent to the server default to "guest".
//
// Positions are milliseconds of arc (default: the synthetic test world's
// centre, 139 deg 42' E, 35 deg 40' 48" N). The kind and display level
// come from the program folder's "ScaleInfo.ini" unless given. --program
// names the program folder holding "Layer00.inf", "ScaleInfo.ini" and
// "Image\Symbol.ini" with its bitmaps; --world writes the synthetic test
// world's definitions there first (for the local test service).
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/common/service_table.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"
#ifdef PN_HAVE_WORLD
#include "tests/support/synthetic_world.h"
#endif

namespace {

struct Options {
  std::string cache, out, server, ids = "guest,guest,guest", program;
  int32_t lon = 502'920'000, lat = 128'448'000;
  double scale = 10000;
  int width = 1024, height = 768;
  char kind = 0;
  int level = 1;
  int mode = 3;
  bool world = false;
};

int Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "render_view: %s%s\n", what, detail.c_str());
  return 1;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "render_view: %s\n"
               "usage: render_view --cache DIR --out FILE.png [--lon MS] [--lat MS] [--scale N] [--size WxH]\n"
               "                   [--kind K --level L] [--mode M] [--server HOST:PORT] [--ids CID,SID,AID]\n"
               "                   [--program DIR] [--world]\n",
               why);
  return 2;
}

// A whole decimal (or, with base 0, also hexadecimal) number.
template <typename T>
bool Number(const char* text, T& out, int base = 10) {
  char* end = nullptr;
  const double value = base == 10 && std::is_floating_point_v<T> ? std::strtod(text, &end)
                                                                 : static_cast<double>(std::strtol(text, &end, base));
  if (end == text || *end != '\0') return false;
  out = static_cast<T>(value);
  return true;
}

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--world") {
      o.world = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    bool ok = true;
    if (arg == "--cache") {
      o.cache = value;
    } else if (arg == "--out") {
      o.out = value;
    } else if (arg == "--server") {
      o.server = value;
    } else if (arg == "--ids") {
      o.ids = value;
    } else if (arg == "--program") {
      o.program = value;
    } else if (arg == "--lon") {
      ok = Number(value, o.lon);
    } else if (arg == "--lat") {
      ok = Number(value, o.lat);
    } else if (arg == "--scale") {
      ok = Number(value, o.scale);
    } else if (arg == "--level") {
      ok = Number(value, o.level);
    } else if (arg == "--mode") {
      ok = Number(value, o.mode, 0);
    } else if (arg == "--kind") {
      ok = std::strlen(value) == 1;
      o.kind = value[0];
    } else if (arg == "--size") {
      char x = 0;
      ok = std::sscanf(value, "%d%c%d", &o.width, &x, &o.height) == 3 && x == 'x';
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (o.cache.empty() || o.out.empty() || o.scale <= 0 || o.width < 1 || o.height < 1 || o.width > 16384 ||
      o.height > 16384)
    return std::nullopt;
  return o;
}

// The map services (2 usable-map list, 3 rectangle list, 4 blocks) on
// host, with the CGI paths of the program's "Service.dat" where it has them.
std::string MapServicesOn(const std::string& host, const vistrel::CMapServiceTable& installed) {
  static const struct {
    int number;
    const char* tag;
  } services[] = {{2, "UseableMap"}, {3, "MapUpdateInfo"}, {4, "GetMap"}};
  std::string text;
  for (const auto& s : services) {
    std::string cgi = installed.GetServiceCgi(s.number);
    if (cgi.empty()) cgi = std::string("cgi-bin/") + s.tag + ".cgi";
    if (cgi[0] != '/') cgi = "/" + cgi;
    text += std::string("<") + s.tag + ">\r\nhost=" + host + "\r\ncgi=" + cgi + "\r\n</" + s.tag + ">\r\n";
  }
  return text;
}

// Writes a 24-bit DIB section as an RGB PNG.
bool WritePng(const std::string& path, const plat::draw::Bitmap& bitmap) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(bitmap.Width()) * 3);
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.Height(); ++y) {
      const uint8_t* bgr = bitmap.Bits() + static_cast<std::ptrdiff_t>(bitmap.Height() - 1 - y) * bitmap.Stride();
      for (int x = 0; x < bitmap.Width(); ++x) {
        row[3 * x] = bgr[3 * x + 2];
        row[3 * x + 1] = bgr[3 * x + 1];
        row[3 * x + 2] = bgr[3 * x];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> parsed = Parse(argc, argv);
  if (!parsed) return Usage("missing or bad arguments");
  const Options& o = *parsed;
  if (!o.program.empty()) setenv("PELMARO_PROGRAM_DIR", o.program.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application app;  // text needs it

  if (o.world) {
#ifdef PN_HAVE_WORLD
    const std::string folder = plat::fs::RootFolder(plat::fs::Root::Program);
    if (!plat::fs::MakeDirectories(folder) || !pntest::WriteWorldDefinitions(folder) ||
        !plat::fs::WriteFileAtomic(plat::fs::Join(folder, "ScaleInfo.ini"),
                                   "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n1000000,100001,l,4\r\n"))
      return Fail("cannot write the world's definitions");
#else
    return Usage("--world needs the test support library (configure with the tests)");
#endif
  }

  vistrel::CMapServiceTable table;
  if (!o.server.empty()) {
    vistrel::CMapServiceTable installed;
    installed.Load(nullptr, 0);
    const std::string text = MapServicesOn(o.server, installed);
    if (table.Load(text.c_str(), text.size()) == 0) return Fail("no program folder");
  }
  CMapEngine engine(table);
  if (!o.server.empty()) {
    std::string ids[3];
    for (std::size_t i = 0, start = 0; i < 3 && start <= o.ids.size(); ++i) {
      const std::size_t comma = std::min(o.ids.find(',', start), o.ids.size());
      ids[i] = o.ids.substr(start, comma - start);
      start = comma + 1;
    }
    // The server given is the local test service, which speaks plain http.
    engine.NetAccess().SetSecure(false);
    engine.NetAccess().SetMapServerInfo(o.server.c_str(), ids[0].c_str(), ids[1].c_str());
    engine.NetAccess().SetAID(ids[2].c_str());
  } else {
    engine.NetAccess().PostNetMode(0);
  }
  if (engine.Initialize() != 0) return Fail("no program folder");
  engine.SetCacheInfo(o.cache.c_str(), 52428800);

  char kind = o.kind;
  int level = o.level;
  if (kind == 0) {
    const std::optional<tagSSCALEITEM> item = engine.Scales().FindByScale(o.scale);
    if (!item) return Fail("no map kind of ScaleInfo.ini serves the scale");
    kind = item->kind;
    level = item->level;
  }

  auto dc = plat::draw::DC::CreateMemory();
  const plat::draw::Bitmap image = plat::draw::Bitmap::CreateDibSection(o.width, o.height);
  if (!dc || !image) return Fail("cannot make the image");
  const plat::draw::Bitmap old = dc->SelectBitmap(image);
  dc->FillRect(RECT{0, 0, o.width, o.height}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
  const int status = engine.DrawMapSync(*dc, kind, level, o.lon, o.lat, o.scale, 0.0, RECT{0, 0, o.width, o.height},
                                        0x1F, o.mode, 1.0);
  dc->SelectBitmap(old);
  engine.Terminate();
  if (status != 0) std::fprintf(stderr, "render_view: drawing reported status %d\n", status);
  if (!WritePng(o.out, image)) return Fail("cannot write ", o.out);
  std::printf("%s: %dx%d, kind %c, level %d, 1:%g%s\n", o.out.c_str(), o.width, o.height, kind, level, o.scale,
              o.server.empty() ? ", offline" : "");
  return status == 0 ? 0 : 1;
}
