// The group-side answers: a v4 answer (its CGI name taken from the input)
// whose records are read as every kind of group record.
#include <cstddef>
#include <cstdint>

#include "app/service/answer_framing.h"
#include "app/service/group_facility_records.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  const V4Answer v4 = ReadV4Answer(answer, answer.substr(0, answer.find(kBel)));
  for (const auto& fields : v4.records) {
    pnfuzz::Keep(ReadGroupData(fields));
    pnfuzz::Keep(ReadGroupUser(fields));
    pnfuzz::Keep(ReadGroupMember(fields));
    pnfuzz::Keep(ReadGroupObject(fields));
    pnfuzz::Keep(ReadAnnounce(fields));
    pnfuzz::Keep(ReadNews(fields));
    pnfuzz::Keep(ReadSelfLocation(fields));
    pnfuzz::Keep(WholeRecord(fields));
  }
  return 0;
}
