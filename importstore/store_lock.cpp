#include "importstore/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/fs.h"

namespace stowen {

StoreLock::StoreLock(const std::string& saveFolder) {
  fd_ = ::open(plat::fs::ToNative(plat::fs::Join(saveFolder, "import.lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
               0600);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file drops the lock
}

}  // namespace stowen
