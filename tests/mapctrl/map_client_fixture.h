// The map client and cache index that the engine's tests set up against
// the local map-data service: the client asks server "maps.example" as C1/S1
// with the aid A1 over plain http and keeps its files in the cache folder; the index lives
// in the same folder with a 500 MiB limit. Both log nowhere. Each helper
// fails fatally when a step is refused, so call it under
// ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"

namespace pntest {

inline void OpenMapClient(std::unique_ptr<CNetAccess>& client, const vistrel::CMapServiceTable& table,
                          const std::string& cache) {
  client = std::make_unique<CNetAccess>(table, NetAccessHooks{[](std::string_view) {}});
  client->SetSecure(false);
  ASSERT_EQ(client->SetMapServerInfo("maps.example", "C1", "S1"), 0);
  ASSERT_EQ(client->SetAID("A1"), 0);
  ASSERT_EQ(client->SetCacheDir(cache.c_str()), 0);
}

inline void OpenCacheIndex(std::unique_ptr<CCacheUpdInfo>& index, const std::string& cache) {
  CacheIndexHooks hooks;
  hooks.log = [](std::string_view) {};
  index = std::make_unique<CCacheUpdInfo>(hooks);
  index->SetFolder(cache);
  index->SetLimit(500u * 1024 * 1024);
  ASSERT_EQ(index->Load(), 0);
}

}  // namespace pntest
