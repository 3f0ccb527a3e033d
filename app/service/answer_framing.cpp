/*
 * Turns the raw bytes of service answers into codes, counts and records. The head readers cut
 * tokens off with the tokenizers and then check, by a token's position in the answer, whether a
 * delimiter really ended it, which tells a whole token from one cut short. A v4 answer passes
 * through the head reader, the record splitter and the field splitter in that order, and a failure
 * in one of them ends the reading. Heads, raw records and tokens are views into the caller's
 * bytes, which must outlive them; the finished answers hold their own strings.
 */
#include "app/service/answer_framing.h"

#include <algorithm>

#include "app/common/ini_values.h"

// An unset rest_ means finished, while an empty one still owes a last empty field: "a,,b," gives
// "a", "", "b", "" and then nullopt. An empty text therefore gives one empty field.
std::optional<std::string_view> FieldTokenizer::Next(std::optional<std::string_view> text,
                                                     std::string_view delimiters) {
  if (text) rest_ = text;
  if (!rest_) return std::nullopt;
  const std::string_view rest = *rest_;
  const std::size_t end = rest.find_first_of(delimiters);
  if (end == std::string_view::npos) {
    rest_.reset();
    return rest;
  }
  rest_ = rest.substr(end + 1);
  return rest.substr(0, end);
}

// Only one delimiter behind the token is used up, so when the next call names other delimiters,
// the remaining ones become part of its token. ReadSearchAnswer relies on this to keep a leading
// TAB of a record.
std::optional<std::string_view> TokenReader::Next(std::string_view delimiters) {
  const std::size_t start = rest_.find_first_not_of(delimiters);
  if (start == std::string_view::npos) {
    rest_ = {};
    return std::nullopt;
  }
  rest_.remove_prefix(start);
  const std::size_t end = rest_.find_first_of(delimiters);
  const std::string_view token = rest_.substr(0, end);
  // npos + 1 wraps to 0, which would leave the last token in place and return it again on each
  // call.
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  return token;
}

int DecimalValue(std::string_view text) { return ParseDecimal(text); }

