// Bringing one cached frame up to date: its administrative block and its
// sub-blocks, shared by the loading thread and the synchronous drawing.
//
// Every download goes into the frame's temporary file while the caller
// holds the frame in CFrameGuard::Downloads (the temporary path is the
// same for every caller), and is then put into the cache while it holds
// the frame in CFrameGuard::Files: renamed into place when the frame has
// no file yet, else read, merged and written back in one hold, so that
// no writer's sub-blocks are lost. The cache index is updated in the same
// hold.
//
// Threading: called on the loading thread or the GUI thread, each with a
// scratch frame of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "mapctrl/engine/threads/frame_request.h"

class CNetAccess;
class CCacheUpdInfo;
class CMapFrame;

struct BlockContext {
  CNetAccess& net;
  CCacheUpdInfo& index;
  CMapFrame& frame;             // scratch frame of the calling thread
  const std::atomic<int>& run;  // the engine's run flag
  bool worker = true;           // a worker gives up a guard wait when the run flag drops
};

struct FrameFiles {
  std::string frame;  // the cached map frame file
  std::string admin;  // its administrative file
};

// A cached frame file whose block table does not read whole is taken as
// absent: it is deleted and its record in the index loses its versions, so
// that its blocks are fetched again and nothing is merged into it. True
// when it was.
bool DropDamagedFrame(BlockContext& ctx, const tagSFRAMEREQ& entry, const FrameFiles& files);

// Downloads the administrative block when the server's is newer than the
// cached one (or none is cached) and records it. 0, or the status of the
// failed download (13 when offline).
int UpdateAdminBlock(BlockContext& ctx, const tagSFRAMEREQ& entry, const FrameFiles& files);

struct SubBlockResult {
  int status = 0;           // non-zero: a download or the frame's hold failed
  bool changed = false;     // the cached frame file now holds the sub-block
  bool emptyFrame = false;  // the server's answer held nothing at all
};
// Brings sub-block n (1..16) of the entry up to the server's version, one
// request for the one sub-block.
SubBlockResult UpdateSubBlock(BlockContext& ctx, const tagSFRAMEREQ& entry, const FrameFiles& files, int n);

// Downloads the sub-blocks of due in one request (the entry's whole mask
// when the frame has no file yet) and records the frame. False when the
// frame turned out empty and was deleted.
bool UpdateFrameBlocks(BlockContext& ctx, const tagSFRAMEREQ& entry, const FrameFiles& files, uint16_t due);
