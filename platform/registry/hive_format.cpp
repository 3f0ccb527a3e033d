/*
 * Turns the text form of a registry hive into a map of key paths and values, and back. Parse goes
 * line by line: a bracket line picks or creates a key through SplitPath and AddKey, and the value
 * lines after it fill that key until the next bracket line. Serialize writes the same grammar from
 * the map. Syntax is looked for by character, not by byte, because the second byte of a
 * double-byte character can equal a backslash or a bracket. Lines that cannot be read are skipped
 * and only lower the whole flag.
 */
#include "platform/registry/hive_format.h"

#include <cstdio>
#include <utility>

#include "platform/text/text.h"

namespace plat::reg::detail {
namespace {

constexpr std::string_view kHeader = "PelmaroNavi Registry 1";

// The range takes in the backslash (5C) and "]" (5D), so callers test for a pair before they look
// at a single byte.
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// True when s[i] starts a well-formed double-byte character.
bool IsPair(std::string_view s, std::size_t i) {
  return text::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
         IsTrailByte(static_cast<unsigned char>(s[i + 1]));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Cutting by bytes cannot split a character: space, tab and CR lie below 0x40, where no trail byte
// falls. Dropping CR lets CRLF text read like LF text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // Pairs are copied before the escape test; otherwise the 5C in 83 5C would be escaped as a
    // backslash.
    if (IsPair(s, i)) {
      out.append(s.substr(i, 2));
      ++i;
    } else if (b == '\\' || b == '"') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F || text::IsLeadByte(b)) {
      // Escaped control bytes keep the text on one line, as Parse splits at LF first. A lone lead
      // byte is escaped too: in 81 22 it would pair with the backslash written before the quote
      // (81 5C 22), and the text would end early.
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", b);
      out += esc;
    } else {
      out += static_cast<char>(b);
    }
  }
  out += '"';
}

// Reads a quoted text at the start of s; on success s is left after it.
bool ReadQuoted(std::string_view& s, std::string& out) {
  // On failure s is unchanged, but out may hold the part already read.
  out.clear();
  if (s.empty() || s[0] != '"') return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (IsPair(s, i)) {
      out.append(s.substr(i, 2));
      ++i;
    } else if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return true;
    } else if (s[i] == '\\') {
      if (i + 1 >= s.size()) return false;
      char c = s[++i];
      if (c == '\\' || c == '"') {
        out += c;
      } else if (c == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
        out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
        // i stands on the x; this and the loop's own step pass both digits. \x5c gives 5 * 16 + 12
        // = 92.
        i += 2;
      } else {
        return false;
      }
    } else {
      out += s[i];
    }
  }
  return false;  // no closing quote
}

// True when the line's last character is a single-byte "]".
bool EndsWithBracket(std::string_view line) {
  // The walk starts at the front because the last byte alone does not tell its role: for a final
  // 83 5D, i jumps from size - 2 to size and the test is never met.
  for (std::size_t i = 0; i < line.size(); i += IsPair(line, i) ? 2 : 1)
    if (i == line.size() - 1) return line[i] == ']';
  return false;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && text::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The value after "=": a quoted text, dword:HHHHHHHH or hex:HH,HH,...
bool ReadValueData(std::string_view s, RegValue& out) {
  if (!s.empty() && s[0] == '"') {
    out.type = ValueType::String;
    return ReadQuoted(s, out.data) && Trim(s).empty();
  }
  if (StartsWithNoCase(s, "dword:")) {
    s.remove_prefix(6);
    // One to eight digits, so v cannot overflow 32 bits.
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : s) {
      if (HexDigit(c) < 0) return false;
      v = v * 16 + static_cast<std::uint32_t>(HexDigit(c));
    }
    out.type = ValueType::Dword;
    // Lowest byte first, whatever the machine's byte order: dword:00000102 is stored as 02 01 00
    // 00, the order Serialize expects.
    out.data = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                static_cast<char>(v >> 24)};
    return true;
  }
  if (StartsWithNoCase(s, "hex:")) {
    s = Trim(s.substr(4));
    out.type = ValueType::Binary;
    out.data.clear();
    // An empty list is accepted, since Serialize writes a bare "hex:" for data without bytes.
    while (!s.empty()) {
      if (s.size() < 2 || HexDigit(s[0]) < 0 || HexDigit(s[1]) < 0) return false;
      out.data += static_cast<char>(HexDigit(s[0]) * 16 + HexDigit(s[1]));
      s = Trim(s.substr(2));
      if (s.empty()) break;
      if (s[0] != ',') return false;
      s = Trim(s.substr(1));
      if (s.empty()) return false;  // a trailing comma
    }
    return true;
  }
  return false;
}

