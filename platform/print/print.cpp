#include "platform/print/print.h"
#include "platform/print/qt_printer.h"

#include <QPushButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QVariant>
#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/dialog/file_dialog.h"
#include "platform/draw/qt_surface.h"
#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"
#include "platform/text/text.h"
#include "platform/window/qt_window.h"

namespace plat::print {

struct PrinterOptions {
  QPageLayout layout;
  int copies = 1;
  bool collate = true;
  QPrinter::ColorMode colour = QPrinter::Color;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
  QVariant jobOptions;  // the print system's own options of the queue
};

namespace {

std::mutex g_mutex;
PrinterSetup g_setup;
uint64_t g_setupVersion = 0;
std::atomic<uint64_t> g_configured{0};
std::optional<std::vector<InstalledPrinter>> g_testPrinters;
PrintSetupResponder g_responder;

// The print engine's key of the print system's job options (the queue's
// own settings that its properties dialog edits).
constexpr auto kJobOptionsKey = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

// Where the print system keeps each queue's driver description.
constexpr char kPpdFolder[] = "/etc/cups/ppd/";

// Paper codes of the window system and Qt's page sizes.
constexpr std::array<std::pair<int, QPageSize::PageSizeId>, 12> kPapers{{
    {1, QPageSize::Letter},
    {5, QPageSize::Legal},
    {7, QPageSize::Executive},
    {8, QPageSize::A3},
    {9, QPageSize::A4},
    {11, QPageSize::A5},
    {12, QPageSize::JisB4},
    {13, QPageSize::JisB5},
    {3, QPageSize::Tabloid},
    {20, QPageSize::Comm10E},
    {27, QPageSize::DLE},
    {43, QPageSize::Postcard},
}};

int PaperCodeOf(QPageSize::PageSizeId id) {
  for (const auto& [code, size] : kPapers)
    if (size == id) return code;
  return 0;
}

std::string Cut(std::string text, size_t bytes) {
  text.resize(plat::text::SafeCutLength(text, bytes));
  return text;
}

// The driver description file of a queue when it exists. A queue name that
// could lead out of the folder ("/", "." or "..") has none.
std::string PpdFileOf(const std::string& queueUtf8) {
  if (queueUtf8.empty() || queueUtf8 == "." || queueUtf8 == ".." || queueUtf8.find('/') != std::string::npos ||
      queueUtf8.find('\0') != std::string::npos)
    return {};
  const std::string path = plat::fs::FromNative(kPpdFolder + queueUtf8 + ".ppd");
  return plat::fs::IsFile(path) ? path : std::string();
}

}  // namespace

std::vector<InstalledPrinter> InstalledPrinters() {
  {
    std::lock_guard lock(g_mutex);
    if (g_testPrinters) return *g_testPrinters;
  }
  std::vector<InstalledPrinter> out;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    InstalledPrinter printer;
    const std::string queue = info.printerName().toStdString();
    const std::string model = info.makeAndModel().trimmed().toStdString();
    printer.name = plat::text::FromUtf8(queue);
    printer.driverName = plat::text::FromUtf8(model.empty() ? queue : model);
    printer.driverFile = PpdFileOf(queue);
    printer.isDefault = info.isDefault();
    out.push_back(std::move(printer));
  }
  return out;
}

void SetInstalledPrintersForTest(std::optional<std::vector<InstalledPrinter>> printers) {
  std::lock_guard lock(g_mutex);
  g_testPrinters = std::move(printers);
}

struct Printer::Impl {
  QPrinter printer{QPrinter::HighResolution};
  QPainter painter;
  bool inDoc = false;
  std::string chosenFile;  // the file the save dialog chose for this document
  std::string outputFile;  // the PDF file of the document; "" for a printer queue
  std::string partFile;    // where the PDF is written until it is whole
  DocFailure failure = DocFailure::None;

  // Removes the temporary file; the printer names the document's file again.
  void RemovePart() {
    if (!partFile.empty()) plat::fs::RemoveFile(partFile);
    partFile.clear();
    if (!outputFile.empty()) printer.setOutputFileName(QString::fromStdString(plat::fs::ToNative(outputFile)));
  }
};

