// Internal to platform/: a Qt printer set up like the print module's
// printers (the current setup's PDF file or printer, paper, orientation,
// margins and bounded resolution), for modules that print through Qt
// themselves. GUI thread only.
#pragma once

#include <QPrinter>

namespace plat::print {

// False when the setup names no PDF file and no printer is installed.
bool ConfigureQtPrinter(QPrinter& printer);

}  // namespace plat::print
