/*
 * Starts child processes for tests and waits on them: a bounded foreground run, a background
 * program, and a virtual X server with an optional window manager. The launches all go through
 * Spawn, which builds the environment and redirections and returns a pid that the caller has to
 * reap with waitpid. XvfbDisplay starts the server first, reads the display number from a pipe,
 * and then starts openbox on that display. A nonempty name_ is what counts as success, so failing
 * paths leave it empty or clear it and set error_.
 */
#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace pntest {

namespace {

using Clock = std::chrono::steady_clock;

// Spawns a program with the environment plus `env`; standard error goes
// away (or with standard output to `logPath`), standard output to `outFd`
// when it is not -1. -1 when it failed.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd, int closeFd,
            const std::string& logPath = {}) {
  // An inherited entry is dropped when `env` sets the same name. With DISPLAY=:5 in `env`, an
  // inherited DISPLAY=:0 is equal over the first 8 characters and is left out. Each `env` entry
  // needs its '=': without one, npos + 1 wraps to 0 and the empty comparison matches every
  // inherited entry.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& mine : env) {
      const std::size_t eq = mine.find('=');
      if (entry.compare(0, eq + 1, mine, 0, eq + 1) == 0) replaced = true;
    }
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<std::string> argCopy = args;
  // The pointers are taken after both string vectors are complete, because a later push_back could
  // move the strings they point into.
  std::vector<char*> argv, envp;
  for (std::string& a : argCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
  // File actions run in the order they were added. Standard output is opened first and then
  // duplicated onto standard error, so both share one append position; `outFd` plays no part when
  // there is a log.
  if (!logPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    if (outFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] has to be a path already. It returns an error
  // number instead of setting errno, hence the comparison with 0.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

void Stop(pid_t pid) {
  // kill would take 0 as the caller's whole process group and -1 as every process it may signal,
  // so a pid that was never set must not get through.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Whether a window manager says on the root window that it manages the screen.
bool Managed(xcb_connection_t* c, xcb_window_t root) {
  static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
  // The 1 asks for the atom only if it exists, so the lookup gives XCB_ATOM_NONE until some client
  // has created it. The replies are allocated by xcb and are freed here.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t name = atom->atom;
  std::free(atom);
  if (name == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* value =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, name, XCB_ATOM_WINDOW, 0, 1), nullptr);
  // One 32-bit unit was requested, so a stored window id comes back as exactly 4 bytes; an unset
  // property has length 0.
  const bool set = value != nullptr && xcb_get_property_value_length(value) == 4;
  std::free(value);
  return set;
}

}  // namespace

std::string FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / program;
    // Empty PATH elements are skipped instead of being read as the current folder.
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

bool RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int limitMs,
                std::string* output) {
  if (args.empty()) return false;
  std::vector<std::string> full = args;
  if (full[0].find('/') == std::string::npos) full[0] = FindOnPath(full[0].c_str());
  if (full[0].empty()) return false;
  int fds[2] = {-1, -1};
  if (output != nullptr && pipe(fds) != 0) return false;
  const pid_t pid = Spawn(full, env, fds[1], fds[0]);
  // The parent gives up its write end, otherwise read would never report end of file after the
  // child has finished.
  if (fds[1] >= 0) close(fds[1]);
  if (pid <= 0) {
    if (fds[0] >= 0) close(fds[0]);
    return false;
  }
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  bool exited = false;
  // Output is drained while waiting, so a child that fills the pipe can go on. Each pass waits up
  // to 10 ms in poll, or 5 ms asleep once the pipe has ended or when no output was asked for.
  while (!exited) {
    if (fds[0] >= 0) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) output->append(buffer, static_cast<std::size_t>(n));
        if (n == 0) {
          close(fds[0]);
          fds[0] = -1;
        }
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exited = waitpid(pid, &status, WNOHANG) == pid;
    if (!exited && Clock::now() > end) {
      Stop(pid);
      if (fds[0] >= 0) close(fds[0]);
      return false;
    }
  }
  // The child may have exited with data still in the pipe, so the rest is read before the result
  // is given.
  if (fds[0] >= 0) {
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Program::Program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& logPath) {
  if (!args.empty()) pid_ = Spawn(args, env, -1, -1, logPath);
}

bool Program::Runs() {
  if (pid_ <= 0 || ended_) return false;
  // This waitpid reaps the child, so the result is kept in ended_: the pid no longer belongs to
  // this child afterwards and must not be waited on or signalled again.
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

void Program::End(int limitMs) {
  if (!Runs()) return;
  kill(pid_, SIGTERM);
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
  while (Runs() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (Runs()) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait needs no limit.
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }
}

bool Xdotool(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> full{"xdotool"};
  full.insert(full.end(), args.begin(), args.end());
  return RunProgram(full, {"DISPLAY=" + display}, 60000);
}

XvfbDisplay::XvfbDisplay(const Options& options) {
  const std::string server = FindOnPath("Xvfb");
  if (server.empty()) {
    error_ = "Xvfb is not installed";
    return;
  }
  if (options.windowManager && FindOnPath("openbox").empty()) {
    error_ = "openbox is not installed";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe";
    return;
  }
  // The server picks a free display number and writes it to the pipe once
  // it accepts connections.
  const std::string screen =
      std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
  // A machine shared by several runs may give each its own display
  // numbers: PN_XVFB_DISPLAY (":41" or "41", say) names the one to take.
  std::vector<std::string> args{server};
  if (const char* fixed = std::getenv("PN_XVFB_DISPLAY"); fixed != nullptr && *fixed != '\0')
    args.push_back(fixed[0] == ':' ? std::string(fixed) : std::string(":") + fixed);
  for (const std::string& a : {std::string("-displayfd"), std::to_string(fds[1]), std::string("-screen"),
                               std::string("0"), screen, std::string("-nolisten"), std::string("tcp")})
    args.push_back(a);
  // The write end is not passed as `outFd`: the server inherits it under the number given after
  // -displayfd. The child closes the read end.
  pid_ = Spawn(args, {}, -1, fds[0]);
  close(fds[1]);
  if (pid_ <= 0) {
    pid_ = -1;
    close(fds[0]);
    error_ = "Xvfb did not start";
    return;
  }
  // Digits are collected up to the newline, so the bytes 4, 1, newline give the name ":41". If the
  // server exits early, read returns 0, because the parent's write end is closed, and the number
  // stays empty.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb gave no display";
    return;
  }
  name_ = ":" + number;
  if (options.windowManager) StartWindowManager();
}

void XvfbDisplay::StartWindowManager() {
  wm_ = Spawn({FindOnPath("openbox"), "--sm-disable"}, {"DISPLAY=" + name_}, -1, -1);
  // xcb_connect returns an object even when it fails, so the error is asked for separately and
  // xcb_disconnect runs in either case.
  xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
  bool managed = false;
  if (wm_ > 0 && xcb_connection_has_error(c) == 0) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    // waitpid gives 0 while openbox is running, so an early exit ends the loop at once instead of
    // using up the 60 seconds.
    while (!(managed = Managed(c, root)) && Clock::now() < end && waitpid(wm_, nullptr, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  xcb_disconnect(c);
  if (!managed) {
    error_ = "openbox did not start";
    // ok() looks at name_ alone, so clearing it turns the whole display into a failed one although
    // the server is still running until the destructor.
    name_.clear();
  }
}

// The window manager is stopped first, since it is a client of the server.
XvfbDisplay::~XvfbDisplay() {
  Stop(wm_);
  Stop(pid_);
}

}  // namespace pntest
