// The map control's paint and its drawing into a caller's device context:
// the design text, the events after a paint, a paint skipped while a newer
// bitmap waits, overlays composed on a copy of the engine's bitmap, the
// ruler band, and a 600-dpi image drawn with the resolution ratio.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/draw/dc.h"
#include "platform/handles/handles.h"
#include "platform/print/print.h"
#include "tests/mapctrl/engine/control/vistrel_view_fixture.h"

using namespace viewtest;

namespace {

// A park pixel of the world's centre view (600 m west, 650 m north).
constexpr int kParkX = 312, kParkY = 173;

// A device context over an image of its own resolution, registered in the
// handle table as a caller would pass it.
struct ImageDc {
  std::shared_ptr<plat::draw::DC> dc;
  plat::HandleId id = 0;
  ImageDc(int width, int height, int dpi) {
    dc = plat::draw::DC::CreateImage(width, height, dpi, dpi);
    id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, dc);
  }
  ~ImageDc() { plat::HandleTable::Instance().Remove(id); }
  COLORREF Pixel(int x, int y) const { return dc->GetPixel(x, y); }
};

TEST_F(ViewTest, BeforeInitalizeOnlyTheDesignTextShows) {
  const plat::WindowImage image = Render();
  EXPECT_EQ(RGB(255, 255, 255), image.Pixel(3, 3));
  EXPECT_EQ(RGB(255, 255, 255), image.Pixel(kParkX, kParkY));
  int dark = 0;  // the text, centred on one line
  for (int y = 374; y < 394; ++y)
    for (int x = 300; x < 724; ++x) dark += GetRValue(image.Pixel(x, y)) < 128;
  EXPECT_GT(dark, 50);
  EXPECT_TRUE(log_.events.empty());
}

