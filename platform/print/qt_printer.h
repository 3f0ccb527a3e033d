// Internal to platform/: a Qt printer set up like the print module's
// printers (the current setup's PDF file or printer, paper, orientation,
// margins and bounded resolution), for modules that print through Qt
// themselves. GUI thread only.
#pragma once

#include <QPrinter>

#include <string>
#include <string_view>

namespace plat::print {

// False when Qt finds the printer invalid.
bool ConfigureQtPrinter(QPrinter& printer);
// The PDF file printer without a file asks for one with the desktop's save
// dialog (documentName.pdf offered); false when none is chosen. Other
// printers pass. *chosen (when given) is the file chosen in the dialog, or
// empty when none was asked for: once the document is printed into it,
// the caller remembers its folder (plat::dlg::RememberFileFolder).
bool ChooseOutputFile(QPrinter& printer, std::string_view documentName, std::string* chosen = nullptr);

}  // namespace plat::print
