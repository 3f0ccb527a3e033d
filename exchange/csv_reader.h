// The reader of the CSV exchange format (".csv" and ".pnv"): a header line
// (mark "PelmaroNaviImportCSV", version, kind, datum, unit, retention and,
// for kind 2, the style switch and line colour), then one point or one
// route per record. See csv_records.h for the quoting rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"

namespace parsora {

class CsvReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0; 0x1000002 when a record was skipped or an unclean line stopped the
  // read (records stored before stay); 0x1000007 for a bad header.
  long Read(std::string_view path, std::string_view content) override;

  // The header fields into `header`; 1 when accepted. Fields are set as
  // they are read, so a header refused half-way leaves its first ones.
  static int ParseCsvHeader(const std::vector<std::string_view>& fields, tagSHEADERINFO& header);

 private:
  // Each fills the record in place in the engine's array and keeps it when
  // the line is valid; 1 when kept.
  int ParseCsvPointLine(const std::vector<std::string_view>& fields);
  int ParseCsvRouteLine(const std::vector<std::string_view>& fields);

  int attachFlag_ = 0;
  std::string attachFolder_;
  std::string comment_;  // reused for every point's comment
};

}  // namespace parsora
