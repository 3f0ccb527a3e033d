// The CSV reader (".csv", ".pnv") under libFuzzer. Each input is read
// twice: once from front to back, and once cut into parts on several
// threads, as a large file is read; both reads must give the same result,
// message, line, counts and records.
#include "exchange/csv_reader.h"
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static parsora_fuzz::ImportTarget target(".csv");
  parsora::CsvReader::SetPartsForTest(1);
  const std::uint64_t whole = target.Run(data, size);
  parsora::CsvReader::SetPartsForTest(2 + static_cast<int>(size % 15));
  if (target.Run(data, size) != whole) std::abort();
  return 0;
}
