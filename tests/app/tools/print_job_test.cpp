// The print panel and the print job with the real map control drawing the
// synthetic world, printed into a PDF file and read back as pixels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/vistrel.h"
#include "app/tools/print_job.h"
#include "app/tools/print_panel.h"
#include "platform/component/registration.h"
#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/support/gui_environment.h"
#include "tests/support/pdf_render.h"
#include "tests/support/links/tool_hosts_double.h"
#include "tests/support/route_file_writer.h"

using namespace plat::literals;

namespace {

constexpr int32_t kLon = pntest::kWorldCentreLon, kLat = pntest::kWorldCentreLat;

// The host answers Yes to the printing questions.
struct PrintJobHost : linkstest::RecordingPrintHost {
  PrintJobHost() { answer = IDYES; }
};

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok());
    enginetest::View view;
    view.client = RECT{0, 0, 1400, 1400};
    world_.WriteFrames(enginetest::ViewFrames(view, 'h'));
    const auto reg = plat::component::RegisterServer(PN_VISTREL_PATH, plat::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.ok()) << reg.message;
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 800, 600}, 0));
    ASSERT_TRUE(map_.Create("map", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, parent_.Handle(), 1))
        << map_.LastCreateMessage();
    ASSERT_EQ(map_.Initalize(), 0);
    map_.SetCacheDir(world_.cache());
    map_.SetNetMode(0);
    map_.UpdateMap(kLon, kLat, 10000.7, 0.0);
    host_.map = &map_;
    plat::print::PrinterSetup setup;
    setup.pdfFile = Pdf();
    setup.paperCode = 9;  // A4
    setup.marginMm = 10.0;
    setup.dpi = 96;
    previous_ = plat::print::SetPrinterSetup(setup);
  }
  void TearDown() override {
    plat::print::SetPrinterSetup(previous_);
    map_.Destroy();
    parent_.Destroy();
  }
  std::string Pdf() { return world_.box().root() + "/print.pdf"; }

  enginetest::WorldSandbox world_;
  plat::Window parent_;
  CVistrel map_;
  PrintJobHost host_;
  plat::print::PrinterSetup previous_;
};

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; }

// Rows (or columns) in [from, to) that are dark over at least 90% of the
// span [a, b): the frame's lines.
std::vector<int> DarkLines(const pntest::PdfPage& page, bool rows, int from, int to, int a, int b) {
  std::vector<int> lines;
  for (int i = from; i < to; ++i) {
    int dark = 0;
    for (int j = a; j < b; ++j) dark += Dark(rows ? page.At(j, i) : page.At(i, j));
    if (dark * 10 >= (b - a) * 9) lines.push_back(i);
  }
  return lines;
}

// Pixels of the world's three administrative areas (the background at this
// map kind) in the printable area.
int MapPixels(const pntest::PdfPage& page) {
  int n = 0;
  for (COLORREF c : pntest::kWorldAdminColors) n += page.Count(c, 38, 38, page.width - 38, page.height - 38, 12);
  return n;
}

int DarkCount(const pntest::PdfPage& page, RECT r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += Dark(page.At(x, y));
  return n;
}

