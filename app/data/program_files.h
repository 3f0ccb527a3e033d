// The program folder's data files kept as they are in the source tree
// (data/Bin): the MapCode page's zone table "MapCodeZone.txt" (the
// project's fictitious test zones, see README.md), the point export's
// style sheet "style.xsl" and the browser palette's empty page
// "BrowsePalette_Blank.htm" (shown while it shows no page). They are
// installed into the program folder beside the files drawn in code.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pndata {

// The files' names, in the order they are installed.
inline constexpr const char* kProgramFileNames[] = {"MapCodeZone.txt", "style.xsl", "BrowsePalette_Blank.htm"};

// The source folder of the files.
std::string ProgramFileSourceFolder();

// Copies the files into programFolder (created when missing); each file is
// replaced atomically. False with a message in *error on the first failure.
bool WriteProgramFiles(std::string_view programFolder, std::string* error);

// Copies the named files of folder `from` into folder `to` (created when
// missing), each replaced atomically; a missing or empty source file
// fails. False with a message in *error on the first failure.
bool CopySourceFiles(std::string_view from, std::string_view to, std::span<const char* const> names,
                     std::string* error);

}  // namespace pndata
