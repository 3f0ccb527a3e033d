/*
 * Answers the five map-data requests of the local test service from a synthetic world built in
 * memory. Each route runs one State method, which copies the options under the mutex, parses the
 * query, lets Refuse check the identities and then builds its answer from that copy. SetWorld is
 * the one writer after construction, so a change takes effect with the next request and never in
 * the middle of an answer. The routes share ownership of State and do not touch the MapDataService
 * object itself.
 */
#include "tests/service/map_data_service.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/frames/le_bytes.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "tests/support/frame_builder.h"

namespace testservice {

namespace {

using Params = std::map<std::string, std::string>;

// Refuse sends this page with status 200, so a program can tell a refusal only by the body and the
// content type.
constexpr char kErrorPage[] = "<HTML><HEAD><TITLE>Error</TITLE></HEAD><BODY>Error: access denied</BODY></HTML>";
constexpr uint32_t kStatusUnknownMap = 1;
// The area answer prints these codes eight digits wide, so 5010000 goes out as "05010000".
constexpr int kAreaFound = 5010000;
constexpr int kAreaUnknownCode = 5011000;
constexpr int kAreaBadRequest = 5017000;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes the form encoding: "a+b%41" becomes "a bA", since 4 * 16 + 1 is 65. A percent sign
// without two hexadecimal digits after it is kept as it stands, so malformed input never fails.
std::string Decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits before decoding, so an encoded "&" or "=" inside a value does not cut it. A pair without
// "=" is dropped, and of a repeated name the last value counts.
Params ParseQuery(std::string_view query) {
  Params params;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos) params[Decode(pair.substr(0, eq))] = Decode(pair.substr(eq + 1));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return params;
}

// The parameter as a number (decimal, or hexadecimal for base 16).
bool Number(const Params& params, const char* name, long& value, int base = 10) {
  // The whole text must be a number: "12x" fails, and so does "0x1F" in base 16, because parsing
  // stops at the "x". The value may have been written even then, so callers go by the result
  // alone.
  const auto it = params.find(name);
  if (it == params.end() || it->second.empty()) return false;
  const char* end = it->second.data() + it->second.size();
  const auto [ptr, ec] = std::from_chars(it->second.data(), end, value, base);
  return ec == std::errc() && ptr == end;
}

// The range test comes before the cast; without it 65536 would wrap to frame 0. The output is left
// untouched on failure.
bool FrameNumber(const Params& params, const char* name, uint16_t& value) {
  long v = 0;
  if (!Number(params, name, v) || v < 0 || v > 0xFFFF) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

Reply Binary(std::string body) {
  Reply reply(200, std::move(body));
  reply.contentType = "application/octet-stream";
  return reply;
}

// A list answer (status, item size, count, items) with nothing listed.
Reply EmptyList(uint32_t status, uint32_t itemSize) {
  std::string body;
  AppendLE32(body, status);
  AppendLE32(body, itemSize);
  AppendLE32(body, 0);
  return Binary(std::move(body));
}

}  // namespace

// Each route holds this through a shared pointer, which keeps it alive for as long as the route
// exists. Only options changes after construction, and handlers read it through Options().
struct MapDataService::State {
  mutable std::mutex mutex;  // guards options
  MapDataOptions options;

  MapDataOptions Options() const {
    std::lock_guard lock(mutex);
    return options;
  }
  // Null when the identities are accepted, else the error page.
  static std::optional<Reply> Refuse(const MapDataOptions& o, const Params& p);
  static char KindOf(const MapDataOptions& o, const Params& p);
  // The frames of the world in the request's box (z1x..z2y), each visited once.
  template <typename Visit>
  static void ForWorldFrames(char kind, const Params& p, Visit visit);

