// The layer definition object: the published table, lookups and colours.
#include "mapctrl/engine/definitions/layer_info.h"

#include <new>
#include <utility>

#include "mapctrl/engine/definitions/definition_text.h"

LayerTable::LayerTable() {
  // A ramp from RGB(255, 100, 100) in slot 1 to RGB(255, 250, 250) in slot 16, in steps of 10.
  for (int n = 1; n <= 16; ++n) areaColors[n - 1] = RGB(255, 100 + 10 * (n - 1), 100 + 10 * (n - 1));
}

// Two passes, so an exact kind wins even when a wildcard stands earlier in the file; within a pass
// the first match wins. Code 257 finds a record with code 1. The result points into defs, so the
// caller must hold the table while using it.
const tagSDRAWINFO* LayerTable::Find(char kind, int32_t drawType, int32_t code) const {
  const uint8_t code8 = static_cast<uint8_t>(code & 0xFF);
  for (const tagSDRAWINFO& d : defs)
    if (d.kind == kind && d.drawType == drawType && d.code == code8) return &d;
  for (const tagSDRAWINFO& d : defs)
    if ((d.kind == 'a' || d.kind == 'A') && d.drawType == drawType && d.code == code8) return &d;
  return nullptr;
}

CLayerInfo::CLayerInfo() : table_(std::make_shared<const LayerTable>()) {}

std::shared_ptr<const LayerTable> CLayerInfo::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_;
}

// Callers hold writer_, so the table they started from is still current at the swap. They must not
// hold mutex_, which is taken here and is not recursive.
void CLayerInfo::Publish(std::shared_ptr<const LayerTable> table) {
  std::shared_ptr<const LayerTable> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::exchange(table_, std::move(table));
  }
  // `old` is freed here, outside the lock, unless a reader still holds it.
}

void CLayerInfo::Release() {
  // Lock order is writer_ first, then mutex_ inside Snapshot and Publish. Taking them the other
  // way round could deadlock.
  std::lock_guard<std::mutex> writing(writer_);
  std::shared_ptr<const LayerTable> current = Snapshot();
  auto empty = std::make_shared<LayerTable>();
  empty->backColor = current->backColor;
  empty->areaColors = current->areaColors;
  Publish(std::move(empty));
}

int CLayerInfo::GetDrawInfo(char kind, int32_t drawType, int32_t code, tagSDRAWINFO* out) const {
  if (out == nullptr) return 0;
  std::shared_ptr<const LayerTable> table = Snapshot();
  // Copied while the local pointer keeps the table alive. The return value is 0 either way, so a
  // caller can tell a miss only by presetting *out, for example with code 0.
  if (const tagSDRAWINFO* found = table->Find(kind, drawType, code)) *out = *found;
  return 0;
}

int CLayerInfo::AddDrawInfo(const tagSDRAWINFO& record) {
  // A copy: readers of the current table stay undisturbed.
  std::lock_guard<std::mutex> writing(writer_);
  try {
    // Copies every definition for each one added, so the cost of an addition grows with the table.
    auto next = std::make_shared<LayerTable>(*Snapshot());
    next->defs.push_back(record);
    Publish(std::move(next));
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

COLORREF CLayerInfo::ParseColor(std::string_view text) {
  // "255/128" gives 255, 128, 0: the loop stops at the last part and the rest keep their zeros.
  // Anything after a third slash is ignored.
  int values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    std::size_t slash = text.find('/');
    values[i] = mapdef::ParseInt(text.substr(0, slash));
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return RGB(values[0], values[1], values[2]);
}

COLORREF CLayerInfo::GetBackColor() const { return Snapshot()->backColor; }

COLORREF CLayerInfo::GetAreaColor(int slot) const {
  if (slot < 1 || slot > 16) return RGB(0, 0, 0);
  // The temporary pointer lives until the end of the statement, long enough to copy the colour
  // out.
  return Snapshot()->areaColors[static_cast<std::size_t>(slot - 1)];
}

int CLayerInfo::GetCount() const { return static_cast<int>(Snapshot()->defs.size()); }

std::string CLayerInfo::GetPath() const { return Snapshot()->path; }
