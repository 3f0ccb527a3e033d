// Another process that holds the lock of a settings file, as a program
// stopped in a debugger would: from the constructor until Release, or a
// minute at most (so that a program that waits without a limit ends all the
// same, and its test tells).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace frametest {

class SettingsLockHolder {
 public:
  explicit SettingsLockHolder(const std::string& lockFile) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return;
    if (pipe(fromChild) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);  // the parent's end: a parent that dies ends the hold
      const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
      char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (write(fromChild[1], &c, 1) != 1) _exit(1);
      pollfd told{toChild[0], POLLIN, 0};
      (void)!poll(&told, 1, 60000);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    release_ = toChild[1];
    char c = 0;
    held_ = pid_ > 0 && read(fromChild[0], &c, 1) == 1 && c == 'y';
    close(fromChild[0]);
  }
  ~SettingsLockHolder() { Release(); }
  SettingsLockHolder(const SettingsLockHolder&) = delete;
  SettingsLockHolder& operator=(const SettingsLockHolder&) = delete;

  // Whether the lock is held yet (the holder has not let go on its own).
  bool Held() {
    if (held_ && pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        held_ = false;
      }
    }
    return held_;
  }
  // Lets go of the lock and waits for the holder's end.
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace frametest
