/*
 * Crash tests built on forked children: a round starts a child, kills it at a random moment, reaps
 * it and lets the parent check what is left. RunKillLoop drives the rounds through SpawnChild and
 * KillWhen or KillAfter. RunChangeLoop adds a log file as the link between the two processes: the
 * child appends a number after each change, and the parent reads the last one both to time the
 * kill and to check the store.
 */
#include "tests/support/kill_loop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace pntest {

pid_t SpawnChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  int code = 0;
  // An exception must not leave this function in the child, or it would unwind into the parent's
  // copied call stack and go on running the test program there.
  try {
    body();
  } catch (...) {
    code = 1;
  }
  _exit(code);
}

int WaitChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL gives 128 + 9 = 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool KillAfter(pid_t child, std::chrono::microseconds delay, int* exitCode) {
  std::this_thread::sleep_for(delay);
  const bool running = kill(child, SIGKILL) == 0;
  const int status = WaitChild(child);
  // kill also succeeds on a child that has ended but is not yet reaped, so the wait status has to
  // confirm that the signal ended it.
  const bool cut = running && status == 128 + SIGKILL;
  if (!cut && exitCode != nullptr) *exitCode = status;
  return cut;
}

bool KillWhen(pid_t child, const std::function<bool()>& reached, std::chrono::microseconds delay, int* exitCode) {
  constexpr auto kLimit = std::chrono::minutes(2);
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (!reached() && std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be reaped by KillAfter.
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == child)
      break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return KillAfter(child, delay, exitCode);
}

int RunKillLoop(const KillLoopOptions& options, const std::function<void(int round)>& child,
                const std::function<bool(int round, bool killed)>& check,
                const std::function<long long()>& progress) {
  std::mt19937 rng(options.seed);
  std::uniform_int_distribution<long long> delays(0, options.maxDelay.count());
  std::uniform_int_distribution<int> commits(0, progress ? options.maxCommits : 0);
  int killed = 0;
  for (int round = 0; round < options.rounds; ++round) {
    // Read before the child starts, so only this round's commits count. With 40 logged and 3
    // drawn, the kill waits for 43.
    const long long target = (progress ? progress() : 0) + commits(rng);
    const pid_t pid = SpawnChild([&] { child(round); });
    if (pid < 0) return -1;
    const auto delay = std::chrono::microseconds(delays(rng));
    const bool cut = progress ? KillWhen(pid, [&] { return progress() >= target; }, delay) : KillAfter(pid, delay);
    if (cut) ++killed;
    // The child is already reaped here, so it writes nothing while check looks. Its exit code is
    // not passed on: a child that threw shows up only as a round without a kill.
    if (!check(round, cut)) break;
  }
  return killed;
}

void LogCommit(const std::string& logPath, long long value) {
  const std::string line = std::to_string(value) + "\n";
  const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("commit log cannot be opened");
  // Number and newline go out in one write, and fsync makes the child wait until the line is on
  // disk.
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
  close(fd);
  if (!ok) throw std::runtime_error("commit log cannot be written");
}

std::optional<long long> LastCommit(const std::string& logPath) {
  std::ifstream in(logPath, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::size_t end = text.rfind('\n');
  if (end == std::string::npos) return std::nullopt;
  // Anything after the last newline is a cut line and is ignored: "7\n8\n9" gives 8. Searching
  // from end - 1 finds the newline before the last whole line, or none when it is the first.
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  const std::size_t from = start == std::string::npos || start == end ? 0 : start + 1;
  return std::strtoll(text.substr(from, end - from).c_str(), nullptr, 10);
}

ChangeLoopResult RunChangeLoop(const KillLoopOptions& options, const std::string& logPath, int minRounds,
                               long long minChanges, const std::function<bool(long long n)>& apply,
                               const std::function<bool(long long last)>& check) {
  constexpr long long kChangesPerChild = 100000;  // a child that is never killed still ends
  ChangeLoopResult result;
  auto child = [&](int) {
    const long long first = LastCommit(logPath).value_or(0) + 1;
    for (long long n = first; n < first + kChangesPerChild; ++n) {
      if (!apply(n)) throw std::runtime_error("change failed");
      // Logged only after the change was applied. A kill between the two steps leaves the store
      // one change ahead of the log, so check(last) may meet last + 1 as well.
      LogCommit(logPath, n);
    }
  };
  result.killed = RunKillLoop(options, child, [&](int round, bool) {
    result.rounds = round + 1;
    result.committed = LastCommit(logPath).value_or(0);
    if (!check(result.committed)) return false;
    // Goes on while either minimum is unmet; options.rounds still caps the loop.
    return result.rounds < minRounds || result.committed < minChanges;
  }, [&] { return LastCommit(logPath).value_or(0); });
  return result;
}

std::string ChangePayload(long long n) {
  std::string out;
  const std::string piece = std::to_string(n) + ",";
  // Repeats the piece |n| % 29 + 1 times: 29 gives "29," and 30 gives "30,30,".
  for (long long i = 0; i <= (n < 0 ? -n : n) % 29; ++i) out += piece;
  return out;
}

std::optional<long long> ParseChangePayload(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == 0 || comma == std::string_view::npos) return std::nullopt;
  const std::string first(text.substr(0, comma));
  char* end = nullptr;
  const long long n = std::strtoll(first.c_str(), &end, 10);
  // Rebuilding the payload catches what strtoll lets through, such as leading spaces or zeros, as
  // well as a wrong number of repeats: "30," alone is rejected.
  if (end != first.c_str() + first.size() || ChangePayload(n) != text) return std::nullopt;
  return n;
}

}  // namespace pntest
