// Messages across threads: posting, sending, queue inspection, waits that
// serve sends, nested loops and shut-down.
#include <QTimer>
#include <atomic>

#include "platform/messages/registered_message.h"
#include "platform/sync/sync.h"
#include "tests/platform/window/test_window.h"

namespace plat::testing {
namespace {

// The ids are handed out at run time, so handlers compare them with if; they cannot serve as case
// labels.
const UINT kPing = RegisterWindowMessage("PlatWindowTest_Ping");
const UINT kAdd = RegisterWindowMessage("PlatWindowTest_Add");

using MessageLoopTest = WindowTest;

RECT Box(int w, int h) { return RECT{0, 0, w, h}; }

TEST_F(MessageLoopTest, PostedMessagesFromWorkerArriveInOrderOnGuiThread) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  // The worker is joined before the loop runs, so all 200 messages must wait in the queue and
  // posting must not depend on the GUI thread being busy with events.
  std::thread worker([hwnd] {
    for (WPARAM i = 0; i < 200; ++i) ASSERT_TRUE(PostMessage(hwnd, kPing, i, 0));
  });
  worker.join();
  // The 60-second limit only bounds a failure; the loop stops as soon as the last message is in.
  ASSERT_TRUE(Application::ProcessEventsUntil([&] { return w.Of(kPing).size() == 200; }, 60000));
  const auto pings = w.Of(kPing);
  for (WPARAM i = 0; i < pings.size(); ++i) {
    EXPECT_EQ(pings[i].wParam, i);
    EXPECT_EQ(pings[i].thread, std::this_thread::get_id());
  }
}

TEST_F(MessageLoopTest, SendFromWorkerReturnsHandlerResult) {
  RecordingWindow w;
  // Returning true means the message is handled and r is its result; false leaves it to the
  // window's usual handling.
  w.answer = [](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
    if (msg != kAdd) return false;
    r = static_cast<LRESULT>(wp) + lp;
    return true;
  };
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  std::atomic<LRESULT> result{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = SendMessage(hwnd, kAdd, 20, 22);
    done = true;
  });
  // The loop has to run before the join. The worker sits in SendMessage until this thread handles
  // the message, so joining first would block both threads for good.
  EXPECT_TRUE(Application::ProcessEventsUntil([&] { return done.load(); }, 60000));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  ASSERT_EQ(w.Of(kAdd).size(), 1u);
  EXPECT_EQ(w.Of(kAdd)[0].thread, std::this_thread::get_id());
  // On the GUI thread a send is a direct call.
  EXPECT_EQ(SendMessage(hwnd, kAdd, 1, 2), 3);
}

TEST_F(MessageLoopTest, MessagesToDestroyedWindowAreDroppedQuietly) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  ASSERT_TRUE(PostMessage(hwnd, kPing, 1, 0));
  w.Destroy();
  // Clears what the destruction itself recorded, so that a stale kPing would be the only thing
  // left to find.
  w.received.clear();
  Application::ProcessPendingEvents();
  EXPECT_TRUE(w.received.empty());

  bool alive = true;
  bool posted = true;
  LRESULT sent = -1;
  // Nothing runs the event loop while this worker is joined, so a send to a dead handle must
  // return 0 at once instead of waiting for an answer.
  std::thread worker([&] {
    alive = IsWindow(hwnd);
    posted = PostMessage(hwnd, kPing, 2, 0);
    sent = SendMessage(hwnd, kAdd, 1, 1);
  });
  worker.join();
  EXPECT_FALSE(alive);
  EXPECT_FALSE(posted);
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(PostMessage(0, kPing, 0, 0));
}