TEST_F(ViewTest, PaintsFireUpdateMapAndAnyEventCodes) {
  Start();

  struct Step {
    const char* name;
    int32_t lon, lat;
    double scale;
    int updateMapEvents, anyCode;
  };
  const Step steps[] = {
      {"nothing changed", 0, 0, 0.0, 0, 7},
      {"centre moved", kLon + 1200, kLat, 10000.0, 1, 2},
      {"only the scale", kLon + 1200, kLat, 12000.0, 1, 5},
      {"centre and scale", kLon, kLat, 10000.0, 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ShowMap();  // settled: no newer bitmap on its way
    if (s.scale > 0) {
      UpdateMap(s.lon, s.lat, s.scale);
    } else {
      Invalidate();
    }
    Render();
    EXPECT_EQ(s.updateMapEvents, log_.Count(ev::kUpdateMap));
    EXPECT_EQ(std::vector<int>{s.anyCode}, log_.AnyCodes());
    if (s.updateMapEvents == 1) {
      EXPECT_EQ((std::vector<double>{1.0 * s.lon, 1.0 * s.lat, s.scale, 0.0}), log_.Last(ev::kUpdateMap)->args);
    }
  }
}

TEST_F(ViewTest, APaintIsSkippedWhileANewerBitmapWaits) {
  Start();
  ShowMap();
  UpdateMap(kLon + 1200, kLat, 10000.0);
  ASSERT_TRUE(plat::PostMessage(hwnd_, VORN_DRAWMAP_DONE, 0, 1));
  Render();
  EXPECT_TRUE(log_.events.empty());  // no UpdateMap, no AnyEvent: the paint did nothing
  EXPECT_EQ(1, plat::RemoveQueuedMessages(hwnd_, VORN_DRAWMAP_DONE));
  Invalidate();
  Render();
  EXPECT_EQ(1, log_.Count(ev::kUpdateMap));
  EXPECT_EQ(std::vector<int>{2}, log_.AnyCodes());
}

TEST_F(ViewTest, MapRulersAndTheWholeSurfaceCopy) {
  Start();
  ShowMap();
  plat::WindowImage image = Render();
  EXPECT_EQ(pntest::kWorldParkColor, image.Pixel(kParkX, kParkY));
  // ExecMode 0x47: the 15-pixel bands along the top and the left edge hold
  // the rulers. At 1:10,000 the ticks stand every 30 seconds of arc: 250
  // pixels apart across (139 deg 41' 30" E at x = 262, 42' at 512, 42' 30"
  // at 762) and 300 pixels apart down (35 deg 41' N at y = 264, 40' 30" at
  // 564), each a one-pixel green line across its band.
  const COLORREF black = RGB(0, 0, 0), green = RGB(0, 255, 0);
  for (POINT p : {POINT{700, 3}, POINT{700, 13}, POINT{3, 400}, POINT{13, 700}})
    EXPECT_EQ(black, image.Pixel(p.x, p.y)) << "band at " << p.x << "," << p.y;
  // A tick: green along the band within a pixel of its place, black 3 pixels before it.
  auto tickAt = [&](bool across, int at) {
    for (int d = -1; d <= 1; ++d) {
      bool line = true;
      for (int along = 1; along < 14; ++along)
        line = line && image.Pixel(across ? at + d : along, across ? along : at + d) == green;
      if (line) return image.Pixel(across ? at + d - 3 : 7, across ? 7 : at + d + 3) == black;
    }
    return false;
  };
  for (int x : {262, 512, 762}) EXPECT_TRUE(tickAt(true, x)) << "longitude tick at x = " << x;
  for (int y : {264, 564}) EXPECT_TRUE(tickAt(false, y)) << "latitude tick at y = " << y;
  // Labels in the band: minutes and seconds in darker green right of their
  // tick, and the corner text "E 139 deg 41'" in green.
  auto colourIn = [&](RECT r, COLORREF c, int tolerance) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = image.Pixel(x, y);
        if (close(GetRValue(p), GetRValue(c)) && close(GetGValue(p), GetGValue(c)) && close(GetBValue(p), GetBValue(c)))
          return true;
      }
    return false;
  };
  for (int x : {262, 512, 762})
    EXPECT_TRUE(colourIn(RECT{x + 4, 0, x + 40, 15}, RGB(0, 170, 0), 40)) << "label right of x = " << x;
  EXPECT_TRUE(colourIn(RECT{16, 0, 120, 15}, green, 40)) << "corner text";
  // 0x10000020: the whole map is copied, no rulers; the bands show the map as drawn for a DC.
  SetExecMode(0x10000020);
  ShowMap();
  image = Render();
  ImageDc reference(1024, 768, 96);
  Long(id::kDrawMapToDC, {Value::Handle(reference.id), Value::Long(kLon), Value::Long(kLat), Value::Double(10000.0), Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(1024), Value::Long(768)});
  for (POINT p : {POINT{5, 300}, POINT{600, 5}, POINT{kParkX, kParkY}})
    EXPECT_EQ(reference.Pixel(p.x, p.y), image.Pixel(p.x, p.y)) << p.x << "," << p.y;
}

// The pixels of the readout's text in its box in the upper right corner.
std::vector<COLORREF> Readout(const plat::WindowImage& image) {
  // The screen's readout, and the preview's at the paper's size nearer the corner.
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 68; ++y)
    for (int x = 1024 - 110; x < 1024; ++x) pixels.push_back(image.Pixel(x, y));
  return pixels;
}