bool IsResultCodeToken(std::string_view token) {
  if (!token.empty() && token.back() == '\r') token.remove_suffix(1);
  return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

namespace {

// The length is given because a single char has no terminating NUL for a view to stop at.
constexpr std::string_view kBelDelimiter(&kBel, 1);
constexpr std::string_view kEscDelimiter(&kEsc, 1);

// Whether a token of text was ended by a delimiter, not by the text's end.
bool Ended(std::string_view text, std::string_view token) {
  // token must be a view into text itself, as its place is found by pointer difference; a copy
  // with equal characters would not do.
  return static_cast<std::size_t>(token.data() - text.data()) + token.size() < text.size();
}

// The text behind the delimiter that ended token.
std::string_view Behind(std::string_view text, std::string_view token) {
  // A token that reaches the end of text would give size + 1, for which substr throws; the clamp
  // gives an empty rest instead.
  return text.substr(std::min(text.size(), static_cast<std::size_t>(token.data() - text.data()) + token.size() + 1));
}

bool AllDigits(std::string_view token) {
  return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<CodeLine> ReadCodeLine(std::string_view answer) {
  const std::size_t end = answer.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = answer.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!AllDigits(line)) return std::nullopt;
  return CodeLine{DecimalValue(line), answer.substr(end + 1)};
}

// A count or total that fails its check stays in rest: "0\n2\t5\nx" gives 0, 2, 5 and rest "x",
// but "0\n12" gives code 0, no count and rest "12", since more digits might have followed.
std::optional<CountedHead> ReadCountedHead(std::string_view answer) {
  TokenReader reader(answer);
  const auto code = reader.Next("\t\n");
  if (!code || !Ended(answer, *code) || !IsResultCodeToken(*code)) return std::nullopt;
  CountedHead head;
  head.code = DecimalValue(*code);
  head.rest = Behind(answer, *code);
  const auto count = reader.Next("\t\n");
  if (!count || !Ended(answer, *count) || !IsResultCodeToken(*count)) return head;
  head.count = DecimalValue(*count);
  head.rest = Behind(answer, *count);
  const auto total = reader.Next("\t\n");
  if (!total || !Ended(answer, *total) || !IsResultCodeToken(*total)) return head;
  head.total = DecimalValue(*total);
  head.rest = Behind(answer, *total);
  return head;
}

std::optional<V4Head> ReadV4Head(std::string_view answer) {
  TokenReader reader(answer);
  const auto cgi = reader.Next(kBelDelimiter);
  const auto code = reader.Next(kBelDelimiter);
  if (!cgi || !code || !Ended(answer, *code) || code->size() != 8 || !AllDigits(*code)) return std::nullopt;
  V4Head head;
  head.cgi = *cgi;
  head.code = std::string(*code);
  const auto total = reader.Next(kBelDelimiter);
  const auto count = reader.Next(kEscDelimiter);
  // Only success demands a complete head. With another code, whatever total and count are present
  // are read leniently, and text without leading digits counts as 0.
  const bool whole = total && Ended(answer, *total) && AllDigits(*total) && count && Ended(answer, *count) &&
                     AllDigits(*count);
  if (head.code == kV4Success && !whole) return std::nullopt;
  if (total) head.total = DecimalValue(*total);
  if (count) {
    head.count = DecimalValue(*count);
    head.rest = Behind(answer, *count);
  }
  return head;
}

std::optional<std::vector<std::string_view>> ReadV4Records(std::string_view rest, int count, std::string_view* after) {
  // Checked before the loop, because count comes from the answer itself and would otherwise set
  // how many records are stored.
  if (count < 0 || count > kMaxV4Records) return std::nullopt;
  std::vector<std::string_view> records;
  TokenReader reader(rest);
  std::string_view behind = rest;
  for (int i = 0; i < count; ++i) {
    const auto record = reader.Next(kEscDelimiter);
    if (!record || !Ended(rest, *record)) return std::nullopt;
    records.push_back(*record);
    behind = Behind(rest, *record);
  }
  // With count 0 this is the whole of rest; on failure the caller's view is left unchanged.
  if (after != nullptr) *after = behind;
  return records;
}

std::optional<std::int32_t> ReadBinaryCode(std::string_view bytes, std::size_t recordSize) {
  LeReader reader(bytes);
  std::int32_t code = 0;
  if (bytes.size() < recordSize || !reader.ReadInt32(code)) return std::nullopt;
  // Little-endian order puts the high byte fourth, and the successful ReadInt32 guarantees it
  // exists even for a recordSize below 4. The bytes 80 84 1E 00 read 2000000 and pass; a page
  // starting "<htm" has 'm' (0x6D) there and is refused.
  const auto high = static_cast<unsigned char>(bytes[3]);
  if (high != 0x00 && high != 0xFF) return std::nullopt;
  return code;
}

std::optional<std::int32_t> ReadBinaryStatus(std::string_view bytes, std::size_t recordSize) {
  LeReader reader(bytes);
  std::int32_t status = 0;
  if (bytes.size() < recordSize || !reader.ReadInt32(status)) return std::nullopt;
  const auto high = static_cast<unsigned char>(bytes[3]);
  // TAB, LF and CR are left out because text can hold them as its fourth byte, as in "<p>"
  // followed by LF.
  const bool control = high < 0x20 && high != '\t' && high != '\n' && high != '\r';
  if (!control && high != 0xFF) return std::nullopt;
  return status;
}

V4Answer ReadV4Answer(std::string_view answer, std::string_view expectedCgi) {
  V4Answer result;
  const std::optional<V4Head> head = ReadV4Head(answer);
  if (!head) return result;  // "00000001"
  result.code = head->code;
  result.total = head->total;
  result.count = head->count;
  // Another code is passed on with its total and count, before the CGI name is compared.
  if (result.code != kV4Success) return result;
  const auto records = ReadV4Records(head->rest, head->count);
  // A fresh answer also drops the total and count copied above.
  if (head->cgi != expectedCgi || !records) return V4Answer{};  // "00000001"
  for (const std::string_view record : *records) {
    std::vector<std::string> fields;
    FieldTokenizer tokenizer;
    // The first call hands over the record, the later ones continue in it; fields past the limit
    // are dropped and the record is kept.
    for (auto field = tokenizer.Next(record, kBelDelimiter); field && fields.size() < kMaxV4RecordFields;
         field = tokenizer.Next(std::nullopt, kBelDelimiter))
      fields.emplace_back(*field);
    result.records.push_back(std::move(fields));
  }
  return result;
}

SearchAnswer ReadSearchAnswer(std::string_view answer) {
  SearchAnswer result;
  TokenReader reader(answer);
  const auto code = reader.Next("\t\n");
  const auto count = reader.Next("\t\n");
  const auto total = reader.Next("\t\n");
  if (code) result.code = DecimalValue(*code);
  if (count) result.count = DecimalValue(*count);
  if (total) result.total = DecimalValue(*total);
  // Splitting at LF alone keeps the TABs: "\tx\ny\t\n" gives the records {"", "x"} and {"y", ""}.
  // Blank lines give no record.
  for (auto line = reader.Next("\n"); line; line = reader.Next("\n")) {
    std::vector<std::string> fields;
    FieldTokenizer tokenizer;
    for (auto field = tokenizer.Next(*line, "\t"); field; field = tokenizer.Next(std::nullopt, "\t"))
      fields.emplace_back(*field);
    result.records.push_back(std::move(fields));
  }
  return result;
}

LPARAM CountTotalLParam(int count, int total) {
  // Count goes in the high half, total in the low: 50 and 120 give 0x00320078. Larger values lose
  // their upper bits, so a total of 70000 arrives as 4464.
  const std::uint32_t packed =
      ((static_cast<std::uint32_t>(count) & 0xFFFF) << 16) | (static_cast<std::uint32_t>(total) & 0xFFFF);
  return static_cast<LPARAM>(static_cast<std::int32_t>(packed));
}

bool LeReader::ReadInt32(std::int32_t& value) {
  std::string_view b;
  if (!ReadBytes(4, b)) return false;
  std::uint32_t u = 0;
  // Built from the last byte down in unsigned arithmetic; the unsigned char cast keeps bytes from
  // 0x80 up from being sign-extended over the others.
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
  value = static_cast<std::int32_t>(u);
  return true;
}

bool LeReader::ReadUInt16(std::uint16_t& value) {
  std::string_view b;
  if (!ReadBytes(2, b)) return false;
  value = static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8));
  return true;
}

bool LeReader::ReadBytes(std::size_t count, std::string_view& out) {
  // Comparing with what remains, not adding count to pos_, keeps a huge count from wrapping around
  // and passing.
  if (count > Remaining()) return false;
  out = bytes_.substr(pos_, count);
  pos_ += count;
  return true;
}

bool LeReader::Skip(std::size_t count) {
  std::string_view ignored;
  return ReadBytes(count, ignored);
}

// Without a NUL, find gives npos and the whole field is taken.
std::string FixedFieldText(std::string_view field) { return std::string(field.substr(0, field.find('\0'))); }
