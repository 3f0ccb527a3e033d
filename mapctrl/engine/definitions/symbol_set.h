// The symbol set: the small pictures drawn at point elements of the map.
// An index file ("Image\Symbol.ini") maps symbol ids to cells; a colour
// picture and a mask picture (BMP) hold the cells, 24 x 24 pixels each, 8
// to a row. In the mask a pixel is black where the symbol is opaque and
// white elsewhere; the colour picture is black where it is transparent.
//
// Threading: the pairs and pictures are one immutable SymbolData held
// through a shared pointer. A load builds a new SymbolData and swaps it in
// under the object's lock; DrawSymbol works on the data current when it
// starts, so a reload on the GUI thread never frees pictures that the
// drawing thread is drawing from. Pictures are only read while published,
// so any number of threads may draw symbols at once. Any member may be
// called from any thread (LoadFile shows its messages through the message
// box module, which runs them on the GUI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"

struct SymbolData {
  struct Pair {
    int32_t id;
    int32_t cell;
  };
  std::vector<Pair> pairs;   // in file order
  plat::draw::Bitmap color;  // 24-bit DIB, or none when it could not be read
  plat::draw::Bitmap mask;   // 24-bit DIB, or none
  std::string folder;        // the folder of the index file, with a separator
};

// Marks transparent pixels in the control's pictures; a symbol pixel of this
// colour in the colour picture counts as transparent.
inline constexpr COLORREF kSymbolKeyColor = RGB(255, 153, 255);
// Cells: 24 x 24 pixels, 8 to a row of the pictures.
inline constexpr int kSymbolCell = 24;
inline constexpr int kSymbolCellsPerRow = 8;

class CSymbolSet {
 public:
  CSymbolSet();
  ~CSymbolSet();
  CSymbolSet(const CSymbolSet&) = delete;
  CSymbolSet& operator=(const CSymbolSet&) = delete;

  // Loads the index and both pictures. 0 when the index was read (a picture
  // that cannot be read is reported by a message box and left out); 5 for
  // an empty index path; 6 for a missing index; 2 when it cannot be read
  // (message box; the loaded set stays); 1 when memory is lacking.
  int LoadFile(std::string_view indexPath, std::string_view colorPath, std::string_view maskPath);

  // Draws the symbol with that id (low 16 bits compared) centred on (x, y)
  // in a colour mode (ConvColorMode) at a size multiplier (1.0 on screen).
  // *size (may be null) receives the drawn size: 18 x 18 at 1.0, trunc(18 x
  // multiplier) otherwise, 0 x 0 when the id is unknown. Returns 0.
  int DrawSymbol(plat::draw::DC& dc, int id, int x, int y, int colorMode, double multiplier,
                 plat::draw::Size* size = nullptr) const;

  int Count() const;
  std::shared_ptr<const SymbolData> Snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const SymbolData> data_;
};
