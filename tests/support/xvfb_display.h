// A private virtual X display for tests that need what a real window system
// shows (stacking, what is on the screen), not the off-screen platform: the
// X server Xvfb on a free display number, ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace pntest {

class XvfbDisplay {
 public:
  XvfbDisplay();  // starts the server; ok() tells whether it runs
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string name_, error_;
};

}  // namespace pntest
