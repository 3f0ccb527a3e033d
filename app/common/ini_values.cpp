/*
 * Thin readers over the platform ini calls, plus a decimal parser that keeps no state.
 */
#include "app/common/ini_values.h"

#include <climits>
#include <vector>

#include "platform/ini/ini.h"

std::string ReadIniText(const char* section, const char* key, std::string_view path, std::uint32_t bufferSize,
                        const char* defaultValue) {
  // One byte at least, so data() points at real storage even for bufferSize 0; the call is still
  // told the true size.
  std::vector<char> buffer(bufferSize == 0 ? 1 : bufferSize);
  const std::string file(path);
  const std::uint32_t n =
      plat::ini::GetPrivateProfileString(section, key, defaultValue, buffer.data(), bufferSize, file.c_str());
  return std::string(buffer.data(), n);
}

int ReadIniInt(const char* section, const char* key, std::string_view path, int defaultValue) {
  return plat::ini::GetPrivateProfileInt(section, key, defaultValue, std::string(path).c_str());
}

int ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps long digit runs from overflowing long long. INT_MAX + 1 is
    // kept until the sign is applied: "-2147483648" stays exact, "2147483648" becomes 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}
