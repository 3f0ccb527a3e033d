// The client's state, its messages and the one GET every request goes through.
#include "mapctrl/engine/cache/net_access.h"

#include <algorithm>

#include "app/common/runtime_log.h"
#include "app/common/service_table.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/threads/runtime_log.h"
#include "platform/fs/fs.h"
#include "platform/net/form_encode.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr char kAgent[] = "VORN";
constexpr std::size_t kPieceSize = 10240;       // the answer is read in pieces of this size
constexpr std::size_t kMaxAnswer = 64u << 20;   // a larger answer counts as memory lacking
constexpr int kRequestContext = 1;              // the context number the log names

}  // namespace

CNetAccess::CNetAccess(const vistrel::CMapServiceTable& services, NetAccessHooks hooks)
    : services_(services), hooks_(std::move(hooks)) {}

CNetAccess::~CNetAccess() { CancelRequests(); }

void CNetAccess::SetNotifyWindow(MessagePoster* target) {
  // Post holds the same lock while it uses the target, so once this returns no thread is still
  // posting to the previous one.
  std::lock_guard lock(postMutex_);
  target_ = target;
}

int CNetAccess::SetMapServerInfo(const char* host, const char* cid, const char* sid) {
  if (host == nullptr || cid == nullptr || sid == nullptr) return 5;
  std::lock_guard lock(mutex_);
  host_ = host;
  cid_ = cid;
  sid_ = sid;
  return 0;
}

int CNetAccess::SetBoxServerInfo(const char* host, const char* cid, const char* sid) {
  if (host == nullptr || cid == nullptr || sid == nullptr) return 5;
  std::lock_guard lock(mutex_);
  boxHost_ = host;
  boxCid_ = cid;
  boxSid_ = sid;
  return 0;
}

int CNetAccess::SetAID(const char* aid) {
  if (aid == nullptr) return 5;
  std::lock_guard lock(mutex_);
  aid_ = aid;
  return 0;
}

int CNetAccess::SetUID(const char* uid) {
  if (uid == nullptr) return 5;
  std::lock_guard lock(mutex_);
  uid_ = uid;
  return 0;
}

std::string CNetAccess::GetUID() const {
  std::lock_guard lock(mutex_);
  return uid_;
}

int CNetAccess::SetCacheDir(const char* path) {
  if (path == nullptr) return 5;
  bool hostKnown;
  {
    std::lock_guard lock(mutex_);
    cacheDir_ = plat::fs::WithSlash(path);
    // Only noted under the lock; the reload runs after it is released, because members such as
    // MapDataFolder and IdentityQuery take mutex_ themselves.
    hostKnown = !host_.empty();
  }
  if (hostKnown) {
    if (usableReload_) usableReload_();
    else GetUseableMap();
  }
  return 0;
}

// Posts the message even when the mode stays the same, unlike SwitchOffline.
int CNetAccess::PostNetMode(int online) {
  online_.store(online);
  Post(VORN_CHANGENETMODE, static_cast<std::uintptr_t>(online));
  return 0;
}

void CNetAccess::SwitchOffline() {
  // Only the request that changes the flag tells the control.
  if (online_.exchange(0) != 0) Post(VORN_CHANGENETMODE, 0);
}

void CNetAccess::Post(unsigned msg, std::uintptr_t wParam) {
  std::lock_guard lock(postMutex_);
  if (target_ != nullptr) target_->Post(msg, wParam, 0);
}

std::string CNetAccess::GetAID() const {
  std::lock_guard lock(mutex_);
  return aid_;
}

std::string CNetAccess::IdentityQuery() const {
  std::lock_guard lock(mutex_);
  return "cid=" + plat::net::FormEncode(cid_) + "&sid=" + plat::net::FormEncode(sid_) +
         "&aid=" + plat::net::FormEncode(aid_);
}

// The strings are copied out under the other client's lock and stored under this one's, so the two
// locks are never held together and two clients copying from each other cannot deadlock. The user
// id, the box server settings, the notify target and the hooks are not copied.
void CNetAccess::CopySettingsFrom(const CNetAccess& from) {
  if (&from == this) return;
  std::string host, cid, sid, aid, usable, cacheDir;
  {
    std::lock_guard lock(from.mutex_);
    host = from.host_, cid = from.cid_, sid = from.sid_, aid = from.aid_;
    usable = from.usable_, cacheDir = from.cacheDir_;
  }
  std::lock_guard lock(mutex_);
  host_ = std::move(host), cid_ = std::move(cid), sid_ = std::move(sid), aid_ = std::move(aid);
  usable_ = std::move(usable), cacheDir_ = std::move(cacheDir);
  secure_.store(from.secure_.load());
  online_.store(from.online_.load());
}

// params is appended unchanged after the identity fields, so it must be encoded already and begin
// with its own "&".
std::string CNetAccess::ServiceUrl(int service, std::string_view params) const {
  std::string url = Scheme() + services_.GetServiceURL(service) + "?" + IdentityQuery();
  url += params;
  return url;
}

