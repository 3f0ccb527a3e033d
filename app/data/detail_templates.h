// The default detail page templates of the program folder's "Templates"
// folder: "Template.html" (favourites), "Import_Template.html" (imported
// points), "Pointlist_Template.html" (points of a point list) and
// "SaPa_Template.html" (service areas along a route). The files
// are kept in the source tree (app/data/templates, CP932 HTML, one table row
// per field so that the page writer drops the rows without a value) and
// copied from there.
#pragma once

#include <string>
#include <string_view>

namespace pndata {

// The template files' names, in the order they are installed.
inline constexpr const char* kDetailTemplateNames[] = {"Template.html", "Import_Template.html",
                                                       "Pointlist_Template.html", "SaPa_Template.html"};

// The source folder of the template files.
std::string DetailTemplateSourceFolder();

// Copies the template files into <programFolder>\Templates (created when
// missing); each file is replaced atomically. False with a message in
// *error on the first failure.
bool WriteDetailTemplates(std::string_view programFolder, std::string* error);

}  // namespace pndata
