// Helper threads that draw horizontal bands of one view beside the drawing
// thread: every band is drawn into the same bitmap through a DC of its own
// whose bounds are the band's rows, so the bands never touch each other's
// pixels and each pixel comes out as in a draw of the whole view.
//
// Threading: Run is called by one thread at a time (the drawing thread);
// the job must be safe to run for different bands at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/draw/geometry_types.h"

class CBandWorkers {
 public:
  CBandWorkers() = default;
  ~CBandWorkers();  // stops and joins the helpers
  CBandWorkers(const CBandWorkers&) = delete;
  CBandWorkers& operator=(const CBandWorkers&) = delete;

  // Runs job(0) … job(bands - 1), each once: band 0 on the calling thread,
  // the others on whichever thread takes them first (the helpers, made the
  // first time they are needed, or the calling thread once its own band
  // is done); returns when every band has ended.
  void Run(int bands, const std::function<void(int band)>& job);

 private:
  void Helper();

  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0;            // the bands of the run under way
  int next_ = 0;             // the next band nobody has taken
  int ended_ = 0;            // the bands that have ended
  unsigned long round_ = 0;  // counts the runs
  bool stop_ = false;
  std::vector<std::thread> helpers_;
};

// How many bands a view of `height` rows is drawn in: `wanted` when above
// 0, else one per processor up to four; none thinner than 64 rows.
int DrawBandsFor(int height, int wanted);

// The rows of band `band` of `bands` of `client`.
RECT DrawBandRect(const RECT& client, int band, int bands);
