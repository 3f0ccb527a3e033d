// libFuzzer target: the command-line hand-over as a later start sends it.
// The input is written, as it is, to the listening socket of a first
// instance and the writing side closed; the listener must hand over
// exactly the text a well-formed message carries and drop any other,
// promptly, and keep listening.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ipc/single_instance.h"
#include "tests/support/fuzz_input.h"

namespace {

constexpr char kName[] = "PelmaroFuzzHandOver";

struct Listener {
  Listener() {
    pnfuzz::Box();  // the runtime folder lies in the sandbox
    instance = std::make_unique<plat::ipc::SingleInstance>(kName);
    if (instance->Acquire() != plat::ipc::SingleInstance::Role::First) std::abort();
    if (!instance->Listen([this](std::string text) {
          std::lock_guard lock(mutex);
          received = std::move(text);
          ++count;
          cv.notify_all();
        }))
      std::abort();
  }
  std::unique_ptr<plat::ipc::SingleInstance> instance;
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<std::string> received;
  int count = 0;
};

// Sends the bytes and reads the listener's answer byte (none when it
// dropped the message).
bool SendRaw(std::string_view bytes) {
  const std::string path = plat::ipc::SingleInstance::SocketPath(kName);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) std::abort();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;  // libFuzzer's timer signal
    if (n <= 0) break;                      // the listener stopped reading
    sent += static_cast<std::size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  char answer = 0;
  ssize_t got = 0;
  do got = recv(fd, &answer, 1, 0);
  while (got < 0 && errno == EINTR);
  const bool acknowledged = got == 1 && answer == 1;
  close(fd);
  return acknowledged;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Listener* listener = new Listener();
  const std::string_view bytes = pnfuzz::Text(data, size);
  int before = 0;
  {
    std::lock_guard lock(listener->mutex);
    before = listener->count;
    listener->received.reset();
  }
  const bool acknowledged = SendRaw(bytes);

  // The message is well formed when its 4-byte length fits the limit and
  // that many bytes follow; bytes after them are not read.
  std::optional<std::string> expected;
  if (size >= 4) {
    const std::uint32_t length = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    if (length <= plat::ipc::kMaxHandOverBytes && size - 4 >= length) expected = std::string(bytes.substr(4, length));
  }
  if (acknowledged != expected.has_value()) __builtin_trap();
  if (expected) {
    std::unique_lock lock(listener->mutex);
    listener->cv.wait(lock, [&] { return listener->count != before; });
    if (listener->received != expected) __builtin_trap();
  }
  return 0;
}