// In a print preview the readout gives the scale the map comes out at on
// the printer's paper: from the paper metrics given with SetPaperInfo, or,
// while they are not all given, from the printer's own.
TEST_F(ViewTest, PreviewReadoutShowsTheScaleOnThePrintersPaper) {
  plat::print::PrinterSetup setup;
  setup.pdfFile = world_.box().Path("preview.pdf");
  setup.paperCode = 9;  // A4
  setup.marginMm = 5.0;
  setup.dpi = 300;
  const plat::print::PrinterSetup before = plat::print::SetPrinterSetup(setup);
  Start();
  SetExecMode(0x4);  // the readout only
  ShowMap();
  const std::vector<COLORREF> screen = Readout(Render());

  EXPECT_EQ(0, Long(id::kSetPreviewMul, {Value::Double(2.0)}));
  ShowMap();
  const std::vector<COLORREF> printer = Readout(Render());
  EXPECT_NE(screen, printer);  // the scale on paper, not the screen's

  // The printer's own metrics given: the same scale.
  std::vector<Value> metrics;
  {
    const auto p = plat::print::Printer::CreateDefault();
    ASSERT_TRUE(p);
    for (int cap : {PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX, PHYSICALOFFSETY, HORZSIZE, VERTSIZE, LOGPIXELSX,
                    LOGPIXELSY})
      metrics.push_back(Value::Long(p->Dc().GetDeviceCaps(cap)));
  }
  EXPECT_EQ(0, Long(id::kSetPaperInfo, metrics));
  ShowMap();
  EXPECT_EQ(printer, Readout(Render()));
  // Other paper given: another scale, whatever the printer has.
  EXPECT_EQ(0, Long(id::kSetPaperInfo, {Value::Long(7016), Value::Long(9921), Value::Long(50), Value::Long(50),
                                        Value::Long(289), Value::Long(412), Value::Long(600), Value::Long(600)}));
  ShowMap();
  const std::vector<COLORREF> a3 = Readout(Render());
  EXPECT_NE(printer, a3);
  EXPECT_NE(screen, a3);
  plat::print::SetPrinterSetup(before);
}

// The preview's readout asks the print system about the printer once for
// each printer setup and each SetPaperInfo, not at every paint; a new setup
// (another paper) shows its scale at the next paint.
TEST_F(ViewTest, PreviewReadoutAsksThePrinterOncePerSetupOrPaper) {
  plat::print::PrinterSetup setup;
  setup.pdfFile = world_.box().Path("preview.pdf");
  setup.paperCode = 9;  // A4
  setup.dpi = 300;
  const plat::print::PrinterSetup before = plat::print::SetPrinterSetup(setup);
  Start();
  SetExecMode(0x4);  // the readout only
  EXPECT_EQ(0, Long(id::kSetPreviewMul, {Value::Double(2.0)}));
  ShowMap();
  const std::vector<COLORREF> a4 = Readout(Render());
  const auto paints = [&](int n) {
    const uint64_t asked = plat::print::PrintersConfigured();
    for (int i = 0; i < n; ++i) {
      Invalidate();
      Render();
    }
    return plat::print::PrintersConfigured() - asked;
  };
  EXPECT_EQ(0u, paints(5));

  // Another paper and resolution in the setup: asked once more (whether
  // there is a printer, then its page for the metrics SetPaperInfo did not
  // give); 150 dpi prints pixel for pixel, at another scale on paper.
  setup.paperCode = 8;  // A3
  setup.dpi = 150;
  plat::print::SetPrinterSetup(setup);
  EXPECT_EQ(2u, paints(5));
  EXPECT_NE(a4, Readout(Render()));
  // The paper given: asked once whether there is a printer.
  EXPECT_EQ(0, Long(id::kSetPaperInfo, {Value::Long(2480), Value::Long(3508), Value::Long(50), Value::Long(50),
                                        Value::Long(202), Value::Long(289), Value::Long(300), Value::Long(300)}));
  EXPECT_EQ(1u, paints(5));
  EXPECT_EQ(0u, paints(5));
  plat::print::SetPrinterSetup(before);
}

