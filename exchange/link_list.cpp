/*
 * Writes points as a text list of map links. Each line holds the name without its reading, a
 * comma, the link with latitude before longitude as stored in the record, and CRLF.
 */
#include "exchange/link_list.h"

#include <cstdio>

#include "exchange/import_helpers.h"
#include "exchange/output_file.h"

namespace parsora {

std::string LinkListLine(const tagSREGPOINTDATA& point) {
  char query[96];
  std::snprintf(query, sizeof query, "/MapToLink/p1?sid=00830&an=%d&ae=%d", static_cast<int>(point.lat),
                static_cast<int>(point.lon));
  std::string line(NamePart(FieldText(point.name)));
  line += ',';
  line += kMobileLinkService;
  line += query;
  line += "\r\n";
  return line;
}

long ExportLinkList(std::string_view path, int pointsFlag, int routesFlag, const tagSREGPOINTDATA* points, int count) {
  // Null points are accepted when pointsFlag is 0; the text then stays empty.
  if (routesFlag != 0 || (pointsFlag != 0 && points == nullptr)) return kErrCannotExport;
  std::string text;
  for (int i = 0; points != nullptr && i < count; ++i) text += LinkListLine(points[i]);
  return WriteOutputFile(path, text);
}

}  // namespace parsora
