/*
 * Checks that one holder of a name receives the texts that later starts send to it, and that bad
 * messages, a crashed holder and a stopped listener leave the name usable. Tests create a Sandbox
 * before their instances, so it outlives them, and call Acquire before Listen. Texts go out
 * through Send, or through a raw socket client where Send itself would refuse them, and arrive in
 * an Inbox on the listener's side. Delivery runs apart from the sending, so a test waits on the
 * Inbox before it compares.
 */
#include "platform/ipc/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

using plat::ipc::SingleInstance;

constexpr char kName[] = "TEST-INSTANCE";

// Collects what the listener hands over.
class Inbox {
 public:
  // The handler keeps a pointer to this Inbox, so no text may be delivered once the Inbox is gone.
  SingleInstance::Handler Handler() {
    return [this](std::string text) {
      std::lock_guard lock(mutex_);
      texts_.push_back(std::move(text));
      cv_.notify_all();
    };
  }
  // Texts that came before the call count too, because the predicate is tested before the first
  // wait. True means at least `count` texts; the 60 seconds only bound a failing run.
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return texts_.size() >= count; });
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> texts_;
};

// A client that announces `length` bytes and sends `body`; returns the
// listener's answer byte, or -1 when the listener closed without one.
int RawSend(std::uint32_t length, const std::string& body) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = SingleInstance::SocketPath(kName);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -2;
  }
  // Low byte first: a length of 10 goes out as 0A 00 00 00. It is independent of body.size(),
  // which lets a test announce more than it sends.
  const unsigned char head[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  (void)!send(fd, head, 4, MSG_NOSIGNAL);
  (void)!send(fd, body.data(), body.size(), MSG_NOSIGNAL);
  char answer = 0;
  // The writing side is still open here, so a listener that waits for missing bytes sees no end of
  // input.
  const ssize_t n = recv(fd, &answer, 1, 0);
  close(fd);
  return n == 1 ? answer : -1;
}

TEST(SingleInstanceTest, LaterStartHandsItsTextToTheFirst) {
  pntest::Sandbox sandbox;
  SingleInstance first(kName);
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  Inbox inbox;
  ASSERT_TRUE(first.Listen(inbox.Handler()));

  SingleInstance second(kName);
  EXPECT_EQ(second.Acquire(), SingleInstance::Role::Second);
  // A null handler is accepted from a first instance in the tests below, so it is the role that is
  // refused here.
  EXPECT_FALSE(second.Listen(nullptr));
  // Exactly at the limit, which still has to pass; the next test goes one byte over.
  const std::string full(plat::ipc::kMaxHandOverBytes, 'x');
  EXPECT_TRUE(SingleInstance::Send(kName, "1 tokyo second 139/35"));
  EXPECT_TRUE(SingleInstance::Send(kName, ""));
  EXPECT_TRUE(SingleInstance::Send(kName, full));
  ASSERT_TRUE(inbox.WaitFor(3));
  EXPECT_EQ(inbox.Texts(), (std::vector<std::string>{"1 tokyo second 139/35", "", full}));
}

TEST(SingleInstanceTest, OversizedPayloadIsRefusedOnBothSides) {
  pntest::Sandbox sandbox;
  SingleInstance first(kName);
  ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
  Inbox inbox;
  ASSERT_TRUE(first.Listen(inbox.Handler()));

  EXPECT_FALSE(SingleInstance::Send(kName, std::string(plat::ipc::kMaxHandOverBytes + 1, 'x')));
  // A sender that ignores the bound is cut off before its body is read.
  EXPECT_EQ(RawSend(plat::ipc::kMaxHandOverBytes + 1, "abc"), -1);
  EXPECT_EQ(RawSend(0xFFFFFFFFu, "abc"), -1);
  // A sender that announces more than it sends is dropped after the time-out.
  EXPECT_EQ(RawSend(10, "abc"), -1);
  // The listener still serves the next one.
  EXPECT_TRUE(SingleInstance::Send(kName, "after"));
  ASSERT_TRUE(inbox.WaitFor(1));
  // The exact comparison also shows that none of the refused messages reached the handler.
  EXPECT_EQ(inbox.Texts(), std::vector<std::string>{"after"});
}

TEST(SingleInstanceTest, LockOfACrashedInstanceDoesNotBlockTheNextStart) {
  pntest::Sandbox sandbox;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Takes the lock, listens, and dies without any clean-up.
    SingleInstance crashed(kName);
    const bool ok = crashed.Acquire() == SingleInstance::Role::First && crashed.Listen(nullptr);
    // _exit runs no destructors, so the socket file stays behind. The exit status carries the
    // result, as a failed expectation in the child would not reach the parent's test run.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(plat::fs::Exists(plat::fs::FromNative(SingleInstance::SocketPath(kName))));
  EXPECT_FALSE(SingleInstance::Send(kName, "nobody"));  // the socket file is left, no one listens

  SingleInstance next(kName);
  ASSERT_EQ(next.Acquire(), SingleInstance::Role::First);
  Inbox inbox;
  ASSERT_TRUE(next.Listen(inbox.Handler()));
  EXPECT_TRUE(SingleInstance::Send(kName, "hello"));
  ASSERT_TRUE(inbox.WaitFor(1));
}

TEST(SingleInstanceTest, ReleasedLockAndStoppedListener) {
  pntest::Sandbox sandbox;
  {
    SingleInstance first(kName);
    ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
    ASSERT_TRUE(first.Listen(nullptr));
    // The object still exists after Stop, so the failing Send below is due to the stopped listener
    // and not to the destructor.
    first.Stop();
    EXPECT_FALSE(SingleInstance::Send(kName, "late"));
  }
  SingleInstance again(kName);
  EXPECT_EQ(again.Acquire(), SingleInstance::Role::First);
}

}  // namespace
