/*
 * Elects one process per name through a file lock and lets other processes hand it a text over a
 * Unix socket. Acquire has to come first, because Listen refuses any role but First; Listen then
 * starts a thread running Serve, which gives each accepted connection to ServeOne. Send is the
 * other end of that exchange and needs no object. Both ends move their bytes through Transfer
 * against one fixed deadline, so a slow peer cannot stretch the exchange byte by byte. Stop wakes
 * the thread through a pipe, joins it, and only then closes the descriptors it polls.
 */
#include "platform/ipc/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/fs/fs.h"

namespace plat::ipc {
namespace {

// How long the listener gives one sender to deliver its bytes.
constexpr int kReadTimeoutMs = 2000;

// Works byte by byte: "my app/1" becomes "my_app_1", and since '/' and '.' are replaced the result
// stays a plain file name. Cleaning twice changes nothing, which Listen relies on when it passes
// the cleaned name through SocketPath again.
std::string CleanName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) c = '_';
  }
  return out;
}

std::string RuntimePath(std::string_view name, const char* suffix) {
  return fs::ToNative(fs::RootFolder(fs::Root::Runtime) + CleanName(name) + suffix);
}

// Refuses a path that does not fit instead of cutting it, since a cut path would name another
// socket. The >= leaves room for the terminating NUL, which the size() + 1 copies along.
bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Never negative, because poll takes a negative time-out as "wait for ever". With 0 left, poll
// still reports a descriptor that is ready now.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Moves exactly size bytes through fd (reading or writing) before the
// deadline; false on a closed peer, an error or the deadline.
template <typename Io, typename Buffer>
bool Transfer(int fd, Buffer* data, std::size_t size, std::chrono::steady_clock::time_point deadline, short events,
              Io io) {
  std::size_t done = 0;
  while (done < size) {
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, RemainingMs(deadline));
    if (ready <= 0) {
      // A signal only restarts the wait; the time left is worked out anew, so the deadline does
      // not move.
      if (ready < 0 && errno == EINTR) continue;
      return false;
    }
    const ssize_t n = io(fd, data + done, size - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  return Transfer(fd, data, size, deadline, POLLIN, [](int f, char* d, std::size_t n) { return recv(f, d, n, 0); });
}

bool WriteAll(int fd, const char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  // Without MSG_NOSIGNAL a peer that has closed would raise SIGPIPE, which by default ends the
  // process; with it send just fails.
  return Transfer(fd, data, size, deadline, POLLOUT,
                  [](int f, const char* d, std::size_t n) { return send(f, d, n, MSG_NOSIGNAL); });
}

bool SameUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == getuid();
}

}  // namespace

struct SingleInstance::Impl {
  std::string name;
  int lockFd = -1;
  Role role = Role::Failed;
  bool acquired = false;
  int listenFd = -1;
  int wakeFds[2] = {-1, -1};
  std::thread listener;
  std::string socketPath;

  void Serve(const Handler& handler);
  void ServeOne(int fd, const Handler& handler);
};

SingleInstance::SingleInstance(std::string_view name) : impl_(std::make_unique<Impl>()) { impl_->name = CleanName(name); }

// The lock goes last: Stop removes the socket file while the lock is still held, so it cannot
// delete the socket of a successor that has just become First.
SingleInstance::~SingleInstance() {
  Stop();
  if (impl_->lockFd >= 0) close(impl_->lockFd);
}

std::string SingleInstance::SocketPath(std::string_view name) { return RuntimePath(name, ".sock"); }

SingleInstance::Role SingleInstance::Acquire() {
  if (impl_->acquired) return impl_->role;
  impl_->acquired = true;
  const std::string lockPath = RuntimePath(impl_->name, ".lock");
  impl_->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (impl_->lockFd < 0) return impl_->role = Role::Failed;
  if (flock(impl_->lockFd, LOCK_EX | LOCK_NB) == 0) return impl_->role = Role::First;
  // Read before close, which may change errno.
  const bool held = errno == EWOULDBLOCK;
  close(impl_->lockFd);
  impl_->lockFd = -1;
  return impl_->role = held ? Role::Second : Role::Failed;
}

bool SingleInstance::Listen(Handler handler) {
  if (impl_->role != Role::First || impl_->listenFd >= 0) return false;
  const std::string path = SocketPath(impl_->name);
  sockaddr_un address;
  if (!FillAddress(path, address)) return false;
  // Holding the lock, any file at the path is what an earlier instance left.
  unlink(path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The mode is set before listen, so no peer can connect while the file still has its default
  // mode. The pipe comes last, so a failure here has only the socket to undo.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, 8) != 0 || pipe2(impl_->wakeFds, O_CLOEXEC) != 0) {
    close(fd);
    unlink(path.c_str());
    return false;
  }
  impl_->listenFd = fd;
  impl_->socketPath = path;
  // The thread keeps a plain pointer to Impl; that holds because the destructor joins it through
  // Stop before impl_ is freed. The descriptors are set before the thread starts to read them.
  impl_->listener = std::thread([impl = impl_.get(), handler = std::move(handler)] { impl->Serve(handler); });
  return true;
}

void SingleInstance::Stop() {
  if (impl_->listenFd < 0) return;
  const char wake = 1;
  (void)!write(impl_->wakeFds[1], &wake, 1);
  if (impl_->listener.joinable()) impl_->listener.join();
  close(impl_->listenFd);
  close(impl_->wakeFds[0]);
  close(impl_->wakeFds[1]);
  impl_->listenFd = impl_->wakeFds[0] = impl_->wakeFds[1] = -1;
  unlink(impl_->socketPath.c_str());
}

void SingleInstance::Impl::Serve(const Handler& handler) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listening socket, so a stop wins over connections still waiting.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ServeOne(client, handler);
  }
}

void SingleInstance::Impl::ServeOne(int fd, const Handler& handler) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  std::string text;
  unsigned char head[4];
  bool ok = SameUser(fd) && ReadAll(fd, reinterpret_cast<char*>(head), 4, deadline);
  if (ok) {
    // Bytes 2C 01 00 00 give 0x012C = 300. The top byte is widened to unsigned first, as shifting
    // 0x80 or more by 24 would not fit an int.
    const std::uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    // Checked before the resize, so a sender's length cannot ask for more memory than the cap.
    ok = length <= kMaxHandOverBytes;
    if (ok) {
      text.resize(length);
      ok = ReadAll(fd, text.data(), length, deadline);
    }
  }
  if (ok) {
    const char answer = 1;
    WriteAll(fd, &answer, 1, deadline);
  }
  close(fd);
  // Runs after the answer and the close, so a slow handler does not hold up this sender, though
  // the next connection waits until it returns.
  if (ok && handler) handler(std::move(text));
}

bool SingleInstance::Send(std::string_view name, std::string_view text, unsigned timeoutMs) {
  if (text.size() > kMaxHandOverBytes) return false;
  sockaddr_un address;
  if (!FillAddress(SocketPath(name), address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Each later step runs only while ok holds, so every outcome reaches the one close below.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const auto length = static_cast<std::uint32_t>(text.size());
  const unsigned char head[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  ok = ok && WriteAll(fd, reinterpret_cast<const char*>(head), 4, deadline) &&
       WriteAll(fd, text.data(), text.size(), deadline);
  char answer = 0;
  ok = ok && ReadAll(fd, &answer, 1, deadline) && answer == 1;
  close(fd);
  return ok;
}

}  // namespace plat::ipc
