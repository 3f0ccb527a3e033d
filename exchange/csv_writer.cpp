#include "exchange/csv_writer.h"

#include <cstdio>
#include <string>

#include "exchange/csv_records.h"
#include "exchange/import_helpers.h"
#include "exchange/output_file.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

void AppendSeconds(std::string& out, std::int32_t milliseconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", milliseconds / 1000.0);
  out += buf;
}

// A field's text without line breaks: one record is one line. The comment's
// CR LF pairs go, and so do stray CRs and LFs of any field (neither byte
// can be the trail byte of a CP932 character).
std::string WithoutLineBreaks(std::string_view text) {
  std::string out(text);
  std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
  return out;
}

// Quoted when it holds a comma or a quote (quotes doubled), so the reader
// gives the text back.
std::string WrittenField(std::string_view text, bool always = false) {
  return CsvField(WithoutLineBreaks(text), always);
}

void AppendPoint(std::string& out, tagSREGPOINTDATA& p) {
  if (FieldText(p.genre) == "ジャンルなし"_sjv) p.genre[0] = '\0';
  if (FieldText(p.subGenre) == "サブジャンルなし"_sjv) p.subGenre[0] = '\0';
  AppendSeconds(out, p.lon);
  out += ',';
  AppendSeconds(out, p.lat);
  const std::string_view texts[] = {FieldText(p.genre), FieldText(p.subGenre), NamePart(FieldText(p.name))};
  for (std::string_view t : texts) out += ',' + WrittenField(t);
  out += ',' + WrittenField(FieldText(p.comment), true);
  const std::string_view rest[] = {FieldText(p.postalCode), FieldText(p.phone),    FieldText(p.address),
                                   FieldText(p.url),        FieldText(p.businessHours), FieldText(p.holidays),
                                   FieldText(p.parking),    FieldText(p.access),   FieldText(p.budget),
                                   FieldText(p.seats),      FieldText(p.customers)};
  for (std::string_view t : rest) out += ',' + WrittenField(t);
  out += "\r\n";
}

void AppendRoute(std::string& out, const tagSREGROUTEDATA& r) {
  int n = r.pointCount < 0 ? 0 : r.pointCount > 12 ? 12 : r.pointCount;
  out += WrittenField(FieldText(r.name));
  out += ',' + std::to_string(n) + ',';
  for (int k = 0; k < n; ++k) {
    AppendSeconds(out, r.points[k].lon);
    out += ',';
    AppendSeconds(out, r.points[k].lat);
    out += ',';
  }
  for (int k = n; k < 12; ++k) out += ",,";
  out += std::to_string(r.conditionA) + ',' + std::to_string(r.conditionB) + "\r\n";
}

}  // namespace

long WriteCsvFile(std::string_view path, int pointsFlag, int routesFlag, tagSREGPOINTDATA* points, int pointCount,
                  const tagSREGROUTEDATA* routes, int routeCount) {
  const bool wantPoints = pointsFlag != 0, wantRoutes = routesFlag != 0;
  if (wantPoints == wantRoutes) return kErrCannotExport;
  if ((wantPoints && (points == nullptr || pointCount <= 0)) || (wantRoutes && (routes == nullptr || routeCount <= 0)))
    return kErrCannotExport;
  std::string out = "PelmaroNaviImportCSV,1.000,";
  out += wantPoints ? "0" : "1";
  out += ",0,0,0\r\n";
  if (wantPoints)
    for (int i = 0; i < pointCount; ++i) AppendPoint(out, points[i]);
  else
    for (int i = 0; i < routeCount; ++i) AppendRoute(out, routes[i]);
  return WriteOutputFile(path, out);
}

}  // namespace parsora
