// The group client: groups and their members, user search, and the groups
// a published point is registered in.
//
// Every request first stops the running one and resets the result code;
// one that fills a list empties that list first, even when it is then
// refused (0) for a missing or out-of-range argument. Text arguments are
// null when not given; every value is form-encoded (mail addresses and
// dates too). The lists (groups, users, members, registered group ids) are
// independent: a request empties only its own. Answers, messages and
// threads as in group_facility_base.h.
#pragma once

#include <string>
#include <vector>

#include "app/service/group_facility_base.h"
#include "app/service/group_records.h"

inline constexpr char kGroupFacilityKill[] = "GroupFacilityKill";
inline constexpr std::size_t kNewGroupIdBytes = 18;

class CGroupFacility : public CGroupFacilityBase {
 public:
  CGroupFacility(const CMapServiceTable& services, CSettingInfo& settings);
  ~CGroupFacility() override;

  int SearchGroupBox(int join, int sort, int grtype, int lcnt, int pgno, int cmtsnum);
  int AddGroupBox(const char* grnm, int copy, int redist, const char* cmt, const char* startdt, const char* enddt);
  int UpdateGroupBox(const char* gid, const char* lstupdt, const char* grnm, const char* cmt, const char* begdt,
                     const char* enddt, int obj, int copy, int redist);
  int DeleteGroupBox(const char* gid);
  // kind 1: by user id; kind 2: by mail address.
  int SearchUser(int kind, const char* text);
  int SearchGroupBoxUser(const char* gid, int ust);
  int AddGroupBoxUser(const char* gid, const char* uqid, char ulank);
  int DeleteGroupBoxUser(const char* gid, const char* uqid);
  // ustat 30 takes part, 31 declines.
  int UpdateGroupBoxUserStatus(const char* gid, int ustat, const char* lstupdt);
  int UpdateGroupBoxRefDate(const char* gid);
  int CancelAddObject(const char* gid, const char* uqid, int dtno);
  int SearchRegGroupBox(int dtno, int sort, int grtype);

  // 1 with the record copied; 0 for a null out, a negative index or one
  // beyond the list (out untouched).
  int GetGroupData(int index, tagSGROUPDATA* out) const;
  int GetUserData(int index, tagSGROUPUSER* out) const;
  int GetMemberData(int index, tagSGROUPMEMBER* out) const;
  // The id with its terminator; out must hold the id (a group id has 18 bytes).
  int GetRegGroupId(int index, std::string* out) const;
  // 1 with the id of the last created group (empty until one is); 0 only for a null out.
  int GetNewGroupId(std::string* out) const;

  void ClearResults() override;

 private:
  int Simple(const RequestInfo& request, std::string keys);

  std::vector<tagSGROUPDATA> groups_;
  std::vector<tagSGROUPUSER> users_;
  std::vector<tagSGROUPMEMBER> members_;
  std::vector<std::string> regGroupIds_;
  std::string newGroupId_;
};
