// Writes seeds for route_file_fuzz (route files of the fixture writer with
// crossing, toll and picture records) and proute_file_fuzz (pedestrian
// route files with runs of classes and a longer header).
//
// Usage: route_file_fuzz_seeds <target> <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/route_file_writer.h"
#include "tests/support/fuzz_seeds.h"

// Builds one car route whose links carry a crossing and a toll record, and writes it as the only
// seed unless the target is the pedestrian one. For that target the list is replaced by two
// pedestrian files with the same links.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: route_file_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  pntest::CrossingFixture c;
  c.name = "X";
  c.directions = {{1, "DIR"}};
  c.turns = {{1, 90}};
  c.landmarks = {{1, 2}};
  c.roads[0] = {{3, 2, {{0, 0}}, true}};
  c.roads[2] = {{3, 1, {{5, 5}}, false}};
  c.junctionPictures = {pntest::FixturePng(1)};
  c.pictures[0] = {pntest::FixturePng(2)};
  pntest::TollFixture t;
  t.pointName = "P";
  t.tolls = {5, 0xFFFF};
  t.serviceArea = true;
  t.serviceText = "SA";
  t.serviceCodes = {1};
  pntest::RouteFixture f;
  pntest::RouteFixtureLink link;
  link.points = {{502920000, 128448000}, {502920100, 128448100}};
  link.extra6 = link.extra4 = true;
  link.guides = {{1, pntest::CrossingRecord(c)}, {2, pntest::TollRecord(t)}};
  // The same link twice gives the reader guide records on more than one link.
  f.links = {link, link};
  std::vector<std::string> seeds = {pntest::WriteRouteFile(f)};
  if (std::string(argv[1]) == "proute_file_fuzz") {
    pntest::PRouteFixture walk;
    // The links join end to start and lead back to the first point. The second and third both have
    // 6 as top digit, which makes a run of one class.
    walk.links = {{{POINT{502920000, 128448000}, POINT{502920100, 128448000}, POINT{502920100, 128448050}}, 0x3050, 40},
                  {{POINT{502920100, 128448050}, POINT{502920060, 128448050}}, 0x6040, 12},
                  {{POINT{502920060, 128448050}, POINT{502920060, 128448000}}, 0x6000, 5},
                  {{POINT{502920060, 128448000}, POINT{502920000, 128448000}}, 0x2390, 6}};
    seeds = {pntest::WritePRouteFile(walk)};
    // The second seed moves the links behind a longer header.
    walk.headerLength = 32;
    walk.metres = 60000;
    seeds.push_back(pntest::WritePRouteFile(walk));
  }
  return pnfuzz::WriteSeeds(argv[2], seeds);
}
