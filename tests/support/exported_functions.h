// The functions a linked program or library exports by name, read from its
// ELF dynamic symbol table (an executable cannot be loaded with dlopen to
// ask it), and the names of the geometry functions that the program and
// the map control module both export.
#pragma once

#include <array>
#include <set>
#include <string>

namespace pntest {

inline constexpr std::array<const char*, 19> kGeometryFunctions = {
    "LineDist", "Points2Dist", "PolyDime",   "SqraDist",    "SqraDime",     "CornCirDist", "CornCirDime",
    "CirDist",  "CirDime",     "CirDegDist", "CirDegDime",  "EllDime",      "LonRatio",    "LatRatio",
    "DistPos2Pos", "DistPos2Line", "GetAngle", "ShisyaGonyu", "SecondSepa"};

// Names of the functions defined and exported (global or weak, default or
// protected visibility) by the 64-bit little-endian ELF file at path; empty
// when the file cannot be read as one.
std::set<std::string> ExportedFunctions(const std::string& path);

}  // namespace pntest
