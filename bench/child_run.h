// Runs a program in a child process (no shell) and measures it: its wall
// time, its CPU times and its peak resident size. For benchmarks whose
// runs must not share a process (a peak size is the process's own).
#pragma once

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace benchutil {

struct ChildRun {
  bool ok = false;
  double ms = 0;       // wall time from fork to the child's end
  double userMs = 0;   // CPU time in the program
  double sysMs = 0;    // CPU time in the kernel (page faults among it)
  double peakMiB = 0;  // the child's peak resident size
};

inline double Ms(const struct timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; }

inline ChildRun RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  run.userMs = Ms(usage.ru_utime);
  run.sysMs = Ms(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace benchutil
