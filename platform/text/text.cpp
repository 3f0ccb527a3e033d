/*
 * Walks CP932 byte strings character by character and converts them to and from UTF-8 through
 * iconv. CharLength sets the step for cutting, searching, counting and upper-casing, so these
 * agree on where a character starts; CompareNoCase tracks lead bytes itself because it steps
 * through two strings at once. Both conversions share one loop, Converter::Run, and differ in the
 * replacement text and in the rule for how many bytes to skip after a failure.
 */
#include "platform/text/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace plat::text {
namespace {

// One iconv descriptor per thread and direction; iconv_t is not thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible. On an invalid or unmappable input
  // sequence, appends `replacement`, skips `skip(in)` bytes and goes on.
  template <typename Skip>
  std::string Run(std::string_view in, std::string_view replacement, Skip skip, bool* lossless) {
    std::string out;
    out.reserve(in.size() * 2 + 4);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char buf[512];
    if (lossless) *lossless = true;
    while (il > 0) {
      char* op = buf;
      size_t ol = sizeof buf;
      size_t r = iconv(cd_, &ip, &il, &op, &ol);
      out.append(buf, static_cast<size_t>(op - buf));
      if (r == static_cast<size_t>(-1)) {
        // A full buffer is no error: its bytes are already appended and ip and il have moved on,
        // so the loop resumes where iconv stopped.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (truncated sequence at the end).
        if (lossless) *lossless = false;
        out.append(replacement);
        // iconv leaves ip at the start of the bad sequence. skip must return between 1 and il: 0
        // would loop forever, more would wrap the unsigned il.
        size_t n = skip(std::string_view(ip, il));
        ip += n;
        il -= n;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// s must not be empty. Stops before the first byte that is no continuation, so a good character
// after a broken one survives: for E3 81 41 the lead byte promises 3, but 41 fails the test and 2
// is returned.
size_t Utf8SeqLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  if (n > s.size()) n = s.size();
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return k;
  return n;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::size_t CharLength(std::string_view s, std::size_t i) {
  if (i < s.size() && IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) return 2;
  return 1;
}

std::size_t SafeCutLength(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();  // a lead byte at the end counts alone, so all of it fits
  // With bytes 41 82 A0 and maxBytes 2, the walk accepts 41, then finds that 82 A0 would end at 3,
  // and returns 1.
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = CharLength(s, i);
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

void CopyToField(char* field, std::size_t fieldSize, std::string_view src) {
  if (fieldSize == 0) return;
  std::size_t n = SafeCutLength(src, fieldSize - 1);
  if (n != 0) std::memcpy(field, src.data(), n);  // src.data() may be null when empty
  field[n] = '\0';
}

std::size_t FindChars(std::string_view text, std::string_view what) {
  if (what.empty()) return 0;
  for (std::size_t i = 0; i + what.size() <= text.size(); i += CharLength(text, i))
    if (text.compare(i, what.size(), what) == 0) return i;
  return std::string_view::npos;
}

std::size_t CharCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) ++count;
  return count;
}

// Equal lead bytes are stepped over together with their trail bytes, which keeps one index aligned
// in both strings. Letters fold to upper case, so "a" (as 41) sorts before "_" (5F).
int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    char ca = a[i], cb = b[i];
    bool lead = IsLeadByte(static_cast<unsigned char>(ca));
    if (!lead) {
      ca = FoldAscii(ca);
      cb = FoldAscii(cb);
    }
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
    if (lead && i + 1 < a.size() && i + 1 < b.size()) {
      ++i;  // compare the trail byte exactly
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  // Folding in place leaves the step unchanged, since no ASCII letter is a lead byte.
  for (std::size_t i = 0; i < out.size(); i += CharLength(out, i))
    if (CharLength(out, i) == 1) out[i] = FoldAscii(out[i]);
  return out;
}

std::string ToUtf8(std::string_view cp932) {
  thread_local Converter conv("UTF-8", "CP932");
  return conv.Run(cp932, "\xEF\xBF\xBD", [](std::string_view rest) { return CharLength(rest, 0); }, nullptr);
}

std::string FromUtf8(std::string_view utf8, bool* lossless) {
  thread_local Converter conv("CP932", "UTF-8");
  return conv.Run(utf8, "?", Utf8SeqLength, lossless);
}

}  // namespace plat::text
