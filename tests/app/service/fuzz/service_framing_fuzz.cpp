// The framings of the service answers: the v4 answer (its CGI name taken
// from the input, so that records are read), the search answer, the
// tokenizers they are read with, and the little-endian reader of the
// binary answers. The first byte picks the delimiters and reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/service/answer_framing.h"
#include "tests/support/fuzz_input.h"

namespace {

constexpr std::string_view kDelimiters[] = {"\x07", "\x1b", "\t\n", "\x07\x1b", ",", "\r\n"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view answer = pnfuzz::Text(data + 1, size - 1);
  const std::string_view delimiters = kDelimiters[data[0] % std::size(kDelimiters)];

  const V4Answer v4 = ReadV4Answer(answer, answer.substr(0, answer.find(kBel)));
  if (v4.code != kV4Success && !v4.records.empty()) __builtin_trap();  // records only on success
  if (v4.records.size() > static_cast<std::size_t>(v4.count > 0 ? v4.count : 0)) __builtin_trap();
  const SearchAnswer search = ReadSearchAnswer(answer);
  pnfuzz::Keep(search);

  FieldTokenizer fields;
  std::size_t covered = 0;
  for (auto f = fields.Next(answer, delimiters); f; f = fields.Next(std::nullopt, delimiters)) {
    covered += f->size();
    if (covered > answer.size()) __builtin_trap();  // fields never overlap
  }
  TokenReader tokens(answer);
  while (auto t = tokens.Next(delimiters)) {
    if (t->empty()) __builtin_trap();  // delimiter runs collapse
  }
  pnfuzz::Keep(DecimalValue(answer));

  LeReader reader(answer);
  std::int32_t i32 = 0;
  std::uint16_t u16 = 0;
  std::string_view block;
  while (reader.Remaining() > 0) {
    if (!reader.ReadInt32(i32)) break;
    if (i32 >= 0 && reader.ReadBytes(static_cast<std::size_t>(i32) % 64, block)) pnfuzz::Keep(FixedFieldText(block));
    if (!reader.ReadUInt16(u16)) break;
  }
  return 0;
}
