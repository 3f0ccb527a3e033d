// The traffic definition files of the control's program folder:
// "QVicsDraw.xml" (which road links are drawn at which map kinds, in which
// order, with which line styles, arrows and emphasis) and "QVicsEvent.xml"
// (the names and symbol numbers of traffic events and restrictions).
//
// Load results: 0 success, 5 no path, 1 out of memory, 0x10000002 the file
// does not load, 0x10000003 another document element or a required
// attribute missing, 0x10000004 a document element without children. Any
// failure leaves the object as Clear leaves it (the defaults).
//
// Threading: loaded and read on the control's GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/draw/geometry_types.h"

inline constexpr int kVicsDefNoPath = 5;
inline constexpr int kVicsDefNoMemory = 1;
inline constexpr int kVicsDefNoDocument = 0x10000001;
inline constexpr int kVicsDefNotLoaded = 0x10000002;
inline constexpr int kVicsDefBadElement = 0x10000003;
inline constexpr int kVicsDefEmpty = 0x10000004;

// "rrr,ggg,bbb" (any separators) to a colour value R | G << 8 | B << 16.
// Each component is the leading digits of its three characters; characters
// missing from a short text count as none.
COLORREF ParseVicsColor(std::string_view text);

struct tagSVICSLINKDEF {
  int display = 0;
  char highest = 0, lowest = 0;  // map kind letters, compared as signed bytes
};

struct tagSVICSLINESTYLE {
  int display = 0;
  COLORREF lineColor = 0;
  int emphasis = 0;  // 0 none, 1 blink, 2 shadow
  COLORREF emphasisColor = 0;
  int arrow = 0;
  std::map<char, std::uint8_t> widths, offsets;  // by map kind letter
  int WidthAt(char kind) const;   // 1 without an entry
  int OffsetAt(char kind) const;  // 0 without an entry
};

struct tagSVICSLABELDEF {
  std::string face;  // at most 31 bytes
  COLORREF fontColor = 0;
  int fontSize = 0;
  COLORREF hatchColor = 0, frameColor = 0;
};

class CVicsDrawDef {
 public:
  static constexpr std::uint8_t kEmptySlot = 255;
  int Load(const char* path);
  void Clear();

  tagSVICSLINKDEF GetLinkRule(std::uint8_t code) const;
  std::uint8_t GetDrawSlot(int index) const;  // 0..3
  const tagSVICSLINESTYLE* FindLineStyle(std::uint8_t type) const;

  const std::optional<std::string>& FormatVersion() const { return version_; }
  int Edt() const { return edt_; }
  std::uint16_t EmphasisInterval() const { return emphasisInterval_; }
  std::uint16_t ArrowSize() const { return arrowSize_; }
  char ArrowHighest() const { return arrowHighest_; }
  char ArrowLowest() const { return arrowLowest_; }
  std::uint16_t ShadowOffset() const { return shadowOffset_; }
  const std::optional<tagSVICSLABELDEF>& Label() const { return label_; }

 private:
  int LoadDocument(const char* path);

  std::optional<std::string> version_;
  int edt_ = 1;
  std::map<std::uint8_t, tagSVICSLINKDEF> links_;
  std::uint8_t slots_[4] = {3, 2, 1, 0};
  std::uint16_t emphasisInterval_ = 0, arrowSize_ = 0, shadowOffset_ = 0;
  char arrowHighest_ = 0, arrowLowest_ = 0;
  std::map<std::uint8_t, tagSVICSLINESTYLE> styles_;
  std::optional<tagSVICSLABELDEF> label_;
};

struct tagSVICSEVENTITEM {
  std::string className, detailName;  // CP932
  int symbol = -1;
};

class CVicsEventDef {
 public:
  int Load(const char* path);
  void Clear();
  // True when (classCode << 16 | detailCode) is in the table; entry gets a copy.
  bool FindEvent(int classCode, int detailCode, tagSVICSEVENTITEM* entry) const;
  bool FindRestriction(int classCode, int detailCode, tagSVICSEVENTITEM* entry) const;
  static void FreeItem(tagSVICSEVENTITEM* entry);
  const std::optional<std::string>& FormatVersion() const { return version_; }

 private:
  int LoadDocument(const char* path);

  std::optional<std::string> version_;
  std::map<std::uint32_t, tagSVICSEVENTITEM> events_, restrictions_;
};