  Reply Usable(const RecordedRequest& req) const;
  Reply RectList(const RecordedRequest& req) const;
  Reply Block(const RecordedRequest& req) const;
  Reply Sizes(const RecordedRequest& req) const;
  Reply Area(const RecordedRequest& req) const;
};

// kMapKinds ends with a zero character. Numbers follow the position in it: the first kind gets 11,
// the third 13.
std::vector<std::pair<char, int32_t>> MapDataOptions::DefaultMaps() {
  std::vector<std::pair<char, int32_t>> maps;
  for (int i = 0; kMapKinds[i] != '\0'; ++i) maps.emplace_back(kMapKinds[i], 11 + i);
  return maps;
}

// A missing parameter counts as a mismatch, unless the expected identity is empty. Handlers call
// this before they look at anything else in the request.
std::optional<Reply> MapDataService::State::Refuse(const MapDataOptions& o, const Params& p) {
  for (const auto& [name, expected] : {std::pair{"cid", &o.cid}, {"sid", &o.sid}, {"aid", &o.aid}}) {
    const auto it = p.find(name);
    if (!expected->empty() && (it == p.end() || it->second != *expected)) return Reply(200, kErrorPage);
  }
  return std::nullopt;
}

// Gives a zero character for a missing, malformed or unlisted map number, which the callers turn
// into status 1. If two kinds had the same number, the first in list order would win.
char MapDataService::State::KindOf(const MapDataOptions& o, const Params& p) {
  long mpno = 0;
  if (!Number(p, "mpno", mpno)) return '\0';
  for (const auto& [kind, number] : o.maps)
    if (number == mpno) return kind;
  return '\0';
}

// A missing or malformed corner means no visit at all, so the list handlers then answer status 0
// with a count of 0. The coordinates are read only after every check has set them.
template <typename Visit>
void MapDataService::State::ForWorldFrames(char kind, const Params& p, Visit visit) {
  uint16_t z1x, z1y, z2x, z2y, wx1, wy1, wx2, wy2;
  if (!FrameNumber(p, "z1x", z1x) || !FrameNumber(p, "z1y", z1y) || !FrameNumber(p, "z2x", z2x) ||
      !FrameNumber(p, "z2y", z2y) || !pntest::WorldFrameRange(kind, wx1, wy1, wx2, wy2))
    return;
  // The corners may come in either order, and the box is clipped to the world: z1x=7 and z2x=3 in
  // a world reaching from 4 to 6 give 4 to 6. A box beside the world leaves x1 above x2 or y1
  // above y2, and the loops do not run.
  const int x1 = std::max<int>(std::min(z1x, z2x), wx1), x2 = std::min<int>(std::max(z1x, z2x), wx2);
  const int y1 = std::max<int>(std::min(z1y, z2y), wy1), y2 = std::min<int>(std::max(z1y, z2y), wy2);
  // The counters are int because a 16-bit one would wrap at 65535 and never pass that upper bound.
  for (int zx = x1; zx <= x2; ++zx)
    for (int zy = y1; zy <= y2; ++zy) visit(static_cast<uint16_t>(zx), static_cast<uint16_t>(zy));
}

Reply MapDataService::State::Usable(const RecordedRequest& req) const {
  const MapDataOptions o = Options();
  if (auto refused = Refuse(o, ParseQuery(req.query))) return *refused;
  std::string body;
  AppendLE32(body, 0);
  AppendLE16(body, 0);
  AppendLE16(body, static_cast<uint32_t>(o.maps.size()));
  for (const auto& [kind, number] : o.maps) {
    // An item has 40 bytes: the map number (4), six zeros, the kind at offset 10 and 29 zeros. The
    // padding keeps the items at a fixed size.
    std::string item;
    AppendLE32(item, static_cast<uint32_t>(number));
    item.append(6, '\0');
    item += kind;
    item.append(29, '\0');
    body += item;
  }
  return Binary(std::move(body));
}

Reply MapDataService::State::RectList(const RecordedRequest& req) const {
  const MapDataOptions o = Options();
  const Params p = ParseQuery(req.query);
  if (auto refused = Refuse(o, p)) return *refused;
  long ki = 0;
  // The size must agree with the words written below: 18 of them make 36 bytes, 19 make 38.
  // Without a valid ki the short form is used.
  const uint32_t itemSize = Number(p, "ki", ki) && ki == 4 ? 38 : 36;
  const char kind = KindOf(o, p);
  if (kind == '\0') return EmptyList(kStatusUnknownMap, itemSize);
  std::string items;
  uint32_t count = 0;
  ForWorldFrames(kind, p, [&](uint16_t zx, uint16_t zy) {
    const std::array<uint16_t, 19> v = pntest::WorldFrameVersions(kind, zx, zy, o.world);
    // The first two values do not take part in this test. The 19th does, even in the short form
    // that omits it, so a frame with nothing but that version is still listed.
    if (std::all_of(v.begin() + 2, v.end(), [](uint16_t x) { return x == 0; })) return;
    for (int i = 0; i < (itemSize > 36 ? 19 : 18); ++i) AppendLE16(items, v[i]);
    ++count;
  });
  std::string body;
  AppendLE32(body, 0);
  AppendLE32(body, itemSize);
  AppendLE32(body, count);
  return Binary(body + items);
}

Reply MapDataService::State::Block(const RecordedRequest& req) const {
  const MapDataOptions o = Options();
  const Params p = ParseQuery(req.query);
  if (auto refused = Refuse(o, p)) return *refused;
  const char kind = KindOf(o, p);
  uint16_t zx, zy;
  long ki = 0, mask = 0;
  // Any bad parameter gets the same status as an unknown map. The mask is required for ki=4 too,
  // although that answer makes no use of it. It is read as hexadecimal: "F0" is 240.
  if (kind == '\0' || !FrameNumber(p, "zx", zx) || !FrameNumber(p, "zy", zy) || !Number(p, "ki", ki) ||
      !Number(p, "bi", mask, 16) || mask < 0 || mask > 0xFFFF)
    return Binary(pntest::BuildBlockAnswer(kStatusUnknownMap, {}));
  if (ki == 4) return Binary(pntest::BuildWorldAdminAnswer(kind, zx, zy, o.world));
  return Binary(pntest::BuildWorldBlockAnswer(kind, zx, zy, static_cast<uint16_t>(mask), o.world));
}

Reply MapDataService::State::Sizes(const RecordedRequest& req) const {
  // Two coordinate words (4 bytes) plus a size and a version word per slot: 4 + 16 * 4 = 68. This
  // has to change together with the slot loops below.
  constexpr uint32_t kItemSize = 68;
  const MapDataOptions o = Options();
  const Params p = ParseQuery(req.query);
  if (auto refused = Refuse(o, p)) return *refused;
  const char kind = KindOf(o, p);
  if (kind == '\0') return EmptyList(kStatusUnknownMap, kItemSize);
  std::string items;
  uint32_t count = 0;
  ForWorldFrames(kind, p, [&](uint16_t zx, uint16_t zy) {
    const std::string image = pntest::BuildWorldFrame(kind, zx, zy, o.world);
    CMapFrame frame;
    // A frame that is absent or does not load is skipped before anything is appended, so items and
    // count stay in step.
    if (image.empty() || frame.LoadImage(image, zx, zy) != 0) return;
    AppendLE16(items, zx);
    AppendLE16(items, zy);
    // A present block costs at least its table entry, even without records.
    for (int slot = 0; slot < kFrameSlots; ++slot) {
      const FrameBlockEntry& e = frame.Entry(slot);
      AppendLE16(items, e.version == 0 ? 0 : std::max<uint16_t>(e.length, 1));
    }
    // A second pass, because the sizes of all slots come before the versions of all slots.
    for (int slot = 0; slot < kFrameSlots; ++slot) AppendLE16(items, frame.Entry(slot).version);
    ++count;
  });
  std::string body;
  AppendLE32(body, 0);
  AppendLE32(body, kItemSize);
  AppendLE32(body, count);
  return Binary(body + items);
}

Reply MapDataService::State::Area(const RecordedRequest& req) const {
  const MapDataOptions o = Options();
  const Params p = ParseQuery(req.query);
  if (auto refused = Refuse(o, p)) return *refused;
  char text[64];
  const auto code = p.find("gn1");
  // The parameter mkd only has to be present; its value is not looked at. Failures are also sent
  // with HTTP status 200 and differ only in the code.
  if (p.count("mkd") == 0 || code == p.end()) {
    std::snprintf(text, sizeof text, "%08d", kAreaBadRequest);
  } else if (code->second != kWorldAreaCode) {
    std::snprintf(text, sizeof text, "%08d", kAreaUnknownCode);
  } else {
    const RECT r = pntest::WorldRect();  // south-west corner, then north-east
    std::snprintf(text, sizeof text, "%08d%010d%010d%010d%010d", kAreaFound, static_cast<int>(r.bottom),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right));
  }
  return Reply(200, text);
}

