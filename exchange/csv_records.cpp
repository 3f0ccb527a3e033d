#include "exchange/csv_records.h"

#include "exchange/import_helpers.h"

namespace parsora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view TrimmedView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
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
    if (text_[pos_] == '\r') {
      if (AtStretchEnd(pos_ + 1)) return;  // a CR whose LF may follow: one break or two
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    }
    ++pos_;
    ++line_;
  }
}

std::string_view CsvScanner::PlainField() {
  std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
  return TrimmedView(text_.substr(start, pos_ - start));
}

// The text between the quotes: a view of the content, or a spill buffer
// once a doubled quote has to become one.
bool CsvScanner::QuotedField(CsvRecord& record, std::string_view& field) {
  const std::size_t open = ++pos_;  // after the opening quote
  if (open >= noQuoteFrom_) return false;
  int line = line_;
  std::string* spill = nullptr;
  std::size_t from = open;  // the start of the text not yet copied into the spill
  for (;;) {
    std::size_t q = text_.find('"', pos_);
    if (q == std::string_view::npos) {
      if (quoteBeyond_) {
        needMore_ = true;  // the closing quote may come
        return false;
      }
      noQuoteFrom_ = pos_;
      return false;
    }
    for (std::size_t i = pos_; i < q; ++i)
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) ++line;
    if (AtStretchEnd(q + 1)) {  // a doubled quote, or the closing one
      needMore_ = true;
      return false;
    }
    if (q + 1 < text_.size() && text_[q + 1] == '"') {  // a doubled quote
      if (spill == nullptr) {
        if (record.spillUsed_ == record.spill_.size()) record.spill_.emplace_back();
        spill = &record.spill_[record.spillUsed_++];
        spill->clear();
      }
      spill->append(text_.substr(from, q + 1 - from));
      pos_ = from = q + 2;
      continue;
    }
    std::size_t k = q + 1;
    while (k < text_.size() && (text_[k] == ' ' || text_[k] == '\t')) ++k;
    if (AtStretchEnd(k)) {
      needMore_ = true;
      return false;
    }
    if (k == text_.size() || text_[k] == ',' || text_[k] == '\r' || text_[k] == '\n') {
      if (spill != nullptr) {
        spill->append(text_.substr(from, q - from));
        field = *spill;
      } else {
        field = text_.substr(open, q - open);
      }
      pos_ = k;
      line_ = line;
      return true;
    }
    pos_ = q + 1;  // a quote inside the text stays part of it
  }
}

bool CsvScanner::Next(CsvRecord& record) {
  record.fields.clear();
  record.spillUsed_ = 0;
  record.clean = true;
  needMore_ = false;
  SkipBreaks();
  if (pos_ >= text_.size() || AtBreak()) {  // the end, or a CR that ends a stretch
    needMore_ = more_;
    return false;
  }
  record.line = line_;
  record.offset = pos_;
  const std::size_t start = pos_;
  // A record that runs to the end of a stretch is scanned again later.
  const auto again = [&] {
    pos_ = start;
    line_ = record.line;
    needMore_ = true;
    return false;
  };
  bool lastWasEmptyAfterComma = false;
  for (;;) {
    std::string_view field;
    std::size_t fieldStart = pos_;
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (AtStretchEnd(pos_)) return again();
    bool quoted = pos_ < text_.size() && text_[pos_] == '"';
    if (quoted && !QuotedField(record, field)) {
      if (needMore_) return again();
      pos_ = fieldStart;
      quoted = false;
    }
    if (!quoted) field = PlainField();
    if (AtStretchEnd(pos_)) return again();
    lastWasEmptyAfterComma = !quoted && field.empty() && !record.fields.empty();
    record.fields.push_back(field);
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
