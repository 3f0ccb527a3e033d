// make_control_resources: writes the map control's pictures (icon strip,
// pin and centre marks, marker icons) and their table "Res\Resource.ini",
// and the icon sets of the "Image" folder, into a program folder.
//
//   make_control_resources <program folder>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "mapctrl/tools/control_resources.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/fs/fs.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: make_control_resources <program folder>\n");
    return 2;
  }
  std::string error;
  // The folder as given: one whose name the system's text cannot hold is
  // written through from inside it, never by its lossy name.
  std::string folder;
  if (!plat::fs::HeldName(argv[1], &folder)) {
    std::error_code made;
    std::filesystem::create_directories(argv[1], made);
    if (made || ::chdir(argv[1]) != 0) {
      std::fprintf(stderr, "make_control_resources: cannot use the folder %s\n", argv[1]);
      return 1;
    }
    folder = ".";
  }
  if (!vistrel::tools::WriteControlResources(folder, &error) || !vistrel::tools::WriteIconSets(folder, &error)) {
    std::fprintf(stderr, "make_control_resources: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
