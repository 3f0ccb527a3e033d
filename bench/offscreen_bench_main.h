// The main of the benchmarks that draw: runs them under an offscreen
// application (fonts and windows need one) and calls `release`, which frees
// the benchmarks' shared fixture, while the application still exists.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <functional>

#include "platform/window/message_loop.h"

inline int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& release = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application app;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (release) release();
  benchmark::Shutdown();
  return 0;
}
