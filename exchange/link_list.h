// The mobile link list (".txt"): per point one CP932 line "name,link" with
// CR LF, where the link opens the point's position (Tokyo datum,
// milliseconds of arc) in the mobile map service's pages.
#pragma once

#include <string>
#include <string_view>

#include "exchange/parsora_types.h"

namespace parsora {

// Scheme and host of the mobile map link service; the main program reads
// links back by this prefix and "/MapToLink".
inline constexpr std::string_view kMobileLinkService = "http://m.pelmaro.jp";

// The line of one point: its name before any "：：", a comma, the link.
std::string LinkListLine(const tagSREGPOINTDATA& point);

// Writes the lines of all points in array order. 0x1000003 with the routes
// flag or with the points flag and no array; 2 / 4 when the file cannot be
// created / written (through a temporary file and a rename, so a failed
// export leaves the previous file as it was).
long ExportLinkList(std::string_view path, int pointsFlag, int routesFlag, const tagSREGPOINTDATA* points, int count);

}  // namespace parsora
