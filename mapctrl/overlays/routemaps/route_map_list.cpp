// Listing and fetching the map blocks along a route.
#include "mapctrl/overlays/routemaps/route_map_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/common/geometry.h"
#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/engine/frames/frame_coords.h"

namespace {

// The answer's layout and the group limits work together: an item's size words start at byte 4,
// two bytes a block, so block 16 ends at byte 35, inside the 68 bytes kept.
constexpr double kEndRadius = 500.0;     // metres around the route's ends
constexpr double kNeighbourMargin = 100.0;
constexpr long kGroupSend = 100;         // frames in a request's rectangle before it is sent
// Above this MakeListUrl answers 2 and GetMapList shortens the group.
constexpr long kGroupMax = 200;
constexpr std::size_t kAnswerItemKept = 68;
constexpr std::size_t kAnswerItemHead = 4;  // frame x and y

using ItemList = std::vector<tagSROUTEMAPITEM>;

// Little-endian, through uint8_t so that bytes above 0x7F are not sign-extended: 34 12 gives
// 0x1234. There is no range check; the caller must know that both bytes exist.
uint16_t LE16(const std::string& s, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
uint32_t LE32(const std::string& s, std::size_t at) { return LE16(s, at) | (static_cast<uint32_t>(LE16(s, at + 2)) << 16); }

// The block holding a point with its rectangle and its size in metres.
struct Block {
  uint16_t zx = 0, zy = 0;
  int16_t number = -1;
  RECT rect{};
  double w = 0, h = 0;            // ms of arc
  double wMetres = 0, hMetres = 0;
};

// False when the point has no usable block, and b may then be half filled. On success the sizes
// are above zero, which lets the callers divide by them.
bool BlockOf(char kind, POINT p, Block& b) {
  if (CalcFrameBlock(kind, p.x, p.y, &b.zx, &b.zy, &b.number) != 0 || b.number < 1 || b.number > 16) return false;
  if (GetFrameBlockRect(kind, b.zx, b.zy, b.number, &b.rect) != 0) return false;
  b.w = static_cast<double>(b.rect.right) - b.rect.left;
  // Latitude grows northwards, so top is the larger value.
  b.h = static_cast<double>(b.rect.top) - b.rect.bottom;
  b.wMetres = Points2Dist(b.rect.left, b.rect.top, b.rect.right, b.rect.top);
  b.hMetres = Points2Dist(b.rect.left, b.rect.top, b.rect.left, b.rect.bottom);
  return b.w > 0 && b.h > 0 && b.wMetres > 0 && b.hMetres > 0;
}

POINT Offset(POINT p, double dx, double dy) {
  return POINT{static_cast<int32_t>(p.x + dx), static_cast<int32_t>(p.y + dy)};
}

// A point without a block is skipped without notice. The duplicate test ignores the kind, which
// holds because a list is built for one kind only; many sample points fall into the same block, so
// it runs often.
void AddBlock(ItemList& items, char kind, POINT p) {
  Block b;
  if (!BlockOf(kind, p, b)) return;
  for (const tagSROUTEMAPITEM& it : items)
    if (it.zx == b.zx && it.zy == b.zy && it.block == b.number) return;
  tagSROUTEMAPITEM item;
  item.kind = kind;
  item.zx = b.zx;
  item.zy = b.zy;
  item.block = static_cast<uint16_t>(b.number);
  items.push_back(item);
}

// Tries a grid of whole block steps around p and keeps the points near enough. With radius 500 and
// blocks of 300 by 300 m, e and g are 1, so rows and columns run from -2 to 2. The point two
// columns away (600 m) is within 500 + 300 and is added; the one two columns and two rows away
// (about 848 m) is not.
int AddBlocksAround(ItemList& items, char kind, POINT p, double radius) {
  Block b;
  if (!BlockOf(kind, p, b) || (b.zx == 0 && b.zy == 0)) return kRouteMapStopped;
  const long e = static_cast<long>(radius / b.wMetres), g = static_cast<long>(radius / b.hMetres);
  for (long r = -(g + 1); r <= g + 1; ++r)
    for (long c = -(e + 1); c <= e + 1; ++c) {
      const POINT q = Offset(p, c * b.w, r * b.h);
      // The distance goes to the shifted point and not to its block's nearest edge, hence the
      // extra block width.
      if (static_cast<long>(Points2Dist(p.x, p.y, q.x, q.y)) <= radius + b.wMetres) AddBlock(items, kind, q);
    }
  return 0;
}

// Adds the blocks beyond each edge that p lies close to, but not p's own block; the callers add
// that one with AddBlock.
void AddNeighbourBlocks(ItemList& items, char kind, POINT p, double margin) {
  if (margin == 0) margin = kNeighbourMargin;
  Block b;
  if (!BlockOf(kind, p, b)) return;
  // Turns the margin from metres into coordinate units: in a block 400 m wide a margin of 100 m is
  // a quarter of b.w.
  const double mx = b.w / (b.wMetres / margin), my = b.h / (b.hMetres / margin);
  const bool west = std::fabs(static_cast<double>(p.x) - b.rect.left) < mx;
  const bool east = std::fabs(static_cast<double>(b.rect.right) - p.x) < mx;
  const bool south = std::fabs(static_cast<double>(p.y) - b.rect.bottom) < my;
  const bool north = std::fabs(static_cast<double>(b.rect.top) - p.y) < my;
  if (west) AddBlock(items, kind, Offset(p, -b.w, 0));
  if (east) AddBlock(items, kind, Offset(p, b.w, 0));
  if (south) AddBlock(items, kind, Offset(p, 0, -b.h));
  if (north) AddBlock(items, kind, Offset(p, 0, b.h));
  // Near a corner the diagonal block is close too, and neither of the two side steps reaches it.
  if (west && north) AddBlock(items, kind, Offset(p, -b.w, b.h));
  if (west && south) AddBlock(items, kind, Offset(p, -b.w, -b.h));
  if (east && north) AddBlock(items, kind, Offset(p, b.w, b.h));
  if (east && south) AddBlock(items, kind, Offset(p, b.w, -b.h));
}

// Samples the inside of a segment so that blocks between two distant points are not missed. If dx
// is two block widths and dy is 0, n is 6 and steps 13, and the twelve inner points lie 2/13 of a
// block apart.
void AddBlocksAlongSegment(ItemList& items, char kind, POINT p, POINT q) {
  Block b;
  if (!BlockOf(kind, p, b)) return;
  const double dx = std::fabs(static_cast<double>(q.x) - p.x), dy = std::fabs(static_cast<double>(q.y) - p.y);
  // A segment this short needs no samples, as List adds both its ends and their neighbours.
  if (dx < b.w / 3 && dy < b.h / 3) return;
  const long n = std::max(static_cast<long>(dx / b.w * 3), static_cast<long>(dy / b.h * 3));
  const long steps = 2 * n + 1;
  for (long i = 1; i < steps; ++i) {
    const POINT s{static_cast<int32_t>(p.x + i * (static_cast<double>(q.x) - p.x) / steps),
                  static_cast<int32_t>(p.y + i * (static_cast<double>(q.y) - p.y) / steps)};
    AddBlock(items, kind, s);
    AddNeighbourBlocks(items, kind, s, kNeighbourMargin);
  }
}

// Number of frames in the rectangle around the items first to last, both included; box receives
// lowest x, lowest y, highest x, highest y. Frames x 10-12 and y 5-6 give 3 * 2 = 6. Without an
// item of the kind it returns 0 and leaves box as it was.
long FrameArea(const ItemList& items, char kind, int first, int last, uint16_t box[4]) {
  bool any = false;
  for (int i = first; i <= last; ++i) {
    const tagSROUTEMAPITEM& it = items[i];
    if (it.kind != kind) continue;
    if (!any) {
      box[0] = box[2] = it.zx;
      box[1] = box[3] = it.zy;
      any = true;
    }
    box[0] = std::min(box[0], it.zx);
    box[1] = std::min(box[1], it.zy);
    box[2] = std::max(box[2], it.zx);
    box[3] = std::max(box[3], it.zy);
  }
  return any ? static_cast<long>(box[2] - box[0] + 1) * (box[3] - box[1] + 1) : 0;
}

// Reads four bytes of each answer unchecked; AddListAnswer stores only entries of the full kept
// length.
bool Answered(const std::vector<std::string>& answers, uint16_t zx, uint16_t zy) {
  for (const std::string& a : answers)
    if (LE16(a, 0) == zx && LE16(a, 2) == zy) return true;
  return false;
}

// Adds the items of a list answer to answers. kRouteMapStopped for an
// unusable answer; the counts are checked against the answer's length.
int AddListAnswer(std::vector<std::string>& answers, const std::string& block) {
  // The answer opens with three 32-bit values: one that must be 0, the item size and the item
  // count. The items follow from byte 12.
  if (block.size() <= 11 || LE32(block, 0) != 0) return kRouteMapStopped;
  const std::size_t itemSize = LE32(block, 4), count = LE32(block, 8);
  if (itemSize < kAnswerItemHead) return kRouteMapStopped;
  // Fewer whole items than the count: a list cut short, whose missing
  // frames would be taken for frames the server does not know.
  if (count > (block.size() - 12) / itemSize) return kRouteMapStopped;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = 12 + k * itemSize;
    std::string item = block.substr(at, std::min(itemSize, kAnswerItemKept));
    // Longer items are cut and shorter ones filled with zeros, so that later reads of any block's
    // size word stay inside the string.
    item.resize(kAnswerItemKept, '\0');
    // The first answer for a frame wins; rectangles of different groups may overlap.
    if (!Answered(answers, LE16(item, 0), LE16(item, 2))) answers.push_back(std::move(item));
  }
  return 0;
}

}  // namespace

