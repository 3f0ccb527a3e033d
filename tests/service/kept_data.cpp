/*
 * Turns records into lines of tab-separated fields and back, and keeps that text in a file.
 * KeptFile::Write goes through KeptText and Read through KeptRecords, so the two must agree on the
 * escapes.
 */
#include "tests/service/kept_data.h"

#include "platform/fs/fs.h"

namespace testservice {

std::string KeptText(const std::vector<KeptRecord>& records) {
  std::string text;
  for (const KeptRecord& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) text += '\t';
      for (const char c : record[i]) {
        switch (c) {
          case '\t': text += "\\t"; break;
          case '\n': text += "\\n"; break;
          case '\r': text += "\\r"; break;
          case '\\': text += "\\\\"; break;
          default: text += c;
        }
      }
    }
    text += '\n';
  }
  return text;
}

// A raw tab or line feed is always a separator, since KeptText escapes those inside fields. Each
// record has at least one field, even from an empty line, which LoadLocked relies on when it reads
// r[0].
std::vector<KeptRecord> KeptRecords(std::string_view text) {
  std::vector<KeptRecord> records;
  KeptRecord record(1);
  bool escaped = false;
  for (const char c : text) {
    if (escaped) {
      record.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '\t') {
      record.emplace_back();
    } else if (c == '\n') {
      records.push_back(std::move(record));
      record.assign(1, std::string());
    } else {
      record.back() += c;
    }
  }
  return records;  // a last line without its line feed was cut: left out
}

std::vector<KeptRecord> KeptFile::Read() const {
  std::string text;
  if (path_.empty() || !plat::fs::IsFile(path_) || !plat::fs::ReadFile(path_, text)) return {};
  return KeptRecords(text);
}

bool KeptFile::Write(const std::vector<KeptRecord>& records) {
  if (path_.empty()) return true;
  std::string text = KeptText(records);
  if (text == written_ && plat::fs::IsFile(path_)) return true;
  if (!plat::fs::WriteFileAtomic(path_, text, 0600)) return false;
  // Remembered only after success, so a failed write is tried again next time even if the records
  // have not changed.
  written_ = std::move(text);
  return true;
}

}  // namespace testservice
