// The layer definition: which drawing style serves which kind of map element
// (lines, areas, texts and symbols), the background colour of the map and
// the colours of the administrative areas. Loaded from "Layer%02d.inf" or a
// template file (CP932 text, sections [FILEINFO], [DRAWINFO] and
// [ADMINPOLYINFO]).
//
// Threading: the whole definition is one immutable LayerTable held through
// a shared pointer. A load parses into a new table and swaps it in under
// the object's lock only when the file was read; every lookup copies from
// the table current at that moment (or from a Snapshot the caller keeps for
// a whole drawing pass), so the drawing thread never sees a table that is
// being replaced or freed. Any member may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/geometry_types.h"

// Draw types of a drawing definition.
inline constexpr int32_t kDrawLine = 1;
inline constexpr int32_t kDrawArea = 2;
inline constexpr int32_t kDrawText = 3;

// One drawing definition: a line of [DRAWINFO]. Field numbers are the comma
// fields of that line. A record whose code is 0 counts as no definition.
struct tagSDRAWINFO {
  uint8_t code;       // 0: the element code, low 8 bits
  int32_t drawType;   // 4: kDrawLine, kDrawArea or kDrawText
  char kind;          // 2: map kind letter, or 'a' / 'A' for every kind
  double real1;       // 5, kept
  double real2;       // 6, kept
  int32_t value;      // 3, kept
  char name[129];     // 1, at most 128 bytes, kept
  char text[32];      // 15, at most 31 bytes, kept
  struct Line {       // kDrawLine: a casing drawn first, a core over it
    int32_t coreDouble, casingDouble;  // 7, 8: non-zero draws two thin lines
    int32_t coreStyle, casingStyle;    // 9, 10: 0 solid ... 4 dash-dot-dot
    uint8_t coreWidth, casingWidth;    // 11, 12: pixels
    COLORREF coreColor, casingColor;   // 13, 14
  } line;
  struct Area {       // kDrawArea
    uint8_t pattern;            // 7: 0 solid, 1..6 hatches, other: no fill
    int32_t shadow;             // 8: non-zero casts a drop shadow
    int32_t kept1;              // 9
    COLORREF fillColor;         // 10
    COLORREF hatchBackColor;    // 11: between the hatch lines
    int32_t kept2;              // 12
    uint8_t outlineWidth;       // 13
    COLORREF outlineColor;      // 14
    int32_t fillMode;           // 16, optional: 0 paints, non-zero darkens
  } area;
  struct Text {       // kDrawText
    char face[33];              // 7: at most 32 bytes
    uint8_t size;               // 8
    int32_t fontFlags;          // 9: bit 0 bold, 1 italic, 2 underline; size mode above 0xFFFF
    int32_t decoration;         // 10: bit 0 halo, 1 box, 2 frame, 3 darkening box
    COLORREF boxColor;          // 11
    COLORREF frameColor;        // 12
    COLORREF textColor;         // 13
    COLORREF haloColor;         // 14
  } label;
};

// One loaded layer definition, never changed once published.
struct LayerTable {
  std::string path;  // the file it came from; empty when none
  COLORREF backColor = RGB(128, 128, 128);
  std::array<COLORREF, 16> areaColors{};  // slots 1..16 at [0]..[15]
  std::vector<tagSDRAWINFO> defs;         // in file order

  LayerTable();  // default colours, no definitions
  // The definition of that kind, or else the first wildcard one ('a'/'A'),
  // of the draw type and code (its low 8 bits); nullptr when none.
  const tagSDRAWINFO* Find(char kind, int32_t drawType, int32_t code) const;
};

class CLayerInfo {
 public:
  CLayerInfo();  // default colours, no definitions

  // Forgets the definitions and the path; the colours stay.
  void Release();
  // Parses a layer file. 1 when it was read; 0 for an empty path or a file
  // that is missing or cannot be read, keeping the loaded definition. A new
  // load starts from the current colours and no definitions.
  int LoadFile(std::string_view path);
  // Copies the definition found by LayerTable::Find into *out; leaves *out
  // as it was when there is none. Returns 0.
  int GetDrawInfo(char kind, int32_t drawType, int32_t code, tagSDRAWINFO* out) const;
  // Appends a copy of a definition. 1, or 0 when memory is lacking.
  int AddDrawInfo(const tagSDRAWINFO& record);
  // "R/G/B" with up to three decimal numbers (missing ones 0, low 8 bits).
  static COLORREF ParseColor(std::string_view text);

  COLORREF GetBackColor() const;
  COLORREF GetAreaColor(int slot) const;  // slot 1..16; black outside
  int GetCount() const;
  std::string GetPath() const;
  // The current table; it stays valid and unchanged while it is held.
  std::shared_ptr<const LayerTable> Snapshot() const;

 private:
  void Publish(std::shared_ptr<const LayerTable> table);
  std::mutex writer_;          // one load, addition or release at a time
  mutable std::mutex mutex_;   // guards table_ only, never held while parsing
  std::shared_ptr<const LayerTable> table_;
};
