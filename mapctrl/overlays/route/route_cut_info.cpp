// The cut list file "RouteCutInfo.dat" of a route: the centres of a series
// of map images along the route (each with its scale index and the
// distance from the start), or the route's guide point list. The count
// line is written first as 1 and rewritten at the end with the real count;
// its fixed width keeps the rows where they are.
//
// The file is written under a temporary name and renamed over the target
// when complete, so that a failed write never leaves half a list where the
// caller reads one.
#include <algorithm>
#include <cstdio>
#include <string>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/route/route_result.h"
#include "platform/fs/fs.h"

namespace {

constexpr int kGuideListWithScale = -3;
constexpr int kGuideListPlain = -2;
constexpr int kOwnClassScale = -1;

// Rows of the file; Finish writes the count line and renames the file.
class CutFile {
 public:
  explicit CutFile(const char* path) : path_(path), temp_(std::string(path) + ".tmp") {
    file_ = std::fopen(plat::fs::ToNative(temp_).c_str(), "wb");
    ok_ = file_ != nullptr && WriteCount(1);
  }
  ~CutFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!done_) plat::fs::RemoveFile(temp_);
  }
  bool ok() const { return ok_; }
  void Row(int index, int32_t lon, int32_t lat, int32_t distance) {
    ok_ = ok_ && std::fprintf(file_, "%d,%d,%d,%d\r\n", index, lon, lat, distance) > 0;
    ++rows_;
  }
  int Finish() {
    // A route without links gives one row of zeros under the count 1.
    if (rows_ == 0) Row(0, 0, 0, 0);
    ok_ = ok_ && WriteCount(rows_);
    ok_ = ok_ && std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok_) return 0;
    done_ = plat::fs::RenameFile(temp_, path_);
    return done_ ? 1 : 0;
  }

 private:
  bool WriteCount(int count) {
    return std::fseek(file_, 0, SEEK_SET) == 0 && std::fprintf(file_, "%-10d\r\n", count) == 12 &&
           std::fseek(file_, 0, SEEK_END) == 0;
  }
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
  bool ok_ = false, done_ = false;
  int rows_ = 0;
};

}  // namespace

int CRouteResultBase::WriteCutInfo(int mode, int32_t* scale, int width, int height, const char* path) {
  if (path == nullptr || scale == nullptr) return 0;
  if (mode == kGuideListPlain || mode == kGuideListWithScale) return WriteGuidePointList(mode, scale, path);
  // The scale table holds one entry per road class: a fixed index past it,
  // an empty window or a scale of 0 or below would never move the centre.
  if (mode < kOwnClassScale || mode >= ClassCount() || width <= 0 || height <= 0) return 0;
  for (int c = 0; c < ClassCount(); ++c)
    if (scale[c] <= 0) return 0;
  return WriteCentreList(mode, scale, width, height, path);
}

int CRouteResultBase::WriteCentreList(int mode, const int32_t* scale, int width, int height, const char* path) {
  CutFile out(path);
  if (!out.ok()) return 0;
  const RECT window{0, 0, width, height};
  int32_t current = 0;
  POINT centre{};
  int32_t before = 0;  // metres to the start of the link
  for (int i = 0; i < LinkCount() && out.ok(); ++i) {
    CRouteLineBase& link = LinkAt(i);
    const std::vector<POINT>& pts = link.Points();
    if (pts.empty()) continue;
    const int cls = std::min(LinkClass(i), ClassCount() - 1);
    const int index = mode >= 0 ? mode : cls;
    const int32_t s = scale[index];
    link.GetCumulativeLengths();
    const std::vector<double>& cum = link.Cumulative();
    POINT lastPassed = pts.front();
    int32_t travelled = before;
    if (s != current) {
      out.Row(index, pts.front().x, pts.front().y, travelled);
      centre = pts.front();
      current = s;
    }
    POINT prevWin{};
    ConvLonlatToWindow(pts.front().x, pts.front().y, centre.x, centre.y, window, current, &prevWin.x, &prevWin.y);
    for (std::size_t k = 0; k < pts.size() && out.ok(); ++k) {
      POINT w{};
      ConvLonlatToWindow(pts[k].x, pts[k].y, centre.x, centre.y, window, current, &w.x, &w.y);
      while (w.x < 0 || w.x > width || w.y < 0 || w.y > height) {
        POINT border = w;
        ClipPointToRect(prevWin, &border, window);
        int32_t lon = 0, lat = 0;
        ConvWindowToLonlat(border.x, border.y, centre.x, centre.y, window, current, 0, &lon, &lat);
        const POINT step[2] = {lastPassed, POINT{lon, lat}};
        const double more = std::max(0.0, CRouteLineBase::CalcPolylineLength(step, 2));
        travelled += static_cast<int32_t>(more);
        out.Row(index, lon, lat, travelled);
        // A border point that no longer moves the centre would loop forever.
        if (lon == centre.x && lat == centre.y) break;
        centre = POINT{lon, lat};
        lastPassed = centre;
        ConvLonlatToWindow(centre.x, centre.y, centre.x, centre.y, window, current, &prevWin.x, &prevWin.y);
        ConvLonlatToWindow(pts[k].x, pts[k].y, centre.x, centre.y, window, current, &w.x, &w.y);
      }
      lastPassed = pts[k];
      prevWin = w;
      travelled = before + static_cast<int32_t>(k < cum.size() ? cum[k] : 0);
    }
    before += link.Length();
  }
  if (LinkCount() > 0) {
    const std::vector<POINT>& last = LinkAt(LinkCount() - 1).Points();
    if (!last.empty()) {
      const int index = mode >= 0 ? mode : std::min(LinkClass(LinkCount() - 1), ClassCount() - 1);
      out.Row(index, last.back().x, last.back().y, RouteLength());
    }
  }
  return out.Finish();
}

int CRouteResultBase::WriteGuidePointList(int mode, const int32_t* scale, const char* path) {
  CutFile out(path);
  if (!out.ok()) return 0;
  const int count = LinkCount();
  int previousClass = count > 0 ? std::min(LinkClass(0), ClassCount() - 1) : 0;
  auto column = [&](int link) {
    if (mode != kGuideListWithScale) return 0;
    const int cls = std::min(LinkClass(link), ClassCount() - 1);
    // The class whose scale is smaller: the more detailed of the two.
    const int pick = scale[cls] < scale[previousClass] ? cls : previousClass;
    previousClass = cls;
    return pick;
  };
  for (int i = 0; i < count; ++i) {
    const std::vector<POINT>& pts = LinkAt(i).Points();
    if (pts.empty() || (i > 0 && !ListsGuidePoint(i))) continue;
    out.Row(column(i), pts.front().x, pts.front().y, GetDistanceToLink(i));
  }
  if (count > 0) {
    const std::vector<POINT>& last = LinkAt(count - 1).Points();
    if (!last.empty()) out.Row(column(count - 1), last.back().x, last.back().y, RouteLength());
  }
  return out.Finish();
}