TEST_F(PrintJob, PrintsMapTitleCommentAndFrameInEachLayout) {
  CPrintPanel panel(host_);
  panel.Open(0, -1, 0, 1);
  ASSERT_TRUE(panel.IsPrinterPresent());
  EXPECT_EQ(panel.Flags(), 0x13);
  // The physical offset (10 mm, 37 pixels at 96 dpi) cut to tenths, plus 0.1.
  EXPECT_NEAR(panel.MinHorizontal(), 9.8, 0.05);
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), panel.MinHorizontal());
  EXPECT_EQ(panel.MarginText(CPrintPanel::kTop), "9.8");
  panel.SetTitle("地図のタイトル"_sj);
  panel.SetComment("コメント一行目\r\nコメント二行目"_sj);
  const int titleHeight = panel.GetTitleHeight(), commentHeight = panel.GetCommentHeight();
  EXPECT_GT(titleHeight, 8);
  EXPECT_GT(commentHeight, titleHeight * 3 / 2);  // two lines

  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    plat::fs::RemoveFile(Pdf());
    panel.SetLayout(layout);
    panel.Print();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"印刷を開始しますか？"_sj});
    host_.messages.clear();
    ASSERT_TRUE(plat::fs::IsFile(Pdf()));
    double w = 0, h = 0;
    ASSERT_TRUE(pntest::PdfPageSizePoints(Pdf(), w, h));
    EXPECT_NEAR(w, 595.3, 1.0);
    EXPECT_NEAR(h, 841.9, 1.0);
    const pntest::PdfPage page = pntest::RenderPdfPage(Pdf(), 96);
    ASSERT_TRUE(page.ok());
    // The printable area starts 10 mm (38 pixels) in.
    const int left = 38, top = 38, right = page.width - 38, bottom = page.height - 38;
    EXPECT_GT(MapPixels(page), 200000);
    EXPECT_GT(page.Count(pntest::kWorldParkColor, left, top, right, bottom, 12), 5000);
    EXPECT_EQ(DarkCount(page, RECT{0, 0, page.width, top - 2}), 0);  // nothing in the margin

    // The frame: its left and right edges at the printable area's sides.
    const int midY = page.height / 2;
    const auto cols = DarkLines(page, false, left - 2, left + 3, midY - 100, midY + 100);
    EXPECT_FALSE(cols.empty());
    EXPECT_FALSE(DarkLines(page, false, right - 3, right + 2, midY - 100, midY + 100).empty());
    // Its top and bottom move in by the title and comment above and below.
    const auto tops = DarkLines(page, true, top - 2, top + 80, left + 50, right - 50);
    const auto bottoms = DarkLines(page, true, bottom - 80, bottom + 2, left + 50, right - 50);
    ASSERT_FALSE(tops.empty());
    ASSERT_FALSE(bottoms.empty());
    const int frameTop = tops.front(), frameBottom = bottoms.back();
    const bool textAbove = layout == 1 || layout == 3 || layout == 4;
    const bool textBelow = layout == 2 || layout == 3 || layout == 4;
    const int above = layout == 4 ? commentHeight : titleHeight;
    const int below = layout == 4 ? titleHeight : commentHeight;
    EXPECT_NEAR(frameTop, textAbove ? top + above + 3 : top, 2);
    EXPECT_NEAR(frameBottom, textBelow ? bottom - below - 4 : bottom - 1, 2);
    if (textAbove) {
      EXPECT_GT(DarkCount(page, RECT{left, top, right, frameTop - 1}), 30);
    }
    if (textBelow) {
      EXPECT_GT(DarkCount(page, RECT{left, frameBottom + 2, right, bottom}), 30);
    }
    // The attribution line inside the frame's lower right corner.
    EXPECT_GT(DarkCount(page, RECT{right - 200, frameBottom - 16, right - 2, frameBottom - 1}), 30);
  }
  // The print job carries the program's name (the queue and the PDF show it).
  EXPECT_EQ(pntest::PdfTitle(Pdf()), "PelmaroNavi");
}

TEST_F(PrintJob, MarginsAreCheckedBeforePrinting) {
  CPrintPanel panel(host_);
  panel.Open(0, -1, 0, 1);
  const double minV = panel.MinVertical(), minH = panel.MinHorizontal();
  const std::string minVText = "下余白は"_sj + std::string(panel.MarginText(CPrintPanel::kBottom)) +
                               "mm以上を指定してください。"_sj;
  // 0.04 mm below passes; 0.06 mm below fails, and every failing margin is
  // set to its minimum while only the first (bottom, left, right, top) is named.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", minV - 0.04);
  panel.SetMarginText(CPrintPanel::kBottom, text);
  host_.answer = IDNO;
  panel.Print();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"印刷を開始しますか？"_sj});
  host_.messages.clear();
  std::snprintf(text, sizeof text, "%.2f", minV - 0.06);
  panel.SetMarginText(CPrintPanel::kBottom, text);
  std::snprintf(text, sizeof text, "%.2f", minH - 1);
  panel.SetMarginText(CPrintPanel::kRight, text);
  panel.Print();
  EXPECT_EQ(host_.messages, std::vector<std::string>{minVText});
  EXPECT_EQ(host_.focused, std::vector<int>{CPrintPanel::kBottom});
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kBottom), minV);
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kRight), minH);
  EXPECT_EQ(panel.MarginText(CPrintPanel::kRight), panel.MarginText(CPrintPanel::kLeft));
  EXPECT_FALSE(plat::fs::IsFile(Pdf()));

  // Too large together: the panel says so as the second is typed, the print
  // job again; the margins stay as typed.
  host_.messages.clear();
  panel.SetMarginText(CPrintPanel::kTop, "150");
  panel.SetMarginText(CPrintPanel::kBottom, "150");
  panel.Print();
  EXPECT_EQ(host_.messages, std::vector<std::string>(2, "縦方向の余白のサイズが大きすぎます。"_sj));
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kTop), 150.0);
  // Out-of-range texts are not stored.
  panel.SetMarginText(CPrintPanel::kTop, "-1");
  panel.SetMarginText(CPrintPanel::kLeft, "500");
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kTop), 150.0);
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), minH);
  EXPECT_FALSE(plat::fs::IsFile(Pdf()));
}

