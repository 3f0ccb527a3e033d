/*
 * Runs one search request at a time against the service and hands its result to the notify window.
 * Begin gives a worker its own Job, Exchange fetches and parses a page, and Deliver commits the
 * records and posts the message while the job's token is still current. Stopping first makes the
 * request no longer current, then cancels its transfer and waits for the worker. Jobs with token 0
 * are synchronous: they use their own session and skip the token checks.
 */
#include "app/service/search_facility.h"

#include <algorithm>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/service/search_facility_paging.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

namespace {

constexpr int kProbeService = 39;
constexpr std::size_t kProbeReadBytes = 1023;
constexpr int kProbeCodes[] = {2310000, 2310001, 2311000};

// Whether the probe's answer names an available search server.
bool ProbeAnswer(const plat::net::Session& session, const std::string& url, const std::string& form) {
  plat::net::Request request(session, plat::net::Method::Post, url, form);
  request.SetNoCache();
  if (!request.Send() || request.Status() != 200) return false;
  std::string text;
  char piece[kProbeReadBytes];
  // Reads may return less than asked, so the loop goes on until the end of the answer or 1023
  // bytes; the code stands at the very start.
  while (text.size() < kProbeReadBytes) {
    const std::ptrdiff_t n = request.Read(piece, kProbeReadBytes - text.size());
    if (n < 0) return false;
    if (n == 0) break;
    text.append(piece, static_cast<std::size_t>(n));
  }
  // Going through c_str() drops everything from the first NUL. An answer "2310000\t1\t5" then
  // yields 2310000; with no tab or newline the whole text is parsed.
  const std::string_view head(text.c_str());
  const int code = DecimalValue(head.substr(0, head.find_first_of("\t\n")));
  return std::find(std::begin(kProbeCodes), std::end(kProbeCodes), code) != std::end(kProbeCodes);
}

}  // namespace

WaitCursor::WaitCursor() : previous_(plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT))) {}
WaitCursor::~WaitCursor() { plat::SetCursor(previous_); }

// One byte of the field is kept for the terminator, so a field of 64 takes at most 63 bytes.
// fieldSize must be at least 1, since 0 would wrap around.
std::string CutText(std::string_view text, std::size_t fieldSize) {
  return std::string(text.substr(0, plat::text::SafeCutLength(text, fieldSize - 1)));
}

bool FetchWithOwnSession(bool secure, const std::string& url, const std::string& form, std::string& answer,
                         const plat::net::Session& session) {
  const auto parts = SplitUrl(url);
  if (!parts || parts->scheme != (secure ? "https" : "http")) return false;
  plat::net::Request request(session, plat::net::Method::Post, url, form);
  request.SetNoCache();
  if (!request.Send() || request.Status() != 200) return false;
  std::string body;
  if (!request.ReadAll(body, kMaxAnswerBytes)) return false;
  // Text after a NUL is dropped; without one, find gives npos and the whole body is kept. On the
  // failure paths above, answer is left as the caller passed it.
  answer = body.substr(0, body.find('\0'));
  return true;
}

CSearchFacility::CSearchFacility(const CSettingInfo& settings, const CMapServiceTable& services)
    : settings_(settings), services_(services) {
  reqStack_.CreateLock();
  nearQueue_.CreateLock();
  AttachPattern(&pattern_);
}

CSearchFacility::~CSearchFacility() {
  stopping_ = true;  // queued blocks are not started any more
  requestId_ = 0;
  nearQueue_.RemoveAll();
  reqStack_.Push(0, 0);
  results_.Clear();
  // Cancelled before the shutdown, so that a worker blocked in a transfer comes back instead of
  // holding up the wait for it.
  CancelTransfer();
  pattern_.Shutdown();  // every worker ends; their sends are served meanwhile
  reqStack_.RemoveAll();
  nearQueue_.RemoveAll();
  results_.ClearAddressStrings();
}

int CSearchFacility::SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid) {
  {
    // NewJob copies the three under the same lock, so a job never mixes old and new identities.
    std::lock_guard lock(idsMutex_);
    cid_ = cid;
    sid_ = sid;
    aid_ = aid;
  }
  pattern_.SetNotifyWindow(notify);
  return 1;
}

