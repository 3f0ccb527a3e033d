// Reading back a PDF the program printed: its first page's size (pdfinfo)
// and the page rendered to pixels (pdftoppm), both from poppler-utils
// (scripts/install-deps.sh installs them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/gdi_constants.h"
#include "platform/draw/geometry_types.h"

namespace pntest {

struct PdfPage {
  int width = 0, height = 0;   // pixels
  std::vector<uint8_t> rgb;    // width * height * 3
  bool ok() const { return width > 0 && height > 0; }
  COLORREF At(int x, int y) const;
  // The pixel is within `tolerance` of the colour in each channel (the PDF
  // writer may compress the page image with loss).
  bool Near(int x, int y, COLORREF color, int tolerance = 8) const;
  // Pixels near this colour (as Near) in the rectangle [left, right) x [top, bottom).
  int Count(COLORREF color, int left, int top, int right, int bottom, int tolerance = 8) const;
  int Count(COLORREF color) const { return Count(color, 0, 0, width, height); }
};

// The first page's size in points ("Page size:" of pdfinfo); false when the
// file cannot be read.
bool PdfPageSizePoints(const std::string& pdf, double& width, double& height);
// The document's title ("Title:" of pdfinfo, UTF-8); empty when it has none
// or the file cannot be read.
std::string PdfTitle(const std::string& pdf);
// The first page rendered at dpi; not ok() on failure.
PdfPage RenderPdfPage(const std::string& pdf, int dpi);

}  // namespace pntest
