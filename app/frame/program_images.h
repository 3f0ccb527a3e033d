// The pictures the application object builds at start-up and keeps for the
// whole run: the genre icon set of the "Image" folder, the five sprite
// sheets cut from the program's numbered bitmaps, the small image list of
// the trees' check marks (bitmap 159), and the painter through which the
// lists, the icon tree, the report list, the group list and the radar draw
// them (installed with Build, with the small image list, and taken back at
// destruction).
//
// Threading: GUI thread.
#pragma once

#include <array>
#include <functional>

#include "app/ui/controls/icon_painter.h"
#include "platform/draw/dc.h"
#include "mapctrl/overlays/icons/genre_icon_set.h"
#include "mapctrl/overlays/icons/sprite_sheet.h"

class CProgramImages final : public CIconPainter {
 public:
  // genreIconNo: the icon number of a favourite genre code (-1 unknown).
  explicit CProgramImages(std::function<int(const char*)> genreIconNo);
  ~CProgramImages() override;
  CProgramImages(const CProgramImages&) = delete;
  CProgramImages& operator=(const CProgramImages&) = delete;

  // Loads the genre icon set, builds the five sprite sheets and the small
  // image list, and installs this painter and the list for every list and
  // tree of the program.
  void Build();
  // Reads the genre icon set again (after a package update installed new files).
  void ReloadGenreIcons() { icons_.LoadImages(); }
  const CGenreIconSet& Icons() const { return icons_; }

  // CIconPainter. A sheet is named by its picture's number (0 stands for
  // the icon tree's sheet, 270).
  int DrawIcon(HDC dc, int x, int y, unsigned code, double scaleX, double scaleY) override;
  int DrawBitmapFile(HDC dc, int x, int y, const char* path, int width, int height, double scaleX,
                     double scaleY) override;
  int DrawSprite(HDC dc, int sheet, int cell, int x, int y) override;
  int GetGenreIconNo(const char* genre) override;

 private:
  std::function<int(const char*)> genreIconNo_;
  CGenreIconSet icons_;
  std::array<CSpriteSheet, 5> sheets_;
  plat::draw::Bitmap smallImages_;
  bool installed_ = false;
};
