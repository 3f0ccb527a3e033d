// The search client: every place search of the program against the search
// service - free-word and drill-down addresses, address strings, facility
// genres, facilities by word and near a position, postal codes, the phone
// directory, stations - and the download of the genre icon list.
//
// Each search is a form POST over https ("http" where the settings' secure
// flag is 0; every value form-encoded; the service key
// "Ptwye" of Serverinfo.ini sent as written) answered by the search
// framing: "code\tcount\ttotal" and one TAB-separated line per record. The
// client posts VornNetForPC_LineConnect (2 before an exchange, 0 after one,
// 1 after a failure while the line-failure report flag is 1) and the
// request's result message to the notify window.
//
// Threading and ownership:
// - The search palette owns the client; every public member runs on the
//   GUI thread. Each search runs on a worker thread of its own; one request
//   at a time: a start stops the request under way (StopSearch), except the
//   queued nearby searches.
// - A worker builds its whole result aside and hands it over at once,
//   tagged with its request id (GetRequestToken at the start; the list's
//   tag is GetResultToken), and only while its request is current: a
//   stopped or superseded worker neither posts nor touches the results.
// - StopSearch cancels the transfer under way, then waits for the worker
//   while serving the sends of worker threads, so it never deadlocks
//   against a worker that waits for the GUI thread.
// - The nearby answers are sent: the worker has the GUI thread check that
//   its request is still current, hand over the records and call the
//   window's handler, which copies them during the call. A stop or cancel
//   made from inside that handler does not wait for the worker that is
//   delivering. The next queued block is started on the GUI thread, never
//   while a stop or cancel is under way.
// - The settings object and the endpoint table must outlive the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/service/bounded_call.h"
#include "app/service/facility_base.h"
#include "app/service/near_search_queue.h"
#include "app/service/request_pattern.h"
#include "app/service/search_facility_answer.h"
#include "app/service/search_facility_results.h"
#include "app/service/search_req_stack.h"

class CSettingInfo;
class CMapServiceTable;

// Limits of the icon download: the image size and the file-name length.
inline constexpr std::int64_t kMaxIconImageBytes = 1 << 20;
inline constexpr std::size_t kMaxIconNameBytes = 64;

class CSearchFacility : public CFacilityBase {
 public:
  CSearchFacility(const CSettingInfo& settings, const CMapServiceTable& services);
  ~CSearchFacility() override;

