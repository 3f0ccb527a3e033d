/*
 * Runs work on a worker thread that is joined before the function returns, which is what lets the
 * lambda borrow work by reference.
 */
#include "app/service/bounded_call.h"

#include <memory>

#include "platform/sync/thread.h"
#include "platform/window/message_loop.h"

bool RunWithinDeadline(const std::function<void()>& work, const std::function<void()>& cancel,
                       std::uint32_t limitMs) {
  auto done = std::make_shared<plat::Event>(true, false);
  plat::Thread worker;
  if (!worker.Start([&work, done](plat::StopToken) {
        work();
        done->Set();
      })) {
    // No deadline applies here: cancel is not called and the result is true however long work
    // takes.
    work();
    return true;
  }
  bool inTime = plat::WaitServingPaints(*done, limitMs) == plat::WaitResult::Signalled;
  if (!inTime) {
    cancel();
    plat::WaitServingPaints(*done, plat::kInfinite);  // a cancelled transfer ends at once
  }
  worker.Join();
  return inTime;
}
