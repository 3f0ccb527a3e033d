// What the lists and the icon tree draw besides text: genre icons by code,
// downloaded icon bitmaps, and cells of the program's sprite sheets. The
// lists call the application's painter at paint time; until the program
// installs the icon-set painter (and in tests that install none) the
// default one draws downloaded bitmaps only and answers the rest with 0.
// GUI thread only.
#pragma once

#include "platform/controls/control_messages.h"

class CIconPainter {
 public:
  virtual ~CIconPainter() = default;
  // A genre icon by its code, centred at (x, y), scaled; 1 drawn, 0 not.
  virtual int DrawIcon(HDC dc, int x, int y, unsigned code, double scaleX, double scaleY);
  // A BMP file of width x height pixels, centred at (x, y), scaled; 1 drawn, 0 not.
  virtual int DrawBitmapFile(HDC dc, int x, int y, const char* path, int width, int height, double scaleX,
                             double scaleY);
  // Cell `cell` of sprite sheet `sheet` with its top-left corner at (x, y); 1 drawn, 0 not.
  virtual int DrawSprite(HDC dc, int sheet, int cell, int x, int y);
  // The icon number of a genre code; -1 for an unknown genre.
  virtual int GetGenreIconNo(const char* genre);
};

// Never null.
CIconPainter& GetIconPainter();
// nullptr brings back the default painter. The object must outlive its use.
void SetIconPainter(CIconPainter* painter);
