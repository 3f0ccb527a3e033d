/*
 * Replaces a file in one step by way of a temporary one. Open creates it, Write appends, Finish
 * syncs and closes, and Commit renames it over the target; Discard, also run by Open and the
 * destructor, removes whatever was not committed.
 */
#include "app/service/route_request_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fs/fs.h"

CRouteResultWriter::~CRouteResultWriter() { Discard(); }

bool CRouteResultWriter::Open(const std::string& target) {
  Discard();
  targetNative_ = plat::fs::ToNative(target);
  // The temporary file shares the target's folder, so the rename stays within one file system:
  // "/a/r.dat" gives "/a/.r.dat.XXXXXX".
  const std::size_t slash = targetNative_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : targetNative_.substr(0, slash);
  const std::string name = slash == std::string::npos ? targetNative_ : targetNative_.substr(slash + 1);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  // mkostemp overwrites the X characters in place and needs a writable, terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  tempNative_.assign(buffer.data());
  return true;
}

bool CRouteResultWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // An interrupted write is repeated, and a short one continues with the remaining bytes.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool CRouteResultWriter::Finish() {
  if (fd_ < 0) return false;
  const bool synced = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  // Cleared even when close fails, so Discard does not close the number a second time.
  fd_ = -1;
  finished_ = synced && closed;
  return finished_;
}

bool CRouteResultWriter::Commit() {
  if (!finished_ && !Finish()) {
    Discard();
    return false;
  }
  if (std::rename(tempNative_.c_str(), targetNative_.c_str()) != 0) {
    Discard();
    return false;
  }
  tempNative_.clear();
  finished_ = false;
  return true;
}

void CRouteResultWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempNative_.empty()) ::unlink(tempNative_.c_str());
  tempNative_.clear();
  finished_ = false;
}
