// The map control's icon image store: genre icons, traffic symbols,
// point-list pictures and pedestrian-route attribute pictures, read from
// the "Image" folder of the program (the per-user overlay's copy of a file
// first). One object lives as long as the control module.
//
// Drawing multipliers are 1.0 on screen; with other multipliers, or in
// grey, cells are drawn pixel by pixel (printing and previews).
//
// Threading: a load builds new sets and swaps them in under the store's
// lock; drawing works on the sets current when it starts. So LoadImages
// (GUI thread) and drawing from any thread (the control's paint, drawing
// into a caller's device context on another thread) may run at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "mapctrl/overlays/icons/icon_sets.h"

struct IconStoreSets {
  iconset::GenreIcons genre;
  iconset::NumberedCells vics;
  iconset::NumberedCells pointList;
  std::vector<iconset::RouteAttribute> attributes;  // in file order
  iconset::CellSheet attributeSheet;
};

class CIconImageStore {
 public:
  // Converts colours for the grey flag; null draws every colour as it is.
  explicit CIconImageStore(iconset::ColourConvert convert = nullptr);

  // Releases the sets and reads them again (each unreadable file reported
  // in a message box "Error Message"). 1 when every set including the route
  // attributes was read, else 0. The program name is kept; the files are
  // those of the program folder.
  int LoadImages(const char* programName);
  void Release();

  // 1 when drawn, 0 for an unknown code or number, cell 0 or a bad cell.
  int DrawGenreIcon(plat::draw::DC& dc, int x, int y, int code, int grey, double mx, double my) const;
  int DrawVicsSymbol(plat::draw::DC& dc, int x, int y, int number, int grey, double mx, double my) const;
  int DrawPointListImage(plat::draw::DC& dc, int x, int y, int id, int grey, double mx, double my) const;
  int DrawRouteAttribute(plat::draw::DC& dc, int x, int y, int cell, int grey, double mx, double my) const;
  // A bitmap file whose colour 0xF8F8F8 is transparent, width x height of it
  // centred at (x, y). 1 drawn, 0 when the file does not load.
  int DrawBitmapFile(const std::string& path, plat::draw::DC& dc, int x, int y, int width, int height, int grey,
                     double mx, double my) const;

  bool HasGenreIcon(int code) const;
  bool HasVicsSymbol(int number) const;
  bool HasPointListImage(int id) const;
  // The first attribute with both keys: its text (when text is given) and
  // 0-based cell (when cell is given). False (text empty, cell -1) when none.
  bool FindRouteAttribute(int key1, int key2, std::string* text, int* cell) const;

  const std::string& ProgramName() const { return programName_; }  // GUI thread
  std::shared_ptr<const IconStoreSets> Snapshot() const;

 private:
  iconset::ColourConvert convert_;
  std::string programName_;
  mutable std::mutex mutex_;
  std::shared_ptr<const IconStoreSets> sets_;
};
