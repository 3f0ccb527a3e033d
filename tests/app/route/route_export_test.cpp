// The file, route name and kind of a route export, and the route record.
#include "app/route/route_export.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The extension is added only when the path does not already end in it, case counting:
// "/d/route.CSV" with ".csv" becomes "/d/route.CSV.csv", named "route.CSV". A route name that is
// not empty wins over the file's own name. ".poi" still gets its file and name, but the kind
// FILETYPE_UNKNOWN.
TEST(RouteExportTarget, FileNameAndKindFromTheChosenFile) {
  struct Case {
    const char* chosen;
    const char* routeName;
    const char* ext;
    const char* file;
    const char* name;
    EFILETYPE kind;
  } cases[] = {
      {"/d/route", "", ".csv", "/d/route.csv", "route", FILETYPE_CSV},
      {"/d/route.csv", "", ".csv", "/d/route.csv", "route", FILETYPE_CSV},
      {"/d/route.CSV", "", ".csv", "/d/route.CSV.csv", "route.CSV", FILETYPE_CSV},
      {"/d/route.csv", "Saved", ".csv", "/d/route.csv", "Saved", FILETYPE_CSV},
      {"/d/walk", "", ".poix", "/d/walk.poix", "walk", FILETYPE_POIX},
      {"/d/x.poi", "", ".poi", "/d/x.poi", "x", FILETYPE_UNKNOWN},
  };
  for (const Case& c : cases) {
    const ExportTarget t = MakeExportTarget(c.chosen, c.routeName, c.ext);
    EXPECT_EQ(t.file, c.file);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.kind, c.kind) << c.chosen;
  }
}

}  // namespace
