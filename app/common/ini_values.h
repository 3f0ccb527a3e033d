// Reading ini values and decimal numbers the way the settings classes do
// (internal to them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The value of section/key read into a buffer of bufferSize bytes (NUL
// included), so at most bufferSize - 1 bytes; defaultValue when absent.
std::string ReadIniText(const char* section, const char* key, std::string_view path, std::uint32_t bufferSize = 261,
                        const char* defaultValue = "");

// The number at section/key; defaultValue when absent.
int ReadIniInt(const char* section, const char* key, std::string_view path, int defaultValue);

// The C library's decimal conversion: leading blanks, an optional sign and
// the digits up to the first other character; no digits give 0. Values
// beyond the int range saturate instead of overflowing.
int ParseDecimal(std::string_view text);
