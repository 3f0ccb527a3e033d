// Printing, measuring and the map-link panel as the main frame and the map
// view reach them. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "app/tools/print_attribution.h"
#include "platform/draw/font.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/win_types.h"

// The print panel's settings that the palette column keeps while the panel
// is closed: title and comment with their fonts, the four margins (-1.0 not
// set yet: the panel takes the printer's minimums), the page layout and the
// print option flags.
struct PrintSettings {
  std::string title, comment;
  plat::draw::FontSpec titleFont = DefaultFont(), commentFont = DefaultFont();
  double margins[4] = {-1.0, -1.0, -1.0, -1.0};  // left, right, top, bottom
  int layout = 0, flags = 0;

  // 13-pixel, normal weight, Shift-JIS gothic.
  static plat::draw::FontSpec DefaultFont() {
    using namespace plat::literals;
    plat::draw::FontSpec font;
    font.height = -13;
    font.weight = 400;
    font.face = "ＭＳ ゴシック"_sj;
    return font;
  }
};

// What the map view's print preview is drawn from: the print panel's
// printer page in printer pixels (the whole paper, the printable area's
// offset and size, and that area in millimetres), its resolution, the four
// margins in millimetres with the printer's minimums, the layout, and the
// title and comment with their fonts and heights in printer pixels (0 for
// an empty text).

struct PrintPage {
  int paperWidth = 0, paperHeight = 0;
  int offsetX = 0, offsetY = 0;
  int printableWidth = 0, printableHeight = 0;
  int widthMm = 0, heightMm = 0;
  int logPixelsX = 0, logPixelsY = 0;
  double margins[4] = {0.0, 0.0, 0.0, 0.0};  // left, right, top, bottom
  double minHorizontal = 0.0, minVertical = 0.0;
  int layout = 0;
  std::string title, comment;
  plat::draw::FontSpec titleFont, commentFont;
  int titleHeight = 0, commentHeight = 0;
};

class CToolFrameLinks {
 public:
  virtual ~CToolFrameLinks() = default;

  // The print panel: whether it is open, the kept settings copied into it
  // before it opens and back out before it closes; whether a default
  // printer is installed.
  virtual bool IsPrintPanelOpen() = 0;
  virtual void WritePrintSettings(const PrintSettings&) = 0;
  virtual void ReadPrintSettings(PrintSettings&) = 0;
  virtual bool HasDefaultPrinter() = 0;
  // The print panel's page for the map view's preview; false while the
  // panel is not open or has no printer.
  virtual bool GetPrintPage(PrintPage& page) = 0;
  // The preview multiplier the map view gave the map control, kept by the
  // print panel for the print job.
  virtual void KeepPreviewMul(double mul) = 0;
  // The measuring windows; the close of the main window saves their
  // settings. While the measuring panel is shown, Back removes its last
  // point and Escape clears its points; false when it is not shown.
  virtual bool IsMeasureVisible() = 0;
  virtual void OpenMeasure() = 0;
  virtual void CloseMeasure() = 0;
  virtual bool AddMeasurePoint(int lon, int lat, bool force) = 0;
  virtual void FinishMeasure() = 0;
  virtual void SaveMeasureSettings() = 0;
  virtual bool RemoveLastMeasurePoint() = 0;
  virtual bool ClearMeasurePoints() = 0;
  // The map-link panel (kinds 1-5).
  virtual bool IsMailLinkVisible() = 0;
  virtual int MailLinkKind() = 0;
  virtual void OpenMailLink(int kind) = 0;
  virtual void SetMailLinkKind(int kind) = 0;
  virtual void CloseMailLink() = 0;
  virtual void MailLinkPoint(int lon, int lat, std::string_view iconText) = 0;
  // A clicked position named with its area address (at most 100 bytes),
  // written as a point file and mailed by the panel.
  virtual void MailNamedPoint(int lon, int lat, std::string_view name) = 0;
  // The floating tools (the route tool, the measuring tool, the map-link
  // panel) keep their size and move to `at`, in the map view's client
  // coordinates, shown again when they were open; the route pages fold
  // what would reach below `bottom` (the main window's client bottom in the
  // same coordinates).
  virtual void MoveFloatingTools(POINT at, int bottom) = 0;
};
