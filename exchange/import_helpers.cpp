/*
 * Turns raw text from import files into checked values and gives new point and route records their
 * starting contents. A coordinate passes IsNumber, is split by SplitFields when it comes as
 * degrees, minutes and seconds, and leaves through ToMilliseconds, which holds the range check.
 * Texts are CP932 bytes, so searching and letter case go by whole characters. The one thing kept
 * between calls is a random generator per thread.
 */
#include "exchange/import_helpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

constexpr std::string_view kReadingMark = "：："_sjv;

// These bytes all lie below 0x40, where trail bytes start, so trimming cannot cut a double-byte
// character in half.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

constexpr bool PassesAlone(unsigned char b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xDF); }
constexpr bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Integer reading: an optional "+", then the leading digits ("35.9" is 35).
double ReadInteger(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Milliseconds toward zero. A product that lies a rounding error below a
// whole number (502920.001 s x 1000 gives 502920000.99999994) counts as
// that number, so a value written with three decimals reads back exactly.
bool ToMilliseconds(double v, std::int32_t* out) {
  // Written as a negated comparison so that NaN is refused along with negative values.
  if (!(v >= 0) || v >= 2147483648.0) return false;
  double whole = std::floor(v);
  if (v - whole >= 1.0 - 1e-6) whole += 1.0;
  // Rounding up can reach the limit itself: 2147483647.9999995 becomes 2147483648, which the cast
  // could not hold.
  if (whole >= 2147483648.0) return false;
  *out = static_cast<std::int32_t>(whole);
  return true;
}

// "(n)", built by appending (GCC 12 warns falsely on "(" + std::string).
std::string Numbered(int n) {
  std::string out(1, '(');
  out += std::to_string(n);
  out += ')';
  return out;
}

}  // namespace

// A quote opens a quoted stretch anywhere in a field, not just at its start. For a,"b,c",d the
// comma at index 4 is skipped as quoted, the quote at 6 closes because a comma follows, and the
// fields are a, "b,c" with its quotes, and d.
int SplitFields(std::string_view line, std::string_view delimiter, std::vector<std::string>& fields) {
  fields.clear();
  const std::size_t d = delimiter.size();
  if (d == 0 || line.size() < d) return 0;
  // A delimiter that ends the line is never seen by the scan.
  const std::size_t scanEnd = line.size() - d;
  auto delimiterAt = [&](std::size_t i) { return i < scanEnd && line.compare(i, d, delimiter) == 0; };
  std::size_t start = 0;
  bool quoted = false;
  std::size_t i = 0;
  while (i < scanEnd) {
    if (!quoted) {
      if (line[i] == '"') {
        // A quote that is never closed swallows the remaining delimiters, so the rest of the line
        // becomes one field.
        quoted = true;
        ++i;
      } else if (delimiterAt(i)) {
        fields.push_back(Trimmed(line.substr(start, i - start)));
        i += d;
        start = i;
      } else {
        ++i;
      }
    } else if (line[i] == '"' && delimiterAt(i + 1)) {
      fields.push_back(Trimmed(line.substr(start, i + 1 - start)));
      quoted = false;
      i += 1 + d;
      start = i;
    } else {
      ++i;
    }
  }
  std::string_view rest = start < line.size() ? line.substr(start) : std::string_view();
  // Takes off just one final delimiter: "a," gives the one field a, while "a,," gives a and an
  // empty field.
  if (rest.size() >= d && rest.compare(rest.size() - d, d, delimiter) == 0) rest.remove_suffix(d);
  fields.push_back(Trimmed(rest));
  return 1;
}

int IsValidLine(std::string_view text) {
  // Spaces and tabs do not count: a double-byte character is its lead byte
  // and the next byte that is neither.
  enum : unsigned char { kAlone, kLead, kBad };
  static constexpr auto kClass = [] {
    std::array<unsigned char, 256> c{};
    for (int b = 0; b < 256; ++b)
      c[b] = PassesAlone(static_cast<unsigned char>(b)) || b == '\t'        ? kAlone
             : plat::text::IsLeadByte(static_cast<unsigned char>(b)) ? kLead
                                                                    : kBad;
    return c;
  }();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char k = kClass[p[i]];
    if (k == kAlone) {
      ++i;
      continue;
    }
    if (k == kBad) return 0;
    std::size_t j = i + 1;
    while (j < n && (p[j] == ' ' || p[j] == '\t')) ++j;
    if (j >= n || !(PassesAlone(p[j]) || IsTrailByte(p[j]))) return 0;
    i = j + 1;
  }
  return 1;
}

