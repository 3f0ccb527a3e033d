// Drawing a full 1024 x 768 view of the synthetic world from loaded frames
// into an image, the way the drawing thread draws a view (administrative
// frames, then backgrounds, lines and areas, then labels and symbols), and
// reading one frame file image.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/offscreen_bench_main.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"
#include "tests/support/world_view.h"

namespace {

struct Definitions {
  pntest::Sandbox box;
  CLayerInfo layer;
  CSymbolSet symbols;
  Definitions() {
    if (!box.ok() || !pntest::WriteWorldDefinitions(box.root())) std::abort();
    layer.LoadFile(box.Path("Layer00.inf"));
    symbols.LoadFile(box.Path("Image/Symbol.ini"), box.Path("Image/symbol.bmp"), box.Path("Image/symbol_mask.bmp"));
  }
};

Definitions& Defs() {
  static Definitions defs;
  return defs;
}

// Arg: the map kind letter.
void BM_DrawWorldView(benchmark::State& state) {
  pntest::WorldView view;
  view.kind = static_cast<char>(state.range(0));
  view.scale = view.kind == 'h' ? 10000.0 : 25000.0;
  pntest::WorldViewFrames frames(view);
  auto dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(plat::draw::Bitmap::CreateDibSection(1024, 768));
  for (auto _ : state) {
    frames.Draw(*dc, &Defs().layer, &Defs().symbols);
    benchmark::DoNotOptimize(dc->GetPixel(512, 384));
  }
  state.counters["frames"] = frames.FrameCount();
}
BENCHMARK(BM_DrawWorldView)->Arg('h')->Arg('j')->Unit(benchmark::kMillisecond);

// Reading the frame at the world's centre from its file image.
void BM_LoadWorldFrame(benchmark::State& state) {
  const char kind = static_cast<char>(state.range(0));
  uint16_t zx = 0, zy = 0;
  CalcFrameNo(kind, pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
  const std::string image = pntest::BuildWorldFrame(kind, zx, zy);
  CMapFrame frame;
  for (auto _ : state) benchmark::DoNotOptimize(frame.LoadImage(image, zx, zy));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_LoadWorldFrame)->Arg('h')->Arg('j');

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
