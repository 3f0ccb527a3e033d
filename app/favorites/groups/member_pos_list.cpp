/*
 * Keeps heap copies of position records for access by index; SetGroupId empties them, so it has to
 * run before the Add calls for a new group, while RequestPositions only starts a search for the id
 * it is given and stores nothing.
 */
#include "app/favorites/groups/member_pos_list.h"

#include <new>

#include "app/favorites/rules/favorite_text.h"
#include "app/service/group_box_manager.h"

bool CMemberPosList::Add(const tagSGROUPOBJECT& record) {
  try {
    records_.push_back(std::make_unique<tagSGROUPOBJECT>(record));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CMemberPosList::GetAt(int index, tagSGROUPOBJECT* out) const {
  if (out == nullptr || index < 0 || index >= GetCount() || !records_[static_cast<std::size_t>(index)]) return false;
  *out = *records_[static_cast<std::size_t>(index)];
  return true;
}

bool CMemberPosList::SetGroupId(const char* id) {
  RemoveAll();
  // Passing 18 for the 19-byte array leaves room for the terminator.
  fav::CopyTextBytes(groupId_, sizeof groupId_ - 1, id != nullptr ? id : "");
  return id != nullptr;
}

int CMemberPosList::RequestPositions(CGroupBoxManager& groups, const char* groupId) const {
  if (groupId == nullptr) return 0;
  return groups.SearchObjectGroupBox(groupId, 1, 1, "A1000", nullptr, nullptr, nullptr, nullptr, 0, 0, -1);
}
