#include "app/service/answer_framing.h"

#include "app/common/ini_values.h"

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

std::optional<std::string_view> TokenReader::Next(std::string_view delimiters) {
  const std::size_t start = rest_.find_first_not_of(delimiters);
  if (start == std::string_view::npos) {
    rest_ = {};
    return std::nullopt;
  }
  rest_.remove_prefix(start);
  const std::size_t end = rest_.find_first_of(delimiters);
  const std::string_view token = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  return token;
}

int DecimalValue(std::string_view text) { return ParseDecimal(text); }

bool IsResultCodeToken(std::string_view token) {
  if (!token.empty() && token.back() == '\r') token.remove_suffix(1);
  return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

V4Answer ReadV4Answer(std::string_view answer, std::string_view expectedCgi) {
  V4Answer result;
  TokenReader reader(answer);
  const std::string_view bel(&kBel, 1);
  const std::string_view esc(&kEsc, 1);
  const auto cgi = reader.Next(bel);
  const auto code = reader.Next(bel);
  const auto total = reader.Next(bel);
  const auto count = reader.Next(esc);
  if (code) result.code = std::string(*code);
  if (total) result.total = DecimalValue(*total);
  if (count) result.count = DecimalValue(*count);
  if (result.code != kV4Success) return result;
  if (!cgi || *cgi != expectedCgi) {
    result.code = kV4CommFailure;
    return result;
  }
  for (int i = 0; i < result.count && i < kMaxV4Records; ++i) {
    const auto record = reader.Next(esc);
    if (!record) break;
    std::vector<std::string> fields;
    FieldTokenizer tokenizer;
    for (auto field = tokenizer.Next(*record, bel); field && fields.size() < kMaxV4RecordFields;
         field = tokenizer.Next(std::nullopt, bel))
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
  const std::uint32_t packed =
      ((static_cast<std::uint32_t>(count) & 0xFFFF) << 16) | (static_cast<std::uint32_t>(total) & 0xFFFF);
  return static_cast<LPARAM>(static_cast<std::int32_t>(packed));
}

bool LeReader::ReadInt32(std::int32_t& value) {
  std::string_view b;
  if (!ReadBytes(4, b)) return false;
  std::uint32_t u = 0;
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
  if (count > Remaining()) return false;
  out = bytes_.substr(pos_, count);
  pos_ += count;
  return true;
}

bool LeReader::Skip(std::size_t count) {
  std::string_view ignored;
  return ReadBytes(count, ignored);
}

std::string FixedFieldText(std::string_view field) { return std::string(field.substr(0, field.find('\0'))); }
