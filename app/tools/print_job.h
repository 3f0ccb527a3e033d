// The print job: checks the print panel's margins against the printer,
// asks for confirmation and prints one page on the default printer: title
// and comment as the layout places them, the map drawn by the map control
// into the rest, a frame round the map and the attribution line in its
// lower right corner. Runs synchronously on the GUI thread.
#pragma once

#include <functional>
#include <string_view>

class CPrintPanel;
class CPrintHost;

// The document name of the print job (what the print queue and a PDF file
// show): the program's own name.
inline constexpr std::string_view kPrintDocumentName = "PelmaroNavi";

void RunPrintJob(CPrintPanel& panel, CPrintHost& host);

// The divisor d (3, 4, 5, ...) of a reduced-resolution map: the first for
// which canCreate(width / d, height / d) gives a bitmap; 0 when the bitmap
// would shrink below one pixel first.
int ReducedDivisor(int width, int height, const std::function<bool(int, int)>& canCreate);
