// The program's genre icon set: the genre names and genre icons of
// "GenreIconInfo.ini" with their pictures, and the traffic symbols of
// "VICSSymbol.ini", from the "Image" folder of the program (the per-user
// overlay's copy of a file first). The icon dialog, the favourite and
// report lists and the icon tree draw from it.
//
// Threading: GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/overlays/icons/icon_sets.h"

class CGenreIconSet {
 public:
  // Reads the sets again (each missing file reported in a message box with
  // the program's caption). 1 when the traffic-symbol index was read, else 0.
  // Genre names are replaced by their numbers; names the new file lacks stay.
  int LoadImages(const char* moduleName = nullptr);
  // Frees the icon and symbol entries and pictures; the genre names stay.
  void Clear();

  int GetGenreCount() const { return static_cast<int>(names_.size()); }
  std::string GetGenreName(int index) const;  // empty outside 0 .. count - 1
  // Entries of genre + 1 (genre 0-based).
  int GetIconCount(int genre) const;
  // The code of the n-th entry (file order) of genre + 1; -1 when genre is
  // not below the genre count or n not below GetIconCount(genre).
  int GetIconCode(int genre, int n) const;
  // 0 with the 0-based genre and the position within the genre of the
  // first entry with the code (for 1100 the second such entry); -1 with
  // both outputs -1 when no entry has the code.
  int FindIcon(int code, int* genre, int* position) const;
  // The low 24 bits of code are the icon code, the top 8 bits a label
  // number drawn over icon 2019 ("S" 1, "E" 2, else the number - 2).
  // 1 drawn, 0 for an unknown code, cell 0 or a bad cell.
  int DrawIcon(plat::draw::DC& dc, int x, int y, uint32_t code, double scaleX, double scaleY) const;
  int DrawGenreIcon(plat::draw::DC& dc, int x, int y, int genre, int n, double scaleX, double scaleY) const;
  // 1 drawn, 0 when the file does not load (colour 0xF8F8F8 transparent).
  int DrawBitmapFile(const std::string& file, plat::draw::DC& dc, int x, int y, int width, int height, double scaleX,
                     double scaleY) const;

  int CellWidth() const { return genre_.info.cellWidth; }
  int CellHeight() const { return genre_.info.cellHeight; }
  int IconCount() const { return genre_.info.iconCount; }
  const iconset::NumberedCells& TrafficSymbols() const { return symbols_; }

 private:
  std::vector<std::string> names_;  // "Genre<n>" at n - 1
  iconset::GenreIcons genre_;
  iconset::NumberedCells symbols_;
};