  int SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid);  // 1
  void StopSearch();
  void ClearResult();
  // Synchronous probe of the search server (service 39) with the settings'
  // identities and a session of its own; posts nothing. The caller waits at
  // most syncWaitLimitMs (on the GUI thread the windows keep painting);
  // false at the limit.
  bool CheckServerStatus();

  // Start methods: 1 started (or queued), 0 while the previous request
  // event is unsignalled, else the request's value when it cannot start.
  int SearchFreeAddr(int pos, std::string_view prefCode, std::string_view word, int unused);
  int SearchUnderAddr(int level, const tagSADDRESSNODE& node, std::uint32_t nodeHandle);
  int SearchFreeAddrStr(int pos, int count, std::string_view text);
  int SearchFreeAddrStrforGUI(int pos, int count, std::string_view prefCode, std::string_view text);
  int SearchFreePoiGenre(std::string_view prefCode, std::string_view word);
  int SearchFreePoi(int pos, std::string_view prefCode, std::string_view largeGenre, std::string_view genre,
                    std::string_view word, int unused);
  int SearchNearPoi(long lon, long lat, long radius, long count, const tagSNEARSEARCHREQ& block, int enqueue);
  int SearchZip(int pos, std::string_view postalCode, int unused);
  int SearchTPFreeGenre(std::string_view prefCode, std::string_view word);
  int SearchTPFree(int pos, std::string_view prefCode, std::string_view large, std::string_view middle,
                   std::string_view small, std::string_view word);
  int SearchTPNear(long lon, long lat, long radius, long count, const tagSNEARSEARCHREQ& block, int enqueue);
  int SearchTPTel(int pos, std::string_view number, int unused);
  int SearchFreeStation(int pos, std::string_view prefCode, std::string_view word);
  int SearchNearStation(long lon, long lat, long radius, long count);
  // The nearby searches still waiting or being served.
  int GetNearQueueCount() { return nearQueue_.GetCount(); }
  // Removes a queued nearby search; true when it was the one being served.
  bool CancelNearSearch(std::uint32_t requestId);

  // Synchronous, with sessions of their own: the business kinds, and the
  // icon list with its images into GetIconListFolder(). True when complete.
  // Meant for when no search runs: a search still running hands its own
  // result over when it ends. The exchanges run on a worker; the caller
  // waits at most syncWaitLimitMs (on the GUI thread the windows keep
  // painting), after which they are cancelled and the call fails with the
  // communication failure code.
  bool LoadTPGenreList();
  bool DownloadIconList();
  // Whether the last DownloadIconList could write "IconMng.dat" (its folder
  // made); without it the genres come without their icons.
  bool IconListWritten() const { return iconListWritten_; }
  std::uint32_t syncWaitLimitMs = kServiceWaitLimitMs;
  // One image: 1 when the BMP file was written, else 0 and nothing written.
  int DownloadIconImage(const std::string& url, const std::string& path);
  int DownloadIconImage(const std::string& url, const std::string& path, const plat::net::Session& session);

  // Accessors: 1 after copying record index of the list, 0 when none.
  int GetAddressData(int index, tagSADDRESSDATA* out) const { return results_.Copy(index, out); }
  int GetUnderAddrData1(int index, tagSUNDERADDRESS1* out) const { return results_.Copy(index, out); }
  int GetUnderAddrData2(int index, tagSUNDERADDRESS2* out) const { return results_.Copy(index, out); }
  int GetUnderAddrData3(int index, tagSUNDERADDRESS3* out) const { return results_.Copy(index, out); }
  int GetUnderAddrData4(int index, tagSUNDERADDRESS4* out) const { return results_.Copy(index, out); }
  int GetUnderAddrData5(int index, tagSUNDERADDRESS5* out) const { return results_.Copy(index, out); }
  int GetUnderAddrData5(int index, tagSUNDERADDRESS6* out) const { return results_.Copy(index, out); }
  int GetAddressStrData(int index, tagSADDRESSSTR* out) const { return results_.CopyAddressString(index, out); }
  // Facility genres, and the icon-list genres without their icon id.
  int GetPoiGenreData(int index, tagSPOIGENRE* out) const;
  int GetPoiGenreData(int index, tagSICONGENRE* out) const { return results_.Copy(index, out); }
  int GetPoiData(int index, tagSPOIDATA* out) const { return results_.Copy(index, out); }
  int GetNearPoiData(int index, tagSNEARPOIDATA* out) const { return results_.Copy(index, out); }
  int GetZipData(int index, tagSZIPDATA* out) const { return results_.Copy(index, out); }
  int GetTPData(int index, tagSTPDATA* out) const { return results_.Copy(index, out); }
  int GetTPNearData(int index, tagSTPNEARDATA* out) const { return results_.Copy(index, out); }
  int GetTPTelData(int index, tagSTPTELDATA* out) const { return results_.Copy(index, out); }
  int GetStationData(int index, tagSSTATIONDATA* out) const { return results_.Copy(index, out); }
  int GetNearStationData(int index, tagSNEARSTATIONDATA* out) const { return results_.Copy(index, out); }

  int GetResultCode() const { return results_.Code(); }
  int GetCount() const { return results_.Count(); }
  int GetTotal() const { return results_.Total(); }
  int GetResultKind() const { return results_.Kind(); }
  std::uint32_t GetRequestToken() const { return requestId_.load(); }  // 0 after a stop
  std::uint32_t GetResultToken() const { return results_.Request(); }
  void SetLineFailureReport(int flag) { lineFailureReport_ = flag; }
  int GetLineFailureReport() const { return lineFailureReport_.load(); }

 private:
  struct Job {
    std::uint32_t id = 0;     // the request id
    std::uint32_t token = 0;  // the pattern's token; 0 for the synchronous calls
    std::string cid, sid, aid, key;
    // The synchronous calls' session, shared by their exchanges and
    // cancelled at their deadline; null for the workers' requests.
    std::shared_ptr<plat::net::Session> session;
  };
  // Runs a synchronous call's exchanges (job has its session) on a worker,
  // the caller waiting at most syncWaitLimitMs; false at the deadline.
  bool RunSynchronous(const Job& job, const std::function<void()>& work);
  struct NearParams {
    long lon = 0, lat = 0, radius = 0, count = 0;
  };
  enum class NearKind { Poi, TP };

  Job NewJob() const;
  int Begin(Job job, const char* eventName, int failValue, std::function<void(const Job&)> work);
  std::string FormHead(const Job& job, int pos, std::string_view cnt) const;
  SearchPage Exchange(const Job& job, int service, const std::string& form, LineEnd end,
                      std::initializer_list<int> codes, SearchQuery query = SearchQuery::None,
                      bool emptyFails = false);
  void PostLine(const Job& job, int state);
  void EndLine(const Job& job, int code);
  bool Deliver(const Job& job, SearchResult result, UINT msg, WPARAM wParam, LPARAM lParam);
  // Delivers a worker's result and ends its line with the result's code.
  void DeliverAndEnd(const Job& job, SearchResult result, UINT msg, WPARAM wParam, LPARAM lParam);
  template <class R>
  SearchResult TwoPages(const Job& job, const PagedSpec& spec, const std::function<std::string(int, int)>& form);
  template <class R>
  SearchResult NearPages(const Job& job, const NearSpec& spec, const std::string& ownPairs, const NearParams& p);
  void EndWorker();
  void NotifyServerStatus(bool postLine);

  void UnderAddrWork(const Job& job, int level, const tagSADDRESSNODE& node, std::uint32_t handle);
  SearchResult UnderAddrPages(const Job& job, int level, const tagSADDRESSNODE& node, std::uint32_t mark);
  void AddressStringWork(const Job& job, int pos, int count, const std::string& text, UINT msg);
  std::string TPForm(const Job& job, int pos, int cnt, const std::string& pref, const std::string& large,
                     const std::string& middle, const std::string& small, const std::string& word) const;
  int StartNear(NearKind kind, const NearParams& p, const tagSNEARSEARCHREQ& block, bool enqueue);
  void NearWork(const Job& job, NearKind kind, const NearParams& p);
  void QueuedWorkerEnded(const Job& job, NearKind kind, bool delivered);
  void ServeNext(NearKind kind);
  struct IconRun;
  SearchPage IconPage(const Job& job, int pos, int cnt, IconRun& run);

  const CSettingInfo& settings_;
  const CMapServiceTable& services_;
  CRequestPattern pattern_{"SearchFacilityKill"};
  CSearchResults results_;
  CSearchReqStack reqStack_;
  CNearSearchQueue nearQueue_;

  mutable std::mutex idsMutex_;  // guards the identities
  std::string cid_, sid_, aid_;
  std::atomic<std::uint32_t> requestId_{0};
  std::atomic<int> lineFailureReport_{1};
  std::atomic<std::uint32_t> nodeHandle_{0};

  // GUI thread only.
  NearParams near_;
  NearKind nearKind_ = NearKind::Poi;
  int delivering_ = 0;        // nearby deliveries under way (nested handler calls)
  bool stopping_ = false;     // a stop or cancel waits for a worker
  bool workerStarted_ = false;  // a worker was started since the last stop
  bool iconListWritten_ = true;
};
