// libFuzzer target: reads a map-frame file image, merges a second image
// into it, writes the result and reads that back, and walks every record's
// elements. The first input byte says where the first image ends.
//
// Besides the sanitizers, it checks that what is written reads back as the
// same frame and is written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mapctrl/engine/frames/frame_record.h"
#include "mapctrl/engine/frames/map_frame.h"

namespace {

void WalkRecords(const CMapFrame& frame) {
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    const FrameRecordList& list = frame.Records(slot);
    for (uint32_t offset : list.records) {
      RecordReader reader(list.data.data() + offset, list.data.size() - offset);
      RecordElement e;
      int64_t sum = 0;
      while (reader.Next(e)) {
        for (int i = 0; i < e.count; ++i) sum += e.points[i].x + e.points[i].y;
        for (int i = 0; i < e.hiddenCount; ++i) sum += e.hidden[i];
        for (char c : e.text) sum += c;
      }
      if (sum == 0x7FFFFFFFFFFFFFFF) __builtin_trap();  // keeps the reads
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = input.size() * data[0] / 255;
  const std::string_view first = input.substr(0, cut), second = input.substr(cut);

  CMapFrame frame;
  frame.LoadImage(first, 1, 1);
  WalkRecords(frame);
  frame.MergeImage(second);
  WalkRecords(frame);
  uint16_t versions[19];
  frame.GetBlockVersions(versions);

  const std::string saved = frame.SaveImage();
  CMapFrame again;
  again.LoadImage(saved, 1, 1);
  if (frame.HasBlockTable() && (again.GetBlockMask() != frame.GetBlockMask() || again.SaveImage() != saved))
    __builtin_trap();

  CMapFrame other;  // the second part on its own (administrative sections, other headers)
  other.LoadImage(second, 2, 2);
  WalkRecords(other);
  return 0;
}
