// make_control_resources: writes the map control's pictures (icon strip,
// pin and centre marks, marker icons) and their table "Res\Resource.ini",
// and the icon sets of the "Image" folder, into a program folder.
//
//   make_control_resources <program folder>
#include <cstdio>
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
  const std::string folder = plat::fs::FromNative(argv[1]);
  if (!vistrel::tools::WriteControlResources(folder, &error) || !vistrel::tools::WriteIconSets(folder, &error)) {
    std::fprintf(stderr, "make_control_resources: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
