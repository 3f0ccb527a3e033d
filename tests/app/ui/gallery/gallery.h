// The pages of the control gallery; each renders one window to a PNG file
// in the output folder and returns false when it could not.
#pragma once

#include <string>

#include "platform/window/window.h"

// Writes the window's image to <out>/<file>; false (with a message) when it
// could not.
bool SaveImage(HWND hwnd, const std::string& out, const char* file);

// The rectangle of w x h at (x, y).
inline RECT At(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

bool SkinnedDialogPage(const std::string& out, int colorScheme, const char* file);
bool StandardControlsPage(const std::string& out);
bool ToolBarShapePage(const std::string& out);
bool StackDialogPage(const std::string& out);
bool ToolButtonBarPage(const std::string& out);
bool TickerPage(const std::string& out);
bool SlidersPage(const std::string& out);
bool ListsAndTabsPage(const std::string& out);
bool IconTreePage(const std::string& out);
bool LinkEditPage(const std::string& out);
bool FolderBrowserPage(const std::string& out);
