/*
 * Fetches announcements and news through the request machinery of the base class. Each search
 * hands BeginRequest a step that empties its own list and hands Launch a callback that appends one
 * struct per answer record. The getters then copy single records out under the mutex.
 */
#include "app/service/info_facility.h"

#include "app/common/registered_messages.h"
#include "app/service/group_facility_records.h"

CInfoFacility::CInfoFacility(const CMapServiceTable& services, CSettingInfo& settings)
    : CGroupFacilityBase(kInfoFacilityKill, services, settings) {}

// Called here and not left to the base: the answer callbacks write to this class's lists, which
// are already destroyed when the base destructor runs.
CInfoFacility::~CInfoFacility() { EndWorkers(); }

int CInfoFacility::SearchAnnounce() {
  BeginRequest([this] { announcements_.clear(); });
  return Launch({"SearchAnnounce", 71, "v4annsrch", VornNetForPC_GroupBoxInfo, 1, true}, Prefix(),
                [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) announcements_.push_back(ReadAnnounce(record));
                });
}

int CInfoFacility::SearchNews() {
  BeginRequest([this] { news_.clear(); });
  return Launch({"SearchNews", 72, "v4newssrch", VornNetForPC_GroupBoxInfo, 2, true}, Prefix(),
                [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) news_.push_back(ReadNews(record));
                });
}

int CInfoFacility::GetAnnounceData(int index, tagSANNOUNCE* out) const {
  std::lock_guard lock(mutex_);
  return CopyRecordAt(announcements_, index, out);
}

int CInfoFacility::GetNewsData(int index, tagSNEWSDATA* out) const {
  std::lock_guard lock(mutex_);
  return CopyRecordAt(news_, index, out);
}

void CInfoFacility::ClearResults() {
  std::lock_guard lock(mutex_);
  announcements_.clear();
  news_.clear();
}
