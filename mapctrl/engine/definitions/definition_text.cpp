/*
 * Takes definition text apart into lines, comma fields and numbers. The functions return a default
 * instead of reporting an error, so a caller can't tell a missing or malformed value from a real
 * empty field or zero.
 */
#include "mapctrl/engine/definitions/definition_text.h"

#include <charconv>
#include <limits>

std::string GetCommaField(std::string_view text, int n) {
  if (n < 0) return {};
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  std::size_t end = text.find(',', start);
  // For "a,b,c" field 1 is "b"; for "a," it is empty, just like a field that doesn't exist.
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

namespace mapdef {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

int32_t ParseInt(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Holding at 2147483648 keeps the product within 64 bits however long the number is, and still
    // lets a minus sign reach -2147483648; without the sign, the return below lowers it to
    // 2147483647.
    if (value > kMax + 1) value = kMax + 1;  // held; more digits change nothing
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value > kMax ? kMax : value);
}

double ParseReal(std::string_view text) {
  text = SkipBlanks(text);
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

std::string_view Trim(std::string_view text) {
  text = SkipBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The views point into text, so its characters must outlive the result.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Runs one step past the last character so that a final line without a line end is stored too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) lines.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return lines;
}

}  // namespace mapdef
