// What the four group-side clients (groups, objects, positions,
// announcements and news) share: the request pattern with the shared stop,
// the access identities and the common form prefix, the v4 answer with its
// result code, total and count, and the worker that fetches, reads and
// reports one request.
//
// Each request is a POST of its form to "https://<host>/<path>" of its
// service in the endpoint table ("http://" where the settings' secure flag
// is 0). Every form value is form-encoded. The
// worker reads the v4 answer; "00000001" stands for a failed transfer or an
// answer of another CGI (total and count then 0). It posts the request's
// message to the notify window, wParam the numeric result code, unless the
// request was stopped, the transfer was cancelled or aborted, or the window
// is gone; then it sets its request event.
//
// Threading and ownership: the group facade owns the clients; starters,
// StopRequest, SetAccessInfo, ClearResults and the getters run on the GUI
// thread. A worker stores its results (code, total, count and the records
// of its list) under the pattern's lock and the client's mutex_, and only
// while it is still current, so a stopped worker changes nothing. The
// getters copy under mutex_. Every derived destructor calls EndWorkers
// first, before its lists go. The endpoint table and the settings object
// must outlive the client.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/facility_base.h"
#include "app/service/request_pattern.h"

class CMapServiceTable;
class CSettingInfo;

class CGroupFacilityBase : public CFacilityBase {
 public:
  ~CGroupFacilityBase() override;

  // Keeps the window and the identities (each cut to 32 bytes).
  void SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid);
  // The shared stop: waits up to waitMs (plat::kInfinite: without limit)
  // twice for the worker after making its transfer fail.
  void StopRequest(std::uint32_t waitMs);
  // Waits up to timeoutMs for the running request's worker to end while the
  // windows keep painting and other workers' sends are served; true when it
  // has ended (or none runs).
  bool WaitForWorker(std::uint32_t timeoutMs);
  // Stops the running request as a failure: its result code becomes the
  // communication failure "00000001" (total and count 0), for a caller
  // that gave up waiting for it.
  void StopAsFailed(std::uint32_t waitMs);
  // Empties every result list of the client.
  virtual void ClearResults() = 0;

  std::string GetResultCode() const;
  int GetTotalCount() const;
  int GetCount() const;

 protected:
  CGroupFacilityBase(std::string_view killEventName, const CMapServiceTable& services, CSettingInfo& settings);

  struct RequestInfo {
    const char* name;  // request event and runtime-log label
    int service;       // number in the endpoint table
    const char* cgi;   // the CGI name the answer must carry
    UINT message;
    LPARAM lParam;
    bool log = false;  // write the request and its code to the runtime log
  };
  // Runs on the worker under the client's lock, with a successful answer,
  // while the request is current: stores the answer's records.
  using Keep = std::function<void(const V4Answer&)>;

  // The first steps of every request: stop the running one (1000 ms),
  // reset the result code, total and count, and run clear under mutex_.
  void BeginRequest(const std::function<void()>& clear);
  // "cid=..&sid=..&aid=.." with every value encoded.
  std::string Prefix() const;
  // Starts the worker: 1 when started, 0 when the event or thread cannot be made.
  int Launch(const RequestInfo& request, std::string body, Keep keep);
  // Makes the transfer under way fail and waits for every worker.
  void EndWorkers();

  mutable std::mutex mutex_;  // the values below and the derived client's lists

 private:
  void Work(std::uint32_t token, const RequestInfo& request, const std::string& body, const Keep& keep);

  const CMapServiceTable& services_;
  CSettingInfo& settings_;
  CRequestPattern pattern_;
  std::string cid_, sid_, aid_;
  std::string code_;
  int total_ = 0;
  int count_ = 0;
};

// Encodes a form value; a missing text encodes as empty.
std::string EncodedValue(const char* text);
// True for a text that is given and not empty.
inline bool Given(const char* text) { return text != nullptr && *text != '\0'; }

// Copies entry index of a result list: 1, or 0 (out untouched) for a null
// out or an index outside the list.
template <typename T>
int CopyRecordAt(const std::vector<T>& list, int index, T* out) {
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= list.size()) return 0;
  *out = list[static_cast<std::size_t>(index)];
  return 1;
}
