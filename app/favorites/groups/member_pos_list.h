// The member positions of one group for the radar: heap copies of the
// position records of the last answer, in answer order, and the request
// that asks the group service for them.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/service/group_records.h"

class CGroupBoxManager;

class CMemberPosList {
 public:
  CMemberPosList() = default;
  CMemberPosList(const CMemberPosList&) = delete;
  CMemberPosList& operator=(const CMemberPosList&) = delete;

  // False when memory runs out.
  bool Add(const tagSGROUPOBJECT& record);
  // Copies record index; false (out untouched) out of range or for a null out.
  bool GetAt(int index, tagSGROUPOBJECT* out) const;
  int GetCount() const { return static_cast<int>(records_.size()); }
  // Frees the records and keeps the id (at most 18 bytes); false for a null
  // id, which leaves the group id empty.
  bool SetGroupId(const char* id);
  const char* GetGroupId() const { return groupId_; }
  void RemoveAll() { records_.clear(); }
  // Asks for the members' positions of the group ("A1000" objects, own
  // and others, by time); nothing for a null id. The facade's result: 1
  // when the request started, else 0.
  int RequestPositions(CGroupBoxManager& groups, const char* groupId) const;

 private:
  std::vector<std::unique_ptr<tagSGROUPOBJECT>> records_;
  char groupId_[19] = {};
};
