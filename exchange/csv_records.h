// Records of the CSV exchange format, as text: cutting a file into records
// and fields, and quoting a field for writing.
//
// A record ends at a line break outside quotes; runs of CR and LF count as
// one break, so empty lines vanish. Fields are separated by commas and
// trimmed of white space. A field whose first character is a double quote
// is quoted: commas and line breaks inside it are text, a doubled quote is
// one quote, and the quote that is followed (after blanks) by a comma, a
// line break or the end closes it; the quotes themselves are dropped. Any
// other quote inside a quoted field is kept as text. A quoted field still
// open at the end of the file is taken back as unquoted text up to its line
// end, so one stray quote never swallows the rest of a file.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace parsora {

// The fields of one record. They are views into the scanned content, or
// into the record's own spill buffers for a quoted field whose doubled
// quotes had to be undone; they stay valid until the next Next.
struct CsvRecord {
  std::vector<std::string_view> fields;
  std::size_t offset = 0;  // where the record starts in the content
  int line = 0;            // the line the record starts on, from 1
  bool clean = true;  // every line of it passes IsValidLine

 private:
  friend class CsvScanner;
  std::deque<std::string> spill_;  // a deque: views into it survive growth
  std::size_t spillUsed_ = 0;
};

// A scanner reads a content that is the whole file, or a stretch of it
// that more bytes follow (a window of a file read in pieces). In a stretch
// a record is taken only once it is known whole: one that runs to the
// stretch's end ends the scan with NeedsMore, and the scan stands at its
// start, so that it can be scanned again over a longer stretch. Whether a
// double quote can lie beyond the stretch is told too: where none can, an
// open quoted field is taken back at once, as at the end of the file.
class CsvScanner {
 public:
  explicit CsvScanner(std::string_view content) : text_(content) {}
  // Scanning from `offset` (a record's start, or the line breaks before
  // one), which lies on line `line`.
  CsvScanner(std::string_view content, std::size_t offset, int line, bool more = false, bool quoteBeyond = true)
      : text_(content), pos_(offset), line_(line), more_(more), quoteBeyond_(more && quoteBeyond) {}
  // The next record; false at the end of the content, or (NeedsMore) where
  // a record runs to the end of a stretch that more bytes follow.
  bool Next(CsvRecord& record);
  bool NeedsMore() const { return needMore_; }
  // Where the scan stands: just after the last record (at the end of the
  // content once Next has answered false, or at the record that needs
  // more), and that place's line.
  std::size_t Offset() const { return pos_; }
  int Line() const { return line_; }
  // Goes on from another place of the content, which lies on `line`.
  void Resume(std::size_t offset, int line) {
    pos_ = offset;
    line_ = line;
  }
  std::string_view Content() const { return text_; }

 private:
  bool QuotedField(CsvRecord& record, std::string_view& field);
  std::string_view PlainField();
  bool AtBreak() const { return pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n'); }
  void SkipBreaks();

  // True when the scan has reached the end of a stretch that more bytes
  // follow: the record under way cannot be known whole yet.
  bool AtStretchEnd(std::size_t at) const { return more_ && at >= text_.size(); }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool more_ = false;         // more bytes follow the content
  bool quoteBeyond_ = false;  // a double quote may lie in them
  bool needMore_ = false;
  std::size_t noQuoteFrom_ = std::string_view::npos;  // no double quote at or after this position
};

// The field as the writer puts it: quoted (quotes doubled) when it holds a
// comma, a quote or a line break, or begins or ends with a blank; as it
// stands otherwise. `always` quotes every field.
std::string CsvField(std::string_view text, bool always = false);

}  // namespace parsora
