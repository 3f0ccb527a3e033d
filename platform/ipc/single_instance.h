// One running instance per user, and the hand-over of a later start's
// command line to it.
//
// The first process takes an exclusive lock on "<name>.lock" in the
// private runtime folder (plat::fs Root::Runtime, mode 0700) and listens on
// the local socket "<name>.sock" beside it. The kernel drops the lock when
// its process ends however it ends, so a crash leaves no lock behind; the
// socket file such a crash leaves is replaced by the next first instance.
// A later process finds the lock taken and sends its text over the socket.
//
// The wire: a 4-byte little-endian length, then that many bytes (at most
// kMaxHandOverBytes); the listener answers one byte 1 once it has read
// them. Only a peer of the same user id is heard (checked with the
// socket's peer credentials, besides the folder's mode).
//
// Threading: Acquire, Listen, Stop and the destructor belong to the thread
// that made the object. The listener runs on a thread of its own and calls
// the handler there, one message at a time, after it has answered the
// sender; Stop (or the destructor) ends and joins it. Send may be called
// from any thread; it never waits for the handler.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plat::ipc {

inline constexpr std::size_t kMaxHandOverBytes = 32768;

class SingleInstance {
 public:
  // name: letters, digits, '-' and '_' (others are replaced by '_').
  explicit SingleInstance(std::string_view name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role { First, Second, Failed };
  // Takes the lock: First when this object now holds it, Second when
  // another holder exists, Failed when the runtime folder or the lock file
  // cannot be used. Calling it again returns the first answer.
  Role Acquire();

  // First instance only: listens and passes every text received to the
  // handler. False when the socket cannot be made.
  using Handler = std::function<void(std::string text)>;
  bool Listen(Handler handler);
  void Stop();

  // Sends text to the listener of `name`; false when none listens, the
  // text is longer than kMaxHandOverBytes, or the listener does not answer
  // within timeoutMs.
  static bool Send(std::string_view name, std::string_view text, unsigned timeoutMs = 3000);

  // The socket's path (for tests).
  static std::string SocketPath(std::string_view name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::ipc
