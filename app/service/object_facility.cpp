#include "app/service/object_facility.h"

#include "app/common/registered_messages.h"
#include "app/service/group_facility_records.h"

CObjectFacility::CObjectFacility(const CMapServiceTable& services, CSettingInfo& settings)
    : CGroupFacilityBase(kObjectFacilityKill, services, settings) {}

CObjectFacility::~CObjectFacility() { EndWorkers(); }

int CObjectFacility::SearchObjectGroupBox(const char* gid, int ownflg, int sort, const char* gnrcd,
                                          const char* subgnrcd, const char* kwd, const char* begregdt,
                                          const char* endregdt, int lcnt, int pgno, int cmtsnum) {
  BeginRequest([this] { objects_.clear(); });
  const auto oneOrTwo = [](int value) { return value == 1 || value == 2; };
  if (!Given(gid) || !oneOrTwo(ownflg) || !oneOrTwo(sort)) return 0;
  std::string keys = "&gid=" + EncodedValue(gid) + "&ownflg=" + std::to_string(ownflg);
  if (Given(gnrcd)) keys += "&gnrcd=" + EncodedValue(gnrcd) + EncodedValue(subgnrcd);
  if (Given(kwd)) keys += "&kwd=" + EncodedValue(kwd);
  if (Given(begregdt)) keys += "&begregdt=" + EncodedValue(begregdt);
  if (Given(endregdt)) keys += "&endregdt=" + EncodedValue(endregdt);
  keys += "&sort=" + std::to_string(sort);
  if (lcnt > 0) keys += "&lcnt=" + std::to_string(lcnt);
  if (pgno > 0) keys += "&pgno=" + std::to_string(pgno);
  if (cmtsnum > 0) keys += "&cmtsnum=" + std::to_string(cmtsnum);
  return Launch({"SearchObjectGroupBox", 66, "v4gosrch", VornNetForPC_SearchObject, 1}, Prefix() + keys,
                [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) objects_.push_back(ReadGroupObject(record));
                });
}

int CObjectFacility::GetObjectData(int index, tagSGROUPOBJECT* out) const {
  std::lock_guard lock(mutex_);
  return CopyRecordAt(objects_, index, out);
}

void CObjectFacility::ClearResults() {
  std::lock_guard lock(mutex_);
  objects_.clear();
}
