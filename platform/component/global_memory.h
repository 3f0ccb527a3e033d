// Global memory blocks: movable blocks of bytes named by handle ids.
//
// A block travels between the program and the map control as the id of the
// process handle table (kind GlobalMemory) in a 32-bit `long` argument;
// the bulk arguments of the control are such blocks whose first 32-bit
// integer is the block's total size. Every block is movable and starts
// zero-filled whatever the flags say.
//
// All functions are thread-safe. A pointer from GlobalLock stays valid
// until the block is freed, whether or not it is still locked, and a freed
// id never names a block again; as with the window system's blocks, the
// callers agree on who frees a block and do not free it under another
// thread's lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handles/handles.h"

using HGLOBAL = plat::HandleId;  // 0 = none

inline constexpr unsigned GMEM_FIXED = 0x0000;
inline constexpr unsigned GMEM_MOVEABLE = 0x0002;
inline constexpr unsigned GMEM_ZEROINIT = 0x0040;
inline constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

namespace plat {

// A new block of `bytes` bytes (0 allowed); 0 when memory is short.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// The block's bytes, and one more lock; null for an id that names no block.
void* GlobalLock(HGLOBAL block);
// One lock less; false when the id names no block or it was not locked.
bool GlobalUnlock(HGLOBAL block);
// The size in bytes; 0 for an id that names no block.
std::size_t GlobalSize(HGLOBAL block);
// The number of locks held; 0 also for an id that names no block.
unsigned GlobalLockCount(HGLOBAL block);
// Frees the block, locked or not. 0 on success, else the id itself.
HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace plat
