#include "importstore/store_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/fs/fs.h"

namespace stowen {
namespace {

constexpr std::chrono::milliseconds kStandardWait{10000};
std::atomic<long long> g_waitMs{0};
std::atomic<int> g_runOut{0};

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

// The locks whose last wait ran out, a bit per byte and kind (shared or
// not) of each lock file, until this process has them again.
std::mutex g_heldMutex;
std::map<std::string, unsigned> g_heldElsewhere;

unsigned LockBit(off_t byte, short type) { return 1u << (static_cast<unsigned>(byte) * 2 + (type == F_WRLCK ? 1 : 0)); }

bool HeldElsewhere(const std::string& lockFile, unsigned bit) {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  auto it = g_heldElsewhere.find(lockFile);
  return it != g_heldElsewhere.end() && (it->second & bit) != 0;
}

void NoteHeldElsewhere(const std::string& lockFile, unsigned bit, bool held) {
  std::lock_guard<std::mutex> lock(g_heldMutex);
  if (held) {
    g_heldElsewhere[lockFile] |= bit;
    return;
  }
  auto it = g_heldElsewhere.find(lockFile);
  if (it == g_heldElsewhere.end()) return;
  it->second &= ~bit;
  if (it->second == 0) g_heldElsewhere.erase(it);
}

// Tries again and again, the pauses growing from a tenth of a millisecond
// to 20 ms, until the lock is had or the deadline has passed; a lock held
// elsewhere when its last wait ran out gets one try.
Got WaitLock(const std::string& lockFile, int fd, short type, off_t byte,
             std::chrono::steady_clock::time_point deadline) {
  std::chrono::microseconds pause{100};
  bool waited = false;
  const unsigned bit = LockBit(byte, type);
  if (HeldElsewhere(lockFile, bit)) deadline = std::chrono::steady_clock::time_point{};
  for (;;) {
    const Got got = TryLock(fd, type, byte);
    if (got == Got::kYes) NoteHeldElsewhere(lockFile, bit | (type == F_WRLCK ? LockBit(byte, F_RDLCK) : 0), false);
    if (got != Got::kBusy) return got;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      NoteHeldElsewhere(lockFile, bit, true);
      if (waited) g_runOut.fetch_add(1);
      return Got::kBusy;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    waited = true;
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

std::chrono::milliseconds LockWait() {
  const long long ms = g_waitMs.load();
  return ms > 0 ? std::chrono::milliseconds(ms) : kStandardWait;
}

void SetLockWaitForTest(std::chrono::milliseconds wait) { g_waitMs.store(wait.count()); }

int LockWaitsRunOutForTest() { return g_runOut.load(); }

StoreLock::StoreLock(const std::string& saveFolder, Mode mode)
    : StoreLock(saveFolder, mode, std::chrono::steady_clock::now() + LockWait()) {}

StoreLock::StoreLock(const std::string& saveFolder, Mode mode, std::chrono::steady_clock::time_point deadline) {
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
  Got got = Got::kError;
  switch (mode) {
    case Mode::kChange:
      got = WaitLock(path, fd_, F_WRLCK, kChangeByte, deadline);
      break;
    case Mode::kCommit:
      // The gate stays held to the end: readers wait at it meanwhile.
      got = WaitLock(path, fd_, F_WRLCK, kGateByte, deadline);
      if (got == Got::kYes) got = WaitLock(path, fd_, F_WRLCK, kCommitByte, deadline);
      break;
    case Mode::kRead:
      if (!writable) {
        got = WaitLock(path, fd_, F_RDLCK, kCommitByte, deadline);
        break;
      }
      got = WaitLock(path, fd_, F_WRLCK, kGateByte, deadline);
      if (got == Got::kYes) {
        got = WaitLock(path, fd_, F_RDLCK, kCommitByte, deadline);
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
