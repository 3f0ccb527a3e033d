// Installs the files of one package into a folder all or nothing: every
// file is first written beside its target under a temporary name; then the
// old targets are moved aside and the new files renamed into place. When
// any step fails, the files already moved are put back, so the folder
// holds the old package or the new one, never a mix. An existing target
// that is not a plain file makes the install fail (it is never replaced).
//
// Thread-safe as long as no two installs work on the same folder.
#pragma once

#include <string>
#include <vector>

#include "app/update/package_answer.h"

// folder is created when missing. True when every file was installed.
bool InstallPackageFiles(const std::string& folder, const std::vector<PackageFile>& files);
