// Numbered resources installed with the program: bitmaps, icons, cursors
// and strings listed by number in the table "Res\Resource.ini" of the
// program folder (plat::fs::ProgramFile, so a per-user overlay copy wins):
//
//   [Bitmap]  130=toolbar.bmp      files relative to "Res\"
//   [Icon]    164=program.ico
//   [Cursor]  200=hand.cur
//   [String]  1001=text           CP932
//
// Icons and cursors are loaded once and shared: never destroy them.
// GUI thread only (cursors), any thread for the rest.
#pragma once

#include <string>

#include "platform/controls/icon.h"
#include "platform/draw/bitmap.h"
#include "platform/window/win_types.h"

namespace plat::dlg {

// The path of the table file.
std::string ResourceTablePath();
// No bitmap, 0 or an empty text when the number is not listed or its file
// cannot be read.
draw::Bitmap LoadResourceBitmap(int id);
HICON LoadResourceIcon(int id);
HCURSOR LoadResourceCursor(int id);
std::string LoadResourceString(int id);

}  // namespace plat::dlg
