// libFuzzer target: the traffic definition files. The input, split in two,
// is read as "QVicsDraw.xml" and as "QVicsEvent.xml"; a failed load leaves
// the defaults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mapctrl/overlays/traffic/vics_defs.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pnfuzz::Parts parts = pnfuzz::Split(data, size);
  const std::string draw = pnfuzz::Box().Path("QVicsDraw.xml"), event = pnfuzz::Box().Path("QVicsEvent.xml");
  if (!plat::fs::WriteFileAtomic(draw, parts.first) || !plat::fs::WriteFileAtomic(event, parts.second)) std::abort();
  CVicsDrawDef d;
  if (d.Load(draw.c_str()) != 0 && (d.ArrowSize() != 0 || d.GetDrawSlot(0) != 3 || d.FindLineStyle(3) != nullptr))
    __builtin_trap();
  CVicsEventDef e;
  if (e.Load(event.c_str()) != 0 && e.FindEvent(1, 2, nullptr)) __builtin_trap();
  return 0;
}