// In a print preview the map is drawn at the scale times the multiplier:
// the rubber band stands on it where the map shows its points, and the
// scale bar is the paper's, scaled by one over the multiplier: its bracket
// half as long, 100 screen pixels of ground on the map drawn at twice the scale.
TEST_F(ViewTest, PreviewMarksStandWhereThePreviewMapHasTheirPlaces) {
  Start();
  SetExecMode(0x2);  // the scale bar only
  constexpr COLORREF kBand = RGB(255, 0, 255);
  // A line from the centre to 200 screen pixels east, kept drawn.
  EXPECT_EQ(0, Long(id::kBeginRubber, {Value::Long(1), Value::Long(2), Value::Long(static_cast<int32_t>(kBand))}));
  Long(id::kAddRubberPoint, {Value::Long(kLon), Value::Long(kLat)});
  Long(id::kAddRubberPoint, {Value::Long(kLon + 200 * 120), Value::Long(kLat)});
  Long(id::kEndRubber, {Value::Long(1), Value::Long(static_cast<int32_t>(kBand))});
  ShowMap();
  ASSERT_EQ(kBand, Render().Pixel(512 + 150, 384));

  EXPECT_EQ(0, Long(id::kSetPreviewMul, {Value::Double(2.0)}));
  ShowMap();
  const plat::WindowImage preview = Render();
  EXPECT_EQ(kBand, preview.Pixel(512 + 80, 384));  // 100 preview pixels long
  EXPECT_NE(kBand, preview.Pixel(512 + 150, 384));
  // The bracket's foot, 25 pixels up from the bottom on screen: the longest
  // black run along it.
  const auto footRun = [&](int y) {
    int longest = 0, run = 0;
    for (int x = 1024 - 140; x < 1023; ++x) {
      run = preview.Pixel(x, y) == RGB(0, 0, 0) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  };
  const int foot = std::max({footRun(768 - 13), footRun(768 - 12), footRun(768 - 11)});
  EXPECT_GE(foot, 48);
  EXPECT_LE(foot, 52);
}

// The scale bar is drawn on the paint's copy, so the next paint of the same
// engine bitmap drops it at once when the mouse covers it, and shows it
// again when the mouse leaves.
TEST_F(ViewTest, OverlaysAreComposedOnACopyOfTheEngineBitmap) {
  Start();
  ShowMap();
  const POINT inBox{898, 735};  // inside the scale bar's box, left of its bracket
  ASSERT_EQ(RGB(255, 255, 255), Render().Pixel(inBox.x, inBox.y));
  ImageDc reference(1024, 768, 96);
  SetExecMode(0);  // the bare map for the reference, then back
  Long(id::kDrawMapToDC, {Value::Handle(reference.id), Value::Long(kLon), Value::Long(kLat), Value::Double(10000.0), Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(1024), Value::Long(768)});
  SetExecMode(0x47);

  Mouse(WM_MOUSEMOVE, 950, 735);
  EXPECT_EQ(reference.Pixel(inBox.x, inBox.y), Render().Pixel(inBox.x, inBox.y));
  ShowMap();
  Mouse(WM_MOUSEMOVE, 500, 300);
  EXPECT_EQ(RGB(255, 255, 255), Render().Pixel(inBox.x, inBox.y));
  // Painting the same bitmap again gives the same picture.
  ShowMap();
  Invalidate();
  const plat::WindowImage once = Render();
  Invalidate();
  EXPECT_EQ(once.pixels, Render().pixels);
}

// At 600 dpi against the 96-dpi screen the map is drawn 6 times finer (the
// whole ratio, not 6.25): the scale bar's box, 130 pixels from the right
// edge on screen, begins 780 pixels from it; the map shows where it lies.
TEST_F(ViewTest, DrawMapToDcUsesTheResolutionRatio) {
  Start();
  SetExecMode(0x2);  // the scale bar only
  const POINT park = pntest::WorldPosition(-600, 650);
  ImageDc fine(1000, 700, 600);
  EXPECT_EQ(0, Long(id::kDrawMapToDC, {Value::Handle(fine.id), Value::Long(park.x), Value::Long(park.y), Value::Double(10000.0), Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(1000), Value::Long(700)}));
  EXPECT_EQ(pntest::kWorldParkColor, fine.Pixel(500, 350));
  EXPECT_EQ(RGB(255, 255, 255), fine.Pixel(230, 500));  // inside the box from x = 220
  EXPECT_NE(RGB(255, 255, 255), fine.Pixel(200, 500));  // with 6.25 the box would start at 188

  // A scale no scale-table line covers draws nothing and still answers 0.
  ImageDc untouched(200, 200, 600);
  EXPECT_EQ(0, Long(id::kDrawMapToDC, {Value::Handle(untouched.id), Value::Long(park.x), Value::Long(park.y), Value::Double(5e7), Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(200), Value::Long(200)}));
  EXPECT_EQ(RGB(255, 255, 255), untouched.Pixel(100, 100));
  // An unknown device context is refused quietly.
  EXPECT_EQ(0, Long(id::kDrawMapToDC, {Value::Handle(0xFFFFFFF0u), Value::Long(park.x), Value::Long(park.y), Value::Double(10000.0), Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(200), Value::Long(200)}));
}

}  // namespace

