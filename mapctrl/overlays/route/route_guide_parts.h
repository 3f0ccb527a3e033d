// The parts of a crossing guide point as the route result file carries
// them: direction names, turns, landmarks, the road drawing of the
// crossing, and the embedded PNG pictures, which are written out as files
// beside the route (junction pictures) or under the cache's "RouteResult"
// folder (crossing, direction-board and toll-gate pictures).
//
// Each Read takes a reader over exactly its section (or block) and fails,
// keeping nothing of it, when a count or offset does not fit the section.
//
// Threading: GUI thread (owned by a route object).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RouteBytes;

// Status codes of the route reader and its guide points.
inline constexpr int kRouteOk = 0;
inline constexpr int kRouteNoMemory = 1;
inline constexpr int kRouteUnreadable = 2;  // cannot be opened, or not a valid route file
inline constexpr int kRouteBadArgument = 5;
inline constexpr int kRouteFileMissing = 6;

// Direction names (section C of a crossing record).
class CGuideNameTable {
 public:
  struct Entry {
    uint32_t value = 0;  // byte 2: words of text 1, byte 3: words of text 2
    int32_t roadKey = 0;
    std::string text1, text2;
  };
  virtual ~CGuideNameTable() = default;
  bool Read(RouteBytes& section);
  // 1 with the entry's first text when an entry has the road key, else 0.
  int FindName(int32_t roadKey, std::string& name) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Turns at the crossing (section E).
class CGuideTurnList {
 public:
  struct Entry {
    uint16_t unread = 0;
    uint16_t turn = 0;  // bit 14: the route follows the road; bits 0-8: angle in degrees
    int32_t roadKey = 0;
  };
  virtual ~CGuideTurnList() = default;
  bool Read(RouteBytes& section);
  const Entry* Find(int32_t roadKey) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  uint32_t head_ = 0;
  std::vector<Entry> entries_;
};

// Landmarks of the crossing drawing (section G), in crossing coordinates
// (0-65535 on both axes, y upward).
class CGuideLandmarkList {
 public:
  struct Entry {
    uint16_t symbol = 0, unread = 0, x = 0, y = 0;
  };
  virtual ~CGuideLandmarkList() = default;
  bool Read(RouteBytes& section);
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  uint16_t head_ = 0;
  std::vector<Entry> entries_;
};

// The roads of the crossing drawing (section I): list 0 the road the
// route enters on, 1 the route inside the crossing, 2 the road it leaves
// on, 3 the other roads.
class CGuideRoadTable {
 public:
  struct Point {
    uint16_t x = 0, y = 0;
  };
  struct Road {
    uint32_t value = 0;
    int32_t roadKey = 0;
    uint16_t countWord = 0;
    uint16_t symbol = 0, number = 0;  // present when HasSymbol()
    std::vector<Point> points;
    bool HasSymbol() const { return (value >> 16) & 0x08; }
    int WidthClass() const { return static_cast<int>((value >> 21) & 0x07); }
    int RoadClass() const { return static_cast<int>(value >> 28); }
  };
  virtual ~CGuideRoadTable() = default;
  bool Read(RouteBytes& section);
  int Heading() const { return head_[12] | (head_[13] << 8); }
  const std::vector<Road>& List(int n) const { return lists_[n]; }
  // The first road of list n, or null.
  const Road* First(int n) const { return lists_[n].empty() ? nullptr : &lists_[n].front(); }

 private:
  std::array<uint8_t, 32> head_{};
  std::vector<Road> lists_[4];
};

// Junction pictures (section D), written into the route's folder as
// "JCT000.png" upward.
class CJctImageSet {
 public:
  virtual ~CJctImageSet();
  void SetFolder(const std::string& routeFolder) { folder_ = routeFolder; }
  // Removes the pictures of an earlier read, then reads the block and
  // writes its pictures. kRouteOk, kRouteUnreadable for a block that does
  // not fit its section, or 2 as well when a picture file cannot be made.
  int Read(RouteBytes& section);
  int Count() const { return static_cast<int>(paths_.size()); }
  const std::vector<std::string>& Paths() const { return paths_; }
  // Deletes every "JCT*.png" in the folder of the first picture.
  void RemoveFiles();

 private:
  std::array<uint8_t, 6> head_{};
  std::string folder_;
  std::vector<std::string> paths_;  // one per picture; empty when it was not written
};

// Crossing, direction-board and toll-gate pictures (the image block of a
// crossing record), written under "<cache>RouteResult/" into
// "CrossImage/CROSS_IMAGE000.png", "GuideImage/GUIDE_IMAGE000.png" and
// "ETCImage/ETC_IMAGE000.png" upward.
class CGuideImageSet {
 public:
  enum Group { kCrossing = 0, kBoard = 1, kTollGate = 2 };
  virtual ~CGuideImageSet();
  // The cache folder; the pictures go under its "RouteResult" folder.
  void SetFolder(const std::string& cacheFolder);
  // Reads the block from the reader's position to its end. False when a
  // group does not fit.
  bool Read(RouteBytes& block);
  bool Present(Group g) const { return groups_[g].present; }
  const std::vector<std::string>& Paths(Group g) const { return groups_[g].paths; }
  // Deletes every picture file of the three keys in the three folders.
  void RemoveFiles();

 private:
  struct ImageGroup {
    bool present = false;
    uint8_t head[2] = {};
    std::vector<std::string> paths;
  };
  std::string folder_;  // "<cache>/RouteResult", empty until set
  uint16_t flags_ = 0;
  ImageGroup groups_[3];
};

// Writes a picture as "<folder>/<key>NNN.png" with the lowest free number,
// creating the folder (one level) when missing. The path, or "" when it
// could not be written.
std::string WriteGuidePicture(const std::string& folder, const char* key, std::string_view png);
// Deletes "<folder>/<key>*.png".
void RemoveGuidePictures(const std::string& folder, const char* key);
