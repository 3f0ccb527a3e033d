/*
 * Publishes one position to a group: AddSelfLocation checks its arguments, joins them into an
 * encoded key text and hands it to Launch, whose callback turns the answer's records into entries
 * of answers_.
 */
#include "app/service/position_facility.h"

#include "app/common/registered_messages.h"
#include "app/service/group_facility_records.h"

CPositionFacility::CPositionFacility(const CMapServiceTable& services, CSettingInfo& settings)
    : CGroupFacilityBase(kPositionFacilityKill, services, settings) {}

// Has to happen here and not in the base class: the launch callback fills answers_, which is
// destroyed before the base destructor starts.
CPositionFacility::~CPositionFacility() { EndWorkers(); }

int CPositionFacility::AddSelfLocation(const char* gid, long lon, long lat, const char* mkid, const char* title,
                                       const char* cmt) {
  BeginRequest([this] { answers_.clear(); });
  // A coordinate of 0 passes; a negative one ends the call with 0 before Launch.
  if (!Given(gid) || !Given(mkid) || !Given(title) || lon < 0 || lat < 0) return 0;
  std::string keys = "&gid=" + EncodedValue(gid) + "&lon=" + std::to_string(lon) + "&lat=" + std::to_string(lat) +
                     "&mkid=" + EncodedValue(mkid) + "&title=" + EncodedValue(title);
  if (cmt != nullptr) keys += "&cmt=" + EncodedValue(cmt);
  return Launch({"AddSelfLocation", 69, "v4locreg", VornNetForPC_SelfLocation, 1}, Prefix() + keys,
                [this](const V4Answer& answer) {
                  for (const AnswerFields& record : answer.records) answers_.push_back(ReadSelfLocation(record));
                });
}

void CPositionFacility::ClearResults() {
  std::lock_guard lock(mutex_);
  answers_.clear();
}
