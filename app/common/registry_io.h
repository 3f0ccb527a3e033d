// Reading and writing values of the program's registry key the way the
// settings do (internal to the settings classes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

// The program's key under a hive, when it exists.
std::optional<plat::reg::RegKey> OpenProgramKey(plat::reg::Hive hive);

// A 4-byte value, as a signed number. False when missing.
bool ReadRegDword(const plat::reg::RegKey& key, std::string_view name, int& out);
// A text read into a buffer of bufferSize bytes (NUL included): the stored
// bytes up to the first NUL, cut at a character boundary to bufferSize - 1
// bytes. False when missing.
bool ReadRegString(const plat::reg::RegKey& key, std::string_view name, std::size_t bufferSize, std::string& out);

bool WriteRegDword(plat::reg::RegKey& key, std::string_view name, int value);
