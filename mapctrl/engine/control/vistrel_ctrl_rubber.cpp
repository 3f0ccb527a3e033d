// The map control's rubber band: points entered by the host or the mouse,
// kept as longitude and latitude.
#include <algorithm>

#include "mapctrl/engine/control/vistrel_ctrl.h"

namespace {

// The answer for a missing band or a bad position; GetRubberPointNum and SwitchRoutePoints answer
// -1 instead.
constexpr int32_t kNoRubberBand = 16;

}  // namespace

// A negative type resumes input on the stored band and leaves its points, style, colour and
// maximum alone. Otherwise flag splits in two: 0x200003 gives style 3 and a maximum of 32, while
// plain 3 gives style 3 and the default of 12.
int32_t CVistrelCtrl::BeginRubber(int32_t type, int32_t flag, COLORREF rgb) {
  if (type >= 0) {
    rubber_.type = type;
    rubber_.points.clear();
    rubber_.style = flag & 0xFFFF;
    rubber_.colour = rgb;
    // The high word asks for a maximum; the list holds no more than 200.
    rubberMax_ = flag < 0x10000 ? vistrel::kDefaultRubberMax
                                : std::min<int32_t>((flag >> 16) & 0xFFFF, kMaxRubberPoints);
  }
  rubber_.inputActive = true;
  return 0;
}

// Flag 0 discards the band. Bit 0 is tested before bit 1, so 3 acts like 1: input stops and the
// points stay. 2 also turns the band into type 1 in the given colour; 4 changes nothing.
int32_t CVistrelCtrl::EndRubber(int32_t flag, COLORREF rgb) {
  if (flag == 0) {
    rubber_.type = -1;
    rubber_.style = 0;
    rubber_.colour = 255;
    rubber_.points.clear();
    rubber_.inputActive = false;
    InvalidateControl();
  } else if ((flag & 1) != 0) {
    rubber_.inputActive = false;
    InvalidateControl();
  } else if ((flag & 2) != 0) {
    rubber_.type = 1;
    rubber_.style |= 3;
    rubber_.colour = rgb;
    rubber_.inputActive = false;
    InvalidateControl();
  }
  return 0;
}

int32_t CVistrelCtrl::AddRubberPoint(int32_t lon, int32_t lat) {
  // Refused points still answer 0, so a host sees a refusal only in GetRubberPointNum. A zero
  // coordinate counts as no position.
  if (lon == 0 || lat == 0 || rubber_.type == -1 || !rubber_.inputActive) return 0;
  if (rubber_.type != 1 && rubber_.type != 2) return 0;
  const int32_t max = std::min<int32_t>(rubberMax_, kMaxRubberPoints);
  if (static_cast<int32_t>(rubber_.points.size()) < max) {
    rubber_.points.push_back(POINT{lon, lat});
    InvalidateControl();
  }
  return 0;
}

int32_t CVistrelCtrl::CancelRubberPoint() {
  if (rubber_.type == -1) return kNoRubberBand;
  if (!rubber_.points.empty()) {
    rubber_.points.pop_back();
    redraw_ = 0;
    InvalidateControl();
  }
  return 0;
}

int32_t CVistrelCtrl::GetRubberPointNum() const {
  return rubber_.type == -1 ? -1 : static_cast<int32_t>(rubber_.points.size());
}

int32_t CVistrelCtrl::GetRubberPoint(int32_t index, int32_t* lon, int32_t* lat) const {
  // Set before the checks, so a failed call leaves -1 in both outputs.
  if (lon != nullptr) *lon = -1;
  if (lat != nullptr) *lat = -1;
  if (rubber_.type == -1 || index < 0 || index >= static_cast<int32_t>(rubber_.points.size())) return kNoRubberBand;
  const POINT& p = rubber_.points[static_cast<std::size_t>(index)];
  if (lon != nullptr) *lon = p.x;
  if (lat != nullptr) *lat = p.y;
  return 0;
}

int32_t CVistrelCtrl::ReplaceRubberPoint(int32_t pos1, int32_t pos2) {
  // Without a band the count is 0, so the range test below refuses any position.
  const int32_t count = rubber_.type == -1 ? 0 : static_cast<int32_t>(rubber_.points.size());
  if (pos1 < 0 || pos1 >= count || pos2 < 0 || pos2 >= count || pos1 == pos2) return kNoRubberBand;
  std::swap(rubber_.points[static_cast<std::size_t>(pos1)], rubber_.points[static_cast<std::size_t>(pos2)]);
  redraw_ = 0;
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::DelRubberPoint(int32_t pos) {
  const int32_t count = rubber_.type == -1 ? 0 : static_cast<int32_t>(rubber_.points.size());
  if (pos < 0 || pos >= count) return kNoRubberBand;
  // Later points move down one place: once position 1 is gone, the old 2 answers to 1.
  rubber_.points.erase(rubber_.points.begin() + pos);
  redraw_ = 0;
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::SwitchRoutePoints(int32_t status, COLORREF rgb) {
  if (rubber_.type == -1 || rubber_.points.empty()) return -1;
  // The first and last points change places: A, B, C becomes C, B, A.
  std::reverse(rubber_.points.begin(), rubber_.points.end());
  if (status == 1) {
    rubber_.type = 1;
    rubber_.style |= 3;
    rubber_.colour = rgb;
  }
  return 0;
}
