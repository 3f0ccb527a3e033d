// libFuzzer target: the map servers' binary answers (usable-map list,
// rectangle list, map and administrative blocks) as the map-data client
// checks and reads them; a whole block answer's image is loaded as a frame.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapctrl/engine/cache/net_answer.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = pnfuzz::Text(data, size);
  if (answer.size() >= 4) pnfuzz::Keep(AnswerStatus(answer));

  const bool usable = UsableListIsValid(answer);
  if (usable && !UsableAnswerIsWhole(answer)) __builtin_trap();
  for (char kind = 'g'; kind <= 'q'; ++kind) {
    if (UsableMapNo(answer, kind) != 0 && !usable) __builtin_trap();  // only a valid list names maps
  }

  const bool rectWhole = RectListAnswerIsWhole(answer);
  const auto items = ParseRectList(answer);
  if (!items.empty() && !rectWhole) __builtin_trap();
  if (items.size() * kRectItemBaseSize > answer.size()) __builtin_trap();

  if (BlockAnswerIsWhole(answer) && answer.size() >= kBlockAnswerHeaderSize && AnswerStatus(answer) == 0) {
    const std::uint32_t imageSize = BlockAnswerSize(answer);
    if (imageSize != answer.size() - kBlockAnswerHeaderSize) __builtin_trap();
    CMapFrame frame;
    frame.LoadImage(answer.substr(kBlockAnswerHeaderSize), 1, 1);
    CMapFrame merged;
    merged.MergeImage(answer.substr(kBlockAnswerHeaderSize));
  }
  return 0;
}
