// libFuzzer target: the map definition files. The first byte picks the
// file: a layer file ("Layer%02d.inf"), a scale file ("ScaleInfo.ini",
// "Scale%02d.inf") or a symbol index ("Symbol.ini", read with the
// synthetic world's symbol pictures); the rest is its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "platform/window/message_loop.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/synthetic_world.h"

namespace {

struct World {
  World() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app = std::make_unique<plat::Application>();
    if (!pntest::WriteWorldDefinitions(pnfuzz::Box().root())) std::abort();
  }
  std::unique_ptr<plat::Application> app;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  (void)world;
  if (size == 0) return 0;
  const std::string_view text = pnfuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      CLayerInfo layer;
      if (layer.LoadFile(pnfuzz::InputFile("fuzz/Layer01.inf", text)) == 1) {
        tagSDRAWINFO info;
        for (char kind : {'g', 'j', 'q'})
          for (int32_t code = 0; code < 40; ++code) layer.GetDrawInfo(kind, code % 4, code, &info);
      }
      break;
    }
    case 1: {
      CScaleTable scales;
      scales.LoadFile(pnfuzz::InputFile("fuzz/Scale01.inf", text));
      break;
    }
    default: {
      auto& box = pnfuzz::Box();
      CSymbolSet symbols;
      symbols.LoadFile(pnfuzz::InputFile("fuzz/Symbol.ini", text), box.Path("Image/symbol.bmp"),
                       box.Path("Image/symbol_mask.bmp"));
      break;
    }
  }
  return 0;
}