int IsNumber(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+')) return 0;
  return 1;
}

int IsNotBlank(std::string_view text) {
  for (char c : text)
    if (!IsSpace(c)) return 1;
  return 0;
}

int ParseDate(std::string_view text, std::int32_t* time) {
  if (time == nullptr || text.size() != 8) return 0;
  // With eight digits assured, the std::stoi calls below cannot throw.
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  int year = std::stoi(std::string(text.substr(0, 4)));
  int month = std::stoi(std::string(text.substr(4, 2)));
  int day = std::stoi(std::string(text.substr(6, 2)));
  // The day is checked against 31 alone, so 20230231 passes and mktime turns it into 3 March 2023.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // Lets mktime find out whether daylight saving time applies; a fixed 0 would put midnight an
  // hour off on summer dates in zones that use it.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return 0;
  *time = ClampTime(static_cast<std::int64_t>(t));
  return 1;
}

std::int32_t ClampTime(std::int64_t time) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(time, INT32_MIN, INT32_MAX));
}

int FileTimeToTime(std::int64_t fileTime, std::int32_t* time) {
  if (time != nullptr) *time = static_cast<std::int32_t>(fileTime);
  return 1;
}

int ParseCoordinate(std::string_view text, int unit, std::int32_t* value) {
  if (value == nullptr) return 0;
  double ms = 0;
  if (unit == 0 || unit == 2) {
    if (!IsNumber(text)) return 0;
    ms = ToDecimal(text) * (unit == 0 ? 1000.0 : 3600000.0);
  } else if (unit == 1) {
    // Quotes go first because SplitFields treats commas between them as text, and a value quoted
    // as a whole would come back as one part.
    std::string unquoted;
    for (char c : text)
      if (c != '"') unquoted += c;
    std::vector<std::string> parts;
    if (!SplitFields(unquoted, ",", parts) || parts.size() != 3) return 0;
    // SplitFields has trimmed the parts, so blanks around them do no harm here, though units 0 and
    // 2 refuse them. An empty part passes and counts as 0: 139,,30 gives 500430000.
    for (const std::string& p : parts)
      if (!IsNumber(p)) return 0;
    // For 139,45,30.5 this is (500400 + 2700 + 30.5) x 1000 = 503130500. Minutes and seconds of 60
    // or more are simply added up.
    ms = (ReadInteger(parts[0]) * 3600.0 + ReadInteger(parts[1]) * 60.0 + ToDecimal(parts[2])) * 1000.0;
  } else {
    return 0;
  }
  return ToMilliseconds(ms, value) ? 1 : 0;
}

int IsInServiceArea(std::int32_t lon, std::int32_t lat) {
  return lon >= 374400000 && lon <= 604800000 && lat >= 43200000 && lat <= 198000000 ? 1 : 0;
}