PrinterSetup SetPrinterSetup(PrinterSetup setup) {
  std::lock_guard lock(g_mutex);
  ++g_setupVersion;
  return std::exchange(g_setup, std::move(setup));
}

uint64_t PrinterSetupVersion() {
  std::lock_guard lock(g_mutex);
  return g_setupVersion;
}

uint64_t PrintersConfigured() { return g_configured.load(); }

PrinterSetup CurrentPrinterSetup() {
  std::lock_guard lock(g_mutex);
  return g_setup;
}

int BoundedResolution(double widthMm, double heightMm, int wanted) {
  static constexpr int kSteps[] = {600, 300, 200, 150, 100, 75};
  const double inches2 = (widthMm / 25.4) * (heightMm / 25.4);
  if (inches2 * wanted * wanted <= static_cast<double>(kMaxPagePixels)) return wanted;
  for (int dpi : kSteps) {
    if (dpi > wanted) continue;
    if (inches2 * dpi * dpi <= static_cast<double>(kMaxPagePixels)) return dpi;
  }
  return 72;
}

namespace {

// The queue the setup prints on: the one it names while installed, else the
// default, else the first installed; empty for the PDF file printer.
std::string QueueOf(const PrinterSetup& setup) {
  if (!setup.pdfFile.empty()) return {};
  const std::vector<InstalledPrinter> printers = InstalledPrinters();
  for (const InstalledPrinter& p : printers)
    if (!setup.printerName.empty() && p.name == setup.printerName) return p.name;
  for (const InstalledPrinter& p : printers)
    if (p.isDefault) return p.name;
  return printers.empty() ? std::string() : printers.front().name;
}

QString Q(std::string_view cp932) { return QString::fromStdString(plat::text::ToUtf8(cp932)); }

}  // namespace

bool ConfigureQtPrinter(QPrinter& p) {
  ++g_configured;
  const PrinterSetup setup = CurrentPrinterSetup();
  const std::string queue = QueueOf(setup);
  if (!queue.empty()) {
    p.setPrinterName(Q(queue));
  } else {
    // The PDF file printer: the setup's file, or none yet (asked for when
    // printing; an empty name would turn the printer back to the native one).
    p.setOutputFormat(QPrinter::PdfFormat);
    if (!setup.pdfFile.empty()) p.setOutputFileName(QString::fromStdString(plat::fs::ToNative(setup.pdfFile)));
  }
  if (const PrinterOptions* o = setup.options.get()) {
    p.setPageLayout(o->layout);
    p.setCopyCount(o->copies);
    p.setCollateCopies(o->collate);
    p.setColorMode(o->colour);
    p.setDuplex(o->duplex);
    if (o->jobOptions.isValid() && p.outputFormat() == QPrinter::NativeFormat)
      p.printEngine()->setProperty(kJobOptionsKey, o->jobOptions);
  } else {
    if (setup.paperCode != 0) {
      for (const auto& [code, size] : kPapers)
        if (code == setup.paperCode) p.setPageSize(QPageSize(size));
    }
    p.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (setup.marginMm >= 0)
      p.setPageMargins(QMarginsF(setup.marginMm, setup.marginMm, setup.marginMm, setup.marginMm),
                       QPageLayout::Millimeter);
  }
  const QSizeF paper = p.pageLayout().fullRect(QPageLayout::Millimeter).size();
  p.setResolution(BoundedResolution(paper.width(), paper.height(), setup.dpi > 0 ? setup.dpi : 600));
  return p.isValid();
}

