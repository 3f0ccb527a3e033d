/*
 * Sends forms to the environment server from a worker thread and turns the binary replies into
 * answer structs. A start stops the previous request, resets its result and builds the form under
 * mutex_; Begin then hands that form to Work, which fetches, parses, logs, stores and finally
 * posts the window message. A token ties each worker to its request, so a superseded one stores
 * nothing. The identities are copied into the form at the start, so SetAccessInfo has to come
 * first.
 */
#include "app/service/env_facility.h"

#include "app/common/registered_messages.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "platform/sync/thread.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// A counted block: nullopt for size 0.
std::optional<std::string> Block(std::string_view bytes) {
  return bytes.empty() ? std::nullopt : std::optional<std::string>(std::string(bytes));
}

// Negative sizes are refused here because the callers cast the size to size_t, where -1 would
// become an enormous length.
bool ReadSize(LeReader& reader, std::int32_t& size) { return reader.ReadInt32(size) && size >= 0; }

}  // namespace

// Fields go to locals first and reach answer only after the last read succeeds, so a short reply
// leaves answer unchanged even though code may already be set. With a data size of 3, the reply
// needs at least 16 + 3 = 19 bytes.
bool ReadCheckEnvAnswer(std::string_view bytes, int& code, CheckEnvAnswer& answer) {
  LeReader reader(bytes);
  std::int32_t value = 0;
  if (!reader.ReadInt32(value)) return false;
  code = value;
  // A non-zero code is a complete reply by itself: four bytes holding 5 return true with code 5
  // and answer untouched.
  if (code != 0) return true;
  std::int32_t flag = 0, newest = 0, size = 0;
  std::string_view data;
  if (!reader.ReadInt32(flag) || !reader.ReadInt32(newest) || !ReadSize(reader, size) ||
      !reader.ReadBytes(static_cast<std::size_t>(size), data))
    return false;
  answer.supportFlag = flag;
  answer.newestVersion = newest;
  answer.data = Block(data);
  return true;
}

bool ReadGetEnvAnswer(std::string_view bytes, int& code, GetEnvAnswer& answer) {
  LeReader reader(bytes);
  std::int32_t value = 0;
  if (!reader.ReadInt32(value)) return false;
  code = value;
  if (code != 0) return true;
  std::int32_t first = 0, second = 0, serviceSize = 0, apSize = 0;
  std::string_view service, ap;
  // Both sizes precede both blocks, so the blocks can only be read once the 20-byte head is done.
  // Sizes 10 and 6 need 36 bytes in all.
  if (!reader.ReadInt32(first) || !ReadSize(reader, serviceSize) || !reader.ReadInt32(second) ||
      !ReadSize(reader, apSize) || !reader.ReadBytes(static_cast<std::size_t>(serviceSize), service) ||
      !reader.ReadBytes(static_cast<std::size_t>(apSize), ap))
    return false;
  answer.firstValue = first;
  answer.secondValue = second;
  answer.serviceTable = Block(service);
  answer.apTable = Block(ap);
  return true;
}

CEnvFacility::CEnvFacility(CSettingInfo& settings) : settings_(settings) { AttachPattern(&pattern_); }

CEnvFacility::~CEnvFacility() {
  // The worker uses this object's members, so its transfer is made to fail before the pattern is
  // shut down, while those members still exist.
  CancelTransfer();
  pattern_.Shutdown();
}

void CEnvFacility::SetAccessInfo(std::string_view cid, std::string_view sid, std::string_view aid, HWND notify) {
  {
    std::lock_guard lock(mutex_);
    cid_ = CutToBytes(cid, kIdentityBytes);
    sid_ = CutToBytes(sid, kIdentityBytes);
    aid_ = CutToBytes(aid, kIdentityBytes);
  }
  pattern_.SetNotifyWindow(notify);
}

int CEnvFacility::CheckEnv(long clientVersion) {
  // This must stay outside the lock: the old worker may need mutex_ to store its result, and
  // waiting for it with the mutex held would block it.
  StopRequest();
  std::string form;
  {
    std::lock_guard lock(mutex_);
    // GetResultCode therefore returns 0 while the request is still running; the posted message
    // tells when the code is final.
    code_ = 0;
    checkEnv_ = {};
    form = "cid=" + UrlEncode(cid_) + "&sid=" + UrlEncode(sid_) + "&aid=" + UrlEncode(aid_) +
           "&clver=" + std::to_string(clientVersion);
  }
  return Begin(Kind::CheckEnv, std::move(form));
}

