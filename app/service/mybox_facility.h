// The favourites client: lists, fetches, adds, updates and deletes the
// user's favourites and folders on the favourites service, lists the
// favourite genres, fetches the last-update dates the favourites sync
// compares, and probes synchronously whether the session is still valid.
//
// Each request is a POST of "<prefix>&<pairs>" (every value form-encoded)
// to "https://<host>/<cgi>" of its service number ("http://" where the
// settings' secure flag is 0), on a worker thread; the
// v4 answer's code is kept as eight digits ("03000000" success, "00000001"
// a failed fetch, a missing code or a foreign CGI name, else the server's
// code). Every request but GetUpdateDate posts its registered message
// (wParam the code's numeric value) to the notify window; GetUpdateDate
// posts nothing and writes one runtime-log entry (secrets masked).
//
// Threading and ownership: the main frame owns one instance for the run.
// Starters, StopRequest, SetAccessInfo and the getters run on one thread at
// a time: the GUI thread, or the favourites sync thread while it drives the
// client (it passes no notify window and learns the end of a request with
// WaitForWorker). Each start stops the request under way, whose worker then
// neither stores nor posts. The worker stores its results under the
// pattern's lock before it posts; the getters copy under the client's lock.
// CheckSession blocks its caller with a session of its own (its exchange
// runs on a short-lived worker, bounded by sessionWaitLimitMs) and may
// overlap a running worker. The settings object and the endpoint table
// must outlive the client.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/bounded_call.h"
#include "app/service/facility_base.h"
#include "app/service/mybox_facility_wire.h"
#include "app/service/request_pattern.h"

class CSettingInfo;
class CMapServiceTable;

class CMyBoxFacility : public CFacilityBase {
 public:
  CMyBoxFacility(CSettingInfo& settings, const CMapServiceTable& services);
  ~CMyBoxFacility() override;

  // A notify window of 0 makes every request post nothing. Returns 1.
  int SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid);

  // 1 started, 0 refused (a required value missing; the previous request
  // has been stopped and this request's own result cleared all the same).
  // AddMyBox and AddMyFolder give -1 when only the request event could not
  // be made. The data number lists are decimal numbers joined by ",".
  int SearchMyBox(tagSMYBOXCOND cond);
  int SearchDetail(std::string_view dtnoList);
  int AddMyBox(tagSMYBOXADD add);
  int UpdateMyBox(tagSMYBOXUPD upd, int omitEmpty);
  int DelMyBoxData(std::string_view dtnoList);
  int SearchMyFolder(std::string_view parentFid);
  int AddMyFolder(tagSMYFOLDERADD add);
  int UpdateMyFolder(tagSMYFOLDERUPD upd);
  int DelMyFolder(std::string_view fid);
  int CheckMyFolderNum();
  int SearchAllGnr();
  int GetUpdateDate();

  // Fails the transfer under way, waits up to waitMs (twice) for the
  // worker; the stopped request posts nothing. Returns 1.
  int StopRequest(std::uint32_t waitMs);
  // Waits up to timeoutMs for the current worker; true when none runs.
  // With paint the windows keep painting meanwhile (a user's action that
  // waits for the service on the GUI thread).
  bool WaitForWorker(std::uint32_t timeoutMs, bool paint = false);

  // 1 while the session is valid; 0 for a failed probe and for the codes 1
  // and 3030001 to 3030006. The probe's code becomes the result code.
  // The caller (the GUI thread) waits at most sessionWaitLimitMs while the
  // windows keep painting; a probe cancelled at that limit is a failed one.
  int CheckSession() { return CheckSession(sessionWaitLimitMs); }
  // The same with a wait of its own (a check that must not hold the
  // windows long).
  int CheckSession(std::uint32_t waitLimitMs);
  std::uint32_t sessionWaitLimitMs = kServiceWaitLimitMs;

  // 1 with the whole record copied; 0 when index is outside the list or out
  // is null. A genre's sub-genre array stays the client's, valid until the
  // next SearchAllGnr or the client's destruction.
  int GetMyBoxData(int index, tagSMYBOXDATA* out) const;
  int GetDetailData(int index, tagSMYBOXDETAIL* out) const;
  int GetMyFolderData(int index, tagSMYFOLDER* out) const;
  int GetGenreData(int index, tagSMYBOXGENRE* out) const;

  std::string GetResultCode() const;
  int GetTotal() const;
  int GetCount() const;
  std::string GetMemberString() const;  // the folder id the last AddMyFolder gave
  int GetMemberNumber() const;          // the data number the last AddMyBox gave

  int GetUpdateDateCount(int* favourites, int* folders) const;
  int GetUpdateDateItem(int index, int* dtno, std::string* date) const;
  int GetUpdateDateFolder(int index, std::string* fid, std::string* date) const;
  std::string GetUpdateStamp() const;

 private:
  enum class Kind {
    SearchMyBox, SearchDetail, AddMyBox, UpdateMyBox, DelMyBoxData, SearchMyFolder, AddMyFolder,
    UpdateMyFolder, DelMyFolder, CheckMyFolderNum, SearchAllGnr, GetUpdateDate
  };
  struct Outcome;
  // Stops, resets the code and the kind's own result; then starts the
  // worker with the body, or refuses when pairs is nullopt.
  int Begin(Kind kind, const std::optional<std::string>& pairs, int eventFailure = 0);
  void Work(std::uint32_t token, Kind kind, const std::string& body);
  Outcome Exchange(Kind kind, bool secure, const std::string& url, const std::string& body, std::string* failure);
  void Commit(Kind kind, Outcome& outcome);

  CSettingInfo& settings_;
  const CMapServiceTable& services_;
  CRequestPattern pattern_{"MyBoxFacilityKill"};

  mutable std::mutex mutex_;  // guards the values below
  std::string cid_, sid_, aid_;
  std::string code_ = kV4Success;
  int total_ = 0, count_ = 0;
  std::vector<tagSMYBOXDATA> list_;
  std::vector<tagSMYBOXDETAIL> details_;
  std::vector<tagSMYFOLDER> folders_;
  std::vector<MyBoxGenreEntry> genres_;
  int addedDtno_ = 0;
  std::string addedFid_;
  MyBoxUpdateSections updates_;
};
