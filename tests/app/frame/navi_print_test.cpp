// Printing in the program with the real map control and the real print
// panel: the print command shows the page preview with the map and its
// marks as they will be printed, and the print job writes that map into the
// PDF file of the printer setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/frame/main_frame.h"
#include "app/frame/links/tool_links.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/controls/control.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/support/pdf_render.h"
#include "tests/support/synthetic_world.h"

namespace frametest {
namespace {

using namespace plat::literals;

// The program's print links (as its composition root joins them) over the
// recording links of the other modules.
class PrintingLinks : public RecordingLinks {
 public:
  CToolLinks tools;
  bool HasDefaultPrinter() override { return tools.HasDefaultPrinter(); }
  void ShowPalette(int palette, bool show) override {
    RecordingLinks::ShowPalette(palette, show);
    if (palette == 3) tools.ShowPrintPanel(show);
  }
  plat::Window* PaletteWindow(int palette) override { return palette == 3 ? tools.PrintWindow() : nullptr; }
  bool IsPrintPanelOpen() override { return tools.IsPrintPanelOpen(); }
  void WritePrintSettings(const PrintSettings& settings) override { tools.WritePrintSettings(settings); }
  void ReadPrintSettings(PrintSettings& settings) override { tools.ReadPrintSettings(settings); }
  bool GetPrintPage(PrintPage& page) override { return tools.GetPrintPage(page); }
  void KeepPreviewMul(double mul) override { tools.PrintPanel().SetPreviewMul(mul); }
};

// Where the world's park lies in a picture: its share of the rectangle and
// its centre as fractions of the rectangle's width and height.
struct ParkSpread {
  double share = 0, x = 0, y = 0;
  double left = 0, top = 0, right = 0, bottom = 0;  // its extent
};
template <typename Pixel>
ParkSpread Park(RECT r, Pixel park) {
  ParkSpread s;
  long n = 0;
  double sx = 0, sy = 0;
  s.left = r.right, s.top = r.bottom, s.right = r.left, s.bottom = r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (park(x, y)) {
        ++n, sx += x, sy += y;
        s.left = std::min(s.left, static_cast<double>(x)), s.right = std::max(s.right, x + 1.0);
        s.top = std::min(s.top, static_cast<double>(y)), s.bottom = std::max(s.bottom, y + 1.0);
      }
  if (n == 0) return s;
  const double w = r.right - r.left, h = r.bottom - r.top;
  s.left = (s.left - r.left) / w, s.right = (s.right - r.left) / w;
  s.top = (s.top - r.top) / h, s.bottom = (s.bottom - r.top) / h;
  s.share = n / (w * h);
  s.x = (sx / n - r.left) / w;
  s.y = (sy / n - r.top) / h;
  return s;
}

// The extent of what differs between two pictures of one map rectangle
// (a mark drawn over the map in one of them), within a part of the
// rectangle given in fractions of it; as fractions of the rectangle's width
// and height.
struct MarkShare {
  double width = 0, height = 0;
};
template <typename With, typename Without>
MarkShare ShareOfDifference(RECT map, double left, double top, double right, double bottom, With with,
                            Without without) {
  const int w = map.right - map.left, h = map.bottom - map.top;
  const auto distance = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
  };
  int x0 = map.right, y0 = map.bottom, x1 = map.left, y1 = map.top;
  for (int y = map.top + static_cast<int>(top * h); y < map.top + static_cast<int>(bottom * h); ++y)
    for (int x = map.left + static_cast<int>(left * w); x < map.left + static_cast<int>(right * w); ++x)
      if (distance(with(x, y), without(x, y)) > 90) {
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
      }
  if (x1 <= x0) return {};
  return {static_cast<double>(x1 - x0) / w, static_cast<double>(y1 - y0) / h};
}

class PrintTest : public NaviMapTest {
 protected:
  void SetUp() override {
    NaviMapTest::SetUp();
    plat::print::PrinterSetup setup;
    setup.pdfFile = sandbox_->Path("map.pdf");
    setup.paperCode = 9;  // A4
    setup.marginMm = 10.0;
    setup.dpi = 150;
    before_ = plat::print::SetPrinterSetup(setup);
  }
  void TearDown() override {
    CloseProgram(app_.get());
    app_.reset();
    mapData_.reset();
    plat::print::SetPrinterSetup(before_);
    NaviMapTest::TearDown();
  }
  RECT ClientRectOf(CMapView& view, HWND window) {
    const RECT w = plat::ctl::GetWindowRect(window);
    const POINT tl = view.ScreenToClient(POINT{w.left, w.top});
    return RECT{tl.x, tl.y, tl.x + (w.right - w.left), tl.y + (w.bottom - w.top)};
  }
  // The program over the world with the real control, its map shown.
  CMainFrame* StartOverTheWorld() {
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    InstallControlAndWorld();
    // The map kinds by scale, which drawing into a printer needs.
    EXPECT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
    app_ = std::make_unique<CNaviApp>(std::string(), links_);
    if (!app_->InitInstance()) return nullptr;
    CMainFrame& frame = *app_->MainFrame();
    links_.tools.Attach(&frame);
    if (!plat::Application::ProcessEventsUntil(
            [&] { return CountPixels(frame.Handle(), pntest::kWorldParkColor) > 1000; }, 60000))
      return nullptr;
    return &frame;
  }
  // 印刷 on the tool bar (its only button): the page preview.
  void ClickPrint(CMainFrame& frame) {
    auto& buttons = app_->Skin().buttons;
    buttons.clear();
    auto print = std::make_shared<tagSSKINBUTTON>();
    print->actionId = 3;
    print->x = 0, print->y = 0, print->width = 10, print->height = 10;
    buttons.push_back(print);
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  }
  // The control's picture once the engine has drawn every frame: neither
  // the picture nor the map requests to the service change for 3 seconds.
  bool SettledPicture(HWND control, plat::WindowImage& shown) {
    plat::WindowImage before;
    std::size_t requests = 0;
    int quiet = 0;
    for (int i = 0; i < 240 && quiet < 6; ++i) {
      before = shown;
      const std::size_t asked = requests;
      plat::Application::ProcessEventsUntil([] { return false; }, 500);
      plat::RenderWindow(control, &shown);
      requests = service_.Requests().size();
      int park = 0;
      for (COLORREF c : shown.pixels) park += c == pntest::kWorldParkColor;
      quiet = park > 100 && shown.pixels == before.pixels && requests == asked ? quiet + 1 : 0;
    }
    return quiet == 6;
  }
  // The print job answered yes, the page read back.
  pntest::PdfPage PrintAndRead() {
    plat::dlg::SetModalDialogResponder([](plat::dlg::Dialog& d) {
      return dynamic_cast<CMessageDlg*>(&d) != nullptr ? IDYES : IDCANCEL;
    });
    links_.tools.PrintPanel().Print();
    return pntest::RenderPdfPage(sandbox_->Path("map.pdf"), 150);
  }
  PrintingLinks links_;
  plat::print::PrinterSetup before_;
  std::unique_ptr<testservice::MapDataService> mapData_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(PrintTest, PrintShowsThePageAndPrintsTheMapItShows) {
  CMainFrame* started = StartOverTheWorld();
  ASSERT_NE(started, nullptr) << testing::PrintToString(ShownTexts());
  CMainFrame& frame = *started;
  CMapView& view = frame.MapView();
  CVistrel& control = view.Vistrel();
  control.SetVicsDispInfo(0, 1);
  ASSERT_NE(control.GetExecMode() & 0x100000, 0);  // the traffic emphasis is on

  // 印刷 on the tool bar.
  ClickPrint(frame);
  plat::Application::ProcessEventsUntil([&] { return view.GetPreviewMul() != 1.0; }, 60000);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(view.GetCurrentPalette(), 3);
  // The traffic emphasis stays off while printing, and the scale is kept.
  EXPECT_EQ(control.GetExecMode() & 0x100000, 0);
  EXPECT_EQ(view.GetPrintScale(), 10000.0);

  // The page keeps the paper's aspect; the control takes the map rectangle
  // on it, the printable area less nothing (the margins are the printer's).
  const PrintPreviewLayout& preview = view.PrintPreview();
  const CPrintPanel& panel = links_.tools.PrintPanel();
  const PrinterCaps& caps = panel.Caps();
  const double pageWidth = preview.page.right - preview.page.left, pageHeight = preview.page.bottom - preview.page.top;
  ASSERT_GT(pageWidth, 100);
  EXPECT_NEAR(pageHeight / pageWidth, double(caps.physHeight) / caps.physWidth, 0.01);
  const RECT map = ClientRectOf(view, control.GetSafeHwnd());
  EXPECT_EQ(map.left, preview.map.left);
  EXPECT_EQ(map.top, preview.map.top);
  EXPECT_EQ(map.right, preview.map.right);
  EXPECT_EQ(map.bottom, preview.map.bottom);
  EXPECT_NEAR(map.left - preview.page.left, pageWidth * caps.offsetX / caps.physWidth, 1.5);
  // The multiplier: printer pixels per preview pixel over the print's
  // resolution ratio in whole pixels (150 to 96 dpi: 1); the panel keeps it.
  EXPECT_NEAR(view.GetPreviewMul(), caps.physWidth / pageWidth, 0.02);
  EXPECT_EQ(panel.PreviewMul(), view.GetPreviewMul());

  // The view: grey beside the page, the page white round the map.
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(view.Handle(), &image));
  EXPECT_EQ(image.Pixel(preview.page.left - 5, preview.page.top + 50), RGB(128, 128, 128));
  EXPECT_EQ(image.Pixel(preview.page.left + 2, preview.page.top + 2), RGB(255, 255, 255));
  // The map as drawn in the preview, once the engine has drawn every frame.
  plat::WindowImage shown;
  ASSERT_TRUE(SettledPicture(control.GetSafeHwnd(), shown));
  const RECT inside{2, 2, shown.width - 2, shown.height - 2};  // within the black frame
  const ParkSpread previewed = Park(inside, [&](int x, int y) { return shown.Pixel(x, y) == pntest::kWorldParkColor; });

