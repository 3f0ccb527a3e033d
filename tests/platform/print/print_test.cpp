// The print module with a PDF printer, read back through poppler-utils.
#include "platform/print/print.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/dialog/file_dialog.h"
#include "platform/draw/objects.h"
#include "platform/fs/fs.h"
#include "tests/support/gui_environment.h"
#include "tests/support/pdf_render.h"
#include "tests/support/sandbox.h"

namespace {

using plat::print::Printer;
using plat::print::PrinterSetup;

class PdfPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.ok());
    PrinterSetup setup;
    setup.pdfFile = sandbox_.Path("page.pdf");
    setup.paperCode = 9;  // A4
    setup.marginMm = 5.0;
    setup.dpi = 1200;
    previous_ = plat::print::SetPrinterSetup(setup);
  }
  void TearDown() override { plat::print::SetPrinterSetup(previous_); }
  pntest::Sandbox sandbox_;
  PrinterSetup previous_;
};

TEST_F(PdfPrinter, ReportsThePaperAndKeepsThePageImageBounded) {
  auto printer = Printer::CreateDefault();
  ASSERT_TRUE(printer);
  const plat::draw::DC& dc = printer->Dc();
  EXPECT_EQ(printer->PaperCode(), 9);
  EXPECT_EQ(printer->Name(), "PDF");
  EXPECT_TRUE(plat::HandleTable::Instance().Contains(printer->Handle(), plat::HandleKind::DeviceContext));
  // 1200 dpi asked; an A4 page at that resolution would take over 500 MB,
  // at 600 dpi still 139 MB.
  const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
  EXPECT_EQ(dpi, 300);
  EXPECT_LE(int64_t{dc.GetDeviceCaps(PHYSICALWIDTH)} * dc.GetDeviceCaps(PHYSICALHEIGHT), plat::print::kMaxPagePixels);
  EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 210.0 / 25.4 * dpi, 2);
  EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), 5.0 / 25.4 * dpi, 2);
  EXPECT_NEAR(dc.GetDeviceCaps(HORZSIZE), 200, 1);
  EXPECT_NEAR(dc.GetDeviceCaps(VERTSIZE), 287, 1);
  EXPECT_EQ(plat::print::BoundedResolution(841, 1189, 600), 100);  // A0
  EXPECT_EQ(plat::print::BoundedResolution(297, 420, 300), 300);   // A3
}

TEST_F(PdfPrinter, PrintsTheDrawnPageIntoThePdf) {
  {
    auto printer = Printer::CreateDefault();
    ASSERT_TRUE(printer);
    plat::draw::DC& dc = printer->Dc();
    const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
    ASSERT_GT(printer->StartDoc("test"), 0);
    ASSERT_GT(printer->StartPage(), 0);
    dc.FillRect(RECT{0, 0, w / 2, h / 2}, plat::draw::Brush::Solid(RGB(255, 0, 0)));
    EXPECT_GT(printer->EndPage(), 0);
    EXPECT_GT(printer->EndDoc(), 0);
    EXPECT_LE(printer->EndDoc(), 0);  // no document any more
  }
  double width = 0, height = 0;
  ASSERT_TRUE(pntest::PdfPageSizePoints(sandbox_.Path("page.pdf"), width, height));
  EXPECT_NEAR(width, 595.3, 1.0);
  EXPECT_NEAR(height, 841.9, 1.0);
  const pntest::PdfPage page = pntest::RenderPdfPage(sandbox_.Path("page.pdf"), 36);
  ASSERT_TRUE(page.ok());
  // The red quarter starts at the printable area's corner (5 mm in).
  EXPECT_TRUE(page.Near(page.width / 4, page.height / 4, RGB(255, 0, 0)));
  EXPECT_TRUE(page.Near(page.width * 3 / 4, page.height * 3 / 4, RGB(255, 255, 255)));
  EXPECT_TRUE(page.Near(2, 2, RGB(255, 255, 255)));
  EXPECT_FALSE(page.Near(page.width / 4, page.height / 4, RGB(255, 255, 255)));
}

