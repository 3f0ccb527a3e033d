/*
 * Splits the system clock into local calendar fields unless a source is set.
 */
#include "platform/sync/local_time.h"

#include <atomic>
#include <ctime>

namespace plat {

namespace {

std::atomic<LocalTime (*)()> g_source{nullptr};

}  // namespace

LocalTime GetLocalTime() {
  // Loaded once, so a concurrent reset cannot null it before the call.
  if (LocalTime (*source)() = g_source.load()) return source();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A tm_year of 124 and tm_mon of 0 give 2024 and month 1.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void SetLocalTimeSource(LocalTime (*source)()) { g_source.store(source); }

}  // namespace plat
