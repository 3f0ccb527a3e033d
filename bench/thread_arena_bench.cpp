// The C library allocator's memory after repeated large jobs, each job
// allocating many small blocks and freeing nearly all of them at its end
// (as an import does), ten jobs in a row:
//   thread_per_job        a new thread for each job (how imports ran before)
//   one_thread            the same thread for every job
//   one_thread_trim       the same thread, malloc_trim(0) after each job
//                         (how imports run now)
// Each way runs in a fresh child process; the resident size after each job
// is printed, and counters give the first and the last and their ratio.
// Built without the sanitizers (their allocator would replace the one
// measured); it uses nothing of the program.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kJobs = 10;
constexpr std::size_t kBlocks = 1500000;  // about 160 MiB of small blocks a job

double ResidentMiB() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One job: small blocks of varied sizes, written to, then all freed but
// one in 50, which stay (what the job stored) until the next job replaces
// them, as a re-import replaces the earlier import's points.
void Job(std::vector<void*>& kept, unsigned seed) {
  for (void* p : kept) std::free(p);
  kept.clear();
  std::vector<void*> blocks(kBlocks);
  unsigned x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    x = x * 1103515245u + 12345u;
    const std::size_t size = 32 + (x >> 16) % 200;
    blocks[i] = std::malloc(size);
    std::memset(blocks[i], 1, size);
  }
  for (std::size_t i = 0; i < kBlocks; ++i) {
    if (i % 50 == 0) kept.push_back(blocks[i]);
    else std::free(blocks[i]);
  }
}

void Child(const std::string& way, int out) {
  std::vector<void*> kept;
  std::string sizes;
  for (int job = 0; job < kJobs; ++job) {
    const auto run = [&] {
      Job(kept, static_cast<unsigned>(job));
      if (way == "one_thread_trim") ::malloc_trim(0);
    };
    if (way == "thread_per_job") {
      std::thread t(run);
      t.join();
    } else {
      // One thread for every job: a worker that takes jobs one by one.
      static std::function<void()> next;
      static bool have = false, quit = false;
      static std::mutex m;
      static std::condition_variable cv;
      static std::thread worker([] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
          cv.wait(lock, [] { return have || quit; });
          if (!have) return;
          lock.unlock();
          next();
          lock.lock();
          have = false;
          cv.notify_all();
        }
      });
      std::unique_lock<std::mutex> lock(m);
      next = run;
      have = true;
      cv.notify_all();
      cv.wait(lock, [] { return !have; });
      if (job == kJobs - 1) {
        quit = true;
        cv.notify_all();
        lock.unlock();
        worker.join();
      }
    }
    char line[32];
    std::snprintf(line, sizeof line, "%.1f\n", ResidentMiB());
    sizes += line;
  }
  if (::write(out, sizes.data(), sizes.size()) < 0) std::_Exit(1);
}

std::map<std::string, std::vector<double>>& Sizes() {
  static std::map<std::string, std::vector<double>> sizes;
  return sizes;
}

void BM_Jobs(benchmark::State& state, const std::string& way) {
  std::vector<double> sizes;
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      Child(way, fds[1]);
      std::_Exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t eol = text.find('\n', at);
      if (eol == std::string::npos) break;
      sizes.push_back(std::strtod(text.substr(at, eol - at).c_str(), nullptr));
      at = eol + 1;
    }
  }
  if (sizes.size() < kJobs) return;
  state.counters["rss_first_MiB"] = sizes.front();
  state.counters["rss_last_MiB"] = sizes.back();
  state.counters["last_over_first"] = sizes.back() / sizes.front();
  Sizes()[way] = sizes;
}
BENCHMARK_CAPTURE(BM_Jobs, thread_per_job, std::string("thread_per_job"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Jobs, one_thread, std::string("one_thread"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Jobs, one_thread_trim, std::string("one_thread_trim"))->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nresident MiB after each job\n%-16s", "");
  for (int i = 1; i <= kJobs; ++i) std::printf(" %6d", i);
  std::printf("\n");
  for (const auto& [way, sizes] : Sizes()) {
    std::printf("%-16s", way.c_str());
    for (const double mib : sizes) std::printf(" %6.0f", mib);
    std::printf("\n");
  }
  return 0;
}
