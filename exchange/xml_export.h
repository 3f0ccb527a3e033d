// The XML export (".xml"): the exported points in the program's own XML
// point format, turned into their final form by a style sheet, written in
// CP932 with every "UTF-16" of the text read as "Shift_JIS".
#pragma once

#include <string_view>

#include "exchange/parsora_types.h"

namespace parsora {

// A point imported from an own-format file (its source file name contains
// ".xml") starts from its stored single-point copy, so elements Parsora
// does not know reach the style sheet; the others are built from their
// records. 0; 0x1000003 no style sheet path, no output path, no points, a
// point that cannot be built, a style sheet that cannot be loaded or whose
// transform fails; 0x1000004 / 0x100000a a stored copy missing or
// unreadable; 2 / 4 the file cannot be created / written. The file is
// written through a temporary file and a rename only when everything
// worked, so a failed export leaves the previous file as it was.
long ExportXmlFile(std::string_view styleSheetPath, const char* path, const tagSREGPOINTDATA* points, int count);

}  // namespace parsora