bool ChooseOutputFile(QPrinter& p, std::string_view documentName, std::string* chosen) {
  if (chosen != nullptr) chosen->clear();
  if (p.outputFormat() != QPrinter::PdfFormat || !p.outputFileName().isEmpty()) return true;
  plat::dlg::FileDialogSpec spec;
  spec.open = false;
  spec.defaultExt = "pdf";
  spec.fileName = std::string(documentName.empty() ? std::string_view("print") : documentName) + ".pdf";
  spec.filters = {{"PDF", "*.pdf"}};
  spec.overwritePrompt = true;
  const plat::dlg::FileDialogResult result = plat::dlg::RunFileDialog(spec);
  if (!result.ok || result.path.empty()) return false;
  p.setOutputFileName(QString::fromStdString(plat::fs::ToNative(result.path)));
  if (chosen != nullptr) *chosen = result.path;
  return true;
}

bool DefaultPrinterAvailable() {
  QPrinter printer;
  return ConfigureQtPrinter(printer);
}

void SetPrintSetupResponder(PrintSetupResponder responder) {
  std::lock_guard lock(g_mutex);
  g_responder = std::move(responder);
}

bool RunPrintSetupDialog(HWND parent, std::string_view title) {
  PrintSetupResponder responder;
  {
    std::lock_guard lock(g_mutex);
    responder = g_responder;
  }
  PrinterSetup setup = CurrentPrinterSetup();
  if (responder) {
    if (!responder(setup)) return false;
    SetPrinterSetup(std::move(setup));
    return true;
  }
  QPrinter printer(QPrinter::HighResolution);
  ConfigureQtPrinter(printer);
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
    printer.setOutputFileName(
        QString::fromStdString(plat::fs::ToNative(plat::fs::Join(plat::dlg::DefaultFileDialogFolder(), "print.pdf"))));
  QPrintDialog dialog(&printer, WidgetOf(parent));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  if (!title.empty()) dialog.setWindowTitle(Q(title));
  // A setup, not a print: its button says OK.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
      ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
  if (ExecCounted(dialog) != QDialog::Accepted) return false;

  if (printer.outputFormat() == QPrinter::PdfFormat) {
    // A file name the system's text cannot hold is refused as the file
    // dialogs refuse it: a path of its lossy form names another file.
    const std::string chosen = printer.outputFileName().toStdString();
    if (!plat::fs::HeldName(chosen, &setup.pdfFile)) {
      plat::dlg::TellUnusableFileNames(parent, {plat::dlg::UnusablePart(chosen)}, title);
      return false;
    }
    setup.printerName.clear();
  } else {
    setup.pdfFile.clear();
    setup.printerName = plat::text::FromUtf8(printer.printerName().toStdString());
  }
  auto options = std::make_shared<PrinterOptions>();
  options->layout = printer.pageLayout();
  options->copies = printer.copyCount();
  options->collate = printer.collateCopies();
  options->colour = printer.colorMode();
  options->duplex = printer.duplex();
  if (printer.outputFormat() == QPrinter::NativeFormat)
    options->jobOptions = printer.printEngine()->property(kJobOptionsKey);
  setup.paperCode = PaperCodeOf(options->layout.pageSize().id());
  setup.landscape = options->layout.orientation() == QPageLayout::Landscape;
  setup.options = std::move(options);
  SetPrinterSetup(std::move(setup));
  return true;
}

std::unique_ptr<Printer> Printer::CreateDefault() {
  auto impl = std::make_unique<Impl>();
  if (!ConfigureQtPrinter(impl->printer)) return nullptr;

  std::unique_ptr<Printer> result(new Printer(std::move(impl)));
  return result->dc_ ? std::move(result) : nullptr;
}

Printer::Printer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  QPrinter& p = impl_->printer;
  dc_ = std::shared_ptr<draw::DC>(draw::CreatePaintDeviceDC(&p));
  if (!dc_) return;
  handle_ = HandleTable::Instance().Add(HandleKind::DeviceContext, dc_);
  const QString device = p.outputFormat() == QPrinter::PdfFormat ? Q(kPdfPrinterName) : p.printerName();
  name_ = Cut(plat::text::FromUtf8(device.toStdString()), 31);
  const QPageSize size = p.pageLayout().pageSize();
  paperCode_ = PaperCodeOf(size.id());
  paperName_ = plat::text::FromUtf8(size.name().toStdString());
}

