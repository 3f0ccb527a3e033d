#include "importstore/store_index.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/text/text.h"

namespace stowen {
namespace {

constexpr std::string_view kTotalPrefix = "TotalNum=";
constexpr std::string_view kFilePrefix = "File=";
constexpr std::size_t kPointLineLength = 39;  // 32-digit id, ',', 6-digit mesh

// The leading integer of s, as atoi reads it (0 when there is none).
std::int32_t LeadingInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  std::int32_t value = 0;
  std::from_chars(s.data() + i, s.data() + s.size(), value);
  return value;
}

// Decimal digits, with a leading '-' when `sign`; at least one digit.
bool IsNumber(std::string_view s, bool sign) {
  if (sign && !s.empty() && s[0] == '-') s.remove_prefix(1);
  return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexId(std::string_view s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
         });
}

// A file line as the writer makes it: a name and four numbers.
bool IsWholeFileLine(std::string_view rest) {
  std::size_t comma = rest.find(',');
  if (comma == 0 || comma == std::string_view::npos) return false;
  for (int field = 0; field < 4; ++field) {
    rest.remove_prefix(comma + 1);
    comma = rest.find(',');
    if ((field < 3) != (comma != std::string_view::npos)) return false;
    if (!IsNumber(rest.substr(0, comma), true)) return false;
  }
  return true;
}

// "<width>:<r>/<g>/<b>", as MakeStyleLine writes it.
bool IsWholeStyleLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (!IsNumber(line.substr(0, colon), true)) return false;
  std::string_view rest = line.substr(colon + 1);
  for (int part = 0; part < 3; ++part) {
    const std::size_t slash = rest.find('/');
    if ((part < 2) != (slash != std::string_view::npos) || !IsNumber(rest.substr(0, slash), false)) return false;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return true;
}

// "name,count,time,mode,expiry" after "File=".
IndexFile ParseFileLine(std::string_view rest) {
  IndexFile f;
  std::size_t comma = rest.find(',');
  f.name = std::string(rest.substr(0, comma));
  std::int32_t* fields[] = {&f.count, &f.time, &f.keepMode, &f.expiry};
  for (std::int32_t* field : fields) {
    if (comma == std::string_view::npos) {
      f.cut = true;
      break;
    }
    rest.remove_prefix(comma + 1);
    comma = rest.find(',');
    *field = LeadingInt(rest.substr(0, comma));
  }
  return f;
}

void AppendInt(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

StoreIndex ParseIndex(std::string_view text, bool* whole) {
  StoreIndex index;
  bool first = true;
  bool all = true;  // every line is one the writer makes
  // Each block's point lines follow its file line and style line.
  bool styleMayFollow = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (nl == std::string_view::npos || line.empty() || line.back() != '\r') all = false;  // cut, or no CR LF
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      // The count stands after the nine characters of "TotalNum=" (at most 14).
      first = false;
      if (line.size() > kTotalPrefix.size()) index.total = LeadingInt(line.substr(kTotalPrefix.size(), 14));
      if (line.substr(0, kTotalPrefix.size()) != kTotalPrefix || !IsNumber(line.substr(kTotalPrefix.size()), false))
        all = false;
      continue;
    }
    if (line.substr(0, kFilePrefix.size()) == kFilePrefix) {
      index.files.push_back(ParseFileLine(line.substr(kFilePrefix.size())));
      if (nl == std::string_view::npos) index.files.back().cut = true;  // the text ends inside it
      if (!IsWholeFileLine(line.substr(kFilePrefix.size()))) all = false;
      styleMayFollow = true;
      continue;
    }
    const bool mayBeStyle = styleMayFollow;
    styleMayFollow = false;
    if (index.files.empty()) {
      all = false;
      continue;  // nothing before the first file line belongs to a file
    } else if (line.find(':') != std::string_view::npos) {
      if (!mayBeStyle || !IsWholeStyleLine(line)) all = false;
      if (index.files.back().style.empty()) index.files.back().style = std::string(line);
    } else if (line.size() == kPointLineLength && line[32] == ',') {
      // Only six digits name a data file: a sign or any other character
      // gives mesh -1, which names none (opening the store finds the record
      // wherever it lies and writes its mesh).
      const std::string_view digits = line.substr(33);
      const bool sixDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      IndexPoint p;
      std::memcpy(p.id.data(), line.data(), p.id.size());
      p.mesh = sixDigits ? LeadingInt(digits) : -1;
      index.files.back().points.push_back(p);
      if (!sixDigits || !IsHexId(line.substr(0, 32))) all = false;
    } else {
      all = false;
    }
  }
  if (whole) {
    // The counts the writer wrote agree with the lines that follow them: a
    // text cut at a line's end still shows.
    std::int64_t lines = 0;
    for (const IndexFile& f : index.files) {
      if (f.points.empty() || f.count != static_cast<std::int32_t>(f.points.size())) all = false;
      lines += static_cast<std::int64_t>(f.points.size());
    }
    *whole = all && !first && lines == index.total;
  }
  return index;
}

