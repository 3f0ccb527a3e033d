#include "platform/ini/ini.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace plat::ini {
namespace {

std::mutex g_writeMutex;  // one read-modify-write at a time in this process

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Position of the first single-byte c, walking by characters (c may also be
// the trail byte of a double-byte character, which does not count).
std::size_t FindChar(std::string_view s, char c) {
  for (std::size_t i = 0; i < s.size(); i += text::CharLength(s, i))
    if (s[i] == c && text::CharLength(s, i) == 1) return i;
  return std::string_view::npos;
}

struct Line {
  enum Kind { Blank, Comment, Section, Entry, Other } kind = Blank;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // entry value, trimmed, quotes kept
};

Line Classify(std::string_view raw) {
  Line line;
  std::string_view t = Trim(raw);
  if (t.empty()) return line;
  if (t[0] == ';') {
    line.kind = Line::Comment;
  } else if (t[0] == '[') {
    line.kind = Line::Section;
    t.remove_prefix(1);
    line.name = Trim(t.substr(0, FindChar(t, ']')));
  } else if (std::size_t eq = t.find('='); eq != std::string_view::npos) {
    line.kind = Line::Entry;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
  } else {
    line.kind = Line::Other;
  }
  return line;
}

// A file split into lines, without their line ends.
struct Doc {
  std::string content;
  std::vector<std::string_view> lines;
  std::string_view eol = "\r\n";
};

// False only when the file exists but cannot be read.
bool Load(const char* path, Doc& doc) {
  if (!fs::ReadFile(path, doc.content) && fs::Exists(path)) return false;
  std::string_view rest = doc.content;
  std::size_t firstNl = rest.find('\n');
  if (firstNl != std::string_view::npos) doc.eol = firstNl > 0 && rest[firstNl - 1] == '\r' ? "\r\n" : "\n";
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // Every CR before the line's end is part of it (a CRLF, or stray CRs
    // that a write would otherwise turn into a CRLF and so change a value).
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines.push_back(line);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  return true;
}

// The first section of that name: its header line and the line after its
// last line. found is false when there is none.
struct Range {
  bool found = false;
  std::size_t header = 0, end = 0;
};

Range FindSection(const std::vector<std::string_view>& lines, std::string_view section) {
  Range r;
  section = Trim(section);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line line = Classify(lines[i]);
    if (line.kind != Line::Section) continue;
    if (r.found) {
      r.end = i;
      return r;
    }
    if (text::EqualsNoCase(line.name, section)) {
      r = {true, i, lines.size()};
    }
  }
  return r;
}

std::optional<std::string_view> FindValue(const Doc& doc, std::string_view section, std::string_view key) {
  Range r = FindSection(doc.lines, section);
  key = Trim(key);
  for (std::size_t i = r.header + 1; r.found && i < r.end; ++i) {
    Line line = Classify(doc.lines[i]);
    if (line.kind == Line::Entry && text::EqualsNoCase(line.name, key)) return Unquote(line.value);
  }
  return std::nullopt;
}

void AddUnique(std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names)
    if (text::EqualsNoCase(n, name)) return;
  names.emplace_back(name);
}

std::string DefaultText(const char* def) {
  std::string_view d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return std::string(d);
}

std::uint32_t FillString(char* buf, std::uint32_t size, std::string_view s) {
  std::size_t n = text::SafeCutLength(s, size - 1);
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

// Copies items as a NUL-separated list with a final second NUL. When they
// do not fit, the last one that starts is cut (never inside a double-byte
// character) and the rest of the buffer is filled with NULs.
std::uint32_t FillList(char* buf, std::uint32_t size, const std::vector<std::string>& items) {
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::size_t pos = 0;
  for (const std::string& item : items) {
    if (pos + item.size() + 2 <= size) {
      std::memcpy(buf + pos, item.data(), item.size());
      pos += item.size();
      buf[pos++] = '\0';
      continue;
    }
    if (pos + 2 > size) {  // the previous name's NUL sits at size - 2
      buf[size - 1] = '\0';
      return size - 2;
    }
    std::size_t n = text::SafeCutLength(item, size - 2 - pos);
    std::memcpy(buf + pos, item.data(), n);
    pos += n;
    std::memset(buf + pos, 0, size - pos);  // as on Windows, the buffer's last two bytes are NUL
    return static_cast<std::uint32_t>(pos);
  }
  buf[pos] = '\0';
  if (pos == 0) buf[1] = '\0';
  return static_cast<std::uint32_t>(pos);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool Save(const char* path, const std::vector<std::string>& lines, std::string_view eol) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += eol;
  }
  fs::RemoveLeftoverTemporaries(fs::DirName(path));  // what a killed write left behind
  return fs::WriteFileAtomic(path, out);
}

