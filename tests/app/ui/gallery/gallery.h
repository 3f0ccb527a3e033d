// The pages of the control gallery; each renders one window to a PNG file
// in the output folder and returns false when it could not.
#pragma once

#include <string>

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
