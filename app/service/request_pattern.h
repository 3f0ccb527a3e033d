// The state every service client keeps for its one current request: the
// request token, the worker thread, the named request and kill events, the
// running flag and the notify window.
//
// Threading and ownership:
// - Start, the stop steps, SetNotifyWindow and the waits run on the GUI
//   thread (the client's owner); the worker calls only IsCurrent, IfCurrent,
//   PostIfCurrent and (through Start's wrapper) the end of its request.
// - A worker is current while the running flag is 1 and its token equals
//   the pattern's token. Stopping clears both under the pattern's lock, and
//   a worker commits its results and posts under the same lock, so once a
//   stop step has returned the old worker neither posts nor commits.
// - Tokens come from one process-wide counter and are never 0 and never
//   reused while the process runs.
// - Waits for a worker serve the sends of worker threads while they wait on
//   the GUI thread (WaitServingSends), so a worker that runs something on
//   the GUI thread cannot deadlock against them.
// - A worker still running when its client forgets it is kept aside and
//   waited for by Shutdown; its client must call Shutdown (after making its
//   transfers fail) before the members its workers use are destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync/sync.h"
#include "platform/window/win_types.h"

// A new request token: process-unique, never 0. Thread-safe.
std::uint32_t NewRequestToken();

class CRequestPattern {
 public:
  // Creates the manual-reset kill event of that name and sets it.
  explicit CRequestPattern(std::string_view killEventName);
  ~CRequestPattern();  // Shutdown()
  CRequestPattern(const CRequestPattern&) = delete;
  CRequestPattern& operator=(const CRequestPattern&) = delete;

  void SetNotifyWindow(HWND hwnd);
  HWND NotifyWindow() const;

  // Starts body(token) on a new worker thread for the request called
  // requestName: the previous request event is closed, a new unsignalled
  // manual-reset event of that name is made, the previous worker is
  // forgotten, a new token is drawn, the kill event is reset and the
  // running flag becomes 1. With setEventAtEnd the worker sets its request
  // event when body returns while it is still current. False (nothing
  // started) when the event or the thread cannot be made.
  bool Start(std::string_view requestName, bool setEventAtEnd, std::function<void(std::uint32_t)> body);

  // True while a request event exists and is not set: a request runs that
  // has neither ended nor been stopped.
  bool RequestPending() const;

  // The steps of a stop, for each client's own order.
  void ClearToken();
  void ReleaseRequestEvent();  // set, closed and forgotten
  void SetKillEvent();
  void ClearRunning();
  // Waits up to timeoutMs (kInfinite: without limit) for the current
  // worker to end; true when it has. A request that a handler served
  // during the wait started meanwhile goes on (it is not waited for). With paint the
  // windows keep painting meanwhile (WaitServingPaints): for the waits of
  // a user's action on a service answer.
  bool WaitWorker(std::uint32_t timeoutMs, bool paint = false);
  // Closes the current worker's handle: an ended worker is joined, one that
  // still runs is kept aside for Shutdown.
  void ForgetWorker();

  // The whole teardown: token 0, request event set and closed, kill event
  // set, running flag 0, then every worker waited for without limit.
  void Shutdown();

  // Worker side.
  bool IsCurrent(std::uint32_t token) const;
  // Runs commit under the lock when the token is current; returns whether it ran.
  bool IfCurrent(std::uint32_t token, const std::function<void()>& commit);
  // Posts when the token is current and hwnd is a live window. With
  // endRequest the request event is then set under the same lock, so the
  // window that handles the message finds the request ended.
  bool PostIfCurrent(std::uint32_t token, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                     bool endRequest = false);

 private:
  struct Job;
  void FinishJob(std::uint32_t token);

  mutable std::mutex mutex_;  // guards token_, running_, notify_ and requestEvent_
  std::uint32_t token_ = 0;
  int running_ = 0;
  HWND notify_ = 0;
  std::shared_ptr<plat::Event> requestEvent_;
  std::shared_ptr<plat::Event> killEvent_;
  std::unique_ptr<Job> current_;              // GUI thread only
  std::vector<std::unique_ptr<Job>> retired_;  // GUI thread only
};
