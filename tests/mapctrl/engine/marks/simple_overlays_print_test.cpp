// The printed scale of the readout, for papers and printer resolutions.
#include "mapctrl/engine/marks/simple_overlays_print.h"

#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "tests/mapctrl/engine/marks/overlay_blocks.h"
#include "tests/support/gui_environment.h"

using overlay_test::View;
using plat::draw::DC;

namespace {

TEST(PrintScale, PaperScaleOfStoredMetrics) {
  // Expected values: the short side's ground length on the sphere (radius
  // 6,370 km) at the view's scale divided by the dpi ratio to a 96-dpi
  // screen as a whole number (6 at 600 dpi, 3 at 300, as the printed map is
  // drawn), over that side's paper length; worked out apart from the code.
  const struct {
    const char* what;
    PaperInfo paper;
    double scale, expected;
  } cases[] = {
      {"A4 portrait, 600 dpi", {4960, 7016, 100, 50, 202, 289, 600, 600}, 25000, 29589.9},
      {"A4 landscape takes the y offset", {7016, 4960, 50, 100, 289, 202, 600, 600}, 25000, 29589.9},
      {"300 dpi comes out the same", {2480, 3508, 50, 25, 202, 289, 300, 300}, 25000, 29589.9},
      {"72 dpi prints pixel for pixel", {595, 842, 12, 12, 202, 289, 72, 72}, 25000, 21299.9},
      {"the larger ratio of x and y", {4960, 7016, 100, 50, 202, 289, 600, 300}, 100000, 118176.3},
  };
  const auto screen = DC::CreateMemory();
  for (const auto& c : cases) {
    OverlayView view = View();
    view.scale = c.scale;
    const double scale = CalcPrintScale(view, c.paper, *screen);
    EXPECT_NEAR(scale, c.expected, 2.0) << c.what;
    EXPECT_EQ(scale, static_cast<double>(static_cast<long long>(scale))) << c.what;  // integral
  }
}

TEST(PrintScale, NoPaperGivesMinusOne) {
  // A device without a paper size gives no scale rather than a division by zero.
  const auto screen = DC::CreateMemory();
  const auto notAPrinter = DC::CreateMemory();
  EXPECT_EQ(CalcPrintScale(View(), PaperInfoOf(*notAPrinter), *screen), -1.0);
  EXPECT_EQ(CalcPaperScale(0, 0, 25000, PaperInfo{0, 0, 0, 0, 0, 0, 96, 96}), -1.0);
  EXPECT_EQ(CalcPaperScale(0, 0, 25000, PaperInfo{100, 100, 0, 0, 0, 10, 96, 96}), -1.0);
  PaperInfo partial{4960, 7016, 100, 50, 202, 289, 600, 600};
  EXPECT_TRUE(partial.Complete());
  partial.vertSize = -1;
  EXPECT_FALSE(partial.Complete());
}

}  // namespace