// A grab drag whose moves are painted while the engine still draws the
// first move's view: those paints neither wait for that draw nor ask for
// views of their own; once it ends, only the view the drag ended on is
// drawn, and the window then shows exactly what a fresh full draw of that
// view shows (labels and lines across every edge of the moved picture
// included). Until then each paint shows the last bitmap the engine finished.
TEST_F(ViewTest, ADragEndsInThePictureOfAFreshDraw) {
  Start();
  ShowMap();
  Long(id::kSetScrollMode, {Value::Long(1)});
  const long long before = DrawsAsked();
  HoldDraws(true);  // the first move's draw stays under way
  Mouse(WM_LBUTTONDOWN, 500, 400, MK_LBUTTON);
  for (int i = 1; i <= 10; ++i) {
    Mouse(WM_MOUSEMOVE, 500 + 4 * i, 400 + i, MK_LBUTTON);
    Render();
  }
  EXPECT_EQ(1, DrawsAsked() - before);
  Mouse(WM_LBUTTONUP, 540, 410);
  EXPECT_NE(kLon, Lon());
  EXPECT_NE(kLat, Lat());
  HoldDraws(false);
  ASSERT_TRUE(Settle(0));
  EXPECT_EQ(2, DrawsAsked() - before);
  const plat::WindowImage dragged = Render();
  ShowMap();  // the same view drawn afresh
  const plat::WindowImage fresh = Render();
  ASSERT_EQ(fresh.pixels.size(), dragged.pixels.size());
  EXPECT_TRUE(fresh.pixels == dragged.pixels);
}

// A colour set applied while the bitmap of a draw asked before it waits in
// the queue: that bitmap's arrival does not end the redraw, and the map
// comes in the new colours.
TEST_F(ViewTest, ALayerAppliedWhileABitmapWaitsIsDrawnAfterIt) {
  const auto apply = [this](const char* file) {
    return Long(id::kApplyTemplate, {Value::String(world_.box().Path(file)), Value::Short(0)});
  };
  Start();
  ASSERT_EQ(0, apply("Bin/Layer00.inf"));
  ShowMap();
  // The view lies in the administrative areas: their fills show the colour set.
  const auto count = [](const plat::WindowImage& image, const COLORREF (&colours)[3]) {
    return std::count_if(image.pixels.begin(), image.pixels.end(),
                         [&](COLORREF c) { return std::find(std::begin(colours), std::end(colours), c) != std::end(colours); });
  };
  ASSERT_GT(count(Render(), pntest::kWorldAdminColors), 0);
  // A draw is asked and ends; its bitmap is queued, not yet delivered.
  const long long before = DrawsAsked();
  UpdateMap(0, 0, 0.0);
  Render();
  ASSERT_EQ(before + 1, DrawsAsked());
  // Waits for the drawing thread without delivering the window's messages.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (DrawsUnfinished() != 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(0, DrawsUnfinished());
  ASSERT_TRUE(plat::HasQueuedMessage(hwnd_, VORN_DRAWMAP_DONE));
  ASSERT_EQ(0, apply("Bin/Layer01.inf"));
  Invalidate();
  ASSERT_TRUE(Settle(1));
  const plat::WindowImage image = Render();
  EXPECT_GT(count(image, pntest::kWorldNightAdminColors), 0);
  EXPECT_EQ(count(image, pntest::kWorldAdminColors), 0);
}
