// The group facade: the one object through which the program uses the
// group service. It owns the four group-side clients, gives them one
// notify window and the access identities, and forwards every request,
// stop, result code, total and record access to the client that holds it.
// It adds no checks of its own.
//
// Client kinds: 1 groups, 2 objects, 3 positions, 4 announcements and
// news. Any other kind is no error: StopRequest then stops all four (in
// that order), GetResultCode gives an empty text and GetTotalCount 0.
//
// Threading and ownership: the main frame owns the facade for its whole
// life and calls it on the GUI thread only; the four clients' requests may
// run at the same time, each on its own worker. The destructor empties
// every result list, then each client waits for its worker. The endpoint
// table and the settings object must outlive the facade.
#pragma once

#include <string>
#include <string_view>

#include "app/service/group_facility.h"
#include "app/service/info_facility.h"
#include "app/service/object_facility.h"
#include "app/service/position_facility.h"

// The client kinds.
inline constexpr int kGroupKind = 1, kObjectKind = 2, kPositionKind = 3, kInfoKind = 4;

class CGroupBoxManager {
 public:
  CGroupBoxManager(const CMapServiceTable& services, CSettingInfo& settings);
  ~CGroupBoxManager();
  CGroupBoxManager(const CGroupBoxManager&) = delete;
  CGroupBoxManager& operator=(const CGroupBoxManager&) = delete;

  int SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid);
  // waitMs: the longest wait for each worker, twice; -1 waits without limit.
  void StopRequest(int kind, int waitMs);
  // Waits up to timeoutMs for the worker of the client of that kind, the
  // windows painting meanwhile; true when it has ended. At the limit the
  // request is stopped and its result code reads "00000001" (a failure).
  // Other kinds: true at once.
  bool WaitForWorker(int kind, std::uint32_t timeoutMs);
  std::string GetResultCode(int kind) const;
  int GetTotalCount(int kind) const;

  int GetGroupData(int index, tagSGROUPDATA* out) const { return group_.GetGroupData(index, out); }
  int GetUserData(int index, tagSGROUPUSER* out) const { return group_.GetUserData(index, out); }
  int GetMemberData(int index, tagSGROUPMEMBER* out) const { return group_.GetMemberData(index, out); }
  int GetObjectData(int index, tagSGROUPOBJECT* out) const { return object_.GetObjectData(index, out); }
  int GetAnnounceData(int index, tagSANNOUNCE* out) const { return info_.GetAnnounceData(index, out); }
  int GetNewsData(int index, tagSNEWSDATA* out) const { return info_.GetNewsData(index, out); }
  int GetNewGroupId(std::string* out) const { return group_.GetNewGroupId(out); }
  int GetRegGroupId(int index, std::string* out) const { return group_.GetRegGroupId(index, out); }

  int SearchGroupBox(int join, int sort, int grtype, int lcnt, int pgno, int cmtsnum);
  int AddGroupBox(const char* grnm, int copy, int redist, const char* cmt, const char* startdt, const char* enddt);
  int UpdateGroupBox(const char* gid, const char* lstupdt, const char* grnm, const char* cmt, const char* begdt,
                     const char* enddt, int obj, int copy, int redist);
  int DeleteGroupBox(const char* gid);
  int SearchUser(int kind, const char* text);
  int SearchGroupBoxUser(const char* gid, int ust);
  int AddGroupBoxUser(const char* gid, const char* uqid, char ulank);
  int DeleteGroupBoxUser(const char* gid, const char* uqid);
  int UpdateGroupBoxUserStatus(const char* gid, int ustat, const char* lstupdt);
  int UpdateGroupBoxRefDate(const char* gid);
  int CancelAddObject(const char* gid, const char* uqid, int dtno);
  int SearchRegGroupBox(int dtno, int sort, int grtype);
  int SearchObjectGroupBox(const char* gid, int ownflg, int sort, const char* gnrcd, const char* subgnrcd,
                           const char* kwd, const char* begregdt, const char* endregdt, int lcnt, int pgno,
                           int cmtsnum);
  int AddSelfLocation(const char* gid, long lon, long lat, const char* mkid, const char* title, const char* cmt);
  int SearchAnnounce() { return info_.SearchAnnounce(); }
  int SearchNews() { return info_.SearchNews(); }

 private:
  // The client of a kind; nullptr for any other kind.
  CGroupFacilityBase* Client(int kind) const;

  CGroupFacility group_;
  CObjectFacility object_;
  CPositionFacility position_;
  CInfoFacility info_;
  CGroupFacilityBase* const clients_[4] = {&group_, &object_, &position_, &info_};  // by kind, 1 to 4
  std::string cid_, sid_, aid_;
};
