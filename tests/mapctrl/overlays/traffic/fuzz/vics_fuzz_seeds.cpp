// Writes seeds for the traffic fuzz targets: for vics_file_fuzz the world's
// traffic file and variants (no sections, every kind of item); for
// vics_defs_fuzz the world's two definition files joined as the target
// splits them.
//
// Usage: vics_fuzz_seeds <target> <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/service/traffic_service.h"
#include "tests/support/synthetic_world.h"
#include "tests/support/fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vics_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  std::vector<std::string> seeds;
  if (std::string(argv[1]) == "vics_defs_fuzz") {
    // The first byte cuts the rest at rest.size() * byte / 255: white space
    // after the drawing definition's root makes the cut fall just behind it.
    std::string draw = pntest::WorldTrafficDrawDefinition();
    const std::string event = pntest::WorldTrafficEventDefinition();
    const std::size_t selector = 255 * draw.size() / (draw.size() + event.size()) + 1;
    while ((draw.size() + event.size()) * selector / 255 > draw.size()) draw += ' ';
    seeds.push_back(std::string(1, static_cast<char>(selector)) + draw + event);
  } else {
    testservice::TrafficData world = testservice::WorldTraffic();
    seeds.push_back(testservice::TrafficFileBytes(world));
    testservice::TrafficData none;
    none.noLinks = none.noItems = true;
    seeds.push_back(testservice::TrafficFileBytes(none));
    world.exponent = 0;
    world.linkHeadWords = 3;
    world.itemHeadWords = 5;
    world.items[0].hasPeriod = false;
    seeds.push_back(testservice::TrafficFileBytes(world));
  }
  return pnfuzz::WriteSeeds(argv[2], seeds);
}
