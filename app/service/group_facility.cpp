/*
 * Turns each group, member and user request into a form and hands it to a worker. Every request
 * runs in the same order: BeginRequest stops the previous one and clears the list to be refilled,
 * the arguments are checked, the form is built behind the identity prefix, and Launch starts the
 * worker. Requests that bring records pass a function that appends them to their list; the others
 * go through Simple. The getters copy single records out under the mutex that also covers the
 * worker's writes.
 */
#include "app/service/group_facility.h"

#include "app/common/registered_messages.h"
#include "app/service/group_facility_records.h"
#include "platform/text/text.h"

namespace {

bool OneOrTwo(int value) { return value == 1 || value == 2; }

// Each pair brings its own leading "&", because Prefix ends without one: Pair("sort", 2) gives
// "&sort=2". Keys and numbers need no encoding; texts get it from EncodedValue.
std::string Pair(const char* key, int value) { return std::string("&") + key + "=" + std::to_string(value); }
std::string Pair(const char* key, const char* text) { return std::string("&") + key + "=" + EncodedValue(text); }


}  // namespace

CGroupFacility::CGroupFacility(const CMapServiceTable& services, CSettingInfo& settings)
    : CGroupFacilityBase(kGroupFacilityKill, services, settings) {}

// The workers must end here, while the lists still exist, because the record functions write into
// them through this. The base destructor runs only after the lists are gone.
CGroupFacility::~CGroupFacility() { EndWorkers(); }

int CGroupFacility::Simple(const RequestInfo& request, std::string keys) {
  // The null function means that a successful answer stores only its code, total and count.
  return Launch(request, Prefix() + keys, nullptr);
}

int CGroupFacility::SearchGroupBox(int join, int sort, int grtype, int lcnt, int pgno, int cmtsnum) {
  // Clearing comes before the checks, so a refused search also leaves an empty list rather than
  // the records of an earlier one.
  BeginRequest([this] { groups_.clear(); });
  if (!OneOrTwo(join) || !OneOrTwo(sort)) return 0;
  std::string keys;
  // Optional arguments out of range are left out of the form, not refused. With join 1, sort 2,
  // grtype 0, lcnt 20, pgno 1 and cmtsnum 0 the keys become "&join=1&sort=2&lcnt=20&pgno=1".
  if (OneOrTwo(grtype)) keys += Pair("grtype", grtype);
  keys += Pair("join", join) + Pair("sort", sort);
  if (lcnt > 0) keys += Pair("lcnt", lcnt);
  if (pgno > 0) keys += Pair("pgno", pgno);
  if (cmtsnum > 0) keys += Pair("cmtsnum", cmtsnum);
  // The last value is the lParam of the message. It tells requests sharing a message apart:
  // SearchRegGroupBox posts this one too, but with 4.
  return Launch({"SearchGroupBox", 46, "v4grbox", VornNetForPC_SearchGroupBox, 1}, Prefix() + keys,
                [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) groups_.push_back(ReadGroupData(record));
                });
}

int CGroupFacility::AddGroupBox(const char* grnm, int copy, int redist, const char* cmt, const char* startdt,
                                const char* enddt) {
  BeginRequest([this] { newGroupId_.clear(); });
  if (!Given(grnm) || !OneOrTwo(copy) || !OneOrTwo(redist)) return 0;
  std::string keys = Pair("grnm", grnm);
  // Only a null comment is left out; an empty one is still sent, as "&cmt=". The dates below are
  // dropped in both cases.
  if (cmt != nullptr) keys += Pair("cmt", cmt);
  if (Given(startdt)) keys += Pair("startdt", startdt);
  if (Given(enddt)) keys += Pair("enddt", enddt);
  keys += "&grtype=1&obj=1" + Pair("copy", copy) + Pair("redist", redist);
  return Launch({"AddGroupBox", 49, "v4gadd", VornNetForPC_AddGroupBox, 0}, Prefix() + keys,
                [this](const V4Answer& answer) {
                  // A success without records leaves the id empty, as BeginRequest cleared it.
                  // Otherwise the first record counts, cut to at most 18 bytes.
                  if (answer.records.empty()) return;
                  const std::string id = WholeRecord(answer.records.front());
                  newGroupId_ = id.substr(0, plat::text::SafeCutLength(id, kNewGroupIdBytes));
                });
}

int CGroupFacility::UpdateGroupBox(const char* gid, const char* lstupdt, const char* grnm, const char* cmt,
                                   const char* begdt, const char* enddt, int obj, int copy, int redist) {
  BeginRequest(nullptr);
  if (!Given(gid) || !Given(lstupdt)) return 0;
  std::string keys = Pair("gid", gid);
  if (Given(grnm)) keys += Pair("grnm", grnm);
  // An empty comment is sent while an empty name is not, so a caller that does not mean to send a
  // comment must pass null.
  if (cmt != nullptr) keys += Pair("cmt", cmt);
  if (Given(begdt)) keys += Pair("begdt", begdt);
  if (Given(enddt)) keys += Pair("enddt", enddt);
  // Any value other than 1 or 2, such as 0, keeps the key out of the form.
  if (OneOrTwo(obj)) keys += Pair("obj", obj);
  if (OneOrTwo(copy)) keys += Pair("copy", copy);
  if (OneOrTwo(redist)) keys += Pair("redist", redist);
  keys += Pair("lstupdt", lstupdt);
  return Simple({"UpdateGroupBox", 50, "v4gupd", VornNetForPC_UpdateGroupBox, 1}, keys);
}

int CGroupFacility::DeleteGroupBox(const char* gid) {
  BeginRequest(nullptr);
  if (!Given(gid)) return 0;
  return Simple({"DeleteGroupBox", 51, "v4gdel", VornNetForPC_DeleteGroupBox, 0}, Pair("gid", gid));
}

