// The map control's view: the properties, UpdateMap and its variants, the
// scale limits, the map kind, the position conversions and the map
// definition files.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/common/folder_util.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"

namespace {

constexpr int kFitMargin = 50;  // pixels left free on each side by UpdateMap2

double ClampScale(double s, double low, double high) { return std::max(std::min(s, high), low); }

}  // namespace

void CVistrelCtrl::SetScale(double v) {
  v = ClampScale(v, minScale_, maxScale_);
  if (v != scale_) {
    StopEngineDraw();
    scale_ = v;
    SetMapKindFromScale();
    redraw_ = 1;
  }
  scale_ = v;
}

void CVistrelCtrl::SetExecMode(int32_t v) {
  redraw_ = 1;
  execMode_ = v;
}

void CVistrelCtrl::SetCacheSize(int32_t v) {
  if (v == 0) v = vistrel::kDefaultCacheSize;
  cacheSize_ = v;
  engine_.SetCacheInfo(nullptr, v);
}

void CVistrelCtrl::SetCacheDir(const char* folder) {
  std::string next = folder != nullptr ? folder : "";
  // An empty folder stands for the default one, the per-user data folder
  // that Initalize takes, as a size of 0 stands for the default size (with
  // a final separator added it would name the root of the file system).
  if (next.empty()) {
    char data[1024] = {};
    GetUserDataFolder(data, sizeof data);
    next = data;
  }
  if (next.empty()) return;  // no default folder: the engine keeps its own
  cacheDir_ = next;
  // An area download under way reads the folder, its client's and the
  // index: it stops before any of them changes (its lists stay).
  download_.StopDownload();
  engine_.SetCacheInfo(cacheDir_.c_str(), -1);
  baseRoute_.SetCacheDir(cacheDir_);
  pedestrian_.SetCacheDir(cacheDir_);
  for (CRouteResult* p : {parallel1_, parallel2_})
    if (p != nullptr) p->SetCacheDir(cacheDir_);
  downloadNet_.SetCacheDir(cacheDir_.c_str());
  download_.SetWorkerInfo(&downloadNet_, &engine_.CacheIndex(), cacheDir_.c_str());
  // The new folder's usable-map list (asked for by the clients above when
  // the map server is known) is in force when the call returns; a failed
  // request has switched the control offline meanwhile.
  if (!usableLoaded_.load()) WaitUsableList(false);
}

int32_t CVistrelCtrl::UpdateMap(int32_t lon, int32_t lat, double scale, double angle) {
  if (lon > 0) centreLon_ = lon;
  if (lat > 0) centreLat_ = lat;
  if (scale > 0.0) scale_ = ClampScale(scale, minScale_, maxScale_);
  const bool allZero = lon == 0 && lat == 0 && scale == 0.0 && angle == 0.0;
  const bool allMinusOne = lon == -1 && lat == -1 && scale == -1.0 && angle == -1.0;
  if (allZero || allMinusOne) {
    requery_ = 1;
    reload_ = 1;
  }
  StopEngineDraw();
  SetMapKindFromScale();
  redraw_ = 0;
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::UpdateMap3(int32_t lon, int32_t lat, int16_t level, double angle) {
  const double scale = level > 0 ? engine_.Scales().GetKindScale(static_cast<char>(level & 0xFF), 1) : -1.0;
  return UpdateMap(lon, lat, scale, angle);
}

int32_t CVistrelCtrl::UpdateMap2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const RECT client = ClientRect();
  int32_t lonA = 0, latA = 0, lonB = 0, latB = 0;
  ConvWindowToLonlat(client.left + kFitMargin, client.top + kFitMargin, centreLon_, centreLat_, client, scale_, 0.0,
                     &lonA, &latA);
  ConvWindowToLonlat(client.right - kFitMargin, client.bottom - kFitMargin, centreLon_, centreLat_, client, scale_,
                     0.0, &lonB, &latB);
  const double spanW = static_cast<double>(lonB) - lonA;
  const double spanH = static_cast<double>(latA) - latB;
  centreLon_ = static_cast<int32_t>((static_cast<int64_t>(x1) + x2) >> 1);
  centreLat_ = static_cast<int32_t>((static_cast<int64_t>(y1) + y2) >> 1);
  // A client area no larger than the margins covers no span: the view is
  // only moved, the scale kept.
  if (spanW > 0.0 && spanH > 0.0) {
    const double sx = std::fabs(static_cast<double>(x2) - x1) / spanW * scale_;
    const double sy = std::fabs(static_cast<double>(y2) - y1) / spanH * scale_;
    scale_ = ClampScale(std::max(sx, sy), minScale_, maxScale_);
  }
  SetMapKindFromScale();
  StopEngineDraw();
  redraw_ = 0;
  InvalidateControl();
  blinkCount_ = 0;
  blinkLon_ = x1;
  blinkLat_ = y1;
  if (HasWindow()) {
    window_->KillTimer(vistrel::kBlinkTimer);
    if ((execMode_ & 0x400) == 0) window_->SetTimer(vistrel::kBlinkTimer, 500);
  }
  return 0;
}