// No printer queue installed: the desktop's PDF file printer is the
// printer. Without a file of the setup it asks for one with the save dialog
// when a document starts; a cancelled choice starts nothing.
TEST_F(PdfPrinter, WithoutQueuesThePdfFilePrinterAsksForItsFile) {
  plat::print::SetInstalledPrintersForTest(std::vector<plat::print::InstalledPrinter>{});
  PrinterSetup setup;
  setup.paperCode = 9;
  setup.dpi = 72;
  plat::print::SetPrinterSetup(setup);
  EXPECT_TRUE(plat::print::DefaultPrinterAvailable());
  // The user's documents folder, apart from the home folder.
  plat::dlg::ForgetLastFolderForTest();
  const std::string documents = plat::fs::RootFolder(plat::fs::Root::Documents);
  ASSERT_TRUE(plat::fs::MakeDirectories(documents, 0700));
  ASSERT_NE(plat::fs::WithSlash(documents), plat::fs::WithSlash(plat::fs::FromNative(QDir::homePath().toStdString())));
  std::vector<std::string> offered;
  std::string answer;
  plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
    offered.push_back(plat::fs::Join(w.Folder(), w.FileName()));
    if (answer.empty()) return w.Cancel();
    w.SetFolder(sandbox_.Path(""));
    w.TypeFileName(answer);
    w.PressOk();
  });
  {
    auto printer = Printer::CreateDefault();
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->Name(), "PDF");
    EXPECT_LE(printer->StartDoc("MapPrint"), 0);  // cancelled
    answer = "chosen";
    ASSERT_GT(printer->StartDoc("MapPrint"), 0);
    printer->Dc().FillRect(RECT{0, 0, 100, 100}, plat::draw::Brush::Solid(RGB(255, 0, 0)));
    EXPECT_GT(printer->EndPage(), 0);
    EXPECT_GT(printer->EndDoc(), 0);
  }
  plat::dlg::SetFileDialogResponder({});
  plat::dlg::ForgetLastFolderForTest();
  plat::print::SetInstalledPrintersForTest(std::nullopt);
  // The document's name in the user's documents folder is offered; a name
  // typed without extension gets ".pdf".
  const std::string offer = plat::fs::Join(documents, "MapPrint.pdf");
  EXPECT_EQ(offered, (std::vector<std::string>{offer, offer}));
  double width = 0, height = 0;
  EXPECT_TRUE(pntest::PdfPageSizePoints(sandbox_.Path("chosen.pdf"), width, height));
  EXPECT_NEAR(width, 595.3, 1.0);
}

