// The route parameter text: built from a conditions record and read back.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/service/answer_framing.h"
#include "app/service/facility_base.h"
#include "app/service/route_request.h"
#include "platform/text/text.h"

namespace {

// "&" and "=" are treated alike, so the parser sees a flat run of tokens and takes them in turn as
// key and value.
constexpr std::string_view kParamDelimiters = "&= \t\n";

// Tokens of a parameter text; a delimiter byte inside a double-byte
// character never splits it, and runs of delimiters count as one.
class ParamTokens {
 public:
  explicit ParamTokens(std::string_view text) : text_(text) {}
  // Returns a view into the text given to the constructor, so that text must outlive the token.
  // Nothing is left once only delimiters remain.
  std::optional<std::string_view> Next() {
    while (pos_ < text_.size() && IsDelimiter(pos_)) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsDelimiter(pos_)) pos_ += plat::text::CharLength(text_, pos_);
    return text_.substr(start, pos_ - start);
  }

 private:
  bool IsDelimiter(std::size_t i) const { return kParamDelimiters.find(text_[i]) != std::string_view::npos; }
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A hexadecimal number as the C library reads one: blanks, a sign, an
// optional "0x", then hexadecimal digits up to the first other byte.
std::int32_t HexValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  // Unsigned arithmetic lets large values wrap instead of overflowing: "b702" gives 46850,
  // "ffffffff" gives -1, and of more than eight digits the low 32 bits remain.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::string Format(const char* format, auto... values) {
  char buffer[160];
  // snprintf returns the length the full text would have, even when it was cut, so a piece must
  // stay under 160 characters. The longest one, the tail of the car text, needs at most 112.
  const int n = std::snprintf(buffer, sizeof buffer, format, values...);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Keeps the loops of both MakeParam methods inside via and mt, whatever count the record holds.
int ViaCount(const tagSROUTECOND& cond) { return cond.viaCount < 0 ? 0 : cond.viaCount > kRouteMaxVia ? kRouteMaxVia : cond.viaCount; }

// The via keys shared by both texts: mtN (hexadecimal), mxN (each adds one
// via point, never beyond 20) and myN for N = 1 to 20.
bool ReadViaKey(std::string_view key, std::string_view value, tagSROUTECOND& out) {
  // Keys are compared whole, so "mx1" does not match "mx12". viaCount counts the mx keys and not
  // the highest N; it fits the filled entries because MakeParam numbers them from 1 without gaps.
  for (int i = 1; i <= kRouteMaxVia; ++i) {
    const std::string n = std::to_string(i);
    tagSROUTEPOINT& via = out.via[i - 1];
    if (key == "mt" + n) {
      out.mt[i - 1] = HexValue(value);
    } else if (key == "mx" + n) {
      via.lon = DecimalValue(value);
      if (out.viaCount < kRouteMaxVia) ++out.viaCount;
    } else if (key == "my" + n) {
      via.lat = DecimalValue(value);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

// Shared loop of both ParseParam methods. readKey gets each pair first and returns false for a key
// it does not know; the via keys are tried next, and a key unknown to both is ignored.
template <typename ReadKey>
bool Parse(const char* text, tagSROUTECOND* out, ReadKey readKey) {
  if (text == nullptr || out == nullptr) return false;
  // Clearing by bytes is allowed because the record is plain data. It also means that empty text
  // succeeds with an all-zero record, and that viaCount starts from 0.
  std::memset(out, 0, sizeof *out);
  ParamTokens tokens(text);
  for (;;) {
    const auto key = tokens.Next();
    const auto value = key ? tokens.Next() : std::nullopt;
    // A last key without a value ends the loop, so a closing "&tma=" with nothing after it has no
    // effect.
    if (!value) break;
    if (!readKey(*key, *value, *out)) ReadViaKey(*key, *value, *out);
  }
  return true;
}

}  // namespace

std::string CRouteRequest::MakeParam(const tagSROUTECOND* cond) {
  if (cond == nullptr) return std::string();
  std::string text = Format("stx=%d&sty=%d", cond->stx, cond->sty);
  for (int i = 1; i <= ViaCount(*cond); ++i)
    text += Format("&mx%d=%d&my%d=%d", i, cond->via[i - 1].lon, i, cond->via[i - 1].lat);
  // %04x pads to at least four digits but does not cut: 0x12 is written as "0012", a negative word
  // as eight digits.
  text += Format("&edx=%d&edy=%d&chg=%d&str=%d&odt=%04x&ost=%04x&vt=%d&gcf=%02x", cond->edx, cond->edy, cond->chg,
                 cond->str, static_cast<unsigned>(cond->odt), static_cast<unsigned>(cond->ost), cond->vt,
                 static_cast<unsigned>(cond->gcf));
  // The time is digits; encoding keeps a stray "&" or "=" from adding keys.
  if ((cond->gcf & kTrafficPredicted) != 0) {
    // The length is bounded because a tma that fills all 15 bytes has no terminator.
    const std::size_t length = strnlen(cond->tma, sizeof cond->tma);
    text += "&tma=" + CFacilityBase::UrlEncode(std::string_view(cond->tma, length));
  }
  return text;
}

bool CRouteRequest::ParseParam(const char* text, tagSROUTECOND* out) {
  // ost, gcf and tma are not read either, so these and odt are zero after parsing; a caller that
  // searches again with the record has to fill them in.
  return Parse(text, out, [](std::string_view key, std::string_view value, tagSROUTECOND& r) {
    if (key == "stx") r.stx = DecimalValue(value);
    else if (key == "sty") r.sty = DecimalValue(value);
    else if (key == "edx") r.edx = DecimalValue(value);
    else if (key == "edy") r.edy = DecimalValue(value);
    else if (key == "chg") r.chg = DecimalValue(value);
    else if (key == "str") r.str = DecimalValue(value);
    else if (key == "vt") r.vt = DecimalValue(value);
    else if (key == "dtf" || key == "odt") return true;  // recognised, not kept
    else return false;
    return true;
  });
}

std::string CPRouteRequest::MakeParam(const tagSROUTECOND* cond) {
  if (cond == nullptr) return std::string();
  std::string text = Format("stx=%d&sty=%d&stt=%04x", cond->stx, cond->sty, static_cast<unsigned>(cond->stt));
  // Unlike the car text, each via point also carries its kind, in hexadecimal as ReadViaKey
  // expects.
  for (int i = 1; i <= ViaCount(*cond); ++i)
    text += Format("&mx%d=%d&my%d=%d&mt%d=%04x", i, cond->via[i - 1].lon, i, cond->via[i - 1].lat, i,
                   static_cast<unsigned>(cond->mt[i - 1]));
  text += Format("&edx=%d&edy=%d&edt=%04x&psc=%d&otf=%x", cond->edx, cond->edy, static_cast<unsigned>(cond->edt),
                 cond->psc, static_cast<unsigned>(cond->otf));
  return text;
}

bool CPRouteRequest::ParseParam(const char* text, tagSROUTECOND* out) {
  // Each key is read in the base MakeParam writes it in: stt, edt and otf are hexadecimal, so
  // "stt=0010" gives 16, while "psc=3" is decimal.
  return Parse(text, out, [](std::string_view key, std::string_view value, tagSROUTECOND& r) {
    if (key == "stx") r.stx = DecimalValue(value);
    else if (key == "sty") r.sty = DecimalValue(value);
    else if (key == "edx") r.edx = DecimalValue(value);
    else if (key == "edy") r.edy = DecimalValue(value);
    else if (key == "psc") r.psc = DecimalValue(value);
    else if (key == "stt") r.stt = HexValue(value);
    else if (key == "edt") r.edt = HexValue(value);
    else if (key == "otf") r.otf = static_cast<std::uint8_t>(HexValue(value) & 0xFF);
    else return false;
    return true;
  });
}