int CEnvFacility::GetEnv(long clientVersion, long systemVersion, long appVersion) {
  StopRequest();
  std::string form;
  {
    std::lock_guard lock(mutex_);
    code_ = 0;
    getEnv_ = {};
    form = "cid=" + UrlEncode(cid_) + "&sid=" + UrlEncode(sid_) + "&aid=" + UrlEncode(aid_) +
           "&clver=" + std::to_string(clientVersion) + "&sysver=" + std::to_string(systemVersion) +
           "&apver=" + std::to_string(appVersion) + "&endian=L";
  }
  return Begin(Kind::GetEnv, std::move(form));
}

int CEnvFacility::Begin(Kind kind, std::string form) {
  const char* name = kind == Kind::CheckEnv ? "CheckEnv" : "GetEnv";
  // These workers leave their request event alone; the next start replaces it.
  const bool started = pattern_.Start(name, false, [this, kind, form = std::move(form)](std::uint32_t token) {
    Work(token, kind, form);
  });
  return started ? 1 : 0;
}

void CEnvFacility::FreeCheckEnvAnswer() {
  std::lock_guard lock(mutex_);
  checkEnv_ = {};
}

void CEnvFacility::FreeGetEnvAnswer() {
  std::lock_guard lock(mutex_);
  getEnv_ = {};
}

void CEnvFacility::StopRequest() { StopRequestPausing(kWorkerStopWaitMs, kWorkerStopPauseMs); }

void CEnvFacility::Work(std::uint32_t token, Kind kind, const std::string& form) {
  const bool check = kind == Kind::CheckEnv;
  // The flag picks both the URL scheme and the request method; they must agree, because Fetch
  // refuses a URL whose scheme differs from its own.
  const bool secure = settings_.UseSecureRequests();
  const std::string url = std::string(secure ? "https://" : "http://") + settings_.GetEnvServer() + "/" +
                          (check ? "checkenv.cgi" : "getenv.cgi");
  std::string log = LogLinePrefix() + (check ? "checkenv" : "getenv") + " URL:[" + MaskLogSecrets(url + "/" + form) + "]\n";

  std::string bytes, failure;
  const int fetched = secure ? HttpsRequestBinary(url, form.c_str(), bytes, &failure)
                             : HttpRequestBinary(url, form.c_str(), bytes, &failure);
  int code = -1;
  CheckEnvAnswer checkAnswer;
  GetEnvAnswer getAnswer;
  if (fetched == 0) {
    log += failure;
  } else if (!(check ? ReadCheckEnvAnswer(bytes, code, checkAnswer) : ReadGetEnvAnswer(bytes, code, getAnswer))) {
    // The reader may have set code to 0 before running out of bytes, so without this reset a cut
    // reply would pass as success.
    code = -1;  // shorter than its head or than the blocks it announces
  }
  log += LogLinePrefix() + "リターンコード:["_sj + std::to_string(code) + "]\n\n";
  settings_.WriteRuntimeLog(log.c_str(), 0);

  pattern_.IfCurrent(token, [&] {
    std::lock_guard lock(mutex_);
    code_ = code;
    // On failure the stored answer stays as the starter left it, which is empty.
    if (code != 0) return;
    if (check) checkEnv_ = std::move(checkAnswer);
    else getEnv_ = std::move(getAnswer);
  });
  const UINT msg = check ? VornNetForPC_CheckEnv : VornNetForPC_GetEnv;
  // Posting comes after storing, so the window that receives the message can fetch the answer at
  // once. A code of -1 is sign-extended into wParam and reads as -1 again when cast to int.
  pattern_.PostIfCurrent(token, pattern_.NotifyWindow(), msg, static_cast<WPARAM>(static_cast<LPARAM>(code)), 0);
}

int CEnvFacility::GetResultCode() const {
  std::lock_guard lock(mutex_);
  return code_;
}

CheckEnvAnswer CEnvFacility::GetCheckEnvAnswer() const {
  std::lock_guard lock(mutex_);
  return checkEnv_;
}

GetEnvAnswer CEnvFacility::GetGetEnvAnswer() const {
  std::lock_guard lock(mutex_);
  return getEnv_;
}
