// libFuzzer target: the map control's traffic data file reader. A file
// either loads whole, with every point inside its polylines' bounds, or is
// refused with nothing kept.
#include <cstddef>
#include <cstdint>

#include "mapctrl/overlays/traffic/vics_data_file.h"
#include "mapctrl/overlays/traffic/vics_manager.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CVicsManager manager;
  CVicsDataFile file(manager);
  const int status = file.Parse(pnfuzz::Text(data, size));
  if (status != 0 && (!file.Links().empty() || !file.Items().empty())) __builtin_trap();
  for (const VicsLink& link : file.Links())
    for (const VicsPolyline& p : link.polylines)
      for (const POINT& pt : p.points)
        if (pt.x < p.bounds.left || pt.x > p.bounds.right || pt.y > p.bounds.top || pt.y < p.bounds.bottom)
          __builtin_trap();
  return 0;
}
