// The print module with a PDF printer, read back through poppler-utils.
#include "platform/print/print.h"

#include <gtest/gtest.h>

#include "platform/draw/objects.h"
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

}  // namespace
