// The frame list of an area download.
#include "mapctrl/engine/download/area_download_list.h"

// On a refused index, out keeps what it held before the call.
bool CAreaFrameList::Get(int index, tagSAREAFRAME& out) const {
  if (index < 0 || index >= Count()) return false;
  out = items_[static_cast<std::size_t>(index)];
  return true;
}

bool CAreaFrameList::Set(int index, const tagSAREAFRAME& frame) {
  if (index < 0 || index >= Count()) return false;
  items_[static_cast<std::size_t>(index)] = frame;
  return true;
}

// Later records move down one place, so a loop that removes while it walks must run from the end.
bool CAreaFrameList::Remove(int index) {
  if (index < 0 || index >= Count()) return false;
  items_.erase(items_.begin() + index);
  return true;
}
