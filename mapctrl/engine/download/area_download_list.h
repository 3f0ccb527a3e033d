// One frame of an area download and the ordered list of them.
#pragma once

#include <cstdint>
#include <vector>

struct tagSAREAFRAME {
  char kind = 0;
  uint16_t zx = 0, zy = 0;
  uint16_t mask = 0;          // sub-blocks to fetch: bit 0x8000 >> (n - 1) for sub-block n
  uint16_t sizes[16] = {};    // the server's size of each sub-block in 16-bit words
  uint16_t versions[16] = {}; // the server's version of each sub-block
};

inline constexpr uint16_t AreaBlockBit(int block) { return static_cast<uint16_t>(0x8000u >> (block - 1)); }

class CAreaFrameList {
 public:
  void Add(const tagSAREAFRAME& frame) { items_.push_back(frame); }
  int Count() const { return static_cast<int>(items_.size()); }
  // False for an index outside the list.
  bool Get(int index, tagSAREAFRAME& out) const;
  bool Set(int index, const tagSAREAFRAME& frame);
  bool Remove(int index);
  void Clear() { items_.clear(); }
  const std::vector<tagSAREAFRAME>& Items() const { return items_; }

 private:
  std::vector<tagSAREAFRAME> items_;
};
