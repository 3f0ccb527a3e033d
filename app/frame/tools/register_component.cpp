// pn_register_component [/u] [--user] <library>: registers (or with /u
// removes) a component library in the registry of the current roots, as
// the library's self-registration would; --user writes the user hive
// instead of the machine hive. Exit code 0 on success.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/component/registration.h"
#include "platform/fs/fs.h"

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
  // The library's path as given, whole: the registry names it in the
  // system's text, which must hold it.
  std::error_code error;
  const std::string native = std::filesystem::absolute(library, error).lexically_normal().string();
  std::string path;
  if (error || !plat::fs::HeldName(native, &path)) {
    std::fprintf(stderr, "the library's path has characters the system's text cannot hold: %s\n", native.c_str());
    return 1;
  }
  const plat::component::ComponentResult result =
      unregister ? plat::component::UnregisterServer(path, hive) : plat::component::RegisterServer(path, hive);
  if (!result.ok()) {
    std::fprintf(stderr, "%s: %s\n", plat::component::ComponentStatusText(result.status), result.message.c_str());
    return 1;
  }
  return 0;
}
