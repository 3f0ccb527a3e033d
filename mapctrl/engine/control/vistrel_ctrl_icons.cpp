// The map control's bulk blocks (icon information, point list), the icon
// list, the hit tests on icons, the temporary icons and the small stores of
// display settings.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "app/common/icon_list.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_module.h"

namespace {

// HitFavouriteIcon returns this on a miss and 0 on a hit, and SearchFigureID2 hands either value
// on unchanged, so its callers test for 0 and not for a truthy result.
constexpr int32_t kNothingFound = 14;

// A point lies in the square of half-size `half` around centre (left and
// top edges included, right and bottom excluded).
bool InBox(POINT centre, int half, POINT p) {
  // With half 8 and a centre at x = 100, the columns 92 to 107 are inside and 108 is not: exactly
  // 16 pixels.
  return p.x >= centre.x - half && p.x < centre.x + half && p.y >= centre.y - half && p.y < centre.y + half;
}

// Takes 64 bits because a centre plus or minus a half extent can leave the 32-bit range; such a
// corner is pinned to the range's end and does not wrap to the other side of the map.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The span only points into the block and owns nothing, so it must not be used after the handle is
// freed.
std::span<const uint8_t> CopyBytes(HGLOBAL copy) {
  const std::string_view b = vistrel::BulkBlockBytes(copy);
  return {reinterpret_cast<const uint8_t*>(b.data()), b.size()};
}

}  // namespace

// The block is parsed anew on each call and nothing is cached, so callers keep the result in a
// local while they loop. An empty result means either no block or one that did not parse.
std::optional<IconInfoItems> CVistrelCtrl::IconInfo() const {
  if (iconInfo_ == 0) return std::nullopt;
  return ParseIconInfoBlock(CopyBytes(iconInfo_));
}

std::optional<std::vector<PointListItem>> CVistrelCtrl::PointList() const {
  if (pointList_ == 0) return std::nullopt;
  return ParsePointListBlock(CopyBytes(pointList_));
}

// The old block is freed and the handle zeroed before anything else, so that IconInfo never reads
// a freed block. A block of 0 therefore just clears the icons, and the control is repainted in
// either case.
int32_t CVistrelCtrl::SetIconInfo(HGLOBAL block) {
  plat::GlobalFree(iconInfo_);
  iconInfo_ = 0;
  if (block != 0) {
    iconInfo_ = vistrel::CopyBulkBlock(block);
    // Fit the view to the records around the reference position; without
    // records, or with a malformed block, the view stays as it is.
    const std::optional<IconInfoItems> b = IconInfo();
    // A zero in either reference coordinate counts as no reference position, and the view is then
    // not fitted.
    if (b && b->refLon != 0 && b->refLat != 0 && !b->records.empty()) {
      int64_t halfW = 0, halfH = 0;
      for (const IconInfoItem& r : b->records) {
        // The larger distance on either side counts for both, which keeps the reference in the
        // middle: with the reference at 1000 and records at 900 and 1300, halfW is 300 and the
        // view spans 700 to 1300. Widening before the subtraction keeps the difference from
        // overflowing.
        halfW = std::max<int64_t>(halfW, std::llabs(static_cast<int64_t>(r.lon) - b->refLon));
        halfH = std::max<int64_t>(halfH, std::llabs(static_cast<int64_t>(r.lat) - b->refLat));
      }
      UpdateMap2(Clamp32(b->refLon - halfW), Clamp32(b->refLat - halfH), Clamp32(b->refLon + halfW),
                 Clamp32(b->refLat + halfH));
    }
    // Read once and kept for later blocks; a list that is still empty after reading is tried again
    // with the next block.
    if (iconList_.empty()) LoadIconList();
  }
  InvalidateControl();
  return 0;
}

void CVistrelCtrl::LoadIconList() { ReadIconList(GetIconListFile(), iconList_); }

