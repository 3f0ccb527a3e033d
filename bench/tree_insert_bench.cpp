// Opening a folder in a tree that already shows many rows: a tree with one
// open folder of 4,000 rows gets 1,000, 2,000 or 4,000 more rows, inserted
// one by one as the folder browser fills a folder, either under a folder
// that is still shut (filled while it opens) or under an open one. The
// counter "us_per_insert" is the time of the inserts alone divided by their
// number: it stays flat with n when an insert costs the same whatever the
// tree shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/offscreen_bench_main.h"
#include "platform/controls/control.h"
#include "platform/controls/tree_view.h"

namespace {

constexpr int kShown = 4000;

// A parent window for the tree: answers whether items have children.
class Parent : public plat::ctl::Control {};

void Fill(benchmark::State& state, bool open) {
  const int n = static_cast<int>(state.range(0));
  Parent parent;
  parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 600}, 0, 0);
  plat::ctl::TreeView tree;
  tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 380, 580}, parent.Handle(), 1);
  const HTREEITEM big = tree.InsertItem("big");
  for (int i = 0; i < kShown; ++i) tree.InsertItem("folder " + std::to_string(i), big);
  tree.Expand(big, TVE_EXPAND);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const HTREEITEM target = tree.InsertItem("target");
    if (open) tree.Expand(target, TVE_EXPAND);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) tree.InsertItem("sub-folder " + std::to_string(i), target);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!open) tree.Expand(target, TVE_EXPAND);
    state.PauseTiming();
    tree.DeleteItem(target);
    state.ResumeTiming();
  }
  state.counters["us_per_insert"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * n);
}

void BM_InsertUnderShutFolder(benchmark::State& state) { Fill(state, false); }
void BM_InsertUnderOpenFolder(benchmark::State& state) { Fill(state, true); }
BENCHMARK(BM_InsertUnderShutFolder)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InsertUnderOpenFolder)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