// The id and token are cleared before the wait in EndWorker, so a worker that finishes meanwhile
// can no longer deliver. The failure report flag goes to 0 as well, which keeps EndLine from
// reporting the cancelled transfer as a line failure; it is not restored here.
void CSearchFacility::StopSearch() {
  requestId_ = 0;
  pattern_.ClearToken();
  lineFailureReport_ = 0;
  reqStack_.Push(0, 0);
  nearQueue_.RemoveAll();
  pattern_.ReleaseRequestEvent();
  pattern_.SetKillEvent();
  EndWorker();
  CloseRequest();
  NotifyServerStatus(true);
  pattern_.ClearRunning();
}

void CSearchFacility::EndWorker() {
  // The transfer under way fails at once, so the wait below is short.
  CancelTransfer();
  // The worker's own end step, served by either wait, starts no queued
  // block meanwhile: the caller says what follows (a cancel serves the
  // rest once it has told the line's state).
  stopping_ = true;
  // Polling with 0 first avoids showing the wait cursor when the worker has already ended.
  if (delivering_ == 0 && !pattern_.WaitWorker(0)) {
    WaitCursor cursor;
    pattern_.WaitWorker(plat::kInfinite);
  }
  stopping_ = false;
  // Inside a nearby handler the delivering worker waits for this very call:
  // it is let go and ends on its own once the handler returns.
  pattern_.ForgetWorker();
  // Without a worker started since the last stop, the code of the previous result is left alone.
  if (workerStarted_) results_.SetCode(0);
  workerStarted_ = false;
}

void CSearchFacility::NotifyServerStatus(bool postLine) {
  const HWND notify = pattern_.NotifyWindow();
  // The send returns the window's answer; only a 1 leads to the posted line state 0, and only if
  // the caller asked for it.
  if (plat::SendMessage(notify, VornNetForPC_GetServerStatus, 0, 0) == 1 && postLine)
    plat::PostMessage(notify, VornNetForPC_LineConnect, 0, 0);
}

void CSearchFacility::ClearResult() { results_.Clear(); }

bool CSearchFacility::CheckServerStatus() {
  const bool secure = settings_.UseSecureRequests();
  const std::string url = std::string(secure ? "https://" : "http://") + services_.GetServiceURL(kProbeService);
  const auto parts = SplitUrl(url);
  if (!parts || parts->scheme != (secure ? "https" : "http")) return false;
  const std::string form = "cid=" + UrlEncode(settings_.GetSearchCID()) + "&sid=" + UrlEncode(settings_.GetSearchSID()) +
                           "&aid=" + UrlEncode(settings_.GetAID()) + "&pos=1&cnt=1&enc=SJIS&zno=1000000";
  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  plat::net::Session session(options);
  // The caller (the GUI thread) waits with a limit while the windows paint.
  bool available = false;
  // available is set only by a probe that finishes, so one cut off at the limit counts as
  // unavailable.
  RunWithinDeadline([&] { available = ProbeAnswer(session, url, form); }, [&session] { session.Cancel(); },
                    syncWaitLimitMs);
  return available;
}


// The job must already have its session, because the deadline handler dereferences it.
bool CSearchFacility::RunSynchronous(const Job& job, const std::function<void()>& work) {
  return RunWithinDeadline(work, [&job] { job.session->Cancel(); }, syncWaitLimitMs);
}

// Takes a snapshot of the identities and key, so later changes do not reach a running job. The
// token stays 0 and the session null: Begin's worker fills in the token, while a synchronous
// caller has to supply the session.
CSearchFacility::Job CSearchFacility::NewJob() const {
  Job job;
  job.id = NewRequestToken();
  {
    std::lock_guard lock(idsMutex_);
    job.cid = cid_;
    job.sid = sid_;
    job.aid = aid_;
  }
  job.key = settings_.GetPtwye();
  return job;
}

// Returns 0 with the old results intact while a request is pending. Past that check the results
// are cleared even if the start then fails. The id is published before the worker starts, and
// taken back to 0 when it cannot.
int CSearchFacility::Begin(Job job, const char* eventName, int failValue, std::function<void(const Job&)> work) {
  if (pattern_.RequestPending()) return 0;
  results_.Clear();
  requestId_ = job.id;
  const bool started = pattern_.Start(eventName, true, [job = std::move(job), work = std::move(work)](
                                                           std::uint32_t token) mutable {
    job.token = token;
    work(job);
  });
  if (!started) {
    requestId_ = 0;
    return failValue;
  }
  workerStarted_ = true;
  return 1;
}