CRouteMapList::Running::Running(CRouteMapList& list) : list_(list) {
  std::lock_guard lock(list_.mutex_);
  ++list_.running_;
}

// Notifies with the mutex held: a waiter in Stop cannot go on, and the list cannot be destroyed,
// before notify_all has returned.
CRouteMapList::Running::~Running() {
  std::lock_guard lock(list_.mutex_);
  if (--list_.running_ == 0) list_.idle_.notify_all();
}

CRouteMapList::CRouteMapList(const vistrel::CMapServiceTable& services) : services_(services), fetcher_(services) {}

CRouteMapList::~CRouteMapList() { Stop(); }

// The calls read these members without taking mutex_, so they may change only while none runs. The
// fetcher gets the same client and index.
void CRouteMapList::SetWorkerInfo(CNetAccess* client, CCacheUpdInfo* index, const CScaleTable* scales,
                                  const std::string& cacheFolder, bool cancelOnStop) {
  client_ = client;
  index_ = index;
  scales_ = scales;
  cancelOnStop_ = cancelOnStop;
  fetcher_.SetInfo(client, index, cacheFolder.c_str());
}

// The flag is set before the requests are cancelled, so a call that comes back from a cancelled
// request already finds it.
void CRouteMapList::RequestStop() {
  stop_ = 1;
  fetcher_.SetRunning(0);  // a fetch waiting for a held frame gives up
  if (cancelOnStop_ && client_) client_->CancelRequests();
}

