// libFuzzer target: an ini file read through every query, then a value
// written into it, which must read back while every other section keeps
// its values.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ini/ini.h"
#include "tests/support/fuzz_input.h"

namespace {

// The names of a NUL-separated list.
std::vector<std::string> Names(const std::vector<char>& buffer, std::uint32_t length) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < length && buffer[i] != '\0'; i += out.back().size() + 1) out.emplace_back(&buffer[i]);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plat::ini;
  const std::string path = pnfuzz::InputFile("fuzz.ini", pnfuzz::Text(data, size));
  std::vector<char> buffer(4096);
  const std::uint32_t n = GetPrivateProfileString(nullptr, nullptr, "", buffer.data(), 4096, path.c_str());
  if (n > 4094) __builtin_trap();
  const std::vector<std::string> sections = Names(buffer, n);
  std::vector<std::string> firstValues;
  for (const std::string& section : sections) {
    std::vector<char> keys(4096);
    const std::uint32_t k = GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), 4096, path.c_str());
    const std::vector<std::string> keyNames = Names(keys, k);
    firstValues.push_back(keyNames.empty() ? std::string()
                                           : GetPrivateProfileString(section, keyNames.front(), "?", path));
    pnfuzz::Keep(GetPrivateProfileInt(section.c_str(), keyNames.empty() ? "x" : keyNames.front().c_str(), 7,
                                      path.c_str()));
    // A list that fits exactly counts up to its last item's NUL (size - 1);
    // one cut short counts size - 2.
    char small[5];
    if (GetPrivateProfileSection(section.c_str(), small, sizeof small, path.c_str()) > sizeof small - 1)
      __builtin_trap();
  }

  if (!WritePrivateProfileString("FuzzSection", "FuzzKey", "value", path.c_str())) return 0;
  if (GetPrivateProfileString("FuzzSection", "FuzzKey", "", path) != "value") __builtin_trap();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    std::vector<char> keys(4096);
    const std::uint32_t k = GetPrivateProfileString(sections[i].c_str(), nullptr, "", keys.data(), 4096, path.c_str());
    const std::vector<std::string> keyNames = Names(keys, k);
    const std::string value =
        keyNames.empty() ? std::string() : GetPrivateProfileString(sections[i], keyNames.front(), "?", path);
    // A write into one section leaves the first key of every other one as it was.
    if (strcasecmp(sections[i].c_str(), "FuzzSection") != 0 && value != firstValues[i]) __builtin_trap();
  }
  return 0;
}
