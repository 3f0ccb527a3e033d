// The favourites service's answers: the head, then the records of every
// list kind the head's count announces, the token and the update sections.
#include <cstddef>
#include <cstdint>

#include "app/service/mybox_facility_wire.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  const MyBoxHead head = ReadMyBoxHead(answer, answer.substr(0, answer.find('\x07')));
  if (head.rest.size() > answer.size()) __builtin_trap();
  const auto check = [&](const auto& list) {
    if (!list) return;
    if (head.count < 0 || list->size() != static_cast<std::size_t>(head.count)) __builtin_trap();
    pnfuzz::Keep(*list);
  };
  check(ReadMyBoxDataList(head.rest, head.count));
  check(ReadMyBoxDetailList(head.rest, head.count));
  check(ReadMyFolderList(head.rest, head.count));
  check(ReadMyBoxGenreList(head.rest, head.count));
  pnfuzz::Keep(ReadMyBoxToken(head.rest));
  pnfuzz::Keep(ReadMyBoxUpdateSections(head.rest));
  return 0;
}
