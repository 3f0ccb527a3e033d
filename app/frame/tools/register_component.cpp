// pn_register_component [/u] [--user] <library>: registers (or with /u
// removes) a component library in the registry of the current roots, as
// the library's self-registration would; --user writes the user hive
// instead of the machine hive. Exit code 0 on success.
#include <cstdio>
#include <cstring>

#include "platform/component/registration.h"

int main(int argc, char** argv) {
  bool unregister = false;
  plat::reg::Hive hive = plat::reg::Hive::LocalMachine;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "/u") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[i], "--user") == 0) {
      hive = plat::reg::Hive::CurrentUser;
    } else {
      library = argv[i];
    }
  }
  if (library == nullptr) {
    std::fprintf(stderr, "usage: %s [/u] [--user] <library>\n", argv[0]);
    return 2;
  }
  const plat::component::ComponentResult result =
      unregister ? plat::component::UnregisterServer(library, hive) : plat::component::RegisterServer(library, hive);
  if (!result.ok()) {
    std::fprintf(stderr, "%s: %s\n", plat::component::ComponentStatusText(result.status), result.message.c_str());
    return 1;
  }
  return 0;
}
