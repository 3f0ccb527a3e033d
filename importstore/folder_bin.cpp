#include "importstore/folder_bin.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fs/fs.h"

namespace stowen {
namespace {

// The deletions running: a few at once, so that a change seldom waits for
// the one before it. The threads are detached and counted; a process made
// by fork has none of its parent's threads, and counts none.
class Deleter {
 public:
  void Delete(std::string native) {
    std::unique_lock<std::mutex> lock(mutex_);
    Own();
    constexpr int kAtOnce = 4;
    done_.wait(lock, [&] { return running_ < kAtOnce; });
    try {
      std::thread([this, native] {
        RemoveAll(native);
        std::lock_guard<std::mutex> end(mutex_);
        --running_;
        done_.notify_all();
      }).detach();
      ++running_;
    } catch (const std::system_error&) {
      lock.unlock();
      RemoveAll(native);
    }
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    Own();
    done_.wait(lock, [&] { return running_ == 0; });
  }

 private:
  static void RemoveAll(const std::string& native) {
    std::error_code ec;
    std::filesystem::remove_all(native, ec);  // links are removed, never followed
  }
  void Own() {
    if (owner_ == ::getpid()) return;
    owner_ = ::getpid();
    running_ = 0;
  }

  std::mutex mutex_;
  std::condition_variable done_;
  int running_ = 0;
  pid_t owner_ = ::getpid();
};

// Never destroyed: the engine's own end waits for the deletions, and a
// process that ends without it leaves the rest to the next opening.
Deleter& TheDeleter() {
  static Deleter* deleter = new Deleter;
  return *deleter;
}

}  // namespace

std::string BinFolderPath(std::string_view save) { return plat::fs::Join(save, "import.del"); }

bool BinFolder::MoveIn(const std::string& folder, std::string_view id) {
  if (unusable_) return false;
  if (folder_.empty()) {
    const std::string bin = BinFolderPath(save_);
    if (!plat::fs::IsDirectory(bin) && !plat::fs::MakeDirectory(bin, 0700) && !plat::fs::IsDirectory(bin)) {
      unusable_ = true;
      return false;
    }
    std::string pattern = plat::fs::ToNative(bin) + "/change-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      unusable_ = true;
      return false;
    }
    folder_ = plat::fs::FromNative(pattern);
  }
  return plat::fs::RenameFile(folder, plat::fs::Join(folder_, id));
}

void BinFolder::Discard() {
  if (folder_.empty()) return;
  TheDeleter().Delete(plat::fs::ToNative(folder_));
  folder_.clear();
}

void EmptyBin(const std::string& save) {
  const std::string bin = BinFolderPath(save);
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(bin, entries)) return;
  for (const plat::fs::DirEntry& e : entries) TheDeleter().Delete(plat::fs::NativePath(bin, e));
}

void WaitForBinDeletions() { TheDeleter().Wait(); }

}  // namespace stowen
