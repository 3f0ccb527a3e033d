// The object client: the points and member positions published in a group
// (SearchObjectGroupBox). Conventions, answers and threads as in
// group_facility_base.h; the object list is emptied at every search, even
// one that is then refused.
#pragma once

#include <vector>

#include "app/service/group_facility_base.h"
#include "app/service/group_records.h"

inline constexpr char kObjectFacilityKill[] = "ObjectFacilityKill";

class CObjectFacility : public CGroupFacilityBase {
 public:
  CObjectFacility(const CMapServiceTable& services, CSettingInfo& settings);
  ~CObjectFacility() override;

  // gnrcd and subgnrcd are sent joined as one gnrcd value (the genre alone
  // when the sub-genre is empty, nothing without a genre).
  int SearchObjectGroupBox(const char* gid, int ownflg, int sort, const char* gnrcd, const char* subgnrcd,
                           const char* kwd, const char* begregdt, const char* endregdt, int lcnt, int pgno,
                           int cmtsnum);
  // 1 with the record copied; 0 for a null out or an index outside the list.
  int GetObjectData(int index, tagSGROUPOBJECT* out) const;

  void ClearResults() override;

 private:
  std::vector<tagSGROUPOBJECT> objects_;
};