// Why a document failed, and that no part of it is left: a file in a
// folder that does not exist fails at the start, a disk that fills while
// the document is written fails at the end and leaves the file as it was
// (none, or the earlier document whole); the cancel of the file's choice
// is a cancel. The temporary folder keeps no part either.
TEST_F(PdfPrinter, ADocumentNotWrittenWholeFailsAndLeavesNothing) {
  const std::string kept = sandbox_.Path("full/kept.pdf");
  ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_.Path("full")));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(kept, "the earlier document"));
  const struct {
    const char* name;
    std::string file;  // "" : the save dialog, cancelled
    bool fullDisk;
    bool started;
    Printer::DocFailure failure;
    std::string left;  // what the file holds afterwards ("" : no file)
  } cases[] = {
      {"no folder", sandbox_.Path("missing/page.pdf"), false, false, Printer::DocFailure::NotWritten, ""},
      {"full disk, new file", sandbox_.Path("full/new.pdf"), true, true, Printer::DocFailure::NotWritten, ""},
      {"full disk, earlier file", kept, true, true, Printer::DocFailure::NotWritten, "the earlier document"},
      {"cancelled choice", "", false, false, Printer::DocFailure::Cancelled, ""},
  };
  plat::print::SetInstalledPrintersForTest(std::vector<plat::print::InstalledPrinter>{});
  plat::dlg::SetFileDialogResponder([](plat::dlg::FileDialogWindow& w) { w.Cancel(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterSetup setup = plat::print::CurrentPrinterSetup();
    setup.pdfFile = c.file;
    plat::print::SetPrinterSetup(setup);
    auto printer = Printer::CreateDefault();
    ASSERT_TRUE(printer);
    ASSERT_EQ(printer->StartDoc("test") > 0, c.started);
    if (c.started) {
      plat::fs::SetFullDiskForTest(c.fullDisk ? sandbox_.Path("full") : "");
      printer->Dc().FillRect(RECT{0, 0, 100, 100}, plat::draw::Brush::Solid(RGB(255, 0, 0)));
      EXPECT_GT(printer->EndPage(), 0);
      EXPECT_LE(printer->EndDoc(), 0);
      plat::fs::SetFullDiskForTest("");
    }
    EXPECT_EQ(printer->LastFailure(), c.failure);
    EXPECT_EQ(printer->OutputFile(), c.file);
    std::string left;
    if (!c.file.empty()) plat::fs::ReadFile(c.file, left);
    EXPECT_EQ(left, c.left);
  }
  plat::dlg::SetFileDialogResponder({});
  plat::print::SetInstalledPrintersForTest(std::nullopt);
  std::vector<plat::fs::DirEntry> temporary;
  plat::fs::ListDirectory(plat::fs::RootFolder(plat::fs::Root::Temp), temporary);
  for (const plat::fs::DirEntry& e : temporary) EXPECT_FALSE(plat::fs::IsAtomicTemporaryName(e.name)) << e.name;
}

// Runs `act` on the modal dialog as soon as it shows.
void OnModalDialog(std::function<void(QDialog&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

// The desktop's print dialog as the print setup: it offers the PDF file
// printer with its file and every paper size; OK makes the choice current,
// and the printers made afterwards print on it; Cancel changes nothing.
TEST_F(PdfPrinter, PrintSetupIsTheDesktopsPrintDialog) {
  PrinterSetup a3 = plat::print::CurrentPrinterSetup();
  a3.paperCode = 8;
  a3.landscape = true;
  plat::print::SetPrinterSetup(a3);
  const std::string other = sandbox_.Path("other.pdf");
  int papers = 0;
  std::string title;
  OnModalDialog([&](QDialog& dialog) {
    title = dialog.windowTitle().toStdString();
    auto* printers = dialog.findChild<QComboBox*>("printers");
    ASSERT_NE(printers, nullptr);
    const int pdf = printers->count() - 1;  // the file printer comes last
    EXPECT_NE(printers->itemText(pdf).indexOf("PDF"), -1) << printers->itemText(pdf).toStdString();
    printers->setCurrentIndex(pdf);
    // The printer's properties offer its papers.
    if (auto* properties = dialog.findChild<QPushButton*>("properties")) {
      OnModalDialog([&](QDialog& page) {
        if (auto* sizes = page.findChild<QComboBox*>("pageSizeCombo")) papers = sizes->count();
        page.reject();
      });
      properties->click();
    }
    auto* file = dialog.findChild<QLineEdit*>("filename");
    ASSERT_NE(file, nullptr);
    file->setText(QString::fromStdString(plat::fs::ToNative(other)));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  ASSERT_TRUE(plat::print::RunPrintSetupDialog(0, "Printer setup"));
  EXPECT_EQ(title, "Printer setup");
  EXPECT_GT(papers, 100);  // every paper Qt knows, not a short list
  const PrinterSetup chosen = plat::print::CurrentPrinterSetup();
  EXPECT_EQ(chosen.pdfFile, other);
  EXPECT_EQ(chosen.paperCode, 8);
  EXPECT_TRUE(chosen.landscape);
  EXPECT_TRUE(chosen.options);
  {
    auto printer = Printer::CreateDefault();
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->PaperCode(), 8);
    EXPECT_GT(printer->Dc().GetDeviceCaps(HORZSIZE), printer->Dc().GetDeviceCaps(VERTSIZE));
    ASSERT_GT(printer->StartDoc("t"), 0);
    EXPECT_GT(printer->EndPage(), 0);
    EXPECT_GT(printer->EndDoc(), 0);
  }
  double width = 0, height = 0;
  ASSERT_TRUE(pntest::PdfPageSizePoints(other, width, height));
  EXPECT_NEAR(width, 1190.6, 1.0);  // A3 lying
  EXPECT_NEAR(height, 841.9, 1.0);

  OnModalDialog([](QDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(plat::print::RunPrintSetupDialog(0, "Printer setup"));
  EXPECT_EQ(plat::print::CurrentPrinterSetup().pdfFile, other);
}

// The print setup of a file printer without its file offers one in the
// user's documents folder.
TEST_F(PdfPrinter, PrintSetupOffersAFileInTheDocumentsFolder) {
  plat::print::SetInstalledPrintersForTest(std::vector<plat::print::InstalledPrinter>{});
  plat::dlg::ForgetLastFolderForTest();
  const std::string documents = plat::fs::RootFolder(plat::fs::Root::Documents);
  ASSERT_TRUE(plat::fs::MakeDirectories(documents, 0700));
  PrinterSetup setup = plat::print::CurrentPrinterSetup();
  setup.pdfFile.clear();
  plat::print::SetPrinterSetup(setup);
  std::string offered;
  OnModalDialog([&](QDialog& dialog) {
    if (auto* file = dialog.findChild<QLineEdit*>("filename")) offered = file->text().toStdString();
    dialog.reject();
  });
  EXPECT_FALSE(plat::print::RunPrintSetupDialog(0, "Printer setup"));
  plat::print::SetInstalledPrintersForTest(std::nullopt);
  EXPECT_EQ(plat::fs::FromNative(offered), plat::fs::Join(documents, "print.pdf"));
}

}  // namespace
