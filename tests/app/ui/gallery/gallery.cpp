// The control gallery: ui_gallery OUTPUT_FOLDER SKIN_FOLDER
#include <stdlib.h>

#include <cstdio>

#include "app/ui/skin/skin_access.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/gallery/gallery.h"

// A failed write is named on stderr and passed back as false; it does not stop the program.
bool SaveImage(HWND hwnd, const std::string& out, const char* file) {
  const bool ok = plat::SaveWindowImage(hwnd, plat::fs::Join(out, file));
  if (!ok) std::fprintf(stderr, "could not write %s\n", file);
  return ok;
}

// Exits with 2 for a wrong argument count, 1 when the folder, the skin or a page fails, and 0 only
// when every page succeeded.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ui_gallery OUTPUT_FOLDER SKIN_FOLDER\n");
    return 2;
  }
  // Must come before the Application is built, since Qt picks its platform plugin then; the 0
  // keeps a value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string out = argv[1];
  if (!plat::fs::MakeDirectories(out)) {
    std::fprintf(stderr, "cannot make %s\n", out.c_str());
    return 1;
  }
  plat::Application app;
  CSkinData skin;
  const int loaded = skin.LoadSkin(argv[2]);
  if (loaded != 0) {
    std::fprintf(stderr, "skin not loaded: %x\n", loaded);
    return 1;
  }
  SetAppSkin(&skin);
  bool ok = SkinnedDialogPage(out, 0, "skinned_dialog.png");
  // The call stands left of && so that the page is still drawn after an earlier failure, while ok
  // stays false.
  ok = SkinnedDialogPage(out, 1, "skinned_dialog_scheme1.png") && ok;
  ok = StandardControlsPage(out) && ok;
  ok = ToolBarShapePage(out) && ok;
  ok = StackDialogPage(out) && ok;
  ok = ToolButtonBarPage(out) && ok;
  ok = TickerPage(out) && ok;
  ok = SlidersPage(out) && ok;
  ok = ListsAndTabsPage(out) && ok;
  ok = IconTreePage(out) && ok;
  ok = LinkEditPage(out) && ok;
  ok = FolderBrowserPage(out) && ok;
  // Withdraws the pointer before skin, a local, is destroyed.
  SetAppSkin(nullptr);
  std::printf("%s\n", ok ? "gallery written" : "gallery incomplete");
  return ok ? 0 : 1;
}
