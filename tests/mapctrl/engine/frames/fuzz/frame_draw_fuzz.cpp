// libFuzzer target: loads a map-frame file image and draws it into a
// bitmap with the synthetic world's layer definition and symbols, at a
// kind, level, filter and client rectangle chosen by the first two bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/synthetic_world.h"

namespace {

constexpr int kSide = 256;

struct World {
  World() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app = std::make_unique<plat::Application>();
    auto& box = pnfuzz::Box();
    if (!pntest::WriteWorldDefinitions(box.root()) || layer.LoadFile(box.Path("Layer00.inf")) != 1) std::abort();
    symbols.LoadFile(box.Path("Image/Symbol.ini"), box.Path("Image/symbol.bmp"), box.Path("Image/symbol_mask.bmp"));
    dc = plat::draw::DC::CreateMemory();
    dc->SelectBitmap(bitmap);
  }
  std::unique_ptr<plat::Application> app;
  CLayerInfo layer;
  CSymbolSet symbols;
  std::unique_ptr<plat::draw::DC> dc;
  plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(kSide, kSide);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  if (size < 2) return 0;
  const char kind = static_cast<char>('g' + data[0] % 11);
  const int level = 1 + (data[0] >> 4) % 3;
  const int filter = data[1];
  const int inset = (data[1] & 0x0F) * 8;  // a client area inside or around the frame
  CMapFrame frame;
  if (frame.LoadImage(pnfuzz::Text(data + 2, size - 2), 100, 200) != 0) return 0;
  frame.SetLayerInfo(&world->layer);
  frame.SetSymbolSet(&world->symbols);
  const RECT frameRect{0, 0, kSide, kSide};
  const RECT clientRect{inset - 32, inset - 32, kSide - inset, kSide - inset};
  frame.Draw(*world->dc, kind, level, frameRect, clientRect, 25000, 0, filter, 1.0);
  return 0;
}
