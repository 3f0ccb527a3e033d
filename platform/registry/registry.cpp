#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/fs/fs.h"
#include "platform/registry/hive_format.h"
#include "platform/text/text.h"

namespace plat::reg {
namespace {

using detail::HiveData;
using detail::KeyData;

// What identifies one version of a hive file: a write replaces the file, so
// the inode changes along with the size and times.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool operator==(const Stamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Stamp StampOf(const std::string& native) {
  Stamp s;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

enum class Change { None, Write, Fail };
using Edit = std::function<Change(HiveData&)>;

constexpr std::chrono::milliseconds kStandardLockWait{10000};
// Once a wait has run out, the holder is likely stopped: later writes of
// that hive only give a writer that is under way the time to finish, until
// one of them gets the lock again.
constexpr std::chrono::milliseconds kLockWaitAfterGivingUp{100};
std::atomic<long long> g_lockWaitMs{0};
std::atomic<bool> g_readOnly{false};  // SetReadOnlyForProcess

// The notices for the user, and who hears of new ones.
struct Notices {
  std::mutex mu;
  std::vector<HiveNotice> queue;
  std::function<void()> listener;
  std::vector<std::string> busy;  // hive files told busy since their last good write
  std::vector<std::pair<HiveNotice::Kind, std::string>> toldOnce;  // Unkept and WriteFailed, per hive file
};

Notices& TheNotices() {
  static Notices n;
  return n;
}

void Tell(HiveNotice notice) {
  Notices& n = TheNotices();
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(n.mu);
    if (notice.kind == HiveNotice::Kind::Busy) {
      if (std::find(n.busy.begin(), n.busy.end(), notice.file) != n.busy.end()) return;
      n.busy.push_back(notice.file);
    }
    if (notice.kind == HiveNotice::Kind::Unkept || notice.kind == HiveNotice::Kind::WriteFailed ||
        notice.kind == HiveNotice::Kind::Damaged) {
      // A hive told unkept has been told that nothing is saved: its writes
      // failing is no news.
      const auto told = [&](HiveNotice::Kind kind) {
        return std::find(n.toldOnce.begin(), n.toldOnce.end(), std::make_pair(kind, notice.file)) != n.toldOnce.end();
      };
      if (told(notice.kind) || told(HiveNotice::Kind::Unkept)) return;
      n.toldOnce.emplace_back(notice.kind, notice.file);
    }
    n.queue.push_back(std::move(notice));
    listener = n.listener;
  }
  if (listener) listener();
}

void WrittenWell(const std::string& native) {
  Notices& n = TheNotices();
  std::lock_guard<std::mutex> lock(n.mu);
  n.busy.erase(std::remove(n.busy.begin(), n.busy.end(), native), n.busy.end());
}

struct WaitListener {
  std::mutex mu;
  HiveLockWaitListener listener;
};

WaitListener& TheWaitListener() {
  static WaitListener w;
  return w;
}

// Tells the lock-wait listener of a wait from its first pause to its end.
class WaitTold {
 public:
  WaitTold() = default;
  ~WaitTold() {
    if (listener_) listener_(false);
  }
  WaitTold(const WaitTold&) = delete;
  WaitTold& operator=(const WaitTold&) = delete;
  void Begin() {
    if (begun_) return;
    begun_ = true;
    {
      WaitListener& w = TheWaitListener();
      std::lock_guard<std::mutex> lock(w.mu);
      listener_ = w.listener;
    }
    if (listener_) listener_(true);
  }

