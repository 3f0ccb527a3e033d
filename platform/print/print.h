// Printing: the printer the program prints on, its device context and one
// document at a time, over Qt Print Support, and the desktop's print setup
// dialog.
//
// The printer is the installed printer that the setup names, else the
// desktop's default printer (the first installed one when none is marked
// default), else the desktop's PDF file printer: printing to a PDF file
// counts as an installed printer. The PDF file printer writes the file the
// setup names; without one, StartDoc asks for it with the desktop's save
// dialog. The paper, orientation, margins and the other options come from
// the setup too. A printer DC draws into a page image in the printer's own
// pixels; to keep that image's memory bounded the resolution asked of the
// printer is lowered (to 600, 300, 200, 150, 100, 75 dpi) until the page
// holds at most kMaxPagePixels pixels.
//
// Texts are CP932. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/handles/handles.h"
#include "platform/window/win_types.h"

namespace plat::print {

// About 128 MB of 32-bit page image; A3 at 300 dpi fits, A0 is printed at
// a lower resolution.
inline constexpr int64_t kMaxPagePixels = 32'000'000;

// What the print dialog chose beyond the fields of PrinterSetup: the exact
// paper with its margins, copies, colour, duplex and the printer's own job
// options. Defined inside the module.
struct PrinterOptions;

// What the printer setup chose. Paper codes are the window system's paper
// numbers (1 Letter, 8 A3, 9 A4, 11 A5, 12 B4, 13 B5 ...); 0 keeps the
// printer's own paper. Margins in millimetres; negative keeps the
// printer's own.
struct PrinterSetup {
  std::string pdfFile;  // non-empty: print into this PDF file
  std::string printerName;  // an installed printer's queue (CP932); empty: the default printer
  int paperCode = 0;
  bool landscape = false;
  double marginMm = -1.0;  // the same on all four sides
  int dpi = 600;           // the resolution asked for (lowered as above)
  // Set by the print dialog; when set, its paper, margins and options
  // stand in place of paperCode, landscape and marginMm.
  std::shared_ptr<const PrinterOptions> options;
};
// Replaces the setup for the printers created from now on and returns the
// one before.
PrinterSetup SetPrinterSetup(PrinterSetup setup);
PrinterSetup CurrentPrinterSetup();
// Counts the setups made current: a caller that keeps what it learnt of the
// printer asks again when this number changes.
uint64_t PrinterSetupVersion();
// How many times a printer was made from the setup (each asks the print
// system for its queues unless the setup names a PDF file); for tests.
uint64_t PrintersConfigured();

// The name the PDF file printer goes by.
inline constexpr std::string_view kPdfPrinterName = "PDF";

// True when the setup gives a printer (an installed one or the PDF file
// printer), without making its device context.
bool DefaultPrinterAvailable();

// The desktop's print setup dialog (Qt's print dialog) over the current
// setup: every printer installed and the PDF file printer with its file,
// every paper and option the printer offers. OK makes the choice the
// current setup and returns true. title: the dialog's caption (CP932).
bool RunPrintSetupDialog(HWND parent, std::string_view title);
// With a responder installed it stands in for the person: it gets the
// current setup, changes it as the person would and returns whether OK was
// chosen. An empty responder brings back the real dialog.
using PrintSetupResponder = std::function<bool(PrinterSetup&)>;
void SetPrintSetupResponder(PrintSetupResponder responder);

// A printer device context.
class Printer {
 public:
  // The printer of the current setup; null when there is no printer.
  static std::unique_ptr<Printer> CreateDefault();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  draw::DC& Dc() const { return *dc_; }
  // The DC's id in the process handle table (device-context kind), valid
  // while this object lives.
  HandleId Handle() const { return handle_; }
  // Device name (at most 31 bytes, cut between characters) and the paper's
  // code and name.
  const std::string& Name() const { return name_; }
  int PaperCode() const { return paperCode_; }
  const std::string& PaperName() const { return paperName_; }

  // Document and pages. StartDoc returns a value above 0 on success, like
  // the rest; EndPage puts the page drawn into the DC on the paper. On the
  // PDF file printer without a file StartDoc first asks for one (the
  // document name is the name offered); a cancelled choice fails.
  //
  // The PDF file printer writes the document whole or not at all: into a
  // private temporary file first, then in one piece into the file (an
  // existing one is replaced only then). StartDoc fails for a file whose
  // folder is missing or that cannot be replaced, EndDoc for a document
  // that could not be written whole (a full disk); nothing is left under
  // the file's name then.
  int StartDoc(std::string_view documentName);
  int StartPage();
  int EndPage();
  int EndDoc();
  // Ends a started document without output of the pages not yet ended.
  void AbortDoc();
  // Why the last StartDoc or EndDoc failed: the person cancelled the
  // choice of the file, the file could not be written (OutputFile names
  // it), or the printer refused.
  enum class DocFailure { None, Cancelled, NotWritten, Printer };
  DocFailure LastFailure() const;
  // The PDF file of the document begun last; "" for a printer queue.
  const std::string& OutputFile() const;

  struct Impl;

 private:
  explicit Printer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<draw::DC> dc_;
  HandleId handle_ = 0;
  std::string name_, paperName_;
  int paperCode_ = 0;
};

// An installed printer queue. Texts are CP932.
struct InstalledPrinter {
  std::string name;        // the queue's name
  std::string driverName;  // the make and model, or the queue's name when unknown
  // The queue's driver description file, "/etc/cups/ppd/<queue>.ppd", when
  // that file exists (a system path); empty otherwise.
  std::string driverFile;
  bool isDefault = false;
};
// The printers installed on this machine, in the print system's order.
// Needs the application object.
std::vector<InstalledPrinter> InstalledPrinters();
// Test hook: while set, InstalledPrinters returns this list instead of
// asking the print system; an empty optional goes back to the real list.
void SetInstalledPrintersForTest(std::optional<std::vector<InstalledPrinter>> printers);

// The resolution (dots per inch) for a page of widthMm x heightMm: `wanted`
// when the page then holds at most kMaxPagePixels pixels, else the first of
// the steps above (72 after them) at which it does.
int BoundedResolution(double widthMm, double heightMm, int wanted);

}  // namespace plat::print