std::string CNetAccess::MapDataFolder() const {
  std::lock_guard lock(mutex_);
  // An empty result tells callers that no cache folder is set; MapTempFolder passes it on instead
  // of building a relative path.
  return cacheDir_.empty() ? std::string() : plat::fs::Join(cacheDir_, "MapData_P2");
}

std::string CNetAccess::MapTempFolder() const {
  const std::string data = MapDataFolder();
  return data.empty() ? std::string() : plat::fs::Join(data, "Temp");
}

void CNetAccess::WriteLog(const std::string& text) const {
  // Request URLs carry cid, sid and aid in their query, so the text goes through the masking
  // before either log receives it.
  const std::string masked = MaskLogSecrets(text);
  if (hooks_.log) {
    hooks_.log(masked);
  } else {
    WriteRuntimeLog(masked.c_str());
  }
}

int CNetAccess::GetServerData(const std::string& url, std::string& answer) { return Fetch(url, nullptr, answer); }

// Returns 0 for an accepted answer and also when offline, where the answer is empty, so callers
// must look at the answer as well. Otherwise it returns 13 for a failed transfer, 1 for an answer
// over the limit, 12 for an error page, 3 when check refuses the data, or the HTTP status itself.
int CNetAccess::Fetch(const std::string& url, AnswerCheck check, std::string& answer) {
  answer.clear();
  if (!IsOnline()) return 0;
  std::string log = LogLinePrefix() + "GetServerData URL:[" + url + "]\n";

  plat::net::SessionOptions options;
  options.userAgent = kAgent;
  auto session = std::make_shared<plat::net::Session>(options);
  {
    std::lock_guard lock(sessionsMutex_);
    // Listing the session with its thread lets CancelRequests and CancelRequestsOf reach it from
    // other threads while this one blocks in Send or Read.
    sessions_.push_back({session, std::this_thread::get_id()});
  }
  int status = 0;
  bool failed = false;
  bool tooLarge = false;
  plat::net::Reason reason = plat::net::Reason::Ok;
  {
    plat::net::Request request(*session, plat::net::Method::Get, url);
    if (request.Send()) {
      status = request.Status();
      char piece[kPieceSize];
      for (;;) {
        const std::ptrdiff_t n = request.Read(piece, sizeof piece);
        if (n == 0) break;
        if (n < 0) {
          failed = true;
          break;
        }
        // Tested before appending, so the answer never grows past 67,108,864 bytes; exactly that
        // many are still accepted.
        if (answer.size() + static_cast<std::size_t>(n) > kMaxAnswer) {
          tooLarge = true;
          break;
        }
        answer.append(piece, static_cast<std::size_t>(n));
      }
    } else {
      failed = true;
    }
    // Fetched inside this block because the request ends with it.
    if (failed) reason = request.LastError().reason;
  }
  {
    std::lock_guard lock(sessionsMutex_);
    // Found again by its session, as other threads may have added or removed entries meanwhile and
    // shifted its position.
    sessions_.erase(std::find_if(sessions_.begin(), sessions_.end(),
                                 [&](const Underway& u) { return u.session == session; }));
  }

  // The first matching case decides, so a broken transfer is reported as 13 whatever status had
  // arrived. The error page search sees the answer only up to its first zero byte, so both words
  // must stand before it; binary data that holds them later is not mistaken for such a page.
  if (failed) {
    log += LogLinePrefix() + "失敗: Error["_sj + std::to_string(plat::net::InternetErrorCode(reason)) +
           "], Context[" + std::to_string(kRequestContext) + "]\n";
    // Our own cancel is not a sign that the network is gone.
    if (reason != plat::net::Reason::Cancelled) SwitchOffline();
    status = 13;
  } else if (tooLarge) {
    status = 1;
  } else if (const std::string_view text(answer.c_str());
             text.find("Error") != std::string_view::npos && text.find("<HTML>") != std::string_view::npos) {
    // An error page of the server instead of data, whatever its HTTP status.
    status = 12;
    SwitchOffline();
  } else if (status == 200 && check != nullptr && !check(answer)) {
    // The check runs only for status 200, and a refusal leaves the online flag alone, since the
    // server did answer.
    status = 3;
  }
  if (status != 200) {
    log += LogLinePrefix() + "リターンコード:["_sj + std::to_string(status) + "]\n\n";
    WriteLog(log);
    // Drops partly read or refused data, so a nonzero return always comes with an empty answer.
    answer.clear();
    return status;
  }
  return 0;
}

void CNetAccess::CancelRequests() {
  std::lock_guard lock(sessionsMutex_);
  // Cancelling under the lock keeps the list steady, as Fetch needs the same lock to remove its
  // entry. A request stopped this way ends with status 13 but does not switch the client offline.
  for (const Underway& u : sessions_) u.session->Cancel();
}

// Matches the threads that called Fetch, so requests made by other threads on the same client go
// on.
void CNetAccess::CancelRequestsOf(const std::vector<std::thread::id>& threads) {
  std::lock_guard lock(sessionsMutex_);
  for (const Underway& u : sessions_)
    if (std::find(threads.begin(), threads.end(), u.thread) != threads.end()) u.session->Cancel();
}
