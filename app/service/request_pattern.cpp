/*
 * Runs one current request at a time on a worker thread and lets a stop or a newer request
 * overtake it without waiting. Start draws a token and gives it to the body, which hands it back
 * to IsCurrent, IfCurrent or PostIfCurrent; these compare it with token_ and running_ under mutex_
 * before they act. Workers that are overtaken while still running move from current_ to retired_,
 * and ForgetWorker or Shutdown joins them later.
 */
#include "app/service/request_pattern.h"

#include <atomic>

#include "platform/sync/thread.h"
#include "platform/window/message_loop.h"

std::uint32_t NewRequestToken() {
  static std::atomic<std::uint32_t> counter{0};
  // The loop skips 0 when the counter wraps: after 4294967295 the increment gives 0, so a second
  // pass returns 1.
  std::uint32_t token = 0;
  while (token == 0) token = ++counter;
  return token;
}

struct CRequestPattern::Job {
  plat::Thread thread;
  // Set by the worker as its last step, so that the GUI thread can wait for
  // it while serving sends, then join at once.
  std::shared_ptr<plat::Event> done = std::make_shared<plat::Event>(true, false);

  bool Ended() const { return done->Wait(0) == plat::WaitResult::Signalled; }
  void WaitAndJoin() {
    plat::WaitServingSends(*done, plat::kInfinite);
    thread.Join();
  }
};

CRequestPattern::CRequestPattern(std::string_view killEventName) {
  killEvent_ = plat::Event::CreateNamed(killEventName, true, true);
  if (killEvent_) killEvent_->Set();
}

CRequestPattern::~CRequestPattern() { Shutdown(); }

void CRequestPattern::SetNotifyWindow(HWND hwnd) {
  std::lock_guard lock(mutex_);
  notify_ = hwnd;
}

HWND CRequestPattern::NotifyWindow() const {
  std::lock_guard lock(mutex_);
  return notify_;
}

bool CRequestPattern::Start(std::string_view requestName, bool setEventAtEnd,
                            std::function<void(std::uint32_t)> body) {
  {
    std::lock_guard lock(mutex_);
    // Dropping this reference before CreateNamed lets the old event go, so a request of the same
    // name normally gets a new one.
    requestEvent_.reset();  // the previous request's event is closed
  }
  bool existed = false;
  std::shared_ptr<plat::Event> event = plat::Event::CreateNamed(requestName, true, false, &existed);
  if (!event) return false;
  if (existed) event->Reset();  // another holder kept the name alive: start it unsignalled all the same

  ForgetWorker();
  auto job = std::make_unique<Job>();
  const std::uint32_t token = NewRequestToken();
  {
    // Token, flag and event are in place before the thread starts, so a body that asks at once
    // already finds itself current.
    std::lock_guard lock(mutex_);
    requestEvent_ = event;
    token_ = token;
    running_ = 1;
    if (killEvent_) killEvent_->Reset();
  }
  auto done = job->done;
  const bool started = job->thread.Start([this, token, setEventAtEnd, done, body = std::move(body)](plat::StopToken) {
    body(token);
    if (setEventAtEnd) FinishJob(token);
    done->Set();
  });
  if (!started) {
    // Undoes the state set above, so that RequestPending is false and the kill event is set as
    // when idle. The previous request is not restored: its worker was already forgotten.
    std::lock_guard lock(mutex_);
    token_ = 0;
    running_ = 0;
    if (requestEvent_) requestEvent_->Set();
    requestEvent_.reset();
    if (killEvent_) killEvent_->Set();
    return false;
  }
  current_ = std::move(job);
  return true;
}

void CRequestPattern::FinishJob(std::uint32_t token) {
  std::lock_guard lock(mutex_);
  // After a newer Start, requestEvent_ belongs to the newer request; the token test keeps an
  // overtaken worker from ending it.
  if (token_ == token && running_ == 1 && requestEvent_) requestEvent_->Set();
}

bool CRequestPattern::RequestPending() const {
  std::lock_guard lock(mutex_);
  return requestEvent_ && requestEvent_->Wait(0) == plat::WaitResult::Timeout;
}

void CRequestPattern::ClearToken() {
  std::lock_guard lock(mutex_);
  token_ = 0;
}

void CRequestPattern::ReleaseRequestEvent() {
  std::lock_guard lock(mutex_);
  if (requestEvent_) requestEvent_->Set();
  requestEvent_.reset();
}

void CRequestPattern::SetKillEvent() {
  std::lock_guard lock(mutex_);
  if (killEvent_) killEvent_->Set();
}

void CRequestPattern::ClearRunning() {
  std::lock_guard lock(mutex_);
  running_ = 0;
}

bool CRequestPattern::WaitWorker(std::uint32_t timeoutMs, bool paint) {
  if (!current_) return true;
  // A handler served meanwhile may start the next request, which retires
  // this worker and makes a new one current: the wait is for this worker
  // only (its event is kept alive here), and a new worker goes on.
  const Job* const waitedFor = current_.get();
  const std::shared_ptr<plat::Event> done = current_->done;
  const plat::WaitResult waited =
      paint ? plat::WaitServingPaints(*done, timeoutMs) : plat::WaitServingSends(*done, timeoutMs);
  if (waited != plat::WaitResult::Signalled) return false;
  if (current_.get() == waitedFor) {
    current_->thread.Join();
    current_.reset();
  }
  return true;
}

void CRequestPattern::ForgetWorker() {
  // Also sweeps workers set aside earlier, so retired_ does not grow with each request. Join comes
  // after Ended, when the thread has nothing left to do but return.
  std::erase_if(retired_, [](const std::unique_ptr<Job>& job) {
    if (!job->Ended()) return false;
    job->thread.Join();
    return true;
  });
  if (!current_) return;
  if (current_->Ended()) {
    current_->thread.Join();
  } else {
    retired_.push_back(std::move(current_));
  }
  current_.reset();
}

void CRequestPattern::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    token_ = 0;
    running_ = 0;
    if (requestEvent_) requestEvent_->Set();
    requestEvent_.reset();
    if (killEvent_) killEvent_->Set();
  }
  // The waits are outside the lock because a worker may need mutex_ for IsCurrent or FinishJob
  // before it can end; holding it here would deadlock.
  if (current_) current_->WaitAndJoin();
  current_.reset();
  for (auto& job : retired_) job->WaitAndJoin();
  retired_.clear();
}

bool CRequestPattern::IsCurrent(std::uint32_t token) const {
  std::lock_guard lock(mutex_);
  // The answer may be out of date as soon as the lock is released; what must not follow a stop
  // belongs in IfCurrent or PostIfCurrent.
  return token != 0 && token_ == token && running_ == 1;
}

bool CRequestPattern::IfCurrent(std::uint32_t token, const std::function<void()>& commit) {
  std::lock_guard lock(mutex_);
  if (token == 0 || token_ != token || running_ != 1) return false;
  // Runs with mutex_ held, and the mutex is not recursive: commit must not call members of this
  // pattern that lock it, and should be short.
  commit();
  return true;
}

bool CRequestPattern::PostIfCurrent(std::uint32_t token, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    bool endRequest) {
  std::lock_guard lock(mutex_);
  if (token == 0 || token_ != token || running_ != 1) return false;
  const bool posted = plat::PostMessage(hwnd, msg, wParam, lParam);
  // Set even when the post failed, so the request does not stay pending for want of a window.
  if (endRequest && requestEvent_) requestEvent_->Set();
  return posted;
}
