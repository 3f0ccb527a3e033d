/*
 * Finds the program key under a hive and converts stored registry values to and from the settings'
 * int and text forms; both readers change their out argument only on success, so a caller can
 * preset a default.
 */
#include "app/common/registry_io.h"

#include <cstdint>

#include "app/common/registry_key.h"
#include "platform/text/text.h"

std::optional<plat::reg::RegKey> OpenProgramKey(plat::reg::Hive hive) {
  return plat::reg::RegKey::Open(hive, kProgramRegistryKey);
}

bool ReadRegDword(const plat::reg::RegKey& key, std::string_view name, int& out) {
  std::uint32_t value = 0;
  if (!key.QueryDword(name, value)) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadRegString(const plat::reg::RegKey& key, std::string_view name, std::size_t bufferSize, std::string& out) {
  std::string bytes;
  if (!key.QueryBinary(name, bytes)) return false;
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  // A bufferSize of 260 leaves 259 bytes; the test for 0 prevents an unsigned wrap-around.
  const std::size_t room = bufferSize > 0 ? bufferSize - 1 : 0;
  bytes.resize(plat::text::SafeCutLength(bytes, room));
  out = std::move(bytes);
  return true;
}

bool WriteRegDword(plat::reg::RegKey& key, std::string_view name, int value) {
  return key.SetDword(name, static_cast<std::uint32_t>(value));
}
