/*
 * Reads the logging switch from the current user's registry on every call, before the log file is
 * touched, so a changed switch takes effect with the next line.
 */
#include "mapctrl/engine/threads/runtime_log.h"

#include <cstdint>
#include <optional>

#include "app/common/registry_key.h"
#include "app/common/runtime_log.h"
#include "platform/registry/registry.h"

bool WriteRuntimeLog(const char* line) {
  if (line == nullptr) return false;
  std::optional<plat::reg::RegKey> key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  std::uint32_t logout = 0;
  if (!key || !key->QueryDword("RuntimeLogout", logout) || logout == 0) return false;
  return AppendLogFile(kRuntimeLogFileName, line);
}
