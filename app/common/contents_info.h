// The route display settings file "Contents.ini" of the program folder:
// scales and sizes of the phone route images, pedestrian route colours and
// limit, route and result-box colours, route simulation distances and two
// traffic settings. Only the reader lives here.
//
// Threads: loaded on the GUI thread at start-up; read-only afterwards, so
// any thread may read it then.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One ScaleInfo row of [ROUTEMAPSCALE].
struct tagSROUTEMAPSCALE {
  int kind = 0;  // 0 car per crossing, 1 car choice, 2 pedestrian per crossing, 3 pedestrian choice
  std::string name;
  int sizeFactor = 0;
  int is16 = 0;                   // 1: the table has 16 values, else 1 value
  std::array<int, 16> scales{};  // scale denominators
};

// One SizeInfo row of [ROUTEMAPSIZE].
struct tagSROUTEMAPSIZE {
  std::string name;
  int width = 0, height = 0;
};

// One ColorInfo row of [PROUTE_COLOR].
struct tagSPROUTECOLOR {
  int key1 = 0, key2 = 0;
  std::uint32_t color = 0;  // window-system colour value, red in the low byte
};

class CContentsInfo {
 public:
  CContentsInfo() = default;  // the defaults of the members below
  virtual ~CContentsInfo() = default;

  // Reads the file at path, section by section; false at the first
  // inconsistent section (a count that does not match its rows, a scale
  // table of other than 1 or 16 values, a missing size bound). Messages of
  // their own (GetMessages) are left for the caller to show before its own.
  bool Load(std::string_view path);
  const std::vector<std::string>& GetMessages() const { return messages_; }

  // The scale row at index (0-based), or nullptr.
  const tagSROUTEMAPSCALE* GetScaleInfo(int index) const;
  int GetScaleCount() const { return static_cast<int>(scales_.size()); }
  // False for an index outside the size rows; the name is copied only when
  // the row has one. Any out-pointer may be null.
  bool GetMapSize(int index, std::string* name, int* width, int* height) const;
  int GetMapSizeCount() const { return static_cast<int>(sizes_.size()); }
  void GetMapSizeRange(int* widthMin, int* heightMin, int* widthMax, int* heightMax) const;
  // The colour of the first pedestrian colour row with both keys, else 0.
  std::uint32_t GetPRouteColor(int key1, int key2) const;

  // Read directly. A colour of -1 means "not given".
  int searchProuteLimit = 5;  // km
  std::int32_t crSimPath = -1, crBase = -1, crBaseToll = -1, crParallel1 = -1, crParallel1Toll = -1;
  std::int32_t crParallel2 = -1, crParallel2Toll = -1;
  int bResultBoxTrans = 1;
  std::int32_t crBoxBaseEdge = -1, crBoxBaseBk = -1, crBoxParallel1Edge = -1, crBoxParallel1Bk = -1;
  std::int32_t crBoxParallel2Edge = -1, crBoxParallel2Bk = -1;
  int crossDistance = 3000, jctDistance = 3000;  // metres
  int vicsCacheSize = 1;                         // MB
  int resultOffsetX = 220, resultOffsetY = 200;  // pixels

 private:
  bool ReadScaleRows(std::string_view path);
  bool ReadColorRows(std::string_view path);
  bool ReadSizeRows(std::string_view path);
  void ReadRouteColors(std::string_view path);

  std::vector<tagSROUTEMAPSCALE> scales_;
  int widthMin_ = 0, heightMin_ = 0, widthMax_ = 0, heightMax_ = 0;
  std::vector<tagSPROUTECOLOR> colors_;  // ColorInfo n at n - 1
  std::vector<tagSROUTEMAPSIZE> sizes_;
  std::vector<std::string> messages_;
};
