// The search service's answers: the page head and lines (LF or CR LF ends,
// chosen by the first byte), and every kind of record filled from them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/service/search_facility_answer.h"
#include "tests/support/fuzz_input.h"

namespace {

template <class... R>
void FillAll(const SearchPage& page) {
  (
      [&] {
        std::vector<R> records;
        AppendRecords(page, records);
        pnfuzz::Keep(records);
      }(),
      ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view answer = pnfuzz::Text(data + 1, size - 1);
  const LineEnd end = (data[0] & 1) != 0 ? LineEnd::CrLf : LineEnd::Lf;
  // Record codes of a few of the search services (done and more).
  const SearchPage page = ReadSearchPage(answer, end, {2110000, 2110001, 2260000, 2260001, 3110000});
  if (page.count >= 0 && page.lines.size() > static_cast<std::size_t>(page.count)) __builtin_trap();
  FillAll<tagSADDRESSDATA, tagSUNDERADDRESS1, tagSUNDERADDRESS2, tagSUNDERADDRESS3, tagSUNDERADDRESS4,
          tagSUNDERADDRESS5, tagSUNDERADDRESS6, tagSADDRESSSTR, tagSPOIGENRE, tagSICONGENRE, tagSPOIDATA,
          tagSNEARPOIDATA, tagSZIPDATA, tagSTPDATA, tagSTPNEARDATA, tagSTPTELDATA, tagSSTATIONDATA,
          tagSNEARSTATIONDATA>(page);
  for (const AnswerFields& line : page.lines)
    for (const std::string& field : line) pnfuzz::Keep(ChildNumber(field));
  return 0;
}
