// The street network of the synthetic world (its streets, main roads and
// expressway, split where they cross) and shortest paths over it, so that
// the local test service answers route searches with routes that follow
// the streets drawn on the map.
//
// Every function may be called from any thread.
#pragma once

#include <vector>

#include "platform/draw/geometry_types.h"

namespace pntest {

// The nodes of the path (ms of arc, multiples of 10) from the street node
// nearest to `from` to the one nearest to `to`, by the shortest distance
// along the streets. One node when both snap to the same node.
std::vector<POINT> StreetPath(POINT from, POINT to);
// The street node nearest to a position.
POINT NearestStreetNode(POINT p);
// The nodes joined to a street node by one street piece; none for a
// position that is not a node.
std::vector<POINT> StreetNeighbours(POINT node);

}  // namespace pntest
