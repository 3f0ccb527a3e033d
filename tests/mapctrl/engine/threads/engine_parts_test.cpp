// The pieces between the engine's threads: the frame-in-use identity, the
// double buffer's hand-over, the request buffer, the server's frame
// selection and the frame helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/threads/frame_request_buffer.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "tests/support/gui_environment.h"

namespace {

TEST(FrameGuard, AFrameHasOneHolderAndOtherFramesAreFree) {
  CFrameGuard guard;
  ASSERT_TRUE(guard.Take('h', 10, 20, 0));
  EXPECT_FALSE(guard.Take('h', 10, 20, 50));  // held: times out
  EXPECT_TRUE(guard.Take('h', 11, 20, 0));    // another frame
  EXPECT_TRUE(guard.Take('j', 10, 20, 0));    // another kind
  // Releasing one frame leaves the others held.
  guard.Release('h', 11, 20);
  EXPECT_TRUE(guard.IsHeld('h', 10, 20));
  EXPECT_TRUE(guard.IsHeld('j', 10, 20));

  // A waiter gets the frame when it is released.
  std::atomic<bool> got{false};
  std::thread waiter([&] { got = guard.Take('h', 10, 20, 60000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(got.load());
  guard.Release('h', 10, 20);
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_TRUE(guard.IsHeld('h', 10, 20));
}

TEST(FrameGuard, AWaiterGivesUpWhenTheRunFlagDrops) {
  CFrameGuard guard;
  ASSERT_TRUE(guard.Take('h', 1, 1, 0));
  std::atomic<int> run{1};
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = guard.Take('h', 1, 1, 60000, &run) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  run = 0;
  waiter.join();  // well before the minute
  EXPECT_EQ(0, result.load());
  EXPECT_FALSE(guard.Take('h', 2, 2, 0, &run));  // nothing is taken while paused
  {
    CFrameGuardLock lock(guard, 'h', 3, 3, 0);
    EXPECT_TRUE(lock.owns());
  }
  EXPECT_FALSE(guard.IsHeld('h', 3, 3));
}

TEST(OffscreenBuffer, DrawingAndPaintingNeverShareABitmap) {
  COffscreenBuffer buffer;
  EXPECT_FALSE(buffer.BeginDraw().bitmap);  // no size yet
  ASSERT_EQ(0, buffer.Create(nullptr, 40, 30, RGB(1, 2, 3)));
  EXPECT_EQ(RGB(1, 2, 3), buffer.BitmapOf(buffer.CurrentHandle()).GetPixel(5, 5));
  const std::uintptr_t a = buffer.CurrentHandle();

  const COffscreenBuffer::Handed first = buffer.BeginDraw();  // turns over to B
  ASSERT_TRUE(first.bitmap);
  EXPECT_NE(a, first.handle);
  EXPECT_FALSE(buffer.BeginPaint(first.handle));  // being drawn
  buffer.Fill(0, 1, 0, RGB(9, 9, 9));             // the bitmap being drawn is left alone
  EXPECT_EQ(RGB(1, 2, 3), first.bitmap.GetPixel(5, 5));
  buffer.EndDraw(first.handle, OffscreenView{10, 20, 3000.0});
  EXPECT_EQ((OffscreenView{10, 20, 3000.0}), buffer.DrawnView());

  // While the GUI paints from A, the next draw (into A) waits for the paint to end.
  ASSERT_TRUE(buffer.BeginPaint(a));
  std::atomic<bool> drawing{false};
  std::thread drawer([&] {
    const COffscreenBuffer::Handed h = buffer.BeginDraw();
    drawing = h.handle == a;
    buffer.EndDraw(h.handle, OffscreenView{});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(drawing.load());
  buffer.EndPaint();
  drawer.join();
  EXPECT_TRUE(drawing.load());

  // Released bitmaps' handles find nothing; new ones are never the old numbers.
  buffer.Release();
  EXPECT_FALSE(buffer.BeginPaint(a));
  EXPECT_EQ(-1, buffer.Width());
  ASSERT_EQ(0, buffer.Create(nullptr, 8, 8, RGB(255, 255, 255)));
  EXPECT_NE(a, buffer.CurrentHandle());
  EXPECT_NE(first.handle, buffer.CurrentHandle());
  EXPECT_EQ(4, buffer.Create(nullptr, 0, 8, RGB(0, 0, 0)));
  EXPECT_EQ(-1, buffer.Width());
}

TEST(OffscreenBuffer, FillColours) {
  COffscreenBuffer buffer;
  ASSERT_EQ(0, buffer.Create(nullptr, 4, 4, RGB(100, 150, 200)));
  struct Case {
    int useColour, grey;
    COLORREF colour, expected;
  };
  // Grey: trunc(0.299 R + 0.587 G + 0.114 B); 0x7FFFFFFF is the background.
  for (const Case c :
       {Case{0, 0, RGB(1, 2, 3), RGB(255, 255, 255)}, Case{1, 0, RGB(1, 2, 3), RGB(1, 2, 3)},
        Case{1, 0, 0x7FFFFFFF, RGB(100, 150, 200)}, Case{1, 1, RGB(100, 150, 200), RGB(140, 140, 140)}}) {
    buffer.Fill(1, c.useColour, c.grey, c.colour);
    EXPECT_EQ(c.expected, buffer.BitmapOf(buffer.CurrentHandle()).GetPixel(1, 1));
  }
}

TEST(FrameRequestBuffer, PopTakesTheNewestItem) {
  CFrameRequestBuffer buffer;
  tagSFRAMELIST out;
  EXPECT_EQ(11, buffer.Pop(out));
  tagSFRAMEREQ list[2] = {};
  list[0].zx = 5;
  list[1].zx = 6;
  ASSERT_EQ(0, buffer.Push(2, list, 7));
  ASSERT_EQ(0, buffer.Push(1, list + 1, 8));
  list[1].zx = 99;  // the buffer keeps its own copy
  EXPECT_EQ(2, buffer.GetCount());
  ASSERT_EQ(0, buffer.Pop(out));
  EXPECT_EQ(8, out.sequence);
  ASSERT_EQ(1, out.count);
  EXPECT_EQ(6, out.list[0].zx);
  buffer.Clear();
  EXPECT_EQ(0, buffer.GetCount());
  EXPECT_EQ(1, buffer.Push(1, nullptr, 1));
}

TEST(EngineFrames, SubBlockCellsAreIntegerQuartersCountedFromTheBottomLeft) {
  const RECT frame{10, 20, 111, 102};  // 101 x 82: quarters 25 x 20
  struct Case {
    int n;
    RECT cell;
  };
  for (const Case c : {Case{1, {10, 82, 35, 102}}, Case{4, {85, 82, 110, 102}}, Case{5, {10, 62, 35, 82}},
                       Case{16, {85, 22, 110, 42}}}) {
    const RECT r = SubBlockWindowRect(frame, c.n);
    EXPECT_EQ(c.cell.left, r.left) << c.n;
    EXPECT_EQ(c.cell.top, r.top) << c.n;
    EXPECT_EQ(c.cell.right, r.right) << c.n;
    EXPECT_EQ(c.cell.bottom, r.bottom) << c.n;
  }
}

TEST(EngineFrames, UnderlayIsTwoKindsCoarser) {
  const struct {
    char kind, underlay;
  } cases[] = {{'g', 'i'}, {'h', 'j'}, {'n', 'p'}, {'o', 'q'}, {'p', 0}, {'q', 0}, {'x', 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.underlay, UnderlayKind(c.kind)) << c.kind;
}

}  // namespace
