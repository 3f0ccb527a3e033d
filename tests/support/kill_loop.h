// Runs a piece of work in a child process and kills it with SIGKILL at a
// random moment, as a crash or a power cut would stop the program. Tests
// use it to check that files written by the work are whole afterwards.
//
// Call it from a single-threaded test: the child is forked from the caller
// and runs only the given function, then leaves with _exit.
#pragma once

#include <chrono>
#include <functional>
#include <random>

namespace pn_test {

struct ChildEnd {
  bool killed = false;  // stopped by our SIGKILL
  int exitCode = -1;    // the child's own exit code when it was not killed
};

// Forks, runs `work` in the child (its result becomes the exit code) and
// kills the child after `delay` unless it has ended by then. Returns once
// the child is gone.
ChildEnd RunAndKill(const std::function<int()>& work, std::chrono::microseconds delay);

// A delay drawn evenly from [0, max].
std::chrono::microseconds RandomDelay(std::mt19937& rng, std::chrono::microseconds max);

}  // namespace pn_test
