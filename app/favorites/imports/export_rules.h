// The rules of an export of chosen favourites and imported points: the
// file title proposed from the first chosen row, the extension a chosen
// file name gets, the export kind that its extension names, and the
// imported points that may be offered for export.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/rules/import_point_array.h"
#include "exchange/parsora_types.h"

class CImportManager;
struct tagSMYBOXDETAIL;

// The file title made from a row's title: cut before "：：" when it holds
// one, cut to at most 10 characters (a double-byte character counts as
// one), and the characters a file name cannot hold replaced by their
// full-width forms.
std::string MakeExportFileTitle(std::string_view title);

// The chosen name with the chosen filter's extension: for ".poix" nothing
// is added to a name ending in ".poi" or ".poix"; any other extension is
// added unless the name already ends with it (compared exactly).
std::string WithExportExtension(std::string_view name, std::string_view ext);

// The export kind of a file name by the text from its last "." on
// (compared exactly); FILETYPE_UNKNOWN for any other.
EFILETYPE ExportTypeOfName(std::string_view name);

// The imported points offered for export, file by file, without the points
// that may not be edited (their file has a retention mode). The manager's own file list (the
// imported-data file page's) is left as it was. 0, or the manager's code.
long CollectExportPoints(CImportManager& manager, std::vector<tagSIMPORTLISTDATA>* rows);

// One export of chosen favourites and imported points into one file.
struct ExportChoice {
  std::vector<const tagSMYBOXDETAIL*> favourites;
  std::string pointIds;  // comma-separated point ids
  std::string path;
  EFILETYPE type = FILETYPE_UNKNOWN;
};
struct ExportOutcome {
  long code = 0;
  bool selectionFailed = false;  // the export list could not be built
};
// Empties the export list, adds the favourites and the points and writes
// the file; the list is empty again afterwards, whatever happened, so no
// later export writes a point of this one.
ExportOutcome ExportChosen(CImportManager& manager, const ExportChoice& choice);
// The message of a failed export, the code in lower-case hexadecimal.
std::string ExportFailureText(const ExportOutcome& outcome);
