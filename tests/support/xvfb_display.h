// A private virtual X display for tests that need what a real window system
// shows and does (stacking, focus, what is on the screen), not the
// off-screen platform: the X server Xvfb on a free display number, managed
// by the window manager openbox when asked, both ended with the object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pntest {

class XvfbDisplay {
 public:
  struct Options {
    int width = 1024, height = 768;  // the screen, 24 bits deep
    bool windowManager = false;      // openbox manages the windows
  };
  XvfbDisplay() : XvfbDisplay(Options{}) {}
  // Starts the server (and the window manager, waiting until it manages the
  // screen); ok() tells whether they run, error() why not.
  explicit XvfbDisplay(const Options& options);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  void StartWindowManager();

  pid_t pid_ = -1;
  pid_t wm_ = -1;
  std::string name_, error_;
};

// The full path of a program on PATH, empty when there is none.
std::string FindOnPath(const char* program);

// Runs a program with its arguments and the environment plus `env`
// ("NAME=value" each), waiting at most `limitMs` for it to end; true when it
// exited with 0. Its standard output goes to `output` when given.
bool RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int limitMs,
                std::string* output = nullptr);

// A program started in the background with the environment plus `env`, its
// standard output and error appended to `logPath` (discarded when empty).
// The destructor ends it as End does.
class Program {
 public:
  Program(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& logPath = {});
  ~Program() { End(10000); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0; }
  bool Runs();  // false once it has ended
  // SIGTERM, then SIGKILL when it has not ended within `limitMs`.
  void End(int limitMs);

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

// xdotool on the display: keys and clicks as a person types and clicks
// them, through the server's test extension, to the window that has the
// focus (or under the pointer).
bool Xdotool(const std::string& display, const std::vector<std::string>& args);

}  // namespace pntest
