// The rules of the imported route list.
#include "app/favorites/imports/import_route_rules.h"

#include <cstdio>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {
constexpr int kRecordPoints = 12;
constexpr std::size_t kMaxSavedName = 200;
}  // namespace

bool MakeRouteCond(const tagSREGROUTEDATA* route, tagSROUTECOND* cond) {
  if (route == nullptr || cond == nullptr) return false;
  const int count = route->pointCount;
  // Checked before anything is written, so a refused route leaves the conditions unchanged. The
  // bound on count guards the reads from points, the one on count - 2 the writes to via. Two
  // points mean no via point.
  if (count < 2 || count > kRecordPoints || count - 2 > kRouteMaxVia) return false;
  cond->stx = route->points[0].lon;
  cond->sty = route->points[0].lat;
  cond->viaCount = count - 2;
  for (int i = 1; i <= count - 2; ++i) cond->via[i - 1] = {route->points[i].lon, route->points[i].lat};
  cond->edx = route->points[count - 1].lon;
  cond->edy = route->points[count - 1].lat;
  // Both flags are inverted: 0 in the record becomes 1 in the conditions, any other value 0.
  cond->chg = route->conditionA == 0 ? 1 : 0;
  cond->str = route->conditionB == 0 ? 1 : 0;
  return true;
}

std::string RouteSaveStateText(int state) {
  if (state == 0) return "可"_sj;
  if (state == -1) return "済"_sj;
  return "不可"_sj;
}

std::string RouteListStatusText(int favourites, int routes, int positions) {
  std::string text;
  char buf[32];
  // Adds one count with its label, or nothing for a count of 0 or less. Counts 3, 0 and 2 give
  // "お気に入り 3 件  自己位置 2 件".
  auto part = [&](int n, std::string_view label, std::string_view tail) {
    if (n <= 0) return;
    std::snprintf(buf, sizeof buf, " %d ", n);
    text.append(label).append(buf).append("件"_sjv).append(tail);
  };
  part(favourites, "お気に入り"_sjv, "  ");
  part(routes, "ﾙｰﾄ"_sjv, "  ");
  part(positions, "自己位置"_sjv, "");
  return text;
}

std::string SavedRouteName(std::string_view name, const std::function<bool(const std::string&)>& isUsed) {
  std::string candidate(name);
  // Numbers are always added to the original name, not to the last candidate: with "A" and "A(0)"
  // in use the result is "A(1)". Without an isUsed function the name is returned as it is.
  for (int n = 0; n < 100000 && isUsed && isUsed(candidate); ++n) candidate = std::string(name) + "(" + std::to_string(n) + ")";
  return candidate.size() > kMaxSavedName ? std::string(name) : candidate;
}
