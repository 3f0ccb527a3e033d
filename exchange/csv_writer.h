// The writer of the CSV exchange format: points or routes, never both.
#pragma once

#include <string_view>

#include "exchange/parsora_types.h"

namespace parsora {

// Writes the points (pointsFlag set) or the routes (routesFlag set) to
// `path`. Points whose genre and sub-genre hold the default texts get them
// emptied in the array itself, as the file leaves them empty. Each point
// and each route is one line: line breaks in its texts are not written.
// Text fields that hold a comma or a quote, or begin or end with a blank,
// are quoted (quotes doubled), and the comment always is, so the file
// reads back to the same texts (a name's reading, which the format has no
// column for, is left out). 0x1000003 for flags both set or both clear or
// an empty array; 2 when the file cannot be created; 4 when writing fails.
long WriteCsvFile(std::string_view path, int pointsFlag, int routesFlag, tagSREGPOINTDATA* points, int pointCount,
                  const tagSREGROUTEDATA* routes, int routeCount);

}  // namespace parsora