 private:
  bool begun_ = false;
  HiveLockWaitListener listener_;
};

// Holds the cross-process lock of a hive file while it lives. The wait for
// another process has a limit: a holder that is stopped (a debugger, a
// suspended job) must not freeze this one.
class FileLock {
 public:
  FileLock(const std::string& hiveFile, unsigned mode, std::chrono::milliseconds wait) {
    fd_ = open(fs::ToNative(hiveFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause{100};
    WaitTold told;
    for (;;) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      const auto now = std::chrono::steady_clock::now();
      if (errno != EWOULDBLOCK || now >= deadline) {
        busy_ = errno == EWOULDBLOCK;
        close(fd_);
        fd_ = -1;
        return;
      }
      told.Begin();
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
      pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

// The cached contents of one hive file. The mutex serialises this
// process's users; the lock file serialises writers across processes.
// Pending edits are changes made inside a write batch: they are applied to
// data at once (so every reader in the process sees them) and written to
// the file when the batch ends, replayed over the file's newest contents.
struct HiveCache {
  std::mutex mu;
  unsigned mode = 0600;
  std::string file;
  Stamp stamp;
  bool loaded = false;
  bool unkept = false;  // the file is damaged and could not be kept aside: never written
  HiveData data;
  std::vector<Edit> pending;
  std::string gaveUpOn;  // the hive file whose lock wait ran out, until its lock is had again

  // Takes the lock of hiveFile: the full wait, or the short one after a
  // wait for this file ran out. Called with mu held.
  void TakeLock(const std::string& hiveFile, std::optional<FileLock>& lock) {
    const std::chrono::milliseconds full = HiveLockWait();
    lock.emplace(hiveFile, mode, gaveUpOn == hiveFile ? std::min(full, kLockWaitAfterGivingUp) : full);
    if (lock->held()) {
      gaveUpOn.clear();
    } else if (lock->busy()) {
      gaveUpOn = hiveFile;
    }
  }

  // Brings data up to date with the file; called with mu held, and with
  // the file's lock when locked. Data with pending edits is newer than the
  // file and is kept.
  void Refresh(const std::string& hiveFile, bool locked = false) {
    if (loaded && file != hiveFile) pending.clear();  // another hive file: the old one's edits do not apply
    if (!pending.empty()) return;
    std::string native = fs::ToNative(hiveFile);
    Stamp now = StampOf(native);
    if (loaded && file == hiveFile && stamp == now) return;
    bool whole = true;
    data = ReadData(hiveFile, now, &whole);
    file = hiveFile;
    stamp = now;
    loaded = true;
    unkept = false;
    if (!whole) Salvage(hiveFile, locked);
  }

  // A damaged file is copied aside and written again with what could be
  // read, under the file's lock. One that cannot be kept aside is left as
  // it is, never written over, and told.
  void Salvage(const std::string& hiveFile, bool locked) {
    if (g_readOnly.load()) {  // read as far as it goes, and left as it is
      unkept = true;
      Tell({HiveNotice::Kind::Damaged, fs::ToNative(hiveFile), {}});
      return;
    }
    std::optional<FileLock> lock;
    if (!locked) {
      TakeLock(hiveFile, lock);
      if (!lock->held()) {
        unkept = true;
        const HiveNotice::Kind kind = lock->busy() ? HiveNotice::Kind::Busy : HiveNotice::Kind::Unkept;
        Tell({kind, fs::ToNative(hiveFile), {}});
        return;
      }
    }
    const std::string native = fs::ToNative(hiveFile);
    const Stamp now = StampOf(native);
    std::string content;
    if (!now.exists || !fs::ReadFile(hiveFile, content)) {  // gone meanwhile
      data = HiveData{};
      stamp = now;
      return;
    }
    bool whole = true;
    data = detail::Parse(content, &whole);
    stamp = now;
    if (whole) return;  // another process mended it first
    // Copied aside, not renamed: until the rewrite replaces it the file
    // stays under its name, so a kill in between never leaves the hive
    // missing (the next start would be a new install's).
    const std::string kept = fs::KeepCopyAside(hiveFile);
    if (kept.empty()) {
      unkept = true;
      Tell({HiveNotice::Kind::Unkept, native, {}});
      return;
    }
    Tell({HiveNotice::Kind::KeptAside, native, fs::ToNative(kept)});
    // Without the rewrite the file is missing: what was read stays in
    // memory and the next write tries again.
    if (!fs::WriteFileAtomic(hiveFile, detail::Serialize(data), mode)) Tell({HiveNotice::Kind::WriteFailed, native, {}});
    stamp = StampOf(native);
  }

  static HiveData ReadData(const std::string& hiveFile, const Stamp& now, bool* whole = nullptr) {
    std::string content;
    if (whole) *whole = true;
    return now.exists && fs::ReadFile(hiveFile, content) ? detail::Parse(content, whole) : HiveData{};
  }
};

// How deep this thread is inside write batches.
thread_local int batchDepth = 0;

HiveCache& Cache(Hive hive) {
  static HiveCache caches[2];
  HiveCache& cache = caches[hive == Hive::LocalMachine ? 0 : 1];
  cache.mode = hive == Hive::CurrentUser ? 0600 : 0644;
  return cache;
}

// The stored path of a key, empty when the path is not a valid key path.
std::string KeyPath(std::string_view path) {
  std::vector<std::string> names = detail::SplitPath(path);
  std::string out;
  for (const std::string& n : names) {
    if (!detail::IsValidKeyName(n)) return {};
    out += out.empty() ? n : "\\" + n;
  }
  return out;
}

// True when key lies below the key whose path plus "\\" is prefix. In the
// hive's order these keys follow each other from lower_bound(prefix) on.
bool IsBelow(const std::string& key, const std::string& prefix) {
  return key.size() > prefix.size() && text::EqualsNoCase(std::string_view(key).substr(0, prefix.size()), prefix);
}

// Runs fn on the current contents of the hive.
template <typename Fn>
auto Read(Hive hive, Fn fn) {
  HiveCache& cache = Cache(hive);
  std::lock_guard<std::mutex> lock(cache.mu);
  cache.Refresh(HiveFile(hive));
  return fn(static_cast<const HiveData&>(cache.data));
}

// True when the hive file can be replaced and its lock file opened, as a
// write needs.
bool Writable(const std::string& hiveFile, unsigned mode) {
  if (!fs::CanReplace(hiveFile)) return false;
  const int fd = open(fs::ToNative(hiveFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Writes the hive under its lock: the file is re-read, the pending edits
// and then edit (when given) are replayed over it, and the result replaces
// the file when anything changed. Called with cache.mu held. A pending edit
// that no longer applies (its key was deleted by another process) is
// dropped; edit's own answer decides the result.
bool WriteLocked(Hive hive, HiveCache& cache, const std::string& file, const Edit* edit) {
  if (g_readOnly.load()) return false;
  const bool user = hive == Hive::CurrentUser;
  const unsigned mode = user ? 0600 : 0644;
  std::vector<Edit> pending = std::move(cache.pending);
  cache.pending.clear();
  std::optional<FileLock> lock;
  cache.TakeLock(file, lock);
  if (!lock->held()) {
    cache.loaded = false;  // the edits are lost: read the file again
    Tell({lock->busy() ? HiveNotice::Kind::Busy : HiveNotice::Kind::WriteFailed, fs::ToNative(file), {}});
    return false;
  }
  // A writer killed before its rename left its temporary file; under the
  // lock no other writer of this hive is under way.
  fs::RemoveLeftoverTemporaries(fs::DirName(file));
  const std::string native = fs::ToNative(file);
  HiveData copy;
  if (pending.empty()) {
    cache.Refresh(file, true);
    copy = cache.data;
  } else {
    bool whole = true;
    copy = HiveCache::ReadData(file, StampOf(native), &whole);  // the cached data already holds the edits
    if (!whole) {
      cache.Salvage(file, true);
      copy = cache.data;
    }
  }
  if (cache.unkept) {  // a damaged file without a copy is never replaced
    cache.loaded = false;
    return false;
  }
  bool write = false;
  for (const Edit& e : pending) write |= e(copy) == Change::Write;
  if (edit) write |= (*edit)(copy) == Change::Write;
  bool ok = true;
  if (write) {
    struct stat st;
    if (user && stat(native.c_str(), &st) == 0 && (st.st_mode & 07777) != 0600) chmod(native.c_str(), 0600);
    ok = fs::WriteFileAtomic(file, detail::Serialize(copy), mode);
  }
  if (!ok) {
    cache.loaded = false;
    Tell({HiveNotice::Kind::WriteFailed, native, {}});
    return false;
  }
  cache.data = std::move(copy);
  cache.file = file;
  cache.stamp = StampOf(native);
  cache.loaded = true;
  WrittenWell(native);
  return true;
}

// Applies one change to the hive. Outside a write batch it is written at
// once under the lock (the file is re-read, fn edits a copy, and the copy
// is written back when fn asks for it). Inside a batch a deferrable change
// (one whose fn owns what it captures) is applied in memory and written
// when the batch ends; any other change writes the pending ones with it.
bool Modify(Hive hive, const Edit& fn, bool deferrable = false) {
  HiveCache& cache = Cache(hive);
  std::lock_guard<std::mutex> guard(cache.mu);
  const std::string file = HiveFile(hive);
  if (batchDepth > 0 && deferrable) {
    cache.Refresh(file);
    if (cache.unkept) return false;
    if (!Writable(file, hive == Hive::CurrentUser ? 0600 : 0644)) {
      Tell({HiveNotice::Kind::WriteFailed, fs::ToNative(file), {}});
      return false;
    }
    HiveData copy = cache.data;
    const Change change = fn(copy);
    if (change != Change::Write) return change == Change::None;
    cache.data = std::move(copy);
    cache.pending.push_back(fn);
    return true;
  }
  if (cache.pending.empty()) {
    // The common path: decide on the cached contents first, so that an
    // unchanged value takes no lock and writes nothing.
    cache.Refresh(file);
    HiveData probe = cache.data;
    const Change change = fn(probe);
    if (change != Change::Write) {
      if (change == Change::Fail) return false;
      // Nothing to write, but the key may have gone meanwhile in another
      // process: only a fresh read can tell, which Refresh just did.
      return true;
    }
  }
  bool applied = true;
  const Edit checked = [&](HiveData& data) {
    const Change c = fn(data);
    applied = c != Change::Fail;
    return c;
  };
  return WriteLocked(hive, cache, file, &checked) && applied;
}

// Writes the pending edits of a hive.
bool Flush(Hive hive) {
  HiveCache& cache = Cache(hive);
  std::lock_guard<std::mutex> guard(cache.mu);
  if (cache.pending.empty()) return true;
  return WriteLocked(hive, cache, cache.file, nullptr);
}

}  // namespace

std::string HiveFile(Hive hive) {
  if (hive == Hive::LocalMachine) {
    const char* own = std::getenv("PELMARO_MACHINE_HIVE");
    if (own && *own) return fs::FromNative(own);
  }
  // A process that only reads makes no settings folder where there is none.
  const std::string folder =
      g_readOnly.load() ? fs::RootFolderAsIs(fs::Root::Registry) : fs::RootFolder(fs::Root::Registry);
  return folder + (hive == Hive::LocalMachine ? "machine.reg" : "user.reg");
}

std::vector<HiveNotice> TakeHiveNotices() {
  Notices& n = TheNotices();
  std::lock_guard<std::mutex> lock(n.mu);
  return std::exchange(n.queue, {});
}

HiveLockWaitListener SetHiveLockWaitListener(HiveLockWaitListener listener) {
  WaitListener& w = TheWaitListener();
  std::lock_guard<std::mutex> lock(w.mu);
  std::swap(w.listener, listener);
  return listener;
}

void SetHiveNoticeListener(std::function<void()> listener) {
  Notices& n = TheNotices();
  std::lock_guard<std::mutex> lock(n.mu);
  n.listener = std::move(listener);
}

void TellBusyAgain() {
  Notices& n = TheNotices();
  std::lock_guard<std::mutex> lock(n.mu);
  n.busy.clear();
}

std::chrono::milliseconds HiveLockWait() {
  const long long ms = g_lockWaitMs.load();
  return ms > 0 ? std::chrono::milliseconds(ms) : kStandardLockWait;
}

void SetHiveLockWaitForTest(std::chrono::milliseconds wait) { g_lockWaitMs.store(wait.count()); }

void SetReadOnlyForProcess(bool readOnly) { g_readOnly.store(readOnly); }

std::optional<RegKey> RegKey::Open(Hive hive, std::string_view path) {
  std::string key = KeyPath(path);
  if (key.empty()) return std::nullopt;
  auto found = Read(hive, [&](const HiveData& data) -> std::optional<std::string> {
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    return it->first;
  });
  if (!found) return std::nullopt;
  return RegKey(hive, *found);
}

std::optional<RegKey> RegKey::Create(Hive hive, std::string_view path) {
  if (std::optional<RegKey> existing = Open(hive, path)) return existing;
  std::string key = KeyPath(path);
  if (key.empty()) return std::nullopt;
  std::string stored;
  bool ok = Modify(hive, [&](HiveData& data) {
    bool added = false;
    stored = detail::AddKey(data, detail::SplitPath(key), &added);
    return added ? Change::Write : Change::None;
  });
  if (!ok) return std::nullopt;
  return RegKey(hive, stored);
}

bool RegKey::QueryValue(std::string_view name, RegValue& out) const {
  return Read(hive_, [&](const HiveData& data) {
    auto it = data.find(path_);
    if (it == data.end()) return false;
    const detail::NamedValue* nv = it->second.Find(name);
    if (!nv) return false;
    out = nv->value;
    return true;
  });
}

bool RegKey::QueryString(std::string_view name, std::string& out) const {
  RegValue v;
  if (!QueryValue(name, v) || v.type != ValueType::String) return false;
  out = std::move(v.data);
  return true;
}

bool RegKey::QueryDword(std::string_view name, std::uint32_t& out) const {
  RegValue v;
  if (!QueryValue(name, v) || v.type == ValueType::String || v.data.size() != 4) return false;
  out = 0;
  for (int i = 3; i >= 0; --i) out = (out << 8) | static_cast<unsigned char>(v.data[i]);
  return true;
}

bool RegKey::QueryBinary(std::string_view name, std::string& out) const {
  RegValue v;
  if (!QueryValue(name, v)) return false;
  out = std::move(v.data);
  return true;
}

bool RegKey::SetValue(std::string_view name, const RegValue& value) {
  if (value.type == ValueType::Dword && value.data.size() != 4) return false;
  return Modify(hive_, [path = path_, name = std::string(name), value](HiveData& data) {
    auto it = data.find(path);
    if (it == data.end()) return Change::Fail;  // deleted meanwhile
    if (detail::NamedValue* nv = it->second.Find(name)) {
      // An unchanged value leaves the file alone: no rewrite, no sync.
      if (nv->value.type == value.type && nv->value.data == value.data) return Change::None;
      nv->value = value;
    } else
      it->second.values.push_back({name, value});
    return Change::Write;
  }, true);
}

bool RegKey::SetString(std::string_view name, std::string_view value) {
  return SetValue(name, {ValueType::String, std::string(value)});
}

bool RegKey::SetDword(std::string_view name, std::uint32_t value) {
  std::string bytes = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
  return SetValue(name, {ValueType::Dword, bytes});
}

bool RegKey::SetBinary(std::string_view name, std::string_view bytes) {
  return SetValue(name, {ValueType::Binary, std::string(bytes)});
}

bool RegKey::DeleteValue(std::string_view name) {
  return Modify(hive_, [path = path_, name = std::string(name)](HiveData& data) {
    auto it = data.find(path);
    if (it == data.end()) return Change::Fail;
    auto& values = it->second.values;
    for (auto v = values.begin(); v != values.end(); ++v) {
      if (text::EqualsNoCase(v->name, name)) {
        values.erase(v);
        return Change::Write;
      }
    }
    return Change::Fail;
  }, true);
}

std::vector<std::string> RegKey::EnumValueNames() const {
  return Read(hive_, [&](const HiveData& data) {
    std::vector<std::string> names;
    auto it = data.find(path_);
    if (it != data.end())
      for (const auto& nv : it->second.values) names.push_back(nv.name);
    return names;
  });
}

std::vector<std::string> RegKey::EnumSubKeys() const {
  return Read(hive_, [&](const HiveData& data) {
    std::vector<std::string> names;
    const std::string prefix = path_ + "\\";
    const std::size_t depth = detail::SplitPath(path_).size();
    for (auto it = data.lower_bound(prefix); it != data.end() && IsBelow(it->first, prefix); ++it) {
      std::vector<std::string> names_of_key = detail::SplitPath(it->first);
      if (names_of_key.size() == depth + 1) names.push_back(std::move(names_of_key.back()));
    }
    return names;
  });
}

bool DeleteKey(Hive hive, std::string_view path) {
  std::string key = KeyPath(path);
  if (key.empty()) return false;
  return Modify(hive, [&](HiveData& data) {
    auto first = data.find(key);
    if (first == data.end()) return Change::Fail;
    const std::string prefix = first->first + "\\";
    auto last = data.lower_bound(prefix);
    while (last != data.end() && IsBelow(last->first, prefix)) ++last;
    data.erase(first);
    data.erase(data.lower_bound(prefix), last);
    return Change::Write;
  });
}

WriteBatch::WriteBatch() { ++batchDepth; }

WriteBatch::~WriteBatch() {
  if (--batchDepth == 0) Commit();
}

bool WriteBatch::Commit() {
  if (batchDepth > 1) return true;  // the outermost batch writes
  const bool machine = Flush(Hive::LocalMachine);
  const bool user = Flush(Hive::CurrentUser);
  return machine && user;
}

}  // namespace plat::reg
