// The queued nearby searches of the search client (facilities and phone-
// directory listings near a position) and their cancellation.
#include "app/common/registered_messages.h"
#include "app/service/search_facility.h"
#include "app/service/search_facility_paging.h"
#include "platform/window/message_loop.h"

namespace {

// The codes of the block's genre or business kind, as the nearby forms send them.
std::string PoiPairs(const tagSNEARSEARCHREQ& block) {
  return "&jnrmn=" + CFacilityBase::UrlEncode(block.genre.largeGenreCode) +
         "&jnr=" + CFacilityBase::UrlEncode(block.genre.genreCode);
}

std::string TPPairs(const tagSNEARSEARCHREQ& block) {
  return "&ljnrd=" + CFacilityBase::UrlEncode(block.tp.largeCode) +
         "&mjnrd=" + CFacilityBase::UrlEncode(block.tp.middleCode) +
         "&sjnrd=" + CFacilityBase::UrlEncode(block.tp.smallCode);
}

NearSpec PoiSpec() {
  NearSpec spec;
  spec.service = 93;
  spec.done = 2610000;
  spec.more = 2610001;
  spec.kindDist = kResultNearPoiDist;
  spec.kindCount = kResultNearPoiCount;
  spec.query = SearchQuery::Empty;
  return spec;
}

NearSpec TPSpec() {
  NearSpec spec;
  spec.service = 99;
  spec.end = LineEnd::CrLf;
  spec.done = 3250000;
  spec.more = 3250001;
  spec.kindDist = kResultTPNear;
  spec.kindCount = kResultTPNear;
  spec.emptyFails = true;
  return spec;
}

}  // namespace

int CSearchFacility::SearchNearPoi(long lon, long lat, long radius, long count, const tagSNEARSEARCHREQ& block,
                                   int enqueue) {
  return StartNear(NearKind::Poi, NearParams{lon, lat, radius, count}, block, enqueue != 0);
}

int CSearchFacility::SearchTPNear(long lon, long lat, long radius, long count, const tagSNEARSEARCHREQ& block,
                                  int enqueue) {
  return StartNear(NearKind::TP, NearParams{lon, lat, radius, count}, block, enqueue == 1);
}

int CSearchFacility::StartNear(NearKind kind, const NearParams& p, const tagSNEARSEARCHREQ& block, bool enqueue) {
  if (nearQueue_.GetCount() == 0 && !pattern_.WaitWorker(0)) StopSearch();
  // One centre for the whole queue: the blocks served later use these values.
  near_ = p;
  nearKind_ = kind;
  if (enqueue && nearQueue_.AddRequest(block) != 0) return 0;  // a search never runs without its block
  if (nearQueue_.IsServing()) return 1;  // the worker under way starts the next block itself

  const char* name = kind == NearKind::Poi ? (p.radius != 0 ? "SearchNearPoiDist" : "SearchNearPoiCount")
                                           : (p.radius != 0 ? "SearchTPNearDist" : "SearchTPNearCount");
  nearQueue_.SetServing(1);
  const int started =
      Begin(NewJob(), name, -1, [this, kind, p](const Job& job) { NearWork(job, kind, p); });
  if (started != 1) nearQueue_.SetServing(0);
  return started;
}

void CSearchFacility::NearWork(const Job& job, NearKind kind, const NearParams& p) {
  tagSNEARSEARCHREQ block;
  nearQueue_.GetFirst(&block);
  SearchResult result;
  bool asked = false;
  if (pattern_.IsCurrent(job.token)) {
    result = kind == NearKind::Poi ? NearPages<tagSNEARPOIDATA>(job, PoiSpec(), PoiPairs(block), p)
                                   : NearPages<tagSTPNEARDATA>(job, TPSpec(), TPPairs(block), p);
    asked = true;
  }
  const int code = result.code;
  result.request = job.id;

  // The GUI thread checks that the request is still current, hands the
  // records over and runs the handler while this worker waits; a stop that
  // waits for this worker serves the call and finds the request stale.
  bool delivered = false;
  const HWND notify = pattern_.NotifyWindow();
  plat::RunOnGuiThreadAndWait([&] {
    if (!pattern_.IsCurrent(job.token) || !nearQueue_.TakeRequest(block.requestId) || !plat::IsWindow(notify))
      return;
    results_.Commit(std::move(result));
    delivered = true;
    ++delivering_;
    if (kind == NearKind::Poi)
      plat::SendMessage(notify, VornNetForPC_GetNearPilot, reinterpret_cast<WPARAM>(&block.genre),
                        static_cast<LPARAM>(block.requestId));
    else
      plat::SendMessage(notify, VornNetForPC_GetTPNearPilot, reinterpret_cast<WPARAM>(&block.tp),
                        static_cast<LPARAM>(block.requestId));
    --delivering_;
  });
  // The line state follows the answer, as for every other search: a line
  // down handled first would stop this request and drop the answer that
  // tells its page the search failed.
  if (asked) EndLine(job, code);
  nearQueue_.SetServing(0);
  nearQueue_.RemoveRequest(block.requestId);
  plat::RunOnGuiThreadAndWait([&] { QueuedWorkerEnded(job, kind, delivered); });
}

void CSearchFacility::QueuedWorkerEnded(const Job& job, NearKind kind, bool delivered) {
  if (pattern_.IsCurrent(job.token)) {
    pattern_.ReleaseRequestEvent();  // this request has ended; the next block may start
    if (!delivered) results_.Clear();
  }
  // A stop empties the queue; a cancel serves the rest itself once it is done.
  if (stopping_) return;
  ServeNext(kind);
}

void CSearchFacility::ServeNext(NearKind kind) {
  if (nearQueue_.GetCount() == 0 || nearQueue_.IsServing()) return;
  tagSNEARSEARCHREQ next;
  if (nearQueue_.GetFirst(&next) != 0) return;
  StartNear(kind, near_, next, false);
}

bool CSearchFacility::CancelNearSearch(std::uint32_t requestId) {
  tagSNEARSEARCHREQ head;
  nearQueue_.GetFirst(&head);
  const std::uint32_t served = head.requestId;  // 0 when the queue is empty
  nearQueue_.RemoveRequest(requestId);
  const bool wasServed = requestId == served;
  if (wasServed) {
    pattern_.ClearRunning();
    pattern_.ClearToken();
    requestId_ = 0;
    lineFailureReport_ = 0;
    pattern_.ReleaseRequestEvent();
    pattern_.SetKillEvent();
    EndWorker();
    CloseRequest();
  }
  NotifyServerStatus(wasServed);
  if (wasServed) ServeNext(nearKind_);  // the blocks still waiting go on, in order
  return wasServed;
}