void CRouteMapList::ClearStop() {
  stop_ = 0;
  fetcher_.SetRunning(1);
}

void CRouteMapList::Pause() {
  RequestStop();
  {
    std::unique_lock lock(mutex_);
    // The wait gives up mutex_ while it sleeps; otherwise the ending calls could not count
    // themselves out.
    idle_.wait(lock, [this] { return running_ == 0; });
  }
  ClearStop();
}

void CRouteMapList::Stop() {
  RequestStop();
  std::unique_lock lock(mutex_);
  // A fetch that passed its stop check just before the stop registers its
  // request after the cancel went out: cancel again until none runs.
  while (!idle_.wait_for(lock, std::chrono::milliseconds(50), [this] { return running_ == 0; })) {
    // Cancelling happens without the lock, which the ending calls need in their Running
    // destructor.
    lock.unlock();
    if (cancelOnStop_ && client_) client_->CancelRequests();
    lock.lock();
  }
  // Still under the lock that showed running_ at 0, so the next call to start finds neither the
  // old route nor its list.
  route_.reset();
  items_.clear();
  lock.unlock();
  ClearStop();
}

// Each call stores a newly made Route object, whose address tells the running calls which route
// they work for. A route without points is not stored, so a stored one has at least one link that
// is not empty; List relies on this.
void CRouteMapList::SetRoute(const std::vector<std::vector<POINT>>& links) {
  Stop();
  std::size_t points = 0;
  for (const auto& l : links) points += l.size();
  if (points == 0) return;
  auto route = std::make_shared<Route>();
  route->links = links;
  std::lock_guard lock(mutex_);
  route_ = std::move(route);
}

