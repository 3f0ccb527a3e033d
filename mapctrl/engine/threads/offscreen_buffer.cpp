// The double buffer between the drawing thread and the GUI thread.
#include "mapctrl/engine/threads/offscreen_buffer.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/draw/dc.h"

namespace {

// Starts at 1 because 0 stands for no handle. Atomic because all buffers in the process draw from
// it, each under its own lock.
std::atomic<std::uintptr_t> nextHandle{1};

plat::draw::Bitmap MakeBitmap(const plat::draw::DC* like, int width, int height) {
  return like != nullptr ? plat::draw::Bitmap::CreateCompatible(*like, width, height)
                         : plat::draw::Bitmap::CreateDibSection(width, height);
}

}  // namespace

void FillWholeBitmap(plat::draw::Bitmap bitmap, COLORREF colour) {
  if (!bitmap) return;
  if (bitmap.IsDibSection()) {
    // Three bytes a pixel in blue, green, red order. Only these bytes are copied, while each step
    // down is a whole stride, so padding at a row's end stays as it was: a width of 5 copies 15
    // bytes. All rows are equal, so the order in which the bitmap stores them does not matter.
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
    std::vector<uint8_t> row(rowBytes);
    for (std::size_t i = 0; i < rowBytes; i += 3) {
      row[i] = GetBValue(colour);
      row[i + 1] = GetGValue(colour);
      row[i + 2] = GetRValue(colour);
    }
    for (int y = 0; y < bitmap.Height(); ++y)
      std::memcpy(bitmap.Bits() + static_cast<std::ptrdiff_t>(y) * bitmap.Stride(), row.data(), rowBytes);
    return;
  }
  auto dc = plat::draw::DC::CreateMemory();
  if (!dc) return;
  const plat::draw::Bitmap old = dc->SelectBitmap(bitmap);
  dc->FillRect(RECT{0, 0, bitmap.Width(), bitmap.Height()}, plat::draw::Brush::Solid(colour));
  // The bitmap has to leave the DC before the DC goes, since a bitmap can be selected into only
  // one DC at a time.
  dc->SelectBitmap(old);
}

COffscreenBuffer::~COffscreenBuffer() { Release(); }

// The old pair goes first and the new one is stored only when both bitmaps exist, so a failure
// leaves the buffer empty rather than half filled.
int COffscreenBuffer::Create(const plat::draw::DC* like, int width, int height, COLORREF colour) {
  std::lock_guard lock(mutex_);
  ReleaseLocked();
  plat::draw::Bitmap a = MakeBitmap(like, width, height), b = MakeBitmap(like, width, height);
  if (!a || !b) return 4;
  FillWholeBitmap(a, colour);
  FillWholeBitmap(b, colour);
  bitmaps_[0] = a;
  bitmaps_[1] = b;
  handles_[0] = nextHandle.fetch_add(1);
  handles_[1] = nextHandle.fetch_add(1);
  current_ = 0;
  width_ = width;
  height_ = height;
  background_ = colour;
  return 0;
}

int COffscreenBuffer::Release() {
  std::lock_guard lock(mutex_);
  ReleaseLocked();
  return 0;
}

// The caller holds the lock. drawing_ and painting_ are not reset here; the EndDraw and EndPaint
// of the work under way clear them.
void COffscreenBuffer::ReleaseLocked() {
  // A draw or a paint under way keeps its own reference to its bitmap.
  bitmaps_[0] = bitmaps_[1] = plat::draw::Bitmap();
  handles_[0] = handles_[1] = 0;
  current_ = 0;
  drawn_ = requested_ = OffscreenView{};
  width_ = height_ = -1;
  background_ = RGB(255, 255, 255);
  // Wakes a BeginDraw that waits for a bitmap of the dropped pair; it sees the changed handle and
  // gives up.
  painted_.notify_all();
}