void CVistrelCtrl::SetMaxScale(double d) {
  if (d < minScale_) return;
  d = ClampScale(d, vistrel::kScaleLimitLow, vistrel::kScaleLimitHigh);
  if (scale_ > d) {
    scale_ = d;
    StopEngineDraw();
    SetMapKindFromScale();
    redraw_ = 1;
  }
  maxScale_ = d;
}

void CVistrelCtrl::SetMinScale(double d) {
  if (d > maxScale_) return;
  d = ClampScale(d, vistrel::kScaleLimitLow, vistrel::kScaleLimitHigh);
  if (d > scale_) {
    scale_ = d;
    StopEngineDraw();
    SetMapKindFromScale();
    redraw_ = 1;
  }
  minScale_ = d;
}

char CVistrelCtrl::KindForScale(double s) {
  static constexpr struct {
    double upTo;
    char kind;
  } kKinds[] = {{3125, 'h'},   {12500, 'i'},  {50000, 'j'},   {100000, 'k'},   {200000, 'l'},
                {400000, 'm'}, {800000, 'n'}, {3200000, 'o'}, {12800000, 'p'}};
  for (const auto& k : kKinds)
    if (s <= k.upTo) return k.kind;
  return 'q';
}

void CVistrelCtrl::SetMapKindFromScale() {
  if (const std::optional<tagSSCALEITEM> item = engine_.Scales().FindByScale(scale_)) {
    mapKind_ = item->kind;
    displayLevel_ = item->level;
  } else {
    mapKind_ = KindForScale(scale_);
    displayLevel_ = 1;
  }
}

int CVistrelCtrl::ClampCentre(int32_t& lon, int32_t& lat) {
  const int32_t lo = std::clamp(lon, vistrel::kMinCentreLon, vistrel::kMaxCentreLon);
  const int32_t la = std::clamp(lat, vistrel::kMinCentreLat, vistrel::kMaxCentreLat);
  const int inside = lo == lon && la == lat ? 1 : 0;
  lon = lo;
  lat = la;
  return inside;
}

int32_t CVistrelCtrl::CalcWindowToLonlat(int32_t x, int32_t y, int32_t* lon, int32_t* lat) {
  if (lon == nullptr || lat == nullptr) return 0;
  ConvWindowToLonlat(x, y, centreLon_, centreLat_, ClientRect(), scale_, 0.0, lon, lat);
  return 0;
}

int32_t CVistrelCtrl::CalcLonlatToWindow(int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
  if (x == nullptr || y == nullptr) return 0;
  ConvLonlatToWindow(lon, lat, centreLon_, centreLat_, ClientRect(), scale_, x, y);
  return 0;
}

int32_t CVistrelCtrl::GetMapType(double scale) {
  const std::optional<tagSSCALEITEM> item = engine_.Scales().FindByScale(scale);
  return item ? item->kind - 'a' : -1;
}

int32_t CVistrelCtrl::SetLayerFileNum(int16_t number) {
  StopEngineDraw();
  if (const int r = engine_.LoadLayerFile(number); r != 0) return r;
  RedrawWithNewDefinitions();
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::SetScaleFileNum(int16_t number) {
  if (const int r = engine_.LoadScaleFile(number); r != 0) return r;
  SetMapKindFromScale();
  RedrawWithNewDefinitions();
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::ApplyTemplate(const char* path, int16_t) {
  // The layer loader answers 1 when it loaded the file, 0 when not.
  const bool loaded = path != nullptr && engine_.ApplyLayerFile(path) != 0;
  RedrawWithNewDefinitions();
  return loaded ? 0 : 3;
}
