// Writing an export file whole: through a temporary file that is renamed
// over the target, so a failed export never leaves half a file.
#pragma once

#include <string_view>

namespace parsora {

// Whether `path` can be written: 0, or 2 for no such folder, no write
// permission, a folder of that name or a read-only file.
long CheckOutputFile(std::string_view path);

// 0 when written; 2 when the file cannot be created (no such folder, no
// write permission, a folder of that name, a read-only file); 4 when the
// write itself fails.
long WriteOutputFile(std::string_view path, std::string_view data);

}  // namespace parsora
