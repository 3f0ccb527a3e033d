// The reader of the CSV exchange format (".csv" and ".pnv"): a header line
// (mark "PelmaroNaviImportCSV", version, kind, datum, unit, retention and,
// for kind 2, the style switch and line colour), then one point or one
// route per record. See csv_records.h for the quoting rules.
//
// A large file is read in parts on several threads: the text after the
// header is cut at line breaks, each part is scanned as if a record began
// at its cut, and its records are filled in place in their own run of the
// engine's array. The parts are then taken in file order; a part whose cut
// did not fall where the part before it ended (a quoted field crossed the
// cut) or that ran out of room is read again one record after the other
// from where the parts before it ended, so the records, counts, result and
// message are those of one read from front to back. A file of more points
// than the engine keeps (its keep limit) is read one record after the
// other: the points past the limit are checked and counted, not kept.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"

namespace parsora {

class CsvScanner;

class CsvReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0; 0x1000002 when a record was skipped or an unclean line stopped the
  // read (records stored before stay); 0x1000007 for a bad header.
  long Read(std::string_view path, std::string_view content) override;

  // The header fields into `header`; 1 when accepted. Fields are set as
  // they are read, so a header refused half-way leaves its first ones.
  static int ParseCsvHeader(const std::vector<std::string_view>& fields, tagSHEADERINFO& header);

  // Test hook: with `parts` above 0, every read cuts its records into that
  // many parts (as far as there are line breaks), whatever the file's
  // size; 0 goes back to cutting by size.
  static void SetPartsForTest(int parts);

 private:
  template <typename Record>
  struct Part;

  // The records after the header, in parts when the file is large.
  template <typename Record>
  long ReadRecords(std::string_view content, CsvScanner& scanner);
  // The records from where `scanner` stands to the end, one after the
  // other; `result` is the result so far.
  template <typename Record>
  long ReadOneByOne(CsvScanner& scanner, long result);
  // Scans and fills one part (on any thread); never throws.
  template <typename Record>
  void FillPart(std::string_view content, Part<Record>& part) const;

  // Each fills a zeroed record from a record's fields; 1 when the record
  // is valid and kept. `comment` is a buffer the caller reuses.
  int Fill(const std::vector<std::string_view>& fields, tagSREGPOINTDATA& p, std::string& comment) const;
  int Fill(const std::vector<std::string_view>& fields, tagSREGROUTEDATA& r, std::string& comment) const;

  int attachFlag_ = 0;
  std::string attachFolder_;
  std::size_t contentSize_ = 0;
};

}  // namespace parsora
