// What a window paints while the test service holds back an answer: a
// probe window that counts its paints, and a watch from a thread of its
// own that, once the held request has reached the service, changes the
// probe through the GUI thread (as another thread's window would) for a
// while and notes the paints meanwhile and whether the program asked for
// the wait cursor.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/service/test_service.h"

namespace testservice {

class PaintProbe : public plat::Window {
 public:
  std::atomic<int> paints{0};

 protected:
  void OnPaint(plat::PaintContext&) override { ++paints; }
};

class PaintWatch {
 public:
  // Starts watching `probe` for `span` once `held` is reached; with
  // `release` the held answer goes once the watch is done.
  PaintWatch(PaintProbe& probe, HeldAnswer& held, std::chrono::milliseconds span, bool release)
      : thread_([this, &probe, &held, span, release] {
          if (held.WaitReached(std::chrono::seconds(30))) {
            const int before = probe.paints.load();
            std::atomic<bool> stop{false};
            std::thread changer([&] {
              while (!stop.load()) {
                plat::RunOnGuiThreadAndWait([&] { probe.Invalidate(false); });
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
            });
            std::this_thread::sleep_for(span);
            paintsInWait = probe.paints.load() - before;
            waitCursor = plat::ShownCursorForTest() == plat::LoadStandardCursor(IDC_WAIT);
            stop = true;
            if (release) held.Release();
            changer.join();
          } else {
            paintsInWait = 0;
            if (release) held.Release();
          }
          watched = true;
        }) {}
  ~PaintWatch() { Join(); }
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  // Waits for the watch, the GUI thread serving the probe's changes.
  void Join() {
    if (!thread_.joinable()) return;
    plat::Application::ProcessEventsUntil([&] { return watched.load(); }, 60000);
    thread_.join();
  }

  std::atomic<int> paintsInWait{-1};
  std::atomic<bool> waitCursor{false};
  std::atomic<bool> watched{false};

 private:
  std::thread thread_;
};

}  // namespace testservice
