// The reader of the user's local contents file "VORN_LocalContents_<user
// id>.dat" in the control's cache folder: the favourites of its [OBJ]
// section and the group members of its [MBR] section, as the map's point
// layer draws them.
//
// Threading: one object is used under its owner's lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/overlays/point_icon_layer.h"

class CLocalContentsReader {
 public:
  // The cache folder and the user id; a user id that would name a file
  // outside the folder (a separator, "..") or an empty one reads nothing.
  void SetSource(std::string cacheFolder, std::string userId);
  // Re-reads the file. 0 (a missing file gives no records).
  int Load();
  // Loads the file, then copies into out, in file order, every record
  // inside west .. east and south .. north (bounds included) whose genre is
  // neither "A1000" (own position) nor "A1100" (saved route). 0, or 1 when
  // memory is lacking.
  int SelectArea(int32_t west, int32_t north, int32_t east, int32_t south, std::vector<tagSLOCALCONTENT>& out);

  const std::vector<tagSLOCALCONTENT>& Records() const { return records_; }
  std::string FilePath() const;  // empty when the user id is refused
  // Field index (0 the tag) of a line whose fields are separated by 0x0B.
  static std::string_view GetField(std::string_view line, int index);

 private:
  std::string folder_, userId_;
  std::vector<tagSLOCALCONTENT> records_;
};