  // Printed: the map fills the same rectangle of the paper with the same ground.
  plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
      shown_.push_back(Shown{box->Line(0), box->Type()});
      return IDYES;
    }
    return IDCANCEL;
  });
  links_.tools.PrintPanel().Print();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"印刷を開始しますか？"_sj});
  const pntest::PdfPage page = pntest::RenderPdfPage(sandbox_->Path("map.pdf"), 150);
  ASSERT_TRUE(page.ok());
  const RECT paperMap{caps.offsetX + 2, caps.offsetY + 2, caps.offsetX + caps.horzRes - 2,
                      caps.offsetY + caps.vertRes - 2};
  const ParkSpread printed =
      Park(paperMap, [&](int x, int y) { return page.Near(x, y, pntest::kWorldParkColor, 6); });
  // The streets across the park are drawn in the paper's own pixels, finer
  // than the preview's: the park's extent is compared, not its share.
  ASSERT_GT(printed.share, 0.0);
  EXPECT_NEAR(printed.left, previewed.left, 0.01);
  EXPECT_NEAR(printed.top, previewed.top, 0.01);
  EXPECT_NEAR(printed.right, previewed.right, 0.01);
  EXPECT_NEAR(printed.bottom, previewed.bottom, 0.01);
  EXPECT_NEAR(printed.x, previewed.x, 0.02);
  EXPECT_NEAR(printed.y, previewed.y, 0.02);

  // Closing printing: the control back beside the column at the screen's scale.
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(view.GetPreviewMul(), 1.0);
  EXPECT_EQ(view.PrintPreview().page.right, 0);
}

