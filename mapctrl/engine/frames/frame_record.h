// The records of a map frame's sub-blocks: reading their elements, and
// drawing a record or the shadow of an area.
//
// A record is a 4-byte head (code; group in bits 3-7 and variant in bits
// 0-2 of byte 1; body length in words in bits 0-9 and the level mask in
// bits 11-15 of the 16-bit value at offset 2) and a body of elements.
// Points are cell units relative to the cell's origin on the frame's
// 1,020-unit grid, y pointing north.
//
// Threading: free functions and a reader that lives on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapctrl/engine/frames/shape_stream.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
struct LayerTable;
class CSymbolSet;

enum class ElementType { Line, Area, Label, Symbol, Numbered, SymbolLabel };

struct RecordElement {
  ElementType type = ElementType::Line;
  int count = 0;                    // Line, Area: points decoded (areas without the closing copy)
  const POINT* points = nullptr;    // Line, Area: the reader's buffer, valid until the next element
  bool outline = false;             // Area: outline the whole area
  const uint8_t* hidden = nullptr;  // Area: hidden-edge list (vertex numbers), or null
  int hiddenCount = 0;
  POINT at{};                       // point elements
  bool centred = false;             // Label
  bool horizontal = true;           // Label, SymbolLabel
  uint16_t id = 0, number = 0;      // Symbol, Numbered, SymbolLabel
  int labelLevel = 0, placement = 0;  // SymbolLabel
  std::string_view text;            // Label, SymbolLabel (CP932)
};

class RecordReader {
 public:
  // The record at `record`, of which `available` bytes may be read. Not
  // Valid() when its head or body does not fit.
  RecordReader(const uint8_t* record, std::size_t available);
  bool Valid() const { return body_ != nullptr; }
  uint8_t Code() const { return code_; }
  uint8_t Group() const { return group_; }
  uint8_t Variant() const { return variant_; }
  uint8_t LevelMask() const { return levelMask_; }
  // The next element. False at the end of the body, for an element that
  // would run past it, and for the groups that carry no drawn elements.
  bool Next(RecordElement& e);

 private:
  bool NextShape(RecordElement& e, std::size_t left);
  bool NextPoint(RecordElement& e, std::size_t left);

  const uint8_t* body_ = nullptr;
  std::size_t size_ = 0, pos_ = 0;
  uint8_t code_ = 0, group_ = 0, variant_ = 0, levelMask_ = 0;
  POINT points_[kShapeBufferSize];
};

// Draws one record (see the frame drawing): cell origin and grid in frame
// units, frameRect the frame in window pixels, clipRect where elements may
// be drawn; filter 0x10 casts area shadows, 0x20 draws in grey. A null
// layer defines nothing (only numbered symbols are drawn). Returns 0.
int DrawFrameRecord(const uint8_t* record, std::size_t available, plat::draw::DC& dc, char kind, int level,
                    POINT cellOrigin, POINT gridSize, const RECT& frameRect, const RECT& clipRect, double scale,
                    double reserved, int filter, double multiplier, const LayerTable* layer,
                    const CSymbolSet* symbols);
// An area's drop shadow: the colour less 20 in each component (not below
// 0), in the colour mode, moved trunc(3 x multiplier) pixels right and down.
void DrawAreaShadow(plat::draw::DC& dc, int count, const POINT* points, COLORREF color, int colorMode,
                    double multiplier);
