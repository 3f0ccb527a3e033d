// Guide pictures of the test routes, as the route service embeds them in
// its crossings: real PNG files (24-bit colour) that the map control's PNG
// reader draws. Shapes only, no text, so that any thread can make them.
//
// Every function may be called from any thread.
#pragma once

#include <string>

namespace pntest {

// The way a route leaves a crossing, as the pictures show it.
enum class PictureTurn { Straight, Right, Left };

// A crossing seen from the driver's seat: the road ahead under a sky, the
// crossing road, and the route's blue arrow turning as given (240 x 180).
std::string CrossingPicturePng(PictureTurn turn);
// A direction board: a blue sign with white arrows ahead, left and right,
// the route's way marked yellow (240 x 120).
std::string DirectionBoardPng(PictureTurn turn);

}  // namespace pntest
