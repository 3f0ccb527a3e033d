// The in-memory hive and its text file format (internal to the registry).
//
// The file reads like a registry export:
//
//   PelmaroNavi Registry 1
//
//   [Software\QUELMA\XeltNet\PC]
//   @="default value"
//   "InstallPath"="C:\\Program Files\\PelmaroNavi"
//   "SearchArea"=dword:0000000a
//   "Password"=hex:01,02,ff
//
// Lines are "[key path]" sections and value lines. In a quoted text "\\" is
// a backslash, "\"" a quote and "\xHH" any byte; a double-byte CP932
// character is kept as it is, even when its second byte is 0x5C. Blank
// lines and lines starting with ";" are skipped. A file may leave out the
// header; a header of another version, an empty file, a line that cannot
// be read and a value line before the first section make the file damaged:
// Parse reads what it can and says that it did not read the whole file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace plat::reg::detail {

struct NamedValue {
  std::string name;
  RegValue value;
};

struct KeyData {
  std::vector<NamedValue> values;  // in creation order
  const NamedValue* Find(std::string_view name) const;
  NamedValue* Find(std::string_view name);
};

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Every key of a hive, by its full path. The parents of a key are always
// present as keys of their own.
using HiveData = std::map<std::string, KeyData, NoCaseLess>;

// The names of a key path ("A\\B\\\\C\\" gives A, B, C).
std::vector<std::string> SplitPath(std::string_view path);
// True when a key name has no byte the file format cannot hold.
bool IsValidKeyName(std::string_view name);

// Adds a key and its missing parents; existing names keep their spelling.
// Returns the stored path of the key.
std::string AddKey(HiveData& hive, const std::vector<std::string>& names, bool* added);

// The hive in text; *whole (when given) is false for a damaged file.
HiveData Parse(std::string_view text, bool* whole = nullptr);
std::string Serialize(const HiveData& hive);

}  // namespace plat::reg::detail
