/*
 * Forwards each call to one of four service clients: requests and record access go to a fixed
 * member, while stops, waits, result codes and totals pick the client by kind number.
 * SetAccessInfo belongs before the first request, since the identities go into the forms and the
 * window receives the reports. A request returns as soon as its worker is started; the outcome
 * follows as a posted message or is awaited with WaitForWorker, after which code, total and
 * records can be read.
 */
#include "app/service/group_box_manager.h"

#include "platform/sync/sync.h"

CGroupBoxManager::CGroupBoxManager(const CMapServiceTable& services, CSettingInfo& settings)
    : group_(services, settings), object_(services, settings), position_(services, settings), info_(services, settings) {}

// The lists are emptied while all four clients still exist. The clients then go in reverse order
// of declaration, info_ first and group_ last.
CGroupBoxManager::~CGroupBoxManager() {
  for (CGroupFacilityBase* client : clients_) client->ClearResults();
}

int CGroupBoxManager::SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view aid) {
  cid_ = cid;
  sid_ = sid;
  aid_ = aid;
  // A request already started keeps the old identities in its finished form, but its message goes
  // to the window set at the time of posting.
  for (CGroupFacilityBase* client : clients_) client->SetAccessInfo(notify, cid, sid, aid);
  return 1;
}

CGroupFacilityBase* CGroupBoxManager::Client(int kind) const {
  return kind >= 1 && kind <= 4 ? clients_[kind - 1] : nullptr;
}

void CGroupBoxManager::StopRequest(int kind, int waitMs) {
  // Every negative wait means no limit, not just -1; a plain cast would turn -2 into 4294967294
  // ms.
  const std::uint32_t wait = waitMs < 0 ? plat::kInfinite : static_cast<std::uint32_t>(waitMs);
  if (CGroupFacilityBase* client = Client(kind)) {
    client->StopRequest(wait);
    return;
  }
  // The clients are stopped one after another, so their waits add up: with waitMs 1000 and two
  // waits per worker, four stuck workers can hold the caller for 8000 ms.
  for (CGroupFacilityBase* each : clients_) each->StopRequest(wait);
}

bool CGroupBoxManager::WaitForWorker(int kind, std::uint32_t timeoutMs) {
  CGroupFacilityBase* client = Client(kind);
  if (client == nullptr) return true;
  if (client->WaitForWorker(timeoutMs)) return true;
  // Once stopped, the worker counts as stale and posts nothing more, so the caller has to act on
  // the false return itself.
  client->StopAsFailed(1000);
  return false;
}

std::string CGroupBoxManager::GetResultCode(int kind) const {
  const CGroupFacilityBase* client = Client(kind);
  return client != nullptr ? client->GetResultCode() : std::string();
}

int CGroupBoxManager::GetTotalCount(int kind) const {
  const CGroupFacilityBase* client = Client(kind);
  return client != nullptr ? client->GetTotalCount() : 0;
}

// 1 means that the worker was started, not that the service agreed; 0 means a refused argument or
// a failed start. The requests forwarded to group_ replace one another, so a DeleteGroupBox right
// after this one stops the search.
int CGroupBoxManager::SearchGroupBox(int join, int sort, int grtype, int lcnt, int pgno, int cmtsnum) {
  return group_.SearchGroupBox(join, sort, grtype, lcnt, pgno, cmtsnum);
}

int CGroupBoxManager::AddGroupBox(const char* grnm, int copy, int redist, const char* cmt, const char* startdt,
                                  const char* enddt) {
  return group_.AddGroupBox(grnm, copy, redist, cmt, startdt, enddt);
}

int CGroupBoxManager::UpdateGroupBox(const char* gid, const char* lstupdt, const char* grnm, const char* cmt,
                                     const char* begdt, const char* enddt, int obj, int copy, int redist) {
  return group_.UpdateGroupBox(gid, lstupdt, grnm, cmt, begdt, enddt, obj, copy, redist);
}

int CGroupBoxManager::DeleteGroupBox(const char* gid) { return group_.DeleteGroupBox(gid); }

int CGroupBoxManager::SearchUser(int kind, const char* text) { return group_.SearchUser(kind, text); }

int CGroupBoxManager::SearchGroupBoxUser(const char* gid, int ust) { return group_.SearchGroupBoxUser(gid, ust); }

int CGroupBoxManager::AddGroupBoxUser(const char* gid, const char* uqid, char ulank) {
  return group_.AddGroupBoxUser(gid, uqid, ulank);
}

int CGroupBoxManager::DeleteGroupBoxUser(const char* gid, const char* uqid) {
  return group_.DeleteGroupBoxUser(gid, uqid);
}

int CGroupBoxManager::UpdateGroupBoxUserStatus(const char* gid, int ustat, const char* lstupdt) {
  return group_.UpdateGroupBoxUserStatus(gid, ustat, lstupdt);
}

int CGroupBoxManager::UpdateGroupBoxRefDate(const char* gid) { return group_.UpdateGroupBoxRefDate(gid); }

int CGroupBoxManager::CancelAddObject(const char* gid, const char* uqid, int dtno) {
  return group_.CancelAddObject(gid, uqid, dtno);
}

int CGroupBoxManager::SearchRegGroupBox(int dtno, int sort, int grtype) {
  return group_.SearchRegGroupBox(dtno, sort, grtype);
}

int CGroupBoxManager::SearchObjectGroupBox(const char* gid, int ownflg, int sort, const char* gnrcd,
                                           const char* subgnrcd, const char* kwd, const char* begregdt,
                                           const char* endregdt, int lcnt, int pgno, int cmtsnum) {
  return object_.SearchObjectGroupBox(gid, ownflg, sort, gnrcd, subgnrcd, kwd, begregdt, endregdt, lcnt, pgno,
                                      cmtsnum);
}

int CGroupBoxManager::AddSelfLocation(const char* gid, long lon, long lat, const char* mkid, const char* title,
                                      const char* cmt) {
  return position_.AddSelfLocation(gid, lon, lat, mkid, title, cmt);
}
