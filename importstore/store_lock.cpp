#include "importstore/store_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/fs/fs.h"

namespace stowen {
namespace {

constexpr std::chrono::milliseconds kStandardWait{10000};
std::atomic<long long> g_waitMs{0};

// The byte of the lock file each lock takes.
constexpr off_t kChangeByte = 0, kGateByte = 1, kCommitByte = 2;

enum class Got { kYes, kBusy, kError };

Got TryLock(int fd, short type, off_t byte) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? Got::kBusy : Got::kError;
  }
  return Got::kYes;
}

void Unlock(int fd, off_t byte) {
  struct flock range {};
  range.l_type = F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &range);
}

// Tries again and again, the pauses growing from a tenth of a millisecond
// to 20 ms, until the lock is had or the deadline has passed.
Got WaitLock(int fd, short type, off_t byte, std::chrono::steady_clock::time_point deadline) {
  std::chrono::microseconds pause{100};
  for (;;) {
    const Got got = TryLock(fd, type, byte);
    if (got != Got::kBusy) return got;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Got::kBusy;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

std::chrono::milliseconds LockWait() {
  const long long ms = g_waitMs.load();
  return ms > 0 ? std::chrono::milliseconds(ms) : kStandardWait;
}

void SetLockWaitForTest(std::chrono::milliseconds wait) { g_waitMs.store(wait.count()); }

StoreLock::StoreLock(const std::string& saveFolder, Mode mode) {
  if (saveFolder.empty()) {  // no store: never a file in the working folder
    noFile_ = true;
    return;
  }
  const std::string path = plat::fs::ToNative(plat::fs::Join(saveFolder, "import.lock"));
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const bool writable = fd_ >= 0;
  // A reader of a store it cannot write still shares the commit lock with
  // any writer that can.
  if (fd_ < 0 && mode == Mode::kRead) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    noFile_ = true;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + LockWait();
  Got got = Got::kError;
  switch (mode) {
    case Mode::kChange:
      got = WaitLock(fd_, F_WRLCK, kChangeByte, deadline);
      break;
    case Mode::kCommit:
      // The gate stays held to the end: readers wait at it meanwhile.
      got = WaitLock(fd_, F_WRLCK, kGateByte, deadline);
      if (got == Got::kYes) got = WaitLock(fd_, F_WRLCK, kCommitByte, deadline);
      break;
    case Mode::kRead:
      if (!writable) {
        got = WaitLock(fd_, F_RDLCK, kCommitByte, deadline);
        break;
      }
      got = WaitLock(fd_, F_WRLCK, kGateByte, deadline);
      if (got == Got::kYes) {
        got = WaitLock(fd_, F_RDLCK, kCommitByte, deadline);
        Unlock(fd_, kGateByte);
      }
      break;
  }
  held_ = got == Got::kYes;
  timedOut_ = got == Got::kBusy;
  if (!held_) {
    ::close(fd_);  // closing drops whatever part was had
    fd_ = -1;
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file drops its locks
}

}  // namespace stowen
