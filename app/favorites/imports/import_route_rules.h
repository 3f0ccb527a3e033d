// The rules of the imported route list: an imported route turned into
// route search conditions, the texts of a route's save state and of the
// store's counts, and the name a route is saved under.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/service/route_request_cond.h"
#include "exchange/parsora_types.h"

// Fills start, via points, goal and the two priority flags of the
// conditions from the route (the other fields stay). False, and nothing
// changed, for a null argument or a route without a start and a goal or
// with more points than the record holds.
bool MakeRouteCond(const tagSREGROUTEDATA* route, tagSROUTECOND* cond);

// "可" (0, may be saved), "済" (-1, saved), "不可" (any other state).
std::string RouteSaveStateText(int state);

// "お気に入り %d 件  ", "ﾙｰﾄ %d 件  ", "自己位置 %d 件", each only for a count above 0.
std::string RouteListStatusText(int favourites, int routes, int positions);

// The name a route is saved under: its own, or while a saved route has
// that name "name(0)", "name(1)", ...; its own name again when the
// numbered one would pass 200 bytes.
std::string SavedRouteName(std::string_view name, const std::function<bool(const std::string&)>& isUsed);
