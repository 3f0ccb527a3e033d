/*
 * Carries one request at a time from the GUI thread to a worker and its result back. BeginRequest
 * stops the old worker and resets the result, Prefix supplies the identities, and Launch passes
 * the finished form to Work. Work fetches and reads the answer, stores it while its token is
 * current, and only then posts the message, so the window finds the result in place.
 */
#include "app/service/group_facility_base.h"

#include "app/common/map_service_table.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "platform/net/net_error.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

}  // namespace

// Null must be caught here, because a string_view cannot be built from it.
std::string EncodedValue(const char* text) { return text == nullptr ? std::string() : CFacilityBase::UrlEncode(text); }

CGroupFacilityBase::CGroupFacilityBase(std::string_view killEventName, const CMapServiceTable& services,
                                       CSettingInfo& settings)
    : services_(services), settings_(settings), pattern_(killEventName), code_(kV4Success) {
  AttachPattern(&pattern_);
}

CGroupFacilityBase::~CGroupFacilityBase() { EndWorkers(); }

void CGroupFacilityBase::EndWorkers() {
  // The cancel comes first so that Shutdown does not have to sit out a blocked transfer.
  CancelTransfer();
  pattern_.Shutdown();
}

void CGroupFacilityBase::SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid) {
  {
    std::lock_guard lock(mutex_);
    cid_ = CutToBytes(cid, kIdentityBytes);
    sid_ = CutToBytes(sid, kIdentityBytes);
    aid_ = CutToBytes(aid, kIdentityBytes);
  }
  pattern_.SetNotifyWindow(notify);
}

void CGroupFacilityBase::StopRequest(std::uint32_t waitMs) { StopRequestShared(waitMs); }

bool CGroupFacilityBase::WaitForWorker(std::uint32_t timeoutMs) { return pattern_.WaitWorker(timeoutMs, true); }

void CGroupFacilityBase::StopAsFailed(std::uint32_t waitMs) {
  StopRequest(waitMs);  // the stopped worker stores nothing more
  // The stop must come before this: a worker still current could overwrite the failure code.
  std::lock_guard lock(mutex_);
  code_ = kV4CommFailure;
  total_ = 0;
  count_ = 0;
}

std::string CGroupFacilityBase::GetResultCode() const {
  std::lock_guard lock(mutex_);
  return code_;
}

int CGroupFacilityBase::GetTotalCount() const {
  std::lock_guard lock(mutex_);
  return total_;
}

int CGroupFacilityBase::GetCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

// The code reads as success while a request runs and also after a refused one, so callers must
// check the starter's return value. clear runs with mutex_ held and must not call Prefix or a
// getter, which would lock it again.
void CGroupFacilityBase::BeginRequest(const std::function<void()>& clear) {
  StopRequest(kWorkerStopWaitMs);
  std::lock_guard lock(mutex_);
  code_ = kV4Success;
  total_ = 0;
  count_ = 0;
  if (clear) clear();
}

std::string CGroupFacilityBase::Prefix() const {
  std::lock_guard lock(mutex_);
  return "cid=" + UrlEncode(cid_) + "&sid=" + UrlEncode(sid_) + "&aid=" + UrlEncode(aid_);
}

int CGroupFacilityBase::Launch(const RequestInfo& request, std::string body, Keep keep) {
  const bool started = pattern_.Start(request.name, true,
                                      [this, request, body = std::move(body), keep = std::move(keep)](
                                          std::uint32_t token) { Work(token, request, body, keep); });
  return started ? 1 : 0;
}

void CGroupFacilityBase::Work(std::uint32_t token, const RequestInfo& request, const std::string& body,
                              const Keep& keep) {
  // The flag is read once, since the URL's scheme and the fetch function must match; a mismatch
  // gives 0.
  const bool secure = settings_.UseSecureRequests();
  const std::string url = std::string(secure ? "https://" : "http://") + services_.GetServiceURL(request.service);
  std::string log;
  if (request.log) log = LogLinePrefix() + request.name + " URL:[" + MaskLogSecrets(url + "/" + body) + "]\n";

  std::string answer, failure;
  V4Answer read;  // a communication failure until an answer says otherwise
  if ((secure ? HttpsRequest(url, body.c_str(), answer, &failure) : HttpRequest(url, body.c_str(), answer, &failure)) !=
      0) {
    read = ReadV4Answer(answer, request.cgi);
  } else {
    log += failure;
  }
  // An answer of another CGI ends with this code too, so both kinds of failure report no records.
  if (read.code == kV4CommFailure) read.total = read.count = 0;

  if (request.log) {
    log += LogLinePrefix() + "リターンコード:["_sj + read.code + "]\n\n";
    settings_.WriteRuntimeLog(log.c_str(), 0);
  }

  // The locks are taken in the order pattern, then mutex_. Code holding mutex_ must therefore not
  // call into the pattern's lock, or the two threads could block each other.
  pattern_.IfCurrent(token, [&] {
    std::lock_guard lock(mutex_);
    code_ = read.code;
    total_ = read.total;
    count_ = read.count;
    // For any other code the list stays as BeginRequest left it.
    if (read.code == kV4Success && keep) keep(read);
  });
  if (IsCancelledError(LastError())) return;  // a cancelled transfer reports nothing
  // The code travels as a number: "00000001" arrives as wParam 1.
  pattern_.PostIfCurrent(token, pattern_.NotifyWindow(), request.message,
                         static_cast<WPARAM>(static_cast<LPARAM>(DecimalValue(read.code))), request.lParam, true);
}
