/*
 * Runs a route search on a worker thread and reports its end to the route page. StartSearch copies
 * identity, conditions and windows into a Job, stops the previous search and starts Work, which
 * downloads, then stores the path and posts under mutex_. StopRequest marks the job cancelled
 * under that same mutex and moves it to retired_, where it stays alive until its thread is joined.
 */
#include "app/service/route_request.h"

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/facility_base.h"
#include "app/service/route_request_job.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"

namespace {

constexpr char kResultFolder[] = "RouteResult";
constexpr char kCarFile[] = "RouteResult.dat";
constexpr char kPedestrianFile[] = "PRouteResult.dat";

}  // namespace

CRouteRequestBase::CRouteRequestBase(Mode mode, const CMapServiceTable& services) : mode_(mode), services_(services) {}

CRouteRequestBase::~CRouteRequestBase() {
  StopRequest(true);
  // Workers left behind by stops that did not wait still use this object, so they have to end
  // before its members go.
  for (auto& job : retired_) job->thread.Join();
  retired_.clear();
}

CRouteRequest::CRouteRequest(const CMapServiceTable& services) : CRouteRequestBase(Mode::Car, services) {}
CPRouteRequest::CPRouteRequest(const CMapServiceTable& services) : CRouteRequestBase(Mode::Pedestrian, services) {}

void CRouteRequestBase::SetRequestInfo(const tagSROUTEREQINFO& info) {
  std::lock_guard lock(mutex_);
  info_ = info;
}

void CRouteRequestBase::SetReportWindows(HWND mainWindow, HWND mapView, HWND routePage) {
  std::lock_guard lock(mutex_);
  mainWindow_ = mainWindow;
  mapView_ = mapView;
  routePage_ = routePage;
}

std::string CRouteRequestBase::GetResultPath() const {
  std::lock_guard lock(mutex_);
  return resultFile_;
}

tagSROUTECOND CRouteRequestBase::GetRequestCond() const {
  std::lock_guard lock(mutex_);
  return cond_;
}

tagSROUTEREQINFO CRouteRequestBase::GetRequestInfo() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void CRouteRequestBase::DeleteResultFile() {
  std::string cache;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock so that the file calls below run without it.
    cache = info_.cacheFolder;
  }
  if (cache.empty()) return;
  const std::string path =
      plat::fs::Join(plat::fs::Join(cache, kResultFolder), mode_ == Mode::Car ? kCarFile : kPedestrianFile);
  if (plat::fs::IsFile(path)) plat::fs::RemoveFile(path);
}

bool CRouteRequestBase::StartSearch(const tagSROUTECOND& cond) {
  auto job = std::make_unique<Job>();
  {
    std::lock_guard lock(mutex_);
    cond_ = cond;
    const tagSROUTEREQINFO& i = info_;
    // Both refusals come before StopRequest, so a search with bad input leaves a running one
    // undisturbed.
    if (i.host.empty() || i.cacheFolder.empty() || i.cid.empty() || i.sid.empty() || i.aid.empty()) return false;
    if (cond.stx == 0 || cond.sty == 0 || cond.edx == 0 || cond.edy == 0) return false;
    info_.cacheFolder = plat::fs::WithSlash(info_.cacheFolder);
    job->info = info_;
    job->cond = cond;
    job->mainWindow = mainWindow_;
    job->mapView = mapView_;
    job->routePage = routePage_;
  }
  StopRequest(false);
  Job* raw = job.get();
  // The raw pointer stays valid because a started job is owned by current_ or retired_ and is
  // destroyed only after its thread is joined.
  if (!job->thread.Start([this, raw](plat::StopToken) {
        Work(*raw);
        raw->done->Set();
      }))
    return false;
  std::lock_guard lock(mutex_);
  current_ = std::move(job);
  return true;
}

void CRouteRequestBase::StopRequest(bool wait) {
  std::unique_ptr<Job> job;
  bool open = false;
  {
    std::lock_guard lock(mutex_);
    job = std::move(current_);
    if (job) {
      job->cancelled = true;
      open = job->session != nullptr;
      if (job->session) job->session->Cancel();  // the worker's transfer fails at once
    }
  }
  if (job) {
    // Joined outside the lock: Work takes mutex_ as it finishes, so joining while holding it would
    // deadlock.
    if (wait) job->thread.Join();
    retired_.push_back(std::move(job));
  }
  PruneRetired();
  if (open) plat::Sleep(kWorkerStopPauseMs);
}

void CRouteRequestBase::PruneRetired() {
  std::erase_if(retired_, [](const std::unique_ptr<Job>& job) {
    // A worker whose done event is set has at most its return left, so the join is short; others
    // stay for a later call.
    if (job->thread.Joinable() && job->done->Wait(0) != plat::WaitResult::Signalled) return false;
    job->thread.Join();
    return true;
  });
}

void CRouteRequestBase::Work(Job& job) {
  LPARAM lParam = 0;
  std::string path;
  int result = Download(job, lParam, path);
  // Without a stored file a code of 0 becomes -1, so the page is not told of success with an empty
  // path.
  if (path.empty() && result == 0) result = kRouteFileFailure;

  // Held from the cancelled test to the post, so that a stop cannot fall between them; once
  // StopRequest has marked the job, no message follows.
  std::lock_guard lock(mutex_);
  job.session.reset();
  if (job.cancelled) return;  // superseded or stopped: report nothing, touch nothing
  resultFile_ = path;
  if (plat::IsWindow(job.mainWindow) && plat::IsWindow(job.mapView) && plat::IsWindow(job.routePage)) {
    const UINT msg = mode_ == Mode::Car ? VornNetForPC_GetRouteInfo : VornNetForPC_GetPRouteInfo;
    // The sign is kept: -2 arrives with its high bits set, and a cast back to int gives -2 again.
    plat::PostMessage(job.routePage, msg, static_cast<WPARAM>(static_cast<LPARAM>(result)), lParam);
  }
}