void NewRecordId(char (&id)[33]) {
  thread_local std::mt19937_64 rng = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  unsigned char b[16];
  for (int k = 0; k < 2; ++k) {
    std::uint64_t v = rng();
    std::memcpy(b + 8 * k, &v, 8);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The GUID's 32-bit part, then its two 16-bit parts, each written from
  // its most significant digit, then the eight single bytes.
  std::uint32_t d1;
  std::uint16_t d2, d3;
  std::memcpy(&d1, b, 4);
  std::memcpy(&d2, b + 4, 2);
  std::memcpy(&d3, b + 6, 2);
  static constexpr char kHex[] = "0123456789ABCDEF";
  char* out = id;
  // Writes the low digits of v, highest first and with leading zeros: put(0x0A, 2) gives 0A. The
  // calls below add up to 8 + 4 + 4 + 16 = 32 digits, which with the NUL fill id exactly.
  auto put = [&out](std::uint32_t v, int digits) {
    for (int k = digits - 1; k >= 0; --k) *out++ = kHex[(v >> (4 * k)) & 0xF];
  };
  put(d1, 8);
  put(d2, 4);
  put(d3, 4);
  for (int k = 8; k < 16; ++k) put(b[k], 2);
  *out = '\0';
}

std::string NewRecordId() {
  char id[33];
  NewRecordId(id);
  return id;
}

int InitPointData(const tagSHEADERINFO& header, tagSREGPOINTDATA* point) {
  std::memset(point, 0, sizeof *point);
  FillPointData(header, point);
  return 1;
}

int InitRouteData(const tagSHEADERINFO& header, tagSREGROUTEDATA* route) {
  std::memset(route, 0, sizeof *route);
  FillRouteData(header, route);
  return 1;
}

void FillPointData(const tagSHEADERINFO& header, tagSREGPOINTDATA* point) {
  // -1 stands for unset, while a cleared record holds 0 here, so the clearing in InitPointData has
  // to come before this call.
  point->frameColor = -1;
  point->outlineColor = -1;
  point->backColor = -1;
  point->keepMode = header.keepMode;
  point->expiry = header.expiry;
  point->date = header.fileTime;
  SetField(point->origFileName, FieldText(header.fileName));
  NewRecordId(point->pointId);
}

void FillRouteData(const tagSHEADERINFO& header, tagSREGROUTEDATA* route) {
  route->keepMode = header.keepMode;
  route->expiry = header.expiry;
  route->date = header.fileTime;
  SetField(route->origFileName, FieldText(header.fileName));
  NewRecordId(route->routeId);
}

int MakeUniqueRouteNames(tagSREGROUTEDATA* routes, int count) {
  if (routes == nullptr || count <= 1) return 1;
  try {
    struct Entry {
      int index;
      std::string name;
    };
    std::vector<Entry> list;
    list.reserve(static_cast<std::size_t>(count));
    // Works on copies of the names, so suffixes written later do not disturb the grouping.
    for (int i = 0; i < count; ++i) list.push_back({i, std::string(FieldText(routes[i].name))});
    // Brings equal names together; a stable sort keeps them in file order, so A, B, A, A becomes
    // A, B, A(1), A(2).
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::string current = list.front().name;
    int n = 0;
    for (std::size_t k = 1; k < list.size(); ++k) {
      if (list[k].name != current) {
        current = list[k].name;
        n = 0;
        continue;
      }
      std::string suffix = Numbered(++n);
      std::string_view base = current;
      // Shortens the base, never the suffix: a 199-byte name with (1) is cut to at most 197 bytes.
      if (base.size() + suffix.size() > 200)
        base = base.substr(0, plat::text::SafeCutLength(base, 200 - suffix.size()));
      plat::text::CopyToField(routes[list[k].index].name, 201, std::string(base) + suffix);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

double ToDecimal(std::string_view s) {
  // std::from_chars does not take a leading plus, though it takes a minus. The fixed format stops
  // before an exponent, so 1e5 reads 1.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  return r.ec == std::errc() ? v : 0.0;
}

int ToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  // The cap at 2^32 keeps v from overflowing on a long run of digits and still lies beyond int, so
  // the clamp below gives the limit: 99999999999 gives 2147483647.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 1LL << 32);
  v = negative ? -v : v;
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::size_t FindChars(std::string_view text, std::string_view what) { return plat::text::FindChars(text, what); }

std::string_view NamePart(std::string_view name) { return name.substr(0, FindChars(name, kReadingMark)); }

std::string_view ReadingPart(std::string_view name) {
  std::size_t at = FindChars(name, kReadingMark);
  return at == std::string_view::npos ? std::string_view() : name.substr(at + kReadingMark.size());
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  // Steps by whole characters because a trail byte may look like a capital: lowering the 0x41 in
  // 0x83 0x41 would make another character.
  for (std::size_t i = 0; i < out.size(); i += plat::text::CharLength(out, i))
    if (plat::text::CharLength(out, i) == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
  return out;
}

}  // namespace parsora
