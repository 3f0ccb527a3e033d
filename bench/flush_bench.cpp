// How a change of the point store gets the files it wrote without a flush
// onto the disk before its commit: one flush of the file system (syncfs,
// what the store does) against a flush of each file and folder it wrote
// (their write-back started first, then fdatasync of each file and fsync
// of each folder). The files are as an import of points with attachments
// leaves them: a folder per point holding one small file. Each case runs
// alone and with another process's writer keeping dirty data coming on
// the same disk, as on a machine where other programs write.
//
//   flush_bench --benchmark_repetitions=3
//
// Counter: ms, the flush alone (the files are written before the clock
// starts).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"

namespace {

enum Method { kFileSystem = 0, kEachFile = 1 };

std::string Folder() {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/flush-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    return std::string(tmpl);
  }();
  return folder;
}

// Another process writing 64 MB files one after another until it is
// stopped.
pid_t StartWriter() {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::vector<char> block(1 << 20, 'z');
  for (int i = 0;; ++i) {
    const std::string path = Folder() + "/other" + std::to_string(i % 4) + ".dat";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) ::_exit(1);
    for (int k = 0; k < 64; ++k)
      if (::write(fd, block.data(), block.size()) < 0) ::_exit(1);
    ::close(fd);
  }
}

void StopWriter(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  for (int i = 0; i < 4; ++i) ::unlink((Folder() + "/other" + std::to_string(i) + ".dat").c_str());
}

bool FlushEach(const std::string& base, int n) {
  std::vector<int> fds;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const int fd = ::open((base + "/" + std::to_string(i) + "/p.xml").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    fds.push_back(fd);
  }
  for (int fd : fds) {
    ok = ::fdatasync(fd) == 0 && ok;
    ::close(fd);
  }
  for (int i = 0; i < n; ++i) plat::fs::SyncFolder(base + "/" + std::to_string(i));
  plat::fs::SyncFolder(base);
  return ok;
}

void BM_Flush(benchmark::State& state) {
  const Method method = static_cast<Method>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const bool writer = state.range(2) != 0;
  static int round = 0;
  double ms = 0;
  for (auto _ : state) {
    const std::string base = Folder() + "/change" + std::to_string(round++);
    plat::fs::SyncFileSystem(Folder());  // nothing of the earlier rounds left to write
    const pid_t other = writer ? StartWriter() : 0;
    if (writer) ::usleep(500 * 1000);
    bool ok = plat::fs::MakeDirectory(base);
    for (int i = 0; ok && i < n; ++i) {
      const std::string folder = base + "/" + std::to_string(i);
      ok = plat::fs::MakeDirectory(folder) &&
           plat::fs::WriteFileAtomicUnflushed(folder + "/p.xml", "<poi>" + std::string(200, 'a') + "</poi>");
    }
    const auto start = std::chrono::steady_clock::now();
    if (ok) ok = method == kFileSystem ? plat::fs::SyncFileSystem(base) : FlushEach(base, n);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (writer) StopWriter(other);
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    if (!ok) {
      state.SkipWithError("a write or flush failed");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  state.SetLabel(std::string(method == kFileSystem ? "file system" : "each file") +
                 (writer ? ", another writer" : ", alone"));
  state.counters["ms"] = ms;
}
BENCHMARK(BM_Flush)
    ->ArgNames({"each", "files", "writer"})
    ->ArgsProduct({{kFileSystem, kEachFile}, {1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}
