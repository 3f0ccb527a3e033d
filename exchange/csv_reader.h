// The reader of the CSV exchange format (".csv" and ".pnv"): a header line
// (mark "PelmaroNaviImportCSV", version, kind, datum, unit, retention and,
// for kind 2, the style switch and line colour), then one point or one
// route per record. See csv_records.h for the quoting rules.
//
// The file is read from the front a window at a time, never whole: a
// window holds the record under way and the bytes after it up to a piece
// of the file, and a record is taken only once it is known whole. A record
// may be at most kMaxRecordBytes long (lines and the lines a quoted field
// spans); a longer one is skipped up to its line's end as a record in
// error, so memory follows the window, whatever the lines are like.
//
// A large window is read in parts on several threads: the text is cut at
// line breaks, each part is scanned as if a record began at its cut, and
// its records are filled in place in their own run of the engine's array.
// The parts are then taken in file order; a part whose cut did not fall
// where the part before it ended (a quoted field crossed the cut) or that
// ran out of room is read again one record after the other from where the
// parts before it ended, so the records, counts, result and message are
// those of one read from front to back. A file of more points than the
// engine keeps (its keep limit) is read one record after the other; the
// records past the limit are counted and checked (a bad one gives the
// result it gives anywhere) but never built, so memory follows the limit.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"

namespace parsora {

class CsvScanner;

// The longest record read (a header, a point or a route).
inline constexpr std::size_t kMaxRecordBytes = 1u << 20;

class CsvReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0; 0x1000002 when a record was skipped or an unclean line stopped the
  // read (records stored before stay); 0x1000007 for a bad header; 3 when
  // the file cannot be read to its end.
  long Read(std::string_view path, ImportSource& source) override;

  // The header fields into `header`; 1 when accepted. Fields are set as
  // they are read, so a header refused half-way leaves its first ones.
  static int ParseCsvHeader(const std::vector<std::string_view>& fields, tagSHEADERINFO& header);

  // Test hook: with `parts` above 0, every read cuts its records into that
  // many parts (as far as there are line breaks), whatever the file's
  // size; 0 goes back to cutting by size.
  static void SetPartsForTest(int parts);
  // Test hook: records longer than `bytes` are skipped (0: kMaxRecordBytes).
  static void SetRecordLimitForTest(std::size_t bytes);

 private:
  class Window;
  template <typename Record>
  struct Part;
  // How the records of a window ended: the reading is over (stop), or the
  // record at `offset` (on `line`) runs past the window.
  struct Stretch {
    bool stop = false;
    long result = 0;
    std::size_t offset = 0;
    int line = 0;
  };

  // The records after the header, window after window, from `line` on.
  template <typename Record>
  long ReadAll(Window& window, int line);
  // The records of one window, in parts when it is large.
  template <typename Record>
  Stretch ReadRecords(const Window& window, int line, long result);
  // The records from where `scanner` stands, one after the other; `result`
  // is the result so far.
  template <typename Record>
  Stretch ReadOneByOne(CsvScanner& scanner, long result);
  // Scans and fills one part (on any thread); never throws.
  template <typename Record>
  void FillPart(const Window& window, Part<Record>& part) const;
  // A record longer than the limit at the window's start: counted, noted
  // and skipped to its line's end. False when the file cannot be read.
  template <typename Record>
  bool SkipLongRecord(Window& window, int line, long* result);

  // Each fills a zeroed record from a record's fields; 1 when the record
  // is valid and kept. `comment` is a buffer the caller reuses.
  int Fill(const std::vector<std::string_view>& fields, tagSREGPOINTDATA& p, std::string& comment) const;
  int Fill(const std::vector<std::string_view>& fields, tagSREGROUTEDATA& r, std::string& comment) const;
  // Whether a point record's fields make a valid point (its position).
  bool IsValidPoint(const std::vector<std::string_view>& fields) const;

  int attachFlag_ = 0;
  std::string attachFolder_;
  std::uint64_t fileSize_ = 0;
  std::uint64_t base_ = 0;  // where the window being read begins in the file
};

}  // namespace parsora