TEST_F(MessageLoopTest, SendFailsWhenWindowIsDestroyedWhileWorkerWaits) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  std::atomic<bool> started{false};
  LRESULT sent = -1;
  std::thread worker([&] {
    // Shows only that the thread is running, not that its send is queued, which is why a pause
    // follows the wait for this flag.
    started = true;
    sent = SendMessage(hwnd, kAdd, 1, 1);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the send queue up
  w.Destroy();  // without running the event loop: the waiting send must fail, not hang
  worker.join();
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(w.Of(kAdd).empty());
}

TEST_F(MessageLoopTest, WaitServingSendsRunsSendsButNotPostedMessages) {
  RecordingWindow w;
  w.answer = [](UINT msg, WPARAM, LPARAM, LRESULT& r) {
    r = 7;
    return msg == kAdd;
  };
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  Event finished(true, false);
  LRESULT sent = -1;
  std::thread worker([&] {
    // Posted ahead of the send, so the wait has to pass over an older message in order to serve
    // the newer send.
    PostMessage(hwnd, kPing, 0, 0);
    sent = SendMessage(hwnd, kAdd, 0, 0);
    finished.Set();
  });
  EXPECT_EQ(WaitServingSends(finished, 60000), WaitResult::Signalled);
  worker.join();
  EXPECT_EQ(sent, 7);
  EXPECT_TRUE(w.Of(kPing).empty());
  // The posted message was held back, not lost: it arrives once events are processed normally.
  Application::ProcessPendingEvents();
  EXPECT_EQ(w.Of(kPing).size(), 1u);

  Event never(true, false);
  EXPECT_EQ(WaitServingSends(never, 30), WaitResult::Timeout);
}

// A window invalidated before a long wait is painted during it, while a
// posted message and a timer stay queued until the wait is over.
TEST_F(MessageLoopTest, WaitServingPaintsPaintsButRunsNoOtherHandler) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED | WS_VISIBLE));
  // Gets the first paint out of the way and forgets it, so that a WM_PAINT seen later can only
  // come from the InvalidateRect below.
  Application::ProcessPendingEvents();
  w.received.clear();
  const HWND hwnd = w.Handle();
  w.InvalidateRect(nullptr, false);
  // With a period of 1 ms the timer falls due during the wait, so the missing WM_TIMER shows that
  // it was held back.
  ASSERT_TRUE(w.SetTimer(5, 1));
  ASSERT_TRUE(PostMessage(hwnd, kPing, 0, 0));
  Event painted(true, false);
  std::atomic<bool> stop{false};
  // The worker ends the wait once the window has been painted (or gives up).
  std::thread worker([&] {
    for (int i = 0; i < 500 && !stop; ++i) {
      bool seen = false;
      // `received` is filled on the GUI thread without a lock, so the worker reads it there as
      // well. This relies on the paint-serving wait running such calls too. `seen` can be captured
      // by reference because the call returns only after the function is done.
      RunOnGuiThreadAndWait([&] { seen = !w.Of(WM_PAINT).empty(); });
      if (seen) {
        painted.Set();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_EQ(WaitServingPaints(painted, 60000), WaitResult::Signalled);
  stop = true;
  worker.join();
  EXPECT_TRUE(w.Of(kPing).empty());
  EXPECT_TRUE(w.Of(WM_TIMER).empty());
  w.KillTimer(5);

  Event never(true, false);
  EXPECT_EQ(WaitServingPaints(never, 30), WaitResult::Timeout);
}

TEST_F(MessageLoopTest, RunOnGuiThreadAndWait) {
  // Plain variables are enough for these two, since they are read only after the join. `done` is
  // atomic because this thread polls it while the worker runs.
  std::thread::id ranOn;
  bool ok = false;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    ok = RunOnGuiThreadAndWait([&] { ranOn = std::this_thread::get_id(); });
    done = true;
  });
  EXPECT_TRUE(Application::ProcessEventsUntil([&] { return done.load(); }, 60000));
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MessageLoopTest, QueuedMessagesCanBeTestedAndRemovedPerWindowAndId) {
  RecordingWindow a, b;
  ASSERT_TRUE(a.Create(0, Box(50, 50), WS_OVERLAPPED));
  ASSERT_TRUE(b.Create(0, Box(50, 50), WS_OVERLAPPED));
  PostMessage(a.Handle(), kPing, 1, 0);
  PostMessage(a.Handle(), kAdd, 2, 0);
  PostMessage(a.Handle(), kPing, 3, 0);
  PostMessage(b.Handle(), kPing, 4, 0);
  // An id of 0 stands for every message of that window.
  EXPECT_TRUE(HasQueuedMessage(a.Handle(), kPing));
  EXPECT_TRUE(HasQueuedMessage(a.Handle(), 0));
  // Removes pings 1 and 3 of the first window. Its kAdd stays, and so does ping 4, which belongs
  // to the other window.
  EXPECT_EQ(RemoveQueuedMessages(a.Handle(), kPing), 2);
  EXPECT_FALSE(HasQueuedMessage(a.Handle(), kPing));
  EXPECT_TRUE(HasQueuedMessage(a.Handle(), kAdd));
  EXPECT_TRUE(HasQueuedMessage(b.Handle(), kPing));
  Application::ProcessPendingEvents();
  EXPECT_FALSE(HasQueuedMessage(a.Handle(), 0));
  EXPECT_TRUE(a.Of(kPing).empty());
  ASSERT_EQ(a.Of(kAdd).size(), 1u);
  ASSERT_EQ(b.Of(kPing).size(), 1u);
  EXPECT_EQ(b.Of(kPing)[0].wParam, 4u);
}

TEST_F(MessageLoopTest, NestedModalLoopStillDeliversPostedMessages) {
  RecordingWindow w;
  ModalLoop modal;
  std::vector<std::string> log;
  w.answer = [&](UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg != kPing) return false;
    log.push_back("ping " + std::to_string(wp));
    // Run blocks inside this handler until ping 3 calls End(5), and pings 1 to 3 are handled by
    // the nested loop meanwhile. "modal 5" is therefore logged last, although ping 0 came first.
    if (wp == 0) {
      log.push_back("modal " + std::to_string(modal.Run()));
    } else if (wp == 3) {
      modal.End(5);
    }
    return true;
  };
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  PostMessage(hwnd, kPing, 0, 0);
  // Joined before any event is processed, so all four pings are already queued when the nested
  // loop starts.
  std::thread worker([hwnd] {
    for (WPARAM i = 1; i <= 3; ++i) PostMessage(hwnd, kPing, i, 0);
  });
  worker.join();
  // Messages queued before the nested loop started must not wait for
  // something else to wake it; the watchdog only ends a stuck loop.
  QTimer::singleShot(5000, [&] {
    // A stuck loop then logs "modal 99" and fails the comparison instead of hanging. IsRunning
    // guards against ending a loop that is already over.
    if (modal.IsRunning()) modal.End(99);
  });
  ASSERT_TRUE(Application::ProcessEventsUntil([&] { return log.size() == 5; }, 60000));
  EXPECT_EQ(log, (std::vector<std::string>{"ping 0", "ping 1", "ping 2", "ping 3", "modal 5"}));
}

