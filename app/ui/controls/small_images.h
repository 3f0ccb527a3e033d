// The program's small image list: 16 x 16 check-mark pictures that the
// trees with check marks show as their state images (the search pages'
// genre and kind trees, the publish dialog's groups, the favourites
// palette's folder, genre and keyword trees). Cells, left to right: an
// empty box, a ticked box, an empty box, a greyed tick; mid grey
// RGB(128, 128, 128) is transparent.
//
// The application builds the list at start-up from its numbered bitmap 159
// and installs it here; until then (and in tests that install none) the
// same pictures drawn in code stand in.
//
// GUI thread only.
#pragma once

#include "platform/draw/dc.h"

inline constexpr int kSmallImageSize = 16;
inline constexpr COLORREF kSmallImageTransparent = RGB(128, 128, 128);
// The numbered bitmap the list is built from.
inline constexpr int kSmallImageBitmap = 159;

// Draws the four cells into dc (a 64 x 16 area at 0, 0) on `background`.
void DrawSmallImageCells(plat::draw::DC& dc, COLORREF background);

// The list's cells as a tree's state image strip, the transparent grey
// shown as the tree's window colour. From cell 0 (state image n shows cell
// n - 1: 1 empty, 2 ticked), or from cell 1 as the system numbers state
// images (state image 1 ticked, 2 empty).
const plat::draw::Bitmap& SmallImages();
const plat::draw::Bitmap& SmallImageStates();

// Installs the list built from the program's bitmap (null: the drawn
// pictures again). The bitmap must outlive its use.
void SetSmallImages(const plat::draw::Bitmap* list);

// The folder choice's state images, from the program's numbered bitmap 237:
// 16 x 16 cells, mid grey transparent; cell 0 unused (as the system numbers
// state images), 1 a folder, 2 the selected folder.
inline constexpr int kFolderStateBitmap = 237;
inline constexpr int kFolderStateCells = 3;
// Draws the cells into dc (a 48 x 16 area at 0, 0) on `background`.
void DrawFolderStateCells(plat::draw::DC& dc, COLORREF background);
// A tree's state image strip from the loaded bitmap (state image 1 the
// folder, 2 the selected folder), the transparent grey shown as the tree's
// window colour; from the drawn cells when the bitmap is empty.
plat::draw::Bitmap FolderStateImages(const plat::draw::Bitmap& loaded);
