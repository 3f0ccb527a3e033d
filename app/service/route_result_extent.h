// How many bytes a route result file's own structure covers: the header,
// the links it counts and, for a car route, the guide records its links
// announce. A file shorter than that was cut short (a connection closed
// early, with no length to tell), however short the route itself may be.
// Pure functions of their input; thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The extent of a car route file ("RouteResult.dat"); nullopt when the
// bytes end before a part that tells where the structure ends (the
// header, a link's fixed part or its guide entries).
std::optional<std::uint64_t> CarRouteResultExtent(std::string_view bytes);
// The same for a pedestrian route file ("PRouteResult.dat").
std::optional<std::uint64_t> PedestrianRouteResultExtent(std::string_view bytes);

// Whether bytes hold the whole route their structure describes.
bool IsWholeRouteResult(std::string_view bytes, bool car);
