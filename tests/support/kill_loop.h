// Child processes for crash tests: run a function in a forked child, kill
// it with SIGKILL once it has made a given progress and a random delay
// later, and repeat that. The kills are counted in rounds and the child's
// progress in its commits, never in time, so a slow or busy machine runs
// the same loop.
//
// The child is a fork of the test process: it must not depend on threads
// of the parent (call these from a single-threaded test). It ends with
// _exit, so no destructors, atexit handlers or leak checks run in it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pntest {

// Runs body in a forked child, which exits with 0 when body returns and 1
// when it throws. -1 when the fork fails.
pid_t SpawnChild(const std::function<void()>& body);

// Waits for the child to end; its exit code, or 128 + the signal that
// ended it, or -1 when it cannot be waited for.
int WaitChild(pid_t child);

// Sleeps for delay, then kills the child with SIGKILL and reaps it. True
// when the kill ended it; false when it had already ended by itself (its
// exit code then goes to *exitCode when given).
bool KillAfter(pid_t child, std::chrono::microseconds delay, int* exitCode = nullptr);

// Waits until reached() is true or the child has ended by itself, then
// kills it as KillAfter does. The wait has a limit far above any normal
// time (a child that hangs is killed then).
bool KillWhen(pid_t child, const std::function<bool()>& reached, std::chrono::microseconds delay,
              int* exitCode = nullptr);

struct KillLoopOptions {
  int rounds = 20;
  std::chrono::microseconds maxDelay{20000};  // each kill comes after 0 .. maxDelay
  std::uint32_t seed = 1;                       // the delays are drawn from this seed
  // With a progress count: each kill waits first for the child's k-th
  // commit of its round, k drawn from 0 .. maxCommits, so every round adds
  // commits however slowly the child runs.
  int maxCommits = 0;
};

// Repeats up to rounds times: spawns child(round), kills it after a random
// number of commits (progress() counts them, when given) and a random
// delay, then calls check(round, killed) in the parent, which returns
// whether to go on. Returns the number of rounds in which the kill cut a
// running child, or -1 when a child cannot be started.
int RunKillLoop(const KillLoopOptions& options, const std::function<void(int round)>& child,
                const std::function<bool(int round, bool killed)>& check,
                const std::function<long long()>& progress = {});

// The child's record of what it committed: one decimal number a line,
// appended and flushed to disk before the child goes on, so after a kill
// the last whole line is the last change the store must hold.
void LogCommit(const std::string& logPath, long long value);
// The last whole line's number; nullopt when none was logged.
std::optional<long long> LastCommit(const std::string& logPath);

// The crash loop of one store. Each child applies the changes last + 1,
// last + 2, ... (last: the log's last number, 0 before any) and logs each
// one after apply returned true; false ends the child. After each kill,
// check(last) looks at the store and returns whether to go on. The loop
// runs at least minRounds rounds and until minChanges changes were
// committed, within options.rounds; options.maxCommits counts the log's
// lines.
struct ChangeLoopResult {
  int rounds = 0;
  int killed = 0;  // rounds in which the kill cut a running child
  long long committed = 0;
};
ChangeLoopResult RunChangeLoop(const KillLoopOptions& options, const std::string& logPath, int minRounds,
                               long long minChanges, const std::function<bool(long long n)>& apply,
                               const std::function<bool(long long last)>& check);

// A value for change n whose length varies with n and which repeats n, so
// that a torn or mixed write cannot pass for a whole one.
std::string ChangePayload(long long n);
// n when text is exactly ChangePayload(n); nullopt otherwise.
std::optional<long long> ParseChangePayload(std::string_view text);

}  // namespace pntest
