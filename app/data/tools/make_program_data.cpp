// make_program_data: writes the program's own data into an install folder:
// the product skin into <install>/Skin/<name> and the program's icons into
// the program folder <install>/Bin (its "Res" table), the pictures of the
// phone route images into <install>/Bin/Image, the detail page
// templates into <install>/Bin/Templates, and the data files of data/Bin
// (the MapCode zone table, the export style sheet) into <install>/Bin.
// The optional web page address is what the skin's web page and browser
// palette buttons open.
//
//   make_program_data <install folder> [web page address]
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "app/data/detail_templates.h"
#include "app/data/product_skin.h"
#include "app/data/program_files.h"
#include "app/data/program_icons.h"
#include "app/data/route_image_pictures.h"
#include "app/data/sprite_strips.h"
#include "app/data/telop_marks.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: make_program_data <install folder> [web page address]\n");
    return 2;
  }
  // Drawing needs no screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::Application application;
  // The folder as given: one whose name the system's text cannot hold is
  // written through from inside it, never by its lossy name.
  std::string install;
  if (!plat::fs::HeldName(argv[1], &install)) {
    std::error_code made;
    std::filesystem::create_directories(argv[1], made);
    if (made || ::chdir(argv[1]) != 0) {
      std::fprintf(stderr, "make_program_data: cannot use the folder %s\n", argv[1]);
      return 1;
    }
    install = ".";
  }
  std::string error;
  const std::string skin = plat::fs::Join(plat::fs::Join(install, "Skin"), pndata::kProductSkinName);
  const std::string webPage = argc == 3 ? argv[2] : "";
  if (!pndata::WriteProductSkin(skin, &error, webPage) ||
      !pndata::WriteProgramIcons(plat::fs::Join(install, "Bin"), &error) ||
      !pndata::WriteTelopMarks(plat::fs::Join(install, "Bin"), &error) ||
      !pndata::WriteSpriteStrips(plat::fs::Join(install, "Bin"), &error) ||
      !pndata::WriteRouteImagePictures(plat::fs::Join(install, "Bin"), &error) ||
      !pndata::WriteDetailTemplates(plat::fs::Join(install, "Bin"), &error) ||
      !pndata::WriteProgramFiles(plat::fs::Join(install, "Bin"), &error)) {
    std::fprintf(stderr, "make_program_data: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
