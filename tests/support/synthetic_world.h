// A deterministic synthetic map world of about 3 x 3 km around a Tokyo
// position (139 deg 42' E, 35 deg 40' 48" N), at every map kind: streets,
// main roads, an expressway and a railway, a river, a park with a pond,
// buildings, a hatched school ground and a darkening district, Japanese
// labels, symbols, numbered route shields, a station with its name, and
// three administrative wards. Detail thins out towards the coarse kinds.
// Sub-blocks carry the land background, except at kinds g and h, where the
// administrative areas show through.
//
// Frames are cut from the same geometry for every request, so the local
// test service can answer map block requests sub-block by sub-block and a
// test can build the same frame file in one piece. The matching layer
// definition and symbol pictures are written by WriteWorldDefinitions.
//
// Every function may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/geometry_types.h"

namespace pntest {

inline constexpr int32_t kWorldCentreLon = 502'920'000;  // 139 deg 42' E in ms
inline constexpr int32_t kWorldCentreLat = 128'448'000;  // 35 deg 40' 48" N in ms

struct WorldOptions {
  uint16_t version = 1;       // version of every sub-block the world has
  uint16_t adminVersion = 1;  // version of every administrative block
};

// The world's geographic rectangle (west, north, east, south in ms).
RECT WorldRect();
// The position (ms) of a point given in metres east and north of the centre.
POINT WorldPosition(double eastMetres, double northMetres);
// The frames of a kind that carry world data: zx in [x1, x2], zy in [y1, y2].
// False for an unknown kind.
bool WorldFrameRange(char kind, uint16_t& x1, uint16_t& y1, uint16_t& x2, uint16_t& y2);

// The whole map-frame file of a frame (every sub-block the world has, in
// grid order); empty when the frame lies outside the world.
std::string BuildWorldFrame(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options = {});
// The frame file a map block answer carries for the sub-blocks of mask (bit
// 0x8000 >> (n - 1) for sub-block n): the world's blocks among them, or a
// 16-byte header without table when it has none of them.
std::string BuildWorldBlocks(char kind, uint16_t zx, uint16_t zy, uint16_t mask, const WorldOptions& options = {});
// The administrative frame file of a frame; empty outside the world.
std::string BuildWorldAdminFrame(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options = {});
// Whole answers (status 0, size value, image) of a map block request and of
// an administrative block request (a 16-byte header when there is none).
std::string BuildWorldBlockAnswer(char kind, uint16_t zx, uint16_t zy, uint16_t mask,
                                  const WorldOptions& options = {});
std::string BuildWorldAdminAnswer(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options = {});
// A rectangle-list record of the frame: zx, zy, the versions of sub-blocks
// 1..16 (0 where the world has none) and the administrative version.
std::array<uint16_t, 19> WorldFrameVersions(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options = {});

// Colours of the world's layer definition, for tests that look at pixels.
inline constexpr COLORREF kWorldBackColor = RGB(200, 200, 200);
inline constexpr COLORREF kWorldLandColor = RGB(250, 245, 235);
inline constexpr COLORREF kWorldParkColor = RGB(180, 230, 170);
inline constexpr COLORREF kWorldWaterColor = RGB(150, 200, 255);
inline constexpr COLORREF kWorldExpresswayColor = RGB(0, 160, 80);
inline constexpr COLORREF kWorldAdminColors[3] = {RGB(255, 200, 200), RGB(200, 255, 200), RGB(200, 200, 255)};

// The second colour set of the world ("Layer01.inf"): the same drawing with
// a dark ground, land and administrative areas.
inline constexpr COLORREF kWorldNightBackColor = RGB(40, 44, 60);
inline constexpr COLORREF kWorldNightLandColor = RGB(70, 74, 92);
inline constexpr COLORREF kWorldNightAdminColors[3] = {RGB(110, 70, 80), RGB(70, 110, 80), RGB(70, 70, 120)};

// The layer definition that draws the world (CP932 text of a layer file),
// in its standard colours or with the night ground and land.
std::string WorldLayerFile(bool night = false);
// Writes "Layer00.inf" and "Layer01.inf" (the two colour sets),
// "Image\Symbol.ini", "Image\symbol.bmp" and
// "Image\symbol_mask.bmp" under folder (which must exist), and the icon
// sets of the Image folder (mapctrl/tools/icon_set_pictures.h). False on
// failure.
// With them the traffic definitions "QVicsDraw.xml" and "QVicsEvent.xml":
// every link code shown from 'g' to 'l', arrows to 'j', congestion levels
// 1-3 green, orange and red (level 3 blinking yellow), level 0 hidden, and
// the restriction in purple with a shadow; the event 1/2 "事故" and the
// restriction 3/4 "通行止め" both with traffic symbol 5.
bool WriteWorldDefinitions(std::string_view folder);
std::string WorldTrafficDrawDefinition();
std::string WorldTrafficEventDefinition();

}  // namespace pntest
