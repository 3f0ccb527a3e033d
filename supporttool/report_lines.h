// The line formats of the support report: padded columns, the file table
// and the registry lines. Texts are CP932; "\n" is a line break (the file
// is written with CR LF at the end). Numbers come out the same under every
// locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace debrix {

// printf into a string (numbers only; texts go through Column).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text cut to `width` bytes without splitting a double-byte character
// and padded with spaces to `width` ("%-W.Ws").
std::string Column(std::string_view text, std::size_t width);
// The text right-aligned in `width` bytes ("%Ws"; a longer text is kept).
std::string RightColumn(std::string_view text, std::size_t width);

// What a file line shows of one file.
struct FileFacts {
  std::string name;
  bool exists = false;
  std::string version;  // "要調査" when the file carries no version
  std::string time;     // "YYYY/MM/DD hh:mm:ss", or "要調査"
  std::int64_t size = 0;
};
// The facts of `name` in `folder` (a system path).
FileFacts ReadFileFacts(std::string_view folder, std::string_view name);
// The version a file carries: the numbers after ".so." in the name of the
// file a shared library's name finally points to ("libQt6Core.so.6" ->
// "6.4.2"); "要調査" for other files.
std::string FileVersionOf(std::string_view path);
// The version a printer's driver description file states: the quoted text
// of its "*FileVersion:" line, else of its "*PCFileName:" line; empty when
// it has neither or cannot be read. Only the file's first 64 KB are looked
// at, and the text keeps at most 64 printable ASCII characters.
std::string DriverFileVersion(std::string_view path);
// "YYYY/MM/DD hh:mm:ss" of a local time, the day padded with a space.
std::string FileTimeText(int year, int month, int day, int hour, int minute, int second);

// The head and rule of a file table.
std::string FileTableHead();
std::string FileLine(const FileFacts& facts);

// How a registry line shows a value.
enum class ValueKind {
  Dword,
  Text,
  Binary,
  // Passwords: only whether one is stored is written, never its bytes.
  SecretText,
  SecretBinary,
};
// The head of a registry block for "HKEY_...\SOFTWARE\QUELMA\XeltNet\PC".
std::string RegistryBlockHead(std::string_view keyName);
// One line of a value of the key (key may be null: the value is missing).
std::string RegistryLine(const plat::reg::RegKey* key, std::string_view name, ValueKind kind);
// The data part of a line, for a value already read (present: found).
std::string DwordData(std::uint32_t value);
std::string TextData(std::string_view text);
std::string BinaryData(std::string_view bytes);
std::string SecretData(bool stored);

}  // namespace debrix
