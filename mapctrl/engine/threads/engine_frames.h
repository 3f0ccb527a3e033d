// Helpers the engine's drawing, loading and synchronous paths share: the
// cached file paths of a frame, its window rectangle in a view, and the
// window rectangle of one of its sub-blocks. Pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "mapctrl/engine/threads/frame_request.h"
#include "platform/draw/geometry_types.h"

// "<cache>MapData_P2\<relative path>" and "<cache>MapData_P2\Admin\<relative path>".
std::string CachedFramePath(const std::string& cacheFolder, const tagSFRAMEREQ& entry);
std::string CachedAdminPath(const std::string& cacheFolder, const tagSFRAMEREQ& entry);

// The frame's rectangle in window pixels of the view (centre, client, scale).
RECT FrameWindowRect(const tagSFRAMEREQ& entry, int32_t lon, int32_t lat, const RECT& client, double scale);

// The geographic rectangle of a view: its top-left and bottom-right corners.
RECT ViewGeoRect(int32_t lon, int32_t lat, const RECT& client, double scale);

// Sub-block n (1..16) of a frame's window rectangle cut into 4 x 4 integer
// quarters: column (n - 1) mod 4 from the left, row (n - 1) div 4 from the
// bottom.
RECT SubBlockWindowRect(const RECT& frame, int n);

// The kind two steps coarser ('g' gives 'i', 'o' gives 'q'); 0 for 'p', 'q'
// and unknown kinds.
char UnderlayKind(char kind);
