// The folders of the program's installed files, for platform/fs itself.
#pragma once

#include <string>
#include <vector>

namespace plat::fs {

// The program folder, the per-user overlay of its updates, the Windows
// folder and the install folder's skins: native, absolute, each ending in
// "/". Only below these are names looked up ignoring letter case.
std::vector<std::string> InstalledNativeFolders();

}  // namespace plat::fs