// The marks over the previewed map are drawn at the paper's size: the
// centre mark, the position readout and a pin of the rubber band take the
// same share of the map in the preview as on the printed page.
TEST_F(PrintTest, PreviewMarksTakeTheShareOfTheMapThatThePaperGivesThem) {
  std::string error;
  ASSERT_TRUE(vistrel::tools::WriteControlResources(sandbox_->Path("Bin"), &error)) << error;
  CMainFrame* frame = StartOverTheWorld();
  ASSERT_NE(frame, nullptr) << testing::PrintToString(ShownTexts());
  CMapView& view = frame->MapView();
  CVistrel& control = view.Vistrel();
  ClickPrint(*frame);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return view.GetPreviewMul() > 1.5; }, 60000));
  const HWND hwnd = control.GetSafeHwnd();
  const PrinterCaps caps = links_.tools.PrintPanel().Caps();
  const RECT paperMap{caps.offsetX, caps.offsetY, caps.offsetX + caps.horzRes, caps.offsetY + caps.vertRes};

  // Without the marks, then with them: the pin a quarter of the preview's
  // width left of the centre and a fifth of its height below it (a preview
  // pixel is 100 x the multiplier ms of latitude at 1:10,000).
  const int32_t base = control.GetExecMode() & ~(0x1 | 0x2 | 0x4 | 0x80);
  control.SetExecMode(base);
  control.UpdateMap(-1, -1, -1.0, -1.0);
  plat::WindowImage without, with;
  ASSERT_TRUE(SettledPicture(hwnd, without));
  const pntest::PdfPage paperWithout = PrintAndRead();
  ASSERT_TRUE(paperWithout.ok());

  const double msPerPixel = 100.0 * view.GetPreviewMul();
  control.SetExecMode(base | 0x1 | 0x4);
  control.BeginRubber(1, 1, RGB(255, 0, 255));
  control.AddRubberPoint(control.GetLongitude() - static_cast<int32_t>(without.width / 4 * msPerPixel),
                         control.GetLatitude() - static_cast<int32_t>(without.height / 5 * msPerPixel));
  control.EndRubber(1, RGB(255, 0, 255));
  control.UpdateMap(-1, -1, -1.0, -1.0);
  ASSERT_TRUE(SettledPicture(hwnd, with));
  const pntest::PdfPage paperWith = PrintAndRead();
  ASSERT_TRUE(paperWith.ok());

  const RECT previewMap{0, 0, with.width, with.height};
  const struct {
    const char* mark;
    double left, top, right, bottom;
  } marks[] = {{"readout", 0.5, 0.0, 1.0, 0.25}, {"centre", 0.4, 0.4, 0.6, 0.6}, {"pin", 0.0, 0.6, 0.4, 1.0}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.mark);
    const MarkShare previewed = ShareOfDifference(
        previewMap, m.left, m.top, m.right, m.bottom, [&](int x, int y) { return with.Pixel(x, y); },
        [&](int x, int y) { return without.Pixel(x, y); });
    const MarkShare printed = ShareOfDifference(
        paperMap, m.left, m.top, m.right, m.bottom, [&](int x, int y) { return paperWith.At(x, y); },
        [&](int x, int y) { return paperWithout.At(x, y); });
    ASSERT_GT(printed.width, 0.0);
    // Within a quarter, or two pixels of the preview's.
    EXPECT_NEAR(previewed.width, printed.width, std::max(0.25 * printed.width, 2.0 / with.width));
    EXPECT_NEAR(previewed.height, printed.height, std::max(0.25 * printed.height, 2.0 / with.height));
  }
}

}  // namespace
}  // namespace frametest
