// Private-profile (ini) files with the semantics of the Windows functions.
//
// A file is "[section]" lines followed by "key=value" lines. Section and key
// names compare case-insensitively; blanks around names and values are
// dropped, and a value in one pair of matching quotes ('...' or "...")
// loses them. Lines starting with ";" are comments. When a key appears
// twice in a section the first one counts, and when a section appears twice
// the first one counts. Content is CP932 bytes and is never converted. A
// missing file or section reads like an empty one.
//
// Writes keep every other line (comments, blank lines, order) and the
// file's line ending (CRLF for a new file), and replace the file
// atomically. Names or values holding a line break, a section name holding
// "]", and a key that holds "=", is empty or starts with ";" or "[" cannot
// be stored and make a write fail.
//
// Text is cut to the caller's buffer at a character boundary: a double-byte
// character is never split, so a cut text may be one byte shorter than
// Windows would give; the returned length always matches the bytes copied.
//
// Paths are system paths (plat::fs). All functions are thread-safe; writes
// from this process are serialised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::ini {

// Copies the value of section/key, or the default (nullptr is "", trailing
// spaces dropped), into buf, NUL-terminated, and returns its length. With
// section nullptr: all section names; with key nullptr: all key names of
// the section; each name NUL-terminated and the list ending in a second
// NUL. A list that does not fit ends with its last name cut and two NULs,
// and the return value is at most size - 2. size 0 writes nothing.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buf,
                                      std::uint32_t size, const char* path);

// The value read as an integer: optional sign, then decimal digits up to
// the first other character (32-bit arithmetic). A missing key or an empty
// value gives the default; a value that does not start with a digit gives 0.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Sets section/key to value, creating the file and the section as needed.
// value nullptr deletes the key; key nullptr deletes the whole section.
// False when the file cannot be written or section is nullptr.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path);

// The "key=value" lines of a section as a NUL-separated list ending in a
// second NUL, cut like the lists above.
std::uint32_t GetPrivateProfileSection(const char* section, char* buf, std::uint32_t size, const char* path);

// Replaces the lines of a section with those of data, a NUL-separated list
// of "key=value" lines ending in a second NUL; creates the section when
// needed.
bool WritePrivateProfileSection(const char* section, const char* data, const char* path);

// The whole value (or the default, trailing spaces dropped), uncut.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view path);

}  // namespace plat::ini