TEST_F(MessageLoopTest, QuitFromWorkerEndsRun) {
  // Quit may come before Run has begun; the request has to be kept so that Run still returns 3.
  std::thread worker([] { Application::Quit(3); });
  EXPECT_EQ(app_->Run(), 3);
  worker.join();
}

TEST_F(MessageLoopTest, ShutDownFailsCallsStillWaiting) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, Box(50, 50), WS_OVERLAPPED));
  const HWND hwnd = w.Handle();
  std::atomic<int> started{0};
  // Both start at the opposite of the expected outcome, so a call that leaves them untouched fails
  // the checks.
  bool ran = true;
  LRESULT sent = -1;
  std::thread call([&] {
    ++started;
    ran = RunOnGuiThreadAndWait([] {});
  });
  std::thread send([&] {
    ++started;
    sent = SendMessage(hwnd, kAdd, 1, 1);
  });
  while (started < 2) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Both workers are blocked in calls that only this thread could serve. Shutting down must fail
  // those calls, or the joins below would never return.
  app_.reset();  // without running the loop again
  call.join();
  send.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(sent, 0);
  // The window object outlives the application here, so the shut-down has to clear its handle, and
  // later posts to the old value are refused.
  EXPECT_FALSE(w.Handle());
  EXPECT_FALSE(PostMessage(hwnd, kPing, 0, 0));
}

}  // namespace
}  // namespace plat::testing