// Replaces the stored points or, with 0, clears them. Unlike SetIconInfo it leaves the view where
// it is.
int32_t CVistrelCtrl::SetPointList(HGLOBAL block) {
  plat::GlobalFree(pointList_);
  pointList_ = 0;
  if (block != 0) pointList_ = vistrel::CopyBulkBlock(block);
  InvalidateControl();
  return 0;
}

// The asked position and the records are turned into pixels with the same view, so the tolerance
// is a 16-pixel square at any scale. The loop does not stop at a hit: of several records in the
// square the last one with text is returned, as longitude, tab, latitude, tab, text. No hit gives
// an empty string.
std::string CVistrelCtrl::GetIconString(int32_t lon, int32_t lat) {
  const std::optional<IconInfoItems> block = IconInfo();
  if (!block) return {};
  const OverlayView v = CurrentView();
  POINT p{};
  ConvLonlatToWindow(lon, lat, v.lon, v.lat, v.client, v.scale, &p.x, &p.y);
  std::string out;
  for (const IconInfoItem& r : block->records) {
    if (r.text.empty()) continue;
    POINT rp{};
    ConvLonlatToWindow(r.lon, r.lat, v.lon, v.lat, v.client, v.scale, &rp.x, &rp.y);
    if (!InBox(p, 8, rp)) continue;
    // Two 32-bit numbers take at most 11 characters each; with two tabs and the terminator that is
    // 25, so 32 is enough.
    char head[32];
    std::snprintf(head, sizeof head, "%d\t%d\t", r.lon, r.lat);
    out = std::string(head) + std::string(r.text);
  }
  return out;
}

// The first record hit wins here, and -1 means none. With needImage set, a record whose image is
// not in the store is passed over and the search goes on to those behind it.
int32_t CVistrelCtrl::HitPointList(POINT point, bool needImage) {
  const std::optional<std::vector<PointListItem>> points = PointList();
  if (!points) return -1;
  const OverlayView v = CurrentView();
  for (const PointListItem& r : *points) {
    POINT rp{};
    ConvLonlatToWindow(r.lon, r.lat, v.lon, v.lat, v.client, v.scale, &rp.x, &rp.y);
    if (InBox(point, 16, rp) && (!needImage || app_.IconStore().HasPointListImage(r.imageId))) return r.id;
  }
  return -1;
}

int32_t CVistrelCtrl::GetPointList(int32_t lon, int32_t lat) {
  POINT p{};
  CalcLonlatToWindow(lon, lat, &p.x, &p.y);
  return HitPointList(p, false);
}

// The output is emptied first, so that it holds a record only together with the result 0. The test
// is off in a scaled preview and when bit 0x8 of execMode_ is clear.
int CVistrelCtrl::HitFavouriteIcon(POINT point, std::optional<tagSLOCALCONTENT>* found) {
  if (found != nullptr) found->reset();
  if (previewMul_ != 1.0 || (execMode_ & 0x8) == 0) return kNothingFound;
  const OverlayView v = CurrentView();
  // A copy of the record hit: the layer's data may change once the lock is released.
  const std::optional<tagSLOCALCONTENT> last = engine_.WithIconData([&](const PointIconData& data) {
    std::optional<tagSLOCALCONTENT> hit;
    // The count is held between 0 and the array's real size: 5 records with a count of 8 give 5,
    // and a negative count gives 0.
    const std::size_t n =
        std::min<std::size_t>(data.local.size(), static_cast<std::size_t>(std::max(data.localCount, 0)));
    for (std::size_t i = 0; i < n; ++i) {
      const tagSLOCALCONTENT& rec = data.local[i];
      // A record with an empty genre is skipped; the length is bounded because the field need not
      // end in a zero.
      if (strnlen(rec.genre, sizeof rec.genre) == 0) continue;
      POINT rp{};
      ConvLonlatToWindow(rec.lon, rec.lat, v.lon, v.lat, v.client, v.scale, &rp.x, &rp.y);
      // No break, so the last of several overlapping records is the one reported.
      if (InBox(point, 12, rp)) hit = rec;
    }
    return hit;
  });
  if (found != nullptr) *found = last;
  return last ? 0 : kNothingFound;
}