// cnt is inserted without encoding, so it must already be fit for a form, such as "10".
std::string CSearchFacility::FormHead(const Job& job, int pos, std::string_view cnt) const {
  return "cid=" + UrlEncode(job.cid) + "&sid=" + UrlEncode(job.sid) + "&aid=" + UrlEncode(job.aid) +
         "&pos=" + std::to_string(pos) + "&cnt=" + std::string(cnt) + "&enc=SJIS";
}

// Each failure before parsing returns the page as constructed. Line state 2 goes out before the
// transfer and 0 only after a successful one; a failure is left for EndLine to report.
SearchPage CSearchFacility::Exchange(const Job& job, int service, const std::string& form, LineEnd end,
                                     std::initializer_list<int> codes, SearchQuery query, bool emptyFails) {
  SearchPage page;
  if (job.token != 0 && !pattern_.IsCurrent(job.token)) return page;  // a stopped request sends nothing more
  const bool secure = settings_.UseSecureRequests();
  std::string url = std::string(secure ? "https://" : "http://") + services_.GetServiceURL(service);
  // The form then travels twice, in the address and still as the posted body.
  if (query == SearchQuery::Form) url += "?" + form;
  if (query == SearchQuery::Empty) url += "?";
  PostLine(job, 2);
  std::string answer;
  const bool fetched = job.token == 0 ? job.session && FetchWithOwnSession(secure, url, form, answer, *job.session)
                                      : (secure ? HttpsRequest(url, form.c_str(), answer, nullptr)
                                                : HttpRequest(url, form.c_str(), answer, nullptr)) == 1;
  if (!fetched) return page;
  PostLine(job, 0);
  if (emptyFails && answer.empty()) return page;
  return ReadSearchPage(answer, end, codes);
}

void CSearchFacility::PostLine(const Job& job, int state) {
  const HWND notify = pattern_.NotifyWindow();
  if (job.token == 0) plat::PostMessage(notify, VornNetForPC_LineConnect, static_cast<WPARAM>(state), 0);
  else pattern_.PostIfCurrent(job.token, notify, VornNetForPC_LineConnect, static_cast<WPARAM>(state), 0);
}

void CSearchFacility::EndLine(const Job& job, int code) {
  if (code == kSearchCommFailure && lineFailureReport_ == 1) PostLine(job, 1);
}

// The records are committed before the message is posted, so the window's handler finds them in
// place. A stale token or a vanished window commits nothing; if only the post fails, the records
// stay committed and false is returned.
bool CSearchFacility::Deliver(const Job& job, SearchResult result, UINT msg, WPARAM wParam, LPARAM lParam) {
  result.request = job.id;
  const HWND notify = pattern_.NotifyWindow();
  bool delivered = false;
  pattern_.IfCurrent(job.token, [&] {
    if (!plat::IsWindow(notify)) return;
    results_.Commit(std::move(result));
    delivered = plat::PostMessage(notify, msg, wParam, lParam);
  });
  return delivered;
}

void CSearchFacility::DeliverAndEnd(const Job& job, SearchResult result, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Read before the move below, which may leave result without its contents.
  const int code = result.code;
  Deliver(job, std::move(result), msg, wParam, lParam);
  EndLine(job, code);
}

// Tries the index as a facility genre first, then as an icon-list genre, whose shared text fields
// are copied into a zeroed record.
int CSearchFacility::GetPoiGenreData(int index, tagSPOIGENRE* out) const {
  if (results_.Copy(index, out)) return 1;
  tagSICONGENRE icon;
  if (out == nullptr || !results_.Copy(index, &icon)) return 0;
  *out = tagSPOIGENRE{};
  plat::text::CopyToField(out->firstText, sizeof out->firstText, icon.firstText);
  plat::text::CopyToField(out->secondText, sizeof out->secondText, icon.secondText);
  plat::text::CopyToField(out->largeGenreCode, sizeof out->largeGenreCode, icon.largeGenreCode);
  plat::text::CopyToField(out->largeGenreName, sizeof out->largeGenreName, icon.largeGenreName);
  plat::text::CopyToField(out->genreCode, sizeof out->genreCode, icon.genreCode);
  plat::text::CopyToField(out->genreName, sizeof out->genreName, icon.genreName);
  return 1;
}