int CGroupFacility::SearchUser(int kind, const char* text) {
  BeginRequest([this] { users_.clear(); });
  if (!OneOrTwo(kind) || !Given(text)) return 0;
  // A mail address is encoded like every other value, so "+" and "&" in it arrive intact.
  const std::string keys = Pair(kind == 1 ? "uid" : "mailto", text);
  return Launch({"SearchUser", 53, "v4usersrch", VornNetForPC_SearchUser, 1}, Prefix() + keys,
                [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) users_.push_back(ReadGroupUser(record));
                });
}

int CGroupFacility::SearchGroupBoxUser(const char* gid, int ust) {
  BeginRequest([this] { members_.clear(); });
  if (!Given(gid) || !OneOrTwo(ust)) return 0;
  // Shares its message with SearchUser; lParam 2 tells the window to read the members instead of
  // the users.
  return Launch({"SearchGroupBoxUser", 54, "v4gusersrch", VornNetForPC_SearchUser, 2},
                Prefix() + Pair("gid", gid) + Pair("ust", ust), [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) members_.push_back(ReadGroupMember(record));
                });
}

int CGroupFacility::AddGroupBoxUser(const char* gid, const char* uqid, char ulank) {
  BeginRequest(nullptr);
  if (!Given(gid) || !Given(uqid) || (ulank != 'A' && ulank != 'U')) return 0;
  // Pair needs a text here: a bare char would pick the int overload and send 65 for 'A'.
  const char lank[] = {ulank, '\0'};
  return Simple({"AddGroupBoxUser", 56, "v4guseradd", VornNetForPC_AddUser, 0},
                Pair("gid", gid) + Pair("uqid", uqid) + Pair("ulank", lank));
}

int CGroupFacility::DeleteGroupBoxUser(const char* gid, const char* uqid) {
  BeginRequest(nullptr);
  if (!Given(gid) || !Given(uqid)) return 0;
  return Simple({"DeleteGroupBoxUser", 57, "v4guserdel", VornNetForPC_DeleteUser, 0},
                Pair("gid", gid) + Pair("uqid", uqid));
}

int CGroupFacility::UpdateGroupBoxUserStatus(const char* gid, int ustat, const char* lstupdt) {
  BeginRequest(nullptr);
  if (!Given(gid) || !Given(lstupdt) || (ustat != 30 && ustat != 31)) return 0;
  // The three group updates share one message: lParam 1 is UpdateGroupBox, 2 this one and 3
  // UpdateGroupBoxRefDate.
  return Simple({"UpdateGroupBoxUserStatus", 58, "v4gustatupd", VornNetForPC_UpdateGroupBox, 2},
                Pair("gid", gid) + Pair("ustat", ustat) + Pair("lstupdt", lstupdt));
}

int CGroupFacility::UpdateGroupBoxRefDate(const char* gid) {
  BeginRequest(nullptr);
  if (!Given(gid)) return 0;
  return Simple({"UpdateGroupBoxRefDate", 59, "v4gsldtupd", VornNetForPC_UpdateGroupBox, 3}, Pair("gid", gid));
}

int CGroupFacility::CancelAddObject(const char* gid, const char* uqid, int dtno) {
  BeginRequest(nullptr);
  if (!Given(gid) || !Given(uqid) || dtno == 0) return 0;
  return Simple({"CancelAddObject", 62, "v4godel", VornNetForPC_CancelAddObject, 0},
                Pair("gid", gid) + Pair("uqid", uqid) + Pair("dtno", dtno));
}

int CGroupFacility::SearchRegGroupBox(int dtno, int sort, int grtype) {
  BeginRequest([this] { regGroupIds_.clear(); });
  if (dtno == 0 || !OneOrTwo(sort)) return 0;
  std::string keys = Pair("dtno", dtno);
  if (OneOrTwo(grtype)) keys += Pair("grtype", grtype);
  keys += Pair("sort", sort);
  return Launch({"SearchRegGroupBox", 64, "v4goreggb", VornNetForPC_SearchGroupBox, 4}, Prefix() + keys,
                [this](const V4Answer& answer) {
                  // Each record is kept whole as one id, without the 18-byte cut that AddGroupBox
                  // applies.
                  for (const AnswerFields& record : answer.records) regGroupIds_.push_back(WholeRecord(record));
                });
}

int CGroupFacility::GetGroupData(int index, tagSGROUPDATA* out) const {
  // The copy is made under the lock, so a worker appending to the list cannot move the record
  // meanwhile.
  std::lock_guard lock(mutex_);
  return CopyRecordAt(groups_, index, out);
}

int CGroupFacility::GetUserData(int index, tagSGROUPUSER* out) const {
  std::lock_guard lock(mutex_);
  return CopyRecordAt(users_, index, out);
}

int CGroupFacility::GetMemberData(int index, tagSGROUPMEMBER* out) const {
  std::lock_guard lock(mutex_);
  return CopyRecordAt(members_, index, out);
}

int CGroupFacility::GetRegGroupId(int index, std::string* out) const {
  std::lock_guard lock(mutex_);
  return CopyRecordAt(regGroupIds_, index, out);
}

int CGroupFacility::GetNewGroupId(std::string* out) const {
  // Nothing else gives 0, so the caller recognises a missing id by the empty text.
  if (out == nullptr) return 0;
  std::lock_guard lock(mutex_);
  *out = newGroupId_;
  return 1;
}

// Code, total, count and newGroupId_ keep their values; only the four lists are emptied.
void CGroupFacility::ClearResults() {
  std::lock_guard lock(mutex_);
  groups_.clear();
  users_.clear();
  members_.clear();
  regGroupIds_.clear();
}