std::string RenderIndex(const StoreIndex& index) {
  // A point whose mesh is not a six-digit code would not read back as a
  // point line: it is left out, and the counts do not count it (a block
  // left without lines is left out whole).
  std::size_t size = 32;
  std::int32_t unwritten = 0;
  for (const IndexFile& f : index.files) {
    size += f.name.size() + f.style.size() + 64 + f.points.size() * 41;
    for (const IndexPoint& p : f.points) unwritten += IsStoreMesh(p.mesh) ? 0 : 1;
  }
  std::string out;
  out.reserve(size);
  out += kTotalPrefix;
  AppendInt(out, index.total - unwritten);
  out += "\r\n";
  for (const IndexFile& f : index.files) {
    std::int32_t skipped = 0;
    for (const IndexPoint& p : f.points) skipped += IsStoreMesh(p.mesh) ? 0 : 1;
    if (skipped > 0 && skipped == static_cast<std::int32_t>(f.points.size())) continue;
    out += kFilePrefix;
    out += f.name;
    for (std::int32_t v : {f.count - skipped, f.time, f.keepMode, f.expiry}) {
      out += ',';
      AppendInt(out, v);
    }
    out += "\r\n";
    if (!f.style.empty()) out += f.style + "\r\n";
    for (const IndexPoint& p : f.points) {
      if (!IsStoreMesh(p.mesh)) continue;
      out.append(p.id.data(), p.id.size());
      out += ',';
      out += MeshText(p.mesh);
      out += "\r\n";
    }
  }
  return out;
}

// None of ',', '*' and '/' can be the trail byte of a CP932 character, and
// a file name (without its folder) never holds '/': so ',' is written as
// '*', as indexes have always had it, and '*' as '/', so that two names
// never share one written form.
std::string EncodeFileName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == ',')
      c = '*';
    else if (c == '*')
      c = '/';
  }
  return out;
}

std::string DecodeFileName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '*')
      c = ',';
    else if (c == '/')
      c = '*';
  }
  return out;
}

std::vector<FileTime> ParseFileTimes(std::string_view text, bool* whole) {
  std::vector<FileTime> out;
  bool all = true;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (nl == std::string_view::npos) {
      all = false;  // a cut line is not taken
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The name as the index writes it holds no ','; the style line after
    // the times holds none either.
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (first == 0 || second == std::string_view::npos) {
      all = false;
      continue;
    }
    const std::size_t third = line.find(',', second + 1);
    const std::string_view imported = line.substr(first + 1, second - first - 1);
    const std::string_view source =
        line.substr(second + 1, third == std::string_view::npos ? third : third - second - 1);
    const std::string_view style = third == std::string_view::npos ? std::string_view() : line.substr(third + 1);
    if (!IsNumber(imported, true) || !IsNumber(source, true) ||
        (third != std::string_view::npos && !IsWholeStyleLine(style))) {
      all = false;
      continue;
    }
    FileTime t;
    t.name = std::string(line.substr(0, first));
    t.imported = LeadingInt(imported);
    t.source = LeadingInt(source);
    t.style = std::string(style);
    out.push_back(std::move(t));
  }
  if (whole) *whole = all;
  return out;
}

std::string RenderFileTimes(const std::vector<FileTime>& times) {
  std::string out;
  for (const FileTime& t : times) {
    out += t.name;
    out += ',';
    AppendInt(out, t.imported);
    out += ',';
    AppendInt(out, t.source);
    if (!t.style.empty()) {
      out += ',';
      out += t.style;
    }
    out += "\r\n";
  }
  return out;
}

int FindFileExact(const StoreIndex& index, std::string_view encoded) {
  for (std::size_t i = 0; i < index.files.size(); ++i)
    if (index.files[i].name == encoded) return static_cast<int>(i);
  return -1;
}

int FindFile(const StoreIndex& index, std::string_view encoded) {
  if (const int exact = FindFileExact(index, encoded); exact >= 0) return exact;
  int found = -1;
  for (std::size_t i = 0; i < index.files.size(); ++i) {
    if (!plat::text::EqualsNoCase(index.files[i].name, encoded)) continue;
    if (found >= 0) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

PointRef FindPoint(const StoreIndex& index, std::string_view id) {
  if (id.size() != sizeof(PointId)) return {};
  for (std::size_t f = 0; f < index.files.size(); ++f) {
    const std::vector<IndexPoint>& points = index.files[f].points;
    for (std::size_t p = 0; p < points.size(); ++p)
      if (std::memcmp(points[p].id.data(), id.data(), sizeof(PointId)) == 0)
        return {static_cast<int>(f), static_cast<int>(p)};
  }
  return {};
}

std::string MakeStyleLine(std::int32_t lineWidth, std::int32_t color) {
  std::string out;
  AppendInt(out, lineWidth);
  out += ':';
  AppendInt(out, color & 0xFF);
  out += '/';
  AppendInt(out, (color >> 8) & 0xFF);
  out += '/';
  AppendInt(out, (color >> 16) & 0xFF);
  return out;
}

void ParseStyleLine(std::string_view style, std::int32_t& lineWidth, std::int32_t& color) {
  std::size_t colon = style.find(':');
  std::int32_t width = LeadingInt(style.substr(0, colon));
  lineWidth = (width == 0 || width == 1) ? width : -1;
  std::int32_t rgb[3] = {0, 0, 0};
  std::string_view rest = colon == std::string_view::npos ? std::string_view() : style.substr(colon + 1);
  for (std::int32_t& c : rgb) {
    std::size_t slash = rest.find('/');
    c = LeadingInt(rest.substr(0, slash)) & 0xFF;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  color = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

void RecountIndex(StoreIndex& index) {
  std::erase_if(index.files, [](const IndexFile& f) { return f.points.empty(); });
  for (IndexFile& f : index.files) f.count = static_cast<std::int32_t>(f.points.size());
}

std::string MeshText(std::int32_t mesh) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, mesh);
  std::string digits(buf, r.ptr);
  if (mesh >= 0 && digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return digits;
}

}  // namespace stowen
