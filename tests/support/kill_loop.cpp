#include "tests/support/kill_loop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace pn_test {

ChildEnd RunAndKill(const std::function<int()>& work, std::chrono::microseconds delay) {
  ChildEnd end;
  const pid_t pid = ::fork();
  if (pid < 0) return end;
  if (pid == 0) {
    int code = 99;
    try {
      code = work();
    } catch (...) {
    }
    ::_exit(code);  // no exit handlers: the parent's test state stays the parent's
  }
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    end.killed = true;
  } else if (WIFEXITED(status)) {
    end.exitCode = WEXITSTATUS(status);
  }
  return end;
}

std::chrono::microseconds RandomDelay(std::mt19937& rng, std::chrono::microseconds max) {
  std::uniform_int_distribution<long long> pick(0, max.count());
  return std::chrono::microseconds(pick(rng));
}

}  // namespace pn_test