MapDataService::MapDataService(TestService& service, MapDataOptions options)
    : service_(service), state_(std::make_shared<State>()) {
  // Set without the lock, as no route can reach the state before the registrations below. The
  // routes capture the shared pointer and not this object, so they may outlive it.
  state_->options = std::move(options);
  const std::shared_ptr<const State> s = state_;
  service_.Route("GET", kUsableMapPath, [s](const RecordedRequest& r) { return s->Usable(r); });
  service_.Route("GET", kRectListPath, [s](const RecordedRequest& r) { return s->RectList(r); });
  service_.Route("GET", kGetMapPath, [s](const RecordedRequest& r) { return s->Block(r); });
  service_.Route("GET", kRectMapSizePath, [s](const RecordedRequest& r) { return s->Sizes(r); });
  service_.Route("GET", kAreaPath, [s](const RecordedRequest& r) { return s->Area(r); });
}

MapDataService::~MapDataService() = default;

void MapDataService::SetWorld(const pntest::WorldOptions& world) {
  std::lock_guard lock(state_->mutex);
  state_->options.world = world;
}

std::string MapDataService::ServiceTableText() const {
  const std::string host = "127.0.0.1:" + std::to_string(service_.Port());
  // The paths are the constants the constructor registers, so the table and the routes cannot
  // disagree. A new service needs an entry here as well as a route there.
  const struct {
    const char* tag;
    const char* path;
  } services[] = {{"UseableMap", kUsableMapPath},
                  {"MapUpdateInfo", kRectListPath},
                  {"GetMap", kGetMapPath},
                  {"GetRectMapSize", kRectMapSizePath},
                  {"GetArea_Shkid", kAreaPath}};
  std::string text;
  for (const auto& s : services)
    text += std::string("<") + s.tag + ">\r\nhost=" + host + "\r\ncgi=" + s.path + "\r\n</" + s.tag + ">\r\n";
  return text;
}

}  // namespace testservice