int32_t CVistrelCtrl::SearchFigureID(int32_t lon, int32_t lat, int32_t* figureId) {
  return SearchFigureID2(lon, lat, figureId, nullptr, nullptr, nullptr, nullptr);
}

// The position is taken to window pixels and tested there like a click. On a miss only figureId is
// written, as 0; the other outputs keep the caller's values. Each pointer may be null.
int32_t CVistrelCtrl::SearchFigureID2(int32_t lon, int32_t lat, int32_t* figureId, int32_t* markId, bool* memo,
                                      int32_t* figLon, int32_t* figLat) {
  if (figureId != nullptr) *figureId = 0;
  POINT p{};
  CalcLonlatToWindow(lon, lat, &p.x, &p.y);
  std::optional<tagSLOCALCONTENT> rec;
  const int r = HitFavouriteIcon(p, &rec);
  if (r != 0 || !rec) return r;
  if (figureId != nullptr) *figureId = rec->id;
  if (markId != nullptr) *markId = rec->iconNumber;
  if (memo != nullptr) *memo = std::strncmp(rec->genre, "A0400", sizeof rec->genre) == 0;
  if (figLon != nullptr) *figLon = rec->lon;
  if (figLat != nullptr) *figLat = rec->lat;
  return 0;
}

// An empty string means that nothing was looked up or found. iconExists is written only when the
// search really runs.
std::string CVistrelCtrl::SearchFigureID3(int32_t lon, int32_t lat, bool* editable, bool* iconExists) {
  if (editable != nullptr) *editable = false;
  const bool loaded = engine_.WithIconData(
      [](const PointIconData& data) { return data.imported != nullptr && data.importedCount > 0; });
  if (previewMul_ != 1.0 || !loaded || (execMode_ & 0x10000) == 0) return {};
  POINT p{};
  CalcLonlatToWindow(lon, lat, &p.x, &p.y);
  int e = 0, x = 0;
  std::string file = engine_.GetImportPointIdAt(p.x, p.y, CurrentView(), &e, &x);
  if (editable != nullptr) *editable = e != 0;
  if (iconExists != nullptr) *iconExists = x != 0;
  return file;
}

// Stores the icon and repaints at once, which SetTempIcon2 and SetTempIcon3 leave to a later
// paint. While the type is not 0, OnViewLButtonDown starts no drag.
int32_t CVistrelCtrl::SetTempIcon(int16_t type, int32_t lon, int32_t lat) {
  tempIcon1_ = vistrel::TempIcon1{type, lon, lat};
  redraw_ = 0;
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::SetTempIcon2(int16_t type, int32_t lon, int32_t lat, const char* file) {
  std::string name = file != nullptr ? file : "";
  // Quotation marks are dropped wherever they stand, so a path given in quotes is stored bare.
  name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
  tempIcon2_ = vistrel::TempIcon2{std::move(name), type, lon, lat};
  return 0;
}

int32_t CVistrelCtrl::SetTempIcon3(int16_t type, int32_t lon, int32_t lat, int16_t addOn) {
  // Any negative addOn is stored as -1, so later code has one value to test for.
  tempIcon3_ = vistrel::TempIcon3{type, lon, lat, static_cast<int16_t>(addOn < 0 ? -1 : addOn)};
  return 0;
}

int32_t CVistrelCtrl::SetMemberPopupInfo(int32_t lon, int32_t lat, const char* text) {
  popupLon_ = lon;
  popupLat_ = lat;
  popupText_ = text != nullptr ? text : "";
  return 0;
}

int32_t CVistrelCtrl::SetPaperInfo(const int32_t (&values)[8]) {
  std::copy(std::begin(values), std::end(values), paper_);
  printer_.known = false;  // a new paper or printer: ask again
  return 0;
}

// The program is looked for under the same name as at the module's start.
void CVistrelCtrl::UpdateIcon() { app_.IconStore().LoadImages(app_.ProgramFileName().c_str()); }