// A value line: @=... or "name"=...
bool ReadValueLine(std::string_view line, NamedValue& out) {
  out.name.clear();
  // The line must not be empty, which Parse ensures. "@" stands for the empty name, just as ""
  // does.
  if (line[0] == '@') {
    line.remove_prefix(1);
  } else if (!ReadQuoted(line, out.name)) {
    return false;
  }
  line = Trim(line);
  if (line.empty() || line[0] != '=') return false;
  return ReadValueData(Trim(line.substr(1)), out.value);
}

void SetNamed(KeyData& key, NamedValue&& nv) {
  // Only the value is replaced; the name keeps its first spelling and its place in the order.
  if (NamedValue* existing = key.Find(nv.name))
    existing->value = std::move(nv.value);  // a later line wins, as on import
  else
    key.values.push_back(std::move(nv));
}

}  // namespace

const NamedValue* KeyData::Find(std::string_view name) const {
  for (const NamedValue& v : values)
    if (text::EqualsNoCase(v.name, name)) return &v;
  return nullptr;
}

NamedValue* KeyData::Find(std::string_view name) {
  // Casting const away is allowed because this object was reached as non-const.
  return const_cast<NamedValue*>(static_cast<const KeyData*>(this)->Find(name));
}

// Names differing only in case are equivalent here, so a map ordered this way holds one entry for
// them.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const { return text::CompareNoCase(a, b) < 0; }

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> names;
  std::string current;
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = text::CharLength(path, i);
    if (n == 1 && path[i] == '\\') {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current.append(path.substr(i, n));
    }
    i += n;
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

bool IsValidKeyName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); i += IsPair(name, i) ? 2 : 1) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    // Serialize writes paths without escapes: an LF would break the bracket line, and a lone lead
    // byte at the end would pair with the closing bracket (81 5D).
    if (b < 0x20 || b == 0x7F || (text::IsLeadByte(b) && !IsPair(name, i))) return false;
  }
  return !name.empty();
}

std::string AddKey(HiveData& hive, const std::vector<std::string>& names, bool* added) {
  std::string path;
  if (added) *added = false;
  for (const std::string& name : names) {
    // Each missing ancestor is created on the way. With "Soft" present, SOFT and App lead to
    // "Soft\App".
    std::string next = path.empty() ? name : path + "\\" + name;
    auto it = hive.find(next);
    if (it == hive.end()) {
      it = hive.emplace(next, KeyData{}).first;
      if (added) *added = true;
    }
    path = it->first;  // keep the spelling of an existing key
  }
  return path;
}

HiveData Parse(std::string_view text, bool* whole) {
  HiveData hive;
  KeyData* current = nullptr;
  bool read = !text.empty();  // every writer writes the header at least
  bool first = true;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line[0] == ';') continue;
    // The header is accepted only as the first line that is neither blank nor a comment; later it
    // counts as unreadable. Text that starts with a bracket line passes without one.
    const bool atStart = std::exchange(first, false);
    if (atStart && line == kHeader) continue;
    if (line[0] == '[') {
      // Cleared first, so values under a rejected key are dropped instead of landing in the key
      // before it.
      current = nullptr;
      std::vector<std::string> names;
      if (line.size() >= 2 && EndsWithBracket(line))
        names = SplitPath(line.substr(1, line.size() - 2));
      bool valid = !names.empty();
      for (const std::string& n : names) valid = valid && IsValidKeyName(n);
      // A key named again is filled further, not replaced.
      if (valid) current = &hive[AddKey(hive, names, nullptr)];
      read = read && valid;
      continue;
    }
    NamedValue nv;
    if (current && (line[0] == '@' || line[0] == '"') && ReadValueLine(line, nv))
      SetNamed(*current, std::move(nv));
    else
      read = false;  // also a header of another version
  }
  // The hive is returned either way; false warns that writing it back would lose the unread lines.
  if (whole) *whole = read;
  return hive;
}

std::string Serialize(const HiveData& hive) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [path, key] : hive) {
    out += "\n[" + path + "]\n";
    for (const NamedValue& nv : key.values) {
      if (nv.name.empty())
        out += '@';
      else
        AppendQuoted(out, nv.name);
      out += '=';
      const std::string& d = nv.value.data;
      if (nv.value.type == ValueType::String) {
        AppendQuoted(out, d);
      } else if (nv.value.type == ValueType::Dword && d.size() == 4) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", v);
        out += buf;
      } else {
        // Also taken by a Dword whose data is not four bytes long; it reads back as Binary.
        out += "hex:";
        for (std::size_t i = 0; i < d.size(); ++i) {
          char buf[4];
          // The comma, two digits and the final zero just fill buf. Without the cast, a negative
          // char would print as eight digits and be cut.
          std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(d[i]));
          out += buf;
        }
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace plat::reg::detail