// Index after the last non-blank line of a section (at least header + 1),
// so that blank lines before the next section stay where they are.
std::size_t EndOfContent(const std::vector<std::string>& lines, const Range& r) {
  std::size_t end = r.end;
  while (end > r.header + 1 && Trim(lines[end - 1]).empty()) --end;
  return end;
}

}  // namespace

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buf,
                                      std::uint32_t size, const char* path) {
  if (!buf || size == 0) return 0;
  Doc doc;
  if (path) Load(path, doc);
  if (section && key) {
    std::optional<std::string_view> v = FindValue(doc, section, key);
    return FillString(buf, size, v ? *v : DefaultText(defaultValue));
  }
  std::vector<std::string> names;
  if (!section) {
    for (std::string_view raw : doc.lines)
      if (Line line = Classify(raw); line.kind == Line::Section) AddUnique(names, line.name);
  } else {
    Range r = FindSection(doc.lines, section);
    for (std::size_t i = r.header + 1; r.found && i < r.end; ++i)
      if (Line line = Classify(doc.lines[i]); line.kind == Line::Entry) AddUnique(names, line.name);
  }
  return FillList(buf, size, names);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view path) {
  Doc doc;
  Load(std::string(path).c_str(), doc);
  if (std::optional<std::string_view> v = FindValue(doc, section, key)) return std::string(*v);
  return DefaultText(std::string(defaultValue).c_str());
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
  if (!section || !key || !path) return defaultValue;
  Doc doc;
  Load(path, doc);
  std::optional<std::string_view> v = FindValue(doc, section, key);
  if (!v || v->empty()) return defaultValue;
  std::string_view s = *v;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (negative) n = 0u - n;
  return static_cast<int>(n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path) {
  if (!section || !path) return false;
  if (HasLineBreak(section) || FindChar(section, ']') != std::string_view::npos) return false;
  if (key && (HasLineBreak(key) || std::strchr(key, '=') || Classify(key).kind != Line::Other)) return false;
  if (value && HasLineBreak(value)) return false;
  std::lock_guard<std::mutex> lock(g_writeMutex);
  Doc doc;
  if (!Load(path, doc)) return false;
  std::vector<std::string> lines(doc.lines.begin(), doc.lines.end());
  Range r = FindSection(doc.lines, section);
  if (!key) {  // delete the section
    if (!r.found) return true;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(r.header), lines.begin() + static_cast<std::ptrdiff_t>(r.end));
    return Save(path, lines, doc.eol);
  }
  std::string_view k = Trim(key);
  if (!r.found) {
    if (!value) return true;
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::string(key) + "=" + value);
    return Save(path, lines, doc.eol);
  }
  if (value) {
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
      Line line = Classify(lines[i]);
      if (line.kind == Line::Entry && text::EqualsNoCase(line.name, k)) {  // the first one counts
        lines[i] = std::string(line.name) + "=" + value;  // the file's spelling of the key stays
        return Save(path, lines, doc.eol);
      }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(EndOfContent(lines, r)), std::string(key) + "=" + value);
    return Save(path, lines, doc.eol);
  }
  bool removed = false;  // every copy goes, so that the key is really gone
  for (std::size_t i = r.end; i-- > r.header + 1;) {
    Line line = Classify(lines[i]);
    if (line.kind == Line::Entry && text::EqualsNoCase(line.name, k)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  return removed ? Save(path, lines, doc.eol) : true;
}

std::uint32_t GetPrivateProfileSection(const char* section, char* buf, std::uint32_t size, const char* path) {
  if (!buf || size == 0) return 0;
  Doc doc;
  if (section && path) Load(path, doc);
  std::vector<std::string> items;
  Range r = section ? FindSection(doc.lines, section) : Range{};
  for (std::size_t i = r.header + 1; r.found && i < r.end; ++i) {
    Line line = Classify(doc.lines[i]);
    if (line.kind == Line::Entry) items.push_back(std::string(line.name) + "=" + std::string(line.value));
  }
  return FillList(buf, size, items);
}

bool WritePrivateProfileSection(const char* section, const char* data, const char* path) {
  if (!section || !data || !path) return false;
  if (HasLineBreak(section) || FindChar(section, ']') != std::string_view::npos) return false;
  std::vector<std::string> items;
  for (const char* p = data; *p; p += std::strlen(p) + 1) {
    if (HasLineBreak(p)) return false;
    items.emplace_back(p);
  }
  std::lock_guard<std::mutex> lock(g_writeMutex);
  Doc doc;
  if (!Load(path, doc)) return false;
  std::vector<std::string> lines(doc.lines.begin(), doc.lines.end());
  Range r = FindSection(doc.lines, section);
  if (!r.found) {
    lines.push_back("[" + std::string(section) + "]");
    lines.insert(lines.end(), items.begin(), items.end());
  } else {
    auto from = lines.begin() + static_cast<std::ptrdiff_t>(r.header + 1);
    auto to = lines.begin() + static_cast<std::ptrdiff_t>(EndOfContent(lines, r));
    from = lines.erase(from, to);
    lines.insert(from, items.begin(), items.end());
  }
  return Save(path, lines, doc.eol);
}

}  // namespace plat::ini
