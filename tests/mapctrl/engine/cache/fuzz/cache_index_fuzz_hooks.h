// The cache index's hooks for its fuzz target and seed generator: a fixed
// clock, a 4 KiB cluster and no log, so that a seed reads as it was written.
#pragma once

#include <string>
#include <string_view>

#include "mapctrl/engine/cache/cache_index.h"

inline CacheIndexHooks FuzzCacheIndexHooks() {
  CacheIndexHooks hooks;
  hooks.now = [] { return 1700000000u; };
  hooks.clusterSize = [](const std::string&) { return 4096u; };
  hooks.log = [](std::string_view) {};
  return hooks;
}