TEST_F(PrintJob, LowResolutionPrintsTheMapStretched) {
  CPrintPanel panel(host_);
  panel.Open(0, -1, 0, 1);
  panel.SetOptions(true, true, false, true, true);
  EXPECT_EQ(panel.Flags(), 0x1B);
  panel.Print();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"印刷を開始しますか？"_sj});
  const pntest::PdfPage page = pntest::RenderPdfPage(Pdf(), 96);
  ASSERT_TRUE(page.ok());
  EXPECT_GT(MapPixels(page), 200000);
}

// A map rectangle too small for any reduced bitmap ends the job with the
// print error instead of trying ever larger divisors.
TEST_F(PrintJob, ReducedResolutionStopsBelowOnePixel) {
  int calls = 0;
  const auto never = [&](int, int) {
    if (++calls > 100000) {
      ADD_FAILURE() << "no end to the divisors";
      return true;
    }
    return false;
  };
  EXPECT_EQ(ReducedDivisor(700, 1000, never), 0);
  EXPECT_LE(calls, 700 - 2);
  EXPECT_EQ(ReducedDivisor(2, 1000, never), 0);
  EXPECT_EQ(ReducedDivisor(700, 1000, [](int w, int h) { return w * h < 10000; }), 9);

  CPrintPanel panel(host_);
  panel.Open(0, -1, 0, 1);
  panel.SetOptions(true, true, false, true, true);
  panel.SetLayout(2);
  std::string comment;
  for (int i = 0; i < 200; ++i) comment += "行\r\n"_sj;
  panel.SetComment(comment);
  panel.Print();
  EXPECT_EQ(host_.messages, (std::vector<std::string>{"印刷を開始しますか？"_sj, "印刷時にエラーが発生しました。"_sj}));
}

// A car route printed in grey with margins beyond the printer's: its result
// box stands in the map rectangle's upper right corner, 10 and 100 pixels in
// (the printer at the screen's resolution), grey where it would be red, and
// nothing red is printed.
TEST_F(PrintJob, RouteBoxPrintsGreyInsideTheMapRectangle) {
  pntest::RouteFixture route;
  route.toll = 120;
  route.minutes = 30;
  pntest::RouteFixtureLink west;
  west.points = {POINT{kLon - 24000, kLat}, POINT{kLon, kLat}};
  west.metres = 600;
  route.links = {west};
  ASSERT_TRUE(world_.box().WriteFile("RouteResult/RouteResult.dat", pntest::WriteRouteFile(route)));
  ASSERT_EQ(0, map_.SetRouteFileName(world_.box().Path("RouteResult/RouteResult.dat"), 1, 1, 600, 0));
  // The result box red on a blue edge.
  ASSERT_EQ(0, map_.SetRouteColor(-1, -1, -1, -1, -1, -1, -1, 0, 0xFF0000, 0x0000FF, -1, -1, -1, -1));

  CPrintPanel panel(host_);
  panel.Open(0, -1, 0, 1);
  panel.SetMarginText(CPrintPanel::kRight, "40");
  panel.SetMarginText(CPrintPanel::kTop, "30");
  panel.SetOptions(true, true, true, true, false);  // monochrome
  panel.Print();
  ASSERT_EQ(host_.messages, std::vector<std::string>{"印刷を開始しますか？"_sj});
  const pntest::PdfPage page = pntest::RenderPdfPage(Pdf(), 96);
  ASSERT_TRUE(page.ok());
  const PrinterCaps& caps = panel.Caps();
  const int mapRight = caps.offsetX + caps.horzRes -
                       static_cast<int>((40 - panel.MinHorizontal()) * caps.horzRes / caps.horzSize);
  const int mapTop = caps.offsetY + static_cast<int>((30 - panel.MinVertical()) * caps.vertRes / caps.vertSize);
  // The box's fill right of its text, below its rounded corner.
  const RECT fill{mapRight - 10 - 22, mapTop + 100 + 10, mapRight - 10 - 4, mapTop + 100 + 40};
  const int area = (fill.right - fill.left) * (fill.bottom - fill.top);
  EXPECT_EQ(page.Count(RGB(76, 76, 76), fill.left, fill.top, fill.right, fill.bottom, 6), area);
  EXPECT_EQ(page.Count(RGB(255, 0, 0), 0, 0, page.width, page.height, 40), 0);
}

}  // namespace
