// The information client: the group service's announcements and news.
// Conventions, answers and threads as in group_facility_base.h; both
// requests take no arguments and write the request and its result code to
// the runtime log (identities masked).
#pragma once

#include <vector>

#include "app/service/group_facility_base.h"
#include "app/service/group_records.h"

inline constexpr char kInfoFacilityKill[] = "InfoFacilityKill";

class CInfoFacility : public CGroupFacilityBase {
 public:
  CInfoFacility(const CMapServiceTable& services, CSettingInfo& settings);
  ~CInfoFacility() override;

  int SearchAnnounce();
  int SearchNews();
  // 1 with the record copied; 0 for a null out or an index outside the list.
  int GetAnnounceData(int index, tagSANNOUNCE* out) const;
  int GetNewsData(int index, tagSNEWSDATA* out) const;

  void ClearResults() override;

 private:
  std::vector<tagSANNOUNCE> announcements_;
  std::vector<tagSNEWSDATA> news_;
};