Printer::~Printer() {
  AbortDoc();
  if (handle_ != 0) HandleTable::Instance().Remove(handle_);
}

int Printer::StartDoc(std::string_view documentName) {
  Impl& d = *impl_;
  d.failure = DocFailure::Printer;
  if (d.inDoc) return -1;
  d.printer.setDocName(Q(documentName));
  if (!ChooseOutputFile(d.printer, documentName, &d.chosenFile)) {
    d.failure = DocFailure::Cancelled;
    return -1;
  }
  d.outputFile.clear();
  if (d.printer.outputFormat() == QPrinter::PdfFormat) {
    // The PDF is written into a private temporary file and copied into
    // place whole at EndDoc: a document that could not be written whole
    // never stands under the chosen name.
    d.outputFile = plat::fs::FromNative(d.printer.outputFileName().toStdString());
    const std::string folder(plat::fs::DirName(d.outputFile));
    const std::string tempFolder = plat::fs::RootFolder(plat::fs::Root::Temp);
    const std::string part = plat::fs::WriteTemporaryBeside(plat::fs::Join(tempFolder, "print.pdf"), "", false);
    if (!plat::fs::IsDirectory(folder.empty() ? std::string(".") : folder) || !plat::fs::CanReplace(d.outputFile) ||
        part.empty()) {
      if (!part.empty()) plat::fs::RemoveFile(plat::fs::Join(tempFolder, part));
      d.failure = DocFailure::NotWritten;
      return -1;
    }
    d.partFile = plat::fs::Join(tempFolder, part);
    d.printer.setOutputFileName(QString::fromStdString(plat::fs::ToNative(d.partFile)));
  }
  if (!d.painter.begin(&d.printer)) {
    if (!d.outputFile.empty()) d.failure = DocFailure::NotWritten;
    d.RemovePart();
    return -1;
  }
  d.inDoc = true;
  d.failure = DocFailure::None;
  return 1;
}

Printer::DocFailure Printer::LastFailure() const { return impl_->failure; }

const std::string& Printer::OutputFile() const { return impl_->outputFile; }

int Printer::StartPage() { return impl_->inDoc ? 1 : -1; }

int Printer::EndPage() {
  if (!impl_->inDoc) return -1;
  draw::FlushPage(*dc_, impl_->painter);
  return 1;
}

namespace {

// A PDF file that was written to its end: its last bytes, bar line ends,
// are the end-of-file marker (a write that failed part-way leaves a file
// cut before it, which the painter does not report).
bool IsWholePdf(const std::string& data) {
  std::size_t end = data.size();
  while (end > 0 && (data[end - 1] == '\n' || data[end - 1] == '\r' || data[end - 1] == ' ')) --end;
  constexpr std::string_view kEnd = "%%EOF";
  return end >= kEnd.size() && std::string_view(data).substr(end - kEnd.size(), kEnd.size()) == kEnd;
}

}  // namespace

int Printer::EndDoc() {
  Impl& d = *impl_;
  if (!d.inDoc) return -1;
  d.inDoc = false;
  d.failure = DocFailure::Printer;
  if (!d.painter.end()) {
    d.RemovePart();
    return -1;
  }
  if (!d.outputFile.empty()) {
    std::string data;
    const bool whole = plat::fs::ReadFile(d.partFile, data) && IsWholePdf(data);
    d.RemovePart();
    if (!whole || !plat::fs::WriteFileAtomic(d.outputFile, data)) {
      d.failure = DocFailure::NotWritten;
      return -1;
    }
  }
  // The next file dialog starts where the file went.
  if (!d.chosenFile.empty()) plat::dlg::RememberFileFolder(d.chosenFile);
  d.failure = DocFailure::None;
  return 1;
}

void Printer::AbortDoc() {
  if (!impl_->inDoc) return;
  impl_->inDoc = false;
  impl_->printer.abort();
  impl_->painter.end();
  impl_->RemovePart();
}

}  // namespace plat::print