void COffscreenBuffer::Fill(int forget, int useColour, int grey, COLORREF colour) {
  std::lock_guard lock(mutex_);
  if (width_ < 0) return;
  if (colour == 0x7FFFFFFF) colour = background_;
  COLORREF fill = RGB(255, 255, 255);
  if (useColour != 0) fill = grey != 0 ? ConvColorMode(colour, 1) : colour;
  // A bitmap held by a paint is skipped as well as one being drawn. The views are still forgotten
  // below when the fill is skipped.
  if (handles_[current_] != drawing_ && handles_[current_] != painting_) FillWholeBitmap(bitmaps_[current_], fill);
  if (forget != 0) drawn_ = requested_ = OffscreenView{};
}

COffscreenBuffer::Handed COffscreenBuffer::BeginDraw() {
  std::unique_lock lock(mutex_);
  if (!bitmaps_[0]) return {};
  const int back = current_ == 0 ? 1 : 0;
  // Kept before the wait, which gives up the lock: Release or Create may replace the pair
  // meanwhile, and comparing with this value is how that is noticed.
  const std::uintptr_t handle = handles_[back];
  // The GUI holds a bitmap only for one paint and never waits for the
  // drawing thread meanwhile, so this wait ends.
  painted_.wait(lock, [&] { return painting_ != handle || handles_[back] != handle; });
  if (handles_[back] != handle) return {};  // released meanwhile
  current_ = back;
  drawing_ = handle;
  return {bitmaps_[back], handle};
}

// A draw may outlive its bitmaps. Its view is stored only while the handle belongs to the present
// pair, so a late end cannot describe new bitmaps with an old view.
void COffscreenBuffer::EndDraw(std::uintptr_t handle, const OffscreenView& drawn) {
  std::lock_guard lock(mutex_);
  if (drawing_ == handle) drawing_ = 0;
  if (IndexOf(handle) >= 0) drawn_ = drawn;
}

plat::draw::Bitmap COffscreenBuffer::BeginPaint(std::uintptr_t handle) {
  std::lock_guard lock(mutex_);
  const int index = IndexOf(handle);
  // One paint at a time: a second is refused until EndPaint. EndPaint clears whichever paint is
  // held, so it belongs only after a call that returned a bitmap.
  if (index < 0 || handle == drawing_ || painting_ != 0) return {};
  painting_ = handle;
  return bitmaps_[index];
}

void COffscreenBuffer::EndPaint() {
  {
    std::lock_guard lock(mutex_);
    painting_ = 0;
  }
  // Notified after the inner block has released the lock, so the woken drawing thread can take it
  // at once.
  painted_.notify_all();
}

int COffscreenBuffer::IndexOf(std::uintptr_t handle) const {
  // Must come first: a released buffer has 0 in both slots, and 0 would otherwise match slot 0.
  if (handle == 0) return -1;
  if (handles_[0] == handle) return 0;
  if (handles_[1] == handle) return 1;
  return -1;
}

// Returned by value under the lock, so position and scale come from the same draw.
OffscreenView COffscreenBuffer::DrawnView() const {
  std::lock_guard lock(mutex_);
  return drawn_;
}

OffscreenView COffscreenBuffer::RequestedView() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

void COffscreenBuffer::SetRequestedView(const OffscreenView& view) {
  std::lock_guard lock(mutex_);
  requested_ = view;
}

COLORREF COffscreenBuffer::Background() const {
  std::lock_guard lock(mutex_);
  return background_;
}

// Only stores the colour; pixels change at the next Fill that is given 0x7FFFFFFF.
void COffscreenBuffer::SetBackground(COLORREF colour) {
  std::lock_guard lock(mutex_);
  background_ = colour;
}

int COffscreenBuffer::Width() const {
  std::lock_guard lock(mutex_);
  return width_;
}

int COffscreenBuffer::Height() const {
  std::lock_guard lock(mutex_);
  return height_;
}

std::uintptr_t COffscreenBuffer::CurrentHandle() const {
  std::lock_guard lock(mutex_);
  return handles_[current_];
}

plat::draw::Bitmap COffscreenBuffer::BitmapOf(std::uintptr_t handle) const {
  std::lock_guard lock(mutex_);
  const int index = IndexOf(handle);
  return index < 0 ? plat::draw::Bitmap() : bitmaps_[index];
}
