// The queue of frame lists between the drawing thread and the loading
// thread: the drawing thread empties it and pushes the list of the view it
// has drawn; the loading thread pops the newest list and looks at the count
// before every frame and sub-block, so that a newer view always wins.
//
// Threading: every member may be called from any thread; each takes the
// buffer's lock for its whole body.
#pragma once

#include <mutex>
#include <vector>

#include "mapctrl/engine/threads/frame_request.h"

struct tagSFRAMELIST {
  int count = 0;                   // entries of list
  std::vector<tagSFRAMEREQ> list;  // the buffer's own copy
  int reserved = 0;
  int sequence = 0;  // draw sequence number of the view
};

class CFrameRequestBuffer {
 public:
  // Appends a copy of count entries. 0, or 1 when memory is lacking (or
  // count is negative, or list is null with a count).
  int Push(int count, const tagSFRAMEREQ* list, int sequence);
  // Removes the item pushed last into out. 0, or 11 when the buffer is empty.
  int Pop(tagSFRAMELIST& out);
  void Clear();
  int GetCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<tagSFRAMELIST> items_;
};
