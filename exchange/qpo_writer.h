// Writing point packages (".qpo"): per point a page "%08X\index.html" and
// its icon "%08X\icon.ico", then "order.ini", in one container.
//
// Point texts are HTML-escaped wherever they enter a page (the template's
// body and the comment blocks alike, which the reader unescapes), and line
// breaks are removed from the block lines, so no point text can end a
// comment block, add a key or change the page around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/parsora_types.h"

namespace parsora {

// 0x1000003 with the routes flag, without the points flag or without an
// array; 2 / 4 when the file cannot be created / written. The file is
// written through a temporary file and a rename.
long WriteQpoFile(std::string_view path, int pointsFlag, int routesFlag, const tagSREGPOINTDATA* points, int count,
                  std::string_view iconFolder, std::string_view templateFile);

// The page of point `number`; the template (when given) supplies the body.
std::string BuildQpoPage(const tagSREGPOINTDATA& point, int number, const std::string* templateText);
// The template's body with the point's values: lines from the first
// "<body" to the end of the first "</body>", each ended by CR LF; a table
// row ("<tr>" ... "</tr>") whose keys all stayed empty is dropped. nullopt
// when the template has no such stretch.
std::optional<std::string> FillTemplateBody(std::string_view templateText, const tagSREGPOINTDATA& point);
// "[LIST]" and "k=%08X" with the number k - 1 for k from 1 to count.
std::string BuildOrderIni(int count);

// The current local time as a file time (100 ns steps since 1601).
std::uint64_t LocalFileTimeNow();

}  // namespace parsora
