/*
 * Emulates global memory handles with blocks owned through the process's handle table. Each call
 * looks its handle up again, and an unknown one gives null, false or 0, or comes back unchanged
 * from GlobalFree.
 */
#include "platform/component/global_memory.h"

#include <atomic>
#include <memory>
#include <new>

namespace plat {

namespace {

struct Block {
  // A zero-byte request still allocates one byte, while size stays 0. The trailing parentheses
  // zero the memory.
  explicit Block(std::size_t n) : bytes(new unsigned char[n == 0 ? 1 : n]()), size(n) {}
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size;
  std::atomic<unsigned> locks{0};
};

std::shared_ptr<Block> Find(HGLOBAL id) {
  if (id == 0) return nullptr;
  return HandleTable::Instance().FindAs<Block>(id, HandleKind::GlobalMemory);
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned /*flags*/, std::size_t bytes) {
  std::shared_ptr<Block> block;
  try {
    block = std::make_shared<Block>(bytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return HandleTable::Instance().Add(HandleKind::GlobalMemory, std::move(block));
}

void* GlobalLock(HGLOBAL id) {
  std::shared_ptr<Block> b = Find(id);
  if (!b) return nullptr;
  b->locks.fetch_add(1);
  return b->bytes.get();
}

bool GlobalUnlock(HGLOBAL id) {
  std::shared_ptr<Block> b = Find(id);
  if (!b) return false;
  unsigned n = b->locks.load();
  // A failed exchange reloads n, so the count cannot drop below 0. On success n keeps the old
  // count: unlocking at 1 stores 0 and returns true.
  while (n > 0 && !b->locks.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

std::size_t GlobalSize(HGLOBAL id) {
  std::shared_ptr<Block> b = Find(id);
  return b ? b->size : 0;
}

unsigned GlobalLockCount(HGLOBAL id) {
  std::shared_ptr<Block> b = Find(id);
  return b ? b->locks.load() : 0;
}

HGLOBAL GlobalFree(HGLOBAL id) {
  if (!Find(id)) return id;
  return HandleTable::Instance().Remove(id) ? 0 : id;
}

}  // namespace plat
