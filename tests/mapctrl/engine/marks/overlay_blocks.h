// Builders of the host's icon-info and point-list blocks, and the view the
// icon overlay tests draw in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/engine/frames/le_bytes.h"
#include "mapctrl/engine/marks/simple_overlays.h"

namespace overlay_test {

inline constexpr RECT kClient{0, 0, 400, 300};
// At 25,000 one pixel is 300 ms east and 250 ms north; the centre is pixel (200, 150).
inline constexpr int32_t kLon = 502'920'000, kLat = 128'448'000;
inline OverlayView View() { return OverlayView{kLon, kLat, 25000.0, kClient}; }
inline POINT Pos(int x, int y) { return {kLon + (x - 200) * 300, kLat - (y - 150) * 250}; }

struct IconRec {
  POINT at;  // window pixel of the view
  int32_t index, number;
  std::string text;
};
struct PointRec {
  int32_t id;
  POINT at;
  int32_t imageId;
  std::string name;
};

// totalDelta is added to the size field (to fake a lying head).
inline std::vector<uint8_t> IconBlock(POINT ref, const std::vector<IconRec>& recs, int totalDelta = 0) {
  std::string body;
  for (const IconRec& r : recs) {
    const POINT p = Pos(r.at.x, r.at.y);
    for (int32_t v : {p.x, p.y, r.index, r.number, static_cast<int32_t>(r.text.size())})
      AppendLE32(body, static_cast<uint32_t>(v));
    body += r.text;
  }
  std::string head;
  AppendLE32(head, static_cast<uint32_t>(12 + body.size() + totalDelta));
  const POINT rp = ref.x < 0 ? POINT{0, 0} : Pos(ref.x, ref.y);
  AppendLE32(head, static_cast<uint32_t>(rp.x));
  AppendLE32(head, static_cast<uint32_t>(rp.y));
  const std::string all = head + body;
  return std::vector<uint8_t>(all.begin(), all.end());
}

inline std::vector<uint8_t> PointBlock(const std::vector<PointRec>& recs, int totalDelta = 0) {
  std::string body;
  for (const PointRec& r : recs) {
    const POINT p = Pos(r.at.x, r.at.y);
    for (int32_t v : {r.id, p.x, p.y, r.imageId, static_cast<int32_t>(r.name.size())})
      AppendLE32(body, static_cast<uint32_t>(v));
    body += r.name;
  }
  std::string head;
  AppendLE32(head, static_cast<uint32_t>(4 + body.size() + totalDelta));
  const std::string all = head + body;
  return std::vector<uint8_t>(all.begin(), all.end());
}

}  // namespace overlay_test
