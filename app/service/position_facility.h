// The position client: publishes the user's own position to a group
// (AddSelfLocation). Conventions, answers and threads as in
// group_facility_base.h. The answer's records are kept; nothing reads them.
#pragma once

#include <vector>

#include "app/service/group_facility_base.h"
#include "app/service/group_records.h"

inline constexpr char kPositionFacilityKill[] = "PositionFacilityKill";

class CPositionFacility : public CGroupFacilityBase {
 public:
  CPositionFacility(const CMapServiceTable& services, CSettingInfo& settings);
  ~CPositionFacility() override;

  // lon and lat in milliseconds of arc, neither negative; cmt null when not given.
  int AddSelfLocation(const char* gid, long lon, long lat, const char* mkid, const char* title, const char* cmt);

  void ClearResults() override;

 private:
  std::vector<tagSSELFLOCATION> answers_;
};
