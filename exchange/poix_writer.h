// Writing POIX files: one file per point or per route, built as text.
#pragma once

#include <string>
#include <string_view>

#include "exchange/parsora_types.h"

class CParsoraEngine;

namespace parsora {

// Writes one POIX document for one point (pointFlag set) or one route
// (routeFlag set) to `path`. 0x1000003 when the flags are both set or both
// clear or the record is missing; 2 / 4 when the file cannot be created /
// written.
long WritePoixFile(std::string_view path, int pointFlag, int routeFlag, const tagSREGPOINTDATA* point,
                   const tagSREGROUTEDATA* route);

// The FILETYPE_POIX export of the engine's points (pointsFlag 1) or routes
// (routesFlag 1). One record is written to `path`. With more, each file is
// named after its record and lands in the folder of `path`: points by the
// name before "：：" ("新規タイトル<n>" when empty), routes by their name
// ("新規タイトル" when empty) and a number in parentheses while a file of
// that name exists. Two points whose names give the same file name get
// distinct files too. 0 only when every file was written; the untitled
// counter is then set back to 1.
long ExportPoix(CParsoraEngine& engine, std::string_view path, int pointsFlag, int routesFlag);

// A name made fit for a file name: ". / : < > | * ? \" \\" become their
// full-width forms (a byte inside a double-byte character never matches).
std::string CleanFileName(std::string_view name);

}  // namespace parsora
