// Distances, areas, angles and rounding on map positions.
//
// Positions are longitude and latitude in milliseconds of arc (ms). Scale
// factors are metres per second of arc in the longitude (x) and latitude (y)
// directions, as LonRatio and LatRatio return them. Negative results are
// error codes (kGeo...). The functions have C linkage and are exported
// by name, because both the program and the map control carry this library
// and export it. They keep no state and may be called from any thread.
#pragma once

#include <cstdint>

#define PN_GEOMETRY_API __attribute__((visibility("default")))

// Results below zero. -1: too few points (LineDist count < 2, PolyDime
// count < 3), or DistPos2Line's foot not strictly inside the segment.
// -2: a point array is missing. -3: a negative scale, corner ratio, radius or
// (GetAngle) coordinate. -4: the two points coincide (LonRatio, LatRatio:
// equal longitudes or equal latitudes). -5: no memory. -6: corner ratio 0.5
// or more.
inline constexpr int kGeoTooFewPoints = -1;
inline constexpr int kGeoNoArray = -2;
inline constexpr int kGeoNegative = -3;
inline constexpr int kGeoSamePoint = -4;
inline constexpr int kGeoNoMemory = -5;
inline constexpr int kGeoCornerTooLarge = -6;

extern "C" {

// Length in metres of the polyline through count points, on a sphere.
PN_GEOMETRY_API double LineDist(const uint32_t* lons, const uint32_t* lats, int count);
// Great-circle distance in metres between two points.
PN_GEOMETRY_API double Points2Dist(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
// Area in square metres of the closed polygon.
PN_GEOMETRY_API double PolyDime(const uint32_t* lons, const uint32_t* lats, int count, double xScale,
                                double yScale);

// Measures of the rectangle with opposite corners (lon1, lat1), (lon2, lat2).
PN_GEOMETRY_API double SqraDist(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale,
                                double yScale);
PN_GEOMETRY_API double SqraDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale,
                                double yScale);
// The same rectangle with rounded corners of radius ratio * min(width, height).
PN_GEOMETRY_API double CornCirDist(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double ratio,
                                   double xScale, double yScale);
PN_GEOMETRY_API double CornCirDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double ratio,
                                   double xScale, double yScale);
// Circle of the given radius.
PN_GEOMETRY_API double CirDist(double radius);
PN_GEOMETRY_API double CirDime(double radius);
// Circle whose diameter is the mean of the rectangle's width and height.
PN_GEOMETRY_API double CirDegDist(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale,
                                  double yScale);
PN_GEOMETRY_API double CirDegDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale,
                                  double yScale);
// Ellipse inscribed in the rectangle.
PN_GEOMETRY_API double EllDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale,
                               double yScale);

// Metres per second of arc of longitude at the mean latitude, and of latitude.
PN_GEOMETRY_API double LonRatio(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2);
PN_GEOMETRY_API double LatRatio(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2);

// Plane distance in coordinate units.
PN_GEOMETRY_API double DistPos2Pos(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Plane distance from P to segment AB when the foot of the perpendicular lies
// strictly inside the segment, else -1.
PN_GEOMETRY_API double DistPos2Line(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by);
// Direction from the first point to the second in whole degrees (0..360,
// counter-clockwise from +x).
PN_GEOMETRY_API int GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// value rounded to digits decimal places, halves away from zero.
PN_GEOMETRY_API double ShisyaGonyu(double value, int digits);
// Splits |value| (ms) into degrees, minutes and seconds. Does nothing when an
// out-pointer is null.
PN_GEOMETRY_API void SecondSepa(int32_t value, int* degrees, int* minutes, double* seconds);

}  // extern "C"
