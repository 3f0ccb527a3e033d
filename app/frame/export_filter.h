// The file-dialog filters of the exchange formats and their default
// extensions, from the program ini's [EXPORT] switches (one bit per key:
// "csv" 0x01, "qpo" 0x02, "g-xml" 0x04, "poix" 0x08, "jpeg" 0x10,
// "mspoix" 0x20, "memstickpoix" 0x40).
#pragma once

#include <string>

// kind 1: points, kind 0: routes; all: every format (the import dialogs).
// Entries are "description|pattern|", the whole ended by one more "|";
// empty when no format is enabled.
std::string ExportFilterText(unsigned flags, int kind, bool all);

// The default extension of the 1-based entry `index` of the export
// filter: 1 is ".txt" (the mobile link list); the next entries follow the
// enabled formats in the filter's order, the package format left out for
// routes. The switches "g-xml" and "jpeg", which no export filter lists,
// take no entry, so the extension always matches the chosen filter line.
// Empty for an index past the list.
std::string ExportExtension(unsigned flags, int index, bool routes);
