#include "exchange/csv_records.h"

#include "exchange/import_helpers.h"

namespace parsora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

void TrimInPlace(std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

// Every line of a record's text must be clean.
bool LinesAreClean(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start && !IsValidLine(text.substr(start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

}  // namespace

void CsvScanner::SkipBreaks() {
  while (AtBreak()) {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }
}

void CsvScanner::PlainField(std::string& field) {
  std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && !AtBreak()) ++pos_;
  field.assign(text_.substr(start, pos_ - start));
  TrimInPlace(field);
}

bool CsvScanner::QuotedField(std::string& field) {
  ++pos_;  // the opening quote
  int line = line_;
  for (;;) {
    std::size_t q = text_.find('"', pos_);
    if (q == std::string_view::npos) return false;
    for (std::size_t i = pos_; i < q; ++i)
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) ++line;
    field.append(text_.substr(pos_, q - pos_));
    if (q + 1 < text_.size() && text_[q + 1] == '"') {  // a doubled quote
      field += '"';
      pos_ = q + 2;
      continue;
    }
    std::size_t k = q + 1;
    while (k < text_.size() && (text_[k] == ' ' || text_[k] == '\t')) ++k;
    if (k == text_.size() || text_[k] == ',' || text_[k] == '\r' || text_[k] == '\n') {
      pos_ = k;
      line_ = line;
      return true;
    }
    field += '"';  // a quote inside the text
    pos_ = q + 1;
  }
}

bool CsvScanner::Next(CsvRecord& record) {
  record.fields.clear();
  record.clean = true;
  SkipBreaks();
  if (pos_ >= text_.size()) return false;
  record.line = line_;
  const std::size_t start = pos_;
  bool lastWasEmptyAfterComma = false;
  for (;;) {
    std::string field;
    std::size_t fieldStart = pos_;
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    bool quoted = pos_ < text_.size() && text_[pos_] == '"';
    if (quoted && !QuotedField(field)) {
      field.clear();
      pos_ = fieldStart;
      quoted = false;
    }
    if (!quoted) PlainField(field);
    lastWasEmptyAfterComma = !quoted && field.empty() && !record.fields.empty();
    record.fields.push_back(std::move(field));
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    break;
  }
  // A comma that ends the line ends the last field; it adds no empty one.
  if (lastWasEmptyAfterComma) record.fields.pop_back();
  record.clean = LinesAreClean(text_.substr(start, pos_ - start));
  return true;
}

std::string CsvField(std::string_view text, bool always) {
  bool quote = always || text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace parsora