// The returned pointer keeps the route alive for the caller even after route_ is replaced.
std::shared_ptr<const CRouteMapList::Route> CRouteMapList::CurrentRoute() const {
  std::lock_guard lock(mutex_);
  return route_;
}

// Comparing addresses is enough: the caller holds its own pointer to the route, so that address
// cannot be reused for a new one meanwhile.
bool CRouteMapList::Halted(const Route* route) const { return stop_.load() != 0 || CurrentRoute().get() != route; }

std::vector<tagSROUTEMAPITEM> CRouteMapList::Items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

int CRouteMapList::ListEndFrames(char kind, int dropCached) { return List(kind, dropCached, false); }
int CRouteMapList::ListRouteFrames(char kind, int dropCached) { return List(kind, dropCached, true); }

// Builds the list in a local vector and publishes it at the end, so mutex_ is held only briefly.
// When it is stopped midway, the blocks found so far are still published if the route is
// unchanged.
int CRouteMapList::List(char kind, int dropCached, bool wholeRoute) {
  Running running(*this);
  const std::shared_ptr<const Route> route = CurrentRoute();
  {
    std::lock_guard lock(mutex_);
    items_.clear();
  }
  if (!route) return kRouteMapStopped;
  // A kind that the scale table does not have is no error: the result is 0 with an empty list.
  if (scales_ != nullptr && scales_->Count() > 0 && !scales_->HasMapKind(kind)) return 0;
  ItemList items;
  int status = 0;
  if (!wholeRoute) {
    // Empty links are passed over. Both pointers are set after the loop, because SetRoute stores
    // no route without points.
    const std::vector<POINT>* firstLink = nullptr;
    const std::vector<POINT>* lastLink = nullptr;
    for (const auto& l : route->links)
      if (!l.empty()) {
        if (!firstLink) firstLink = &l;
        lastLink = &l;
      }
    status = AddBlocksAround(items, kind, firstLink->front(), kEndRadius);
    if (status == 0) status = AddBlocksAround(items, kind, lastLink->back(), kEndRadius);
  } else {
    for (const auto& link : route->links) {
      for (std::size_t j = 0; j < link.size() && status == 0; ++j) {
        if (Halted(route.get())) {
          status = kRouteMapStopped;
          break;
        }
        AddBlock(items, kind, link[j]);
        AddNeighbourBlocks(items, kind, link[j], kNeighbourMargin);
        if (j + 1 < link.size()) AddBlocksAlongSegment(items, kind, link[j], link[j + 1]);
      }
    }
  }
  if (status == 0 && dropCached && index_ != nullptr) {
    // Runs backwards so that erasing an item does not shift those still to be checked.
    for (std::size_t i = items.size(); i-- > 0;) {
      if (Halted(route.get())) {
        status = kRouteMapStopped;
        break;
      }
      const tagSCACHEUPD cached = index_->Find(kind, items[i].zx, items[i].zy, 0);
      // Blocks count from 1 and versions from 0; a version other than 0 marks a block as cached.
      if (cached.versions[items[i].block - 1] != 0) items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  std::lock_guard lock(mutex_);
  if (route_ == route) items_ = std::move(items);
  return status;
}

// Returns 1 with a URL, 2 when the rectangle is too large, and 0 when nothing is to be sent yet or
// the service has no URL. Unless forced, a rectangle of 12 x 8 = 96 frames waits for more items,
// 12 x 9 = 108 is sent, and 15 x 14 = 210 gives 2.
int CRouteMapList::MakeListUrl(const ItemList& items, char kind, int first, int last, bool force,
                               std::string& url) const {
  uint16_t box[4] = {};
  const long area = FrameArea(items, kind, first, last, box);
  if (area == 0 || (area < kGroupSend && !force)) return 0;
  if (area > kGroupMax) return 2;
  if (services_.GetServiceURL(kRouteMapListService).empty()) return 0;
  char params[128];
  std::snprintf(params, sizeof params, "&mpno=%d&z1x=%d&z1y=%d&z2x=%d&z2y=%d&ki=0", client_->GetMapNo(kind), box[0],
                box[1], box[2], box[3]);
  url = client_->ServiceUrl(kRouteMapListService, params);
  return 1;
}

// Works on a copy of the list in two passes: the first asks for frames in groups of neighbouring
// items, start to i, the second fills in the sizes. An early return leaves items_ untouched and
// total at 0.
int CRouteMapList::GetMapList(int32_t* total) {
  if (total == nullptr || client_ == nullptr) return kRouteMapStopped;
  Running running(*this);
  const std::shared_ptr<const Route> route = CurrentRoute();
  ItemList items;
  {
    std::lock_guard lock(mutex_);
    items = items_;
  }
  *total = 0;
  if (items.empty()) return 0;
  const char kind = items.front().kind;
  std::vector<std::string> answers;
  const int count = static_cast<int>(items.size());
  int start = 0;
  bool open = false;
  for (int i = 0; i < count; ++i) {
    if (Halted(route.get())) return kRouteMapStopped;
    const bool last = i == count - 1;
    // An answered frame needs no request. The last item is not skipped, since it is the one that
    // forces out a group still open.
    if (!last && Answered(answers, items[i].zx, items[i].zy)) {
      if (!open) start = i + 1;
      continue;
    }
    open = true;
    std::string url;
    int made = MakeListUrl(items, kind, start, i, last, url);
    if (made == 0) continue;
    while (made == 2 && i > start) made = MakeListUrl(items, kind, start, --i, true, url);
    if (made != 1 || url.empty()) return kRouteMapStopped;
    std::string answer;
    if (const int status = client_->GetServerData(url, answer); status != 0) return status;
    if (Halted(route.get())) return kRouteMapStopped;
    if (AddListAnswer(answers, answer) != 0) return kRouteMapStopped;
    start = i + 1;
    open = false;
  }
  // Sizes: the block's words times two plus the 16 bytes of its frame's
  // header; a block of a frame the server does not know is dropped.
  int64_t sum = 0;
  for (int i = count; i-- > 0;) {
    if (Halted(route.get())) return kRouteMapStopped;
    if (items[i].kind != kind) continue;
    const auto a = std::find_if(answers.begin(), answers.end(), [&](const std::string& s) {
      return LE16(s, 0) == items[i].zx && LE16(s, 2) == items[i].zy;
    });
    if (a == answers.end()) {
      items.erase(items.begin() + i);
      continue;
    }
    // The size word of block 1 is at byte 4 and that of block 16 at byte 34. A word of 500 gives
    // 500 * 2 + 16 = 1016 bytes.
    items[i].size = LE16(*a, kAnswerItemHead + 2 * (items[i].block - 1)) * 2 + 16;
    sum += items[i].size;
  }
  *total = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  std::lock_guard lock(mutex_);
  // Sizes worked out for a route that has since been replaced are thrown away.
  if (route_ == route) items_ = std::move(items);
  return 0;
}

// Needs no route and no list. The ranges are checked first because the frame numbers are narrowed
// to 16 bits and block selects a bit of the mask.
int CRouteMapList::GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path) {
  if (client_ == nullptr || index_ == nullptr || block < 1 || block > 16 || zx < 0 || zx > 0xFFFF || zy < 0 ||
      zy > 0xFFFF)
    return kRouteMapStopped;
  Running running(*this);
  // Tested after the call is counted: either Stop sees the count and waits, or this call sees the
  // flag.
  if (stop_.load()) return kRouteMapStopped;
  tagSAREAFRAME frame;
  frame.kind = kind;
  frame.zx = static_cast<uint16_t>(zx);
  frame.zy = static_cast<uint16_t>(zy);
  frame.mask = AreaBlockBit(block);
  uint32_t bytes = 0;
  const int status = fetcher_.DownloadFrame(frame, &bytes, path, 0, nullptr);
  // Set on failure as well, to whatever the fetch reported.
  if (size) *size = bytes;
  return status;
}
