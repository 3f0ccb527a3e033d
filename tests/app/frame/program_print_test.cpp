// Printing in the program as a user prints: a car route searched with the
// traffic option on the map, the print button over it, the printer chosen in
// the desktop's print dialog (a PDF file), the print button of the panel.
// The printed page is read back: the scale bar's bracket and text, the
// route's result box inside the map rectangle, the margins typed into the
// panel and the map data's attribution against the preview's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/route/route_condition_page.h"
#include "app/route/route_search_page.h"
#include "app/route/route_templates.h"
#include "app/route/route_windows.h"
#include "app/frame/links/tool_links.h"
#include "app/tools/tool_windows.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/dialog/file_dialog.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/sync/local_time.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/service/route_service.h"
#include "tests/service/traffic_service.h"
#include "tests/support/pdf_render.h"

namespace frametest {
namespace {

using namespace plat::literals;

// The pixels of a text in a rectangle of a page: those nearer the text's
// colour than the ground's, as a mask over their bounding box.
struct PrintedInk {
  int width = 0, height = 0;
  std::vector<bool> on;
  int Count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
};

int ColourDistance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

template <typename Pixel>
PrintedInk PrintedInkIn(RECT r, COLORREF ground, COLORREF text, Pixel pixel) {
  const auto isInk = [&](int x, int y) {
    const COLORREF c = pixel(x, y);
    return ColourDistance(c, text) < ColourDistance(c, ground);
  };
  RECT box{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (isInk(x, y)) {
        box.left = std::min<decltype(box.left)>(box.left, x), box.right = std::max<decltype(box.left)>(box.right, x + 1);
        box.top = std::min<decltype(box.left)>(box.top, y), box.bottom = std::max<decltype(box.left)>(box.bottom, y + 1);
      }
  PrintedInk ink;
  if (box.right <= box.left) return ink;
  ink.width = box.right - box.left, ink.height = box.bottom - box.top;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ink.on.push_back(isInk(x, y));
  return ink;
}

// How far two texts' inks differ: the larger share of either's ink pixels
// with no ink of the other within a pixel, at the best of the small shifts
// that glyphs placed at another fraction of a pixel need (1 when their
// sizes differ by more than two pixels).
double InkMismatch(const PrintedInk& a, const PrintedInk& b) {
  if (a.Count() == 0 || b.Count() == 0) return 1.0;
  if (std::abs(a.width - b.width) > 2 || std::abs(a.height - b.height) > 2) return 1.0;
  const auto inkAt = [](const PrintedInk& m, int x, int y) {
    return x >= 0 && y >= 0 && x < m.width && y < m.height && m.on[y * m.width + x];
  };
  // Ink of `m` at (x, y) with no ink of `other` near (x + dx, y + dy).
  const auto lonely = [&](const PrintedInk& m, const PrintedInk& other, int dx, int dy) {
    int n = 0;
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        if (!inkAt(m, x, y)) continue;
        bool near = false;
        for (int ny = -1; ny <= 1 && !near; ++ny)
          for (int nx = -1; nx <= 1 && !near; ++nx) near = inkAt(other, x + dx + nx, y + dy + ny);
        n += !near;
      }
    return static_cast<double>(n) / m.Count();
  };
  double best = 1.0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      best = std::min(best, std::max(lonely(a, b, dx, dy), lonely(b, a, -dx, -dy)));
  return best;
}

// A text as the map control writes it ("ＭＳ ゴシック", the given height), black
// on white at the page's resolution.
PrintedInk InkOfWrittenText(const std::string& text, int height, int dpi, unsigned format) {
  plat::draw::FontSpec spec;
  spec.height = height;
  spec.face = "ＭＳ ゴシック"_sj;
  const auto dc = plat::draw::DC::CreateImage(40 * height, 12 * height, dpi, dpi);
  dc->FillRect(RECT{0, 0, 40 * height, 12 * height}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
  dc->SelectFont(plat::draw::Font::Create(spec));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  RECT at{height, height, 39 * height, 11 * height};
  dc->DrawText(text, at, format | DT_NOPREFIX);
  return PrintedInkIn(RECT{0, 0, 40 * height, 12 * height}, RGB(255, 255, 255), RGB(0, 0, 0),
               [&](int x, int y) { return dc->GetPixel(x, y); });
}

// The ground length of `pixels` of latitude on a map drawn at `scale` (one
// pixel is 250 ms of latitude at 1:25,000), on the sphere of 6,370 km.
int LatitudeGroundMetres(int pixels, double scale) {
  const double ms = pixels * 250.0 * scale / 25000.0;
  return static_cast<int>(ms / 3600000.0 * M_PI / 180.0 * 6370000.0);
}

std::string ExpectedScaleBarText(int metres) {
  char text[32];
  if (metres > 10000)
    std::snprintf(text, sizeof text, "%dkm", metres / 1000);
  else if (metres > 1000)
    std::snprintf(text, sizeof text, "%d.%dkm", metres / 1000, metres % 1000 / 100);
  else
    std::snprintf(text, sizeof text, "%dm", metres / 10 * 10);
  return text;
}

class ProgramPrintTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The map kinds by scale as the demo's install has them, which drawing
    // into a printer needs.
    ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini",
                                    "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n1000000,100001,l,4\r\n"));
    routes_ = std::make_unique<testservice::RouteService>(service_);
    traffic_ = std::make_unique<testservice::TrafficService>(service_);
    // A fixed now: the route leaves at 09:00.
    plat::SetLocalTimeSource([] { return plat::LocalTime{2027, 1, 10, 9, 0, 0}; });
    before_ = plat::print::CurrentPrinterSetup();
  }
  void TearDown() override {
    plat::print::SetPrintSetupResponder(nullptr);
    plat::print::SetPrinterSetup(before_);
    plat::SetLocalTimeSource(nullptr);
    ProgramTest::TearDown();
    traffic_.reset();
    routes_.reset();
  }
  // A click on the frame's skin button of an action.
  void ClickButton(CMainFrame& frame, int action) {
    for (const auto& button : app_->Skin().buttons) {
      if (button->actionId != action) continue;
      ASSERT_EQ(button->fixX, 0);
      ASSERT_EQ(button->fixY, 0);
      const LPARAM at = MakeLParam(button->x + button->width / 2, button->y + button->height / 2);
      frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
      frame.SendMessage(WM_LBUTTONUP, 0, at);
      plat::Application::ProcessPendingEvents();
      return;
    }
    FAIL() << "no button of action " << action;
  }
  // 印刷 and プリンタの設定: the print panel, and the desktop's print dialog
  // where the person chooses a PDF file of A4 paper at 300 dpi.
  plat::Window* OpenPrintPanelOnPdf(CMainFrame& frame, const std::string& pdf) {
    ClickButton(frame, 3);
    plat::Window* panel = links_.Tools().PrintWindow();
    if (panel == nullptr) return nullptr;
    plat::print::SetPrintSetupResponder([pdf](plat::print::PrinterSetup& setup) {
      setup.pdfFile = pdf;
      setup.paperCode = 9;
      setup.dpi = 300;
      return true;
    });
    panel->SendMessage(WM_COMMAND, MakeWParam(1078, BN_CLICKED), 0);
    return panel;
  }
  // The panel's 印刷, yes to every question; the questions and messages asked.
  std::vector<std::string> PrintAnsweringYes(plat::Window& panel) {
    auto asked = std::make_shared<std::vector<std::string>>();
    plat::dlg::SetModalDialogResponder([asked](plat::dlg::Dialog& d) {
      auto* box = dynamic_cast<CMessageDlg*>(&d);
      if (box == nullptr) return IDCANCEL;
      asked->push_back(box->Line(0));
      return IDYES;
    });
    panel.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    return *asked;
  }
  void ClickMap(HWND control, int x, int y, bool twice = false) {
    const LPARAM at = MakeLParam(x, y);
    plat::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    plat::SendMessage(control, WM_LBUTTONUP, 0, at);
    if (twice) {
      plat::SendMessage(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      plat::SendMessage(control, WM_LBUTTONUP, 0, at);
    }
  }

  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<testservice::TrafficService> traffic_;
  plat::print::PrinterSetup before_;
};

TEST_F(ProgramPrintTest, ThePrintedPageShowsTheRouteBoxAndATrueScaleBar) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  CVistrel& map = view.Vistrel();
  const HWND control = map.GetSafeHwnd();
  ASSERT_TRUE(MapShowsThePark(control));

  // ルート: three points on the map, the traffic option on, the double
  // click on the goal searches.
  ClickButton(frame, 2);
  CRouteWindows* route = links_.Route().Windows();
  ASSERT_NE(route, nullptr);
  ASSERT_NE(route->Conditions(), nullptr);
  route->Conditions()->GetDlgItemControl(route_ids::kTraffic)->SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(route->Search()->Conditions().traffic);
  const RECT client = plat::Window::FromHandle(control)->GetClientRect();
  const int cx = client.right / 2, cy = client.bottom / 2;
  ClickMap(control, cx - 150, cy - 80);
  ClickMap(control, cx + 40, cy + 60);
  ClickMap(control, cx + 160, cy - 40, true);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !route->Search()->IsSearching(); }, 60000));
  ASSERT_TRUE(route->Search()->IsRoutePresent()) << testing::PrintToString(ShownTexts());
  CVistrel::L toll = -1, length = 0, minutes = 0;
  map.GetRouteInfo(0, &toll, &length, &minutes);
  ASSERT_GT(length, 0);

  // 印刷 over the route, printing to a PDF file.
  const std::string pdf = sandbox_->Path("route.pdf");
  plat::Window* panelWindow = OpenPrintPanelOnPdf(frame, pdf);
  ASSERT_NE(panelWindow, nullptr);
  ASSERT_EQ(view.GetCurrentPalette(), 3);
  const CPrintPanel& panel = links_.Tools().PrintPanel();
  const PrinterCaps caps = panel.Caps();
  ASSERT_EQ(caps.logPixelsX, 300);

  // 印刷, and yes to the question.
  const double scale = static_cast<int>(map.GetScale());
  EXPECT_EQ(PrintAnsweringYes(*panelWindow), std::vector<std::string>{"印刷を開始しますか？"_sj});
  const pntest::PdfPage page = pntest::RenderPdfPage(pdf, 300);
  ASSERT_TRUE(page.ok());

  // The map rectangle on the page: the printable area (the margins are the
  // printer's own). The map is drawn 3 times finer than the 96-dpi screen.
  const int q = 3;
  const RECT r{caps.offsetX, caps.offsetY, caps.offsetX + caps.horzRes, caps.offsetY + caps.vertRes};
  const auto at = [&](int x, int y) { return page.At(x, y); };

  // The scale bar: its bracket 100 screen pixels times 3 wide, along its
  // foot 25 screen pixels up from the map's bottom; its text the ground
  // length of those 300 printed pixels at the printed scale.
  const int foot = r.bottom - 25 * q;
  int left = -1, right = -1;
  for (int x = r.right - 130 * q; x < r.right - 10 * q; ++x) {
    bool dark = false;
    for (int y = foot - 2; y <= foot + 2; ++y) dark = dark || ColourDistance(at(x, y), RGB(0, 0, 0)) < 120;
    if (!dark) continue;
    if (left < 0) left = x;
    right = x;
  }
  ASSERT_GE(left, 0);
  EXPECT_NEAR(right - left, 100 * q, 3);
  const std::string barText = ExpectedScaleBarText(LatitudeGroundMetres(100 * q, scale / q));
  EXPECT_EQ(barText, "300m");
  const RECT barTextArea{r.right - 115 * q, r.bottom - 46 * q, r.right - 25 * q, r.bottom - 27 * q};
  const PrintedInk bar = PrintedInkIn(barTextArea, RGB(255, 255, 255), RGB(0, 0, 0), at);
  EXPECT_LT(InkMismatch(bar, InkOfWrittenText(barText, 12 * q, 300, DT_SINGLELINE)), 0.005);
  EXPECT_GT(InkMismatch(bar, InkOfWrittenText("90m", 12 * q, 300, DT_SINGLELINE)), 0.5);

  // The route's result box: its right edge 10 screen pixels, its top 100
  // screen pixels into the map's upper right corner, both times 3, filled
  // with the box colour and written in white.
  const POINT inside{r.right - 10 * q - 4 * q, r.top + 100 * q + 3 * q};
  const COLORREF fill = at(inside.x, inside.y);
  EXPECT_GT(ColourDistance(fill, RGB(255, 255, 255)), 60);
  int boxLeft = inside.x, boxBottom = inside.y;
  while (boxLeft > r.left && ColourDistance(at(boxLeft - 1, inside.y), fill) < 30) --boxLeft;
  while (boxBottom < r.bottom && ColourDistance(at(inside.x, boxBottom + 1), fill) < 30) ++boxBottom;
  EXPECT_GT(inside.x - boxLeft, 80 * q);
  EXPECT_GT(boxBottom - inside.y, 50 * q);
  EXPECT_LT(boxBottom, r.top + 200 * q);
  const PrintedInk box = PrintedInkIn(RECT{boxLeft + 4 * q, inside.y, inside.x, boxBottom - 2 * q}, fill, RGB(255, 255, 255), at);
  const auto boxText = [&](int hundredths) {  // the distance in hundredths of a kilometre
    char text[256];
    const int arrival = 9 * 60 + minutes;
    std::snprintf(text, sizeof text,
                  "出発時刻　09:00\n到着時刻　%02d:%02d\n所要時間　%d分\n距離　　　%d.%02dkm\n有料料金　%d円"_sj,
                  arrival / 60, arrival % 60, static_cast<int>(minutes), hundredths / 100, hundredths % 100,
                  static_cast<int>(toll));
    return std::string(text);
  };
  const std::string text = boxText((length + 5) / 10);
  // Another distance by 10 m reads apart.
  EXPECT_GT(InkMismatch(box, InkOfWrittenText(boxText((length + 5) / 10 + 1), 12 * q, 300, DT_LEFT)), 0.005);
  EXPECT_LT(InkMismatch(box, InkOfWrittenText(text, 12 * q, 300, DT_LEFT)), 0.005)
      << length << " m, " << minutes << " min";
}

// The attribution the paper carries over the map's lower-right corner is
// in the preview too, in the same place on the page and of the same size:
// the ink of the text in the cell's strip at the bottom of the map's right
// half (below the scale bar), as shares of the page, on the printed page and
// in the map view's pixels (the preview's small text by its darker pixels).
TEST_F(ProgramPrintTest, ThePreviewShowsTheAttributionWhereThePaperHasIt) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  const std::string pdf = sandbox_->Path("attribution.pdf");
  plat::Window* panel = OpenPrintPanelOnPdf(frame, pdf);
  ASSERT_NE(panel, nullptr);
  const PrinterCaps caps = links_.Tools().PrintPanel().Caps();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return view.PrintPreview().map.right > view.PrintPreview().map.left; }, 60000));
  plat::Application::ProcessPendingEvents();
  const PrintPreviewLayout preview = view.PrintPreview();
  plat::WindowImage shown;
  ASSERT_TRUE(plat::RenderWindow(view.Handle(), &shown));
  EXPECT_EQ(PrintAnsweringYes(*panel), std::vector<std::string>{"印刷を開始しますか？"_sj});
  const pntest::PdfPage page = pntest::RenderPdfPage(pdf, 300);
  ASSERT_TRUE(page.ok());

  // The strip: the attribution's cell, 12 screen pixels times 3 high and 3
  // above the map's bottom, the map being the printable area.
  const int q = 3;
  const RECT r{caps.offsetX, caps.offsetY, caps.offsetX + caps.horzRes, caps.offsetY + caps.vertRes};
  const RECT paperStrip{(r.left + r.right) / 2, r.bottom - 14 * q, r.right - 2, r.bottom - q};
  const double toPreview = double(preview.page.right - preview.page.left) / page.width;
  const auto px = [&](double x) { return static_cast<int>(preview.page.left + x * toPreview); };
  const auto py = [&](double y) { return static_cast<int>(preview.page.top + y * toPreview); };
  const RECT previewStrip{px(paperStrip.left), py(paperStrip.top) - 1, std::min(px(paperStrip.right), preview.map.right - 1),
                          std::min(py(paperStrip.bottom) + 1, preview.map.bottom - 1)};
  // The bounding box of the ink, as shares of the page's width and height.
  struct Box {
    double left = 1, top = 1, right = 0, bottom = 0;
  };
  const auto inkBox = [](RECT strip, RECT pageRect, auto isInk) {
    Box b;
    const double w = pageRect.right - pageRect.left, h = pageRect.bottom - pageRect.top;
    for (int y = strip.top; y < strip.bottom; ++y)
      for (int x = strip.left; x < strip.right; ++x) {
        if (!isInk(x, y)) continue;
        b.left = std::min(b.left, (x - pageRect.left) / w), b.right = std::max(b.right, (x + 1 - pageRect.left) / w);
        b.top = std::min(b.top, (y - pageRect.top) / h), b.bottom = std::max(b.bottom, (y + 1 - pageRect.top) / h);
      }
    return b;
  };
  const Box paper = inkBox(paperStrip, RECT{0, 0, page.width, page.height},
                           [&](int x, int y) { return ColourDistance(page.At(x, y), RGB(0, 0, 0)) < 200; });
  const Box previewed = inkBox(previewStrip, preview.page, [&](int x, int y) {
    const COLORREF c = shown.Pixel(x, y);
    return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 170;
  });
  ASSERT_LT(paper.left, paper.right) << "no attribution on paper";
  ASSERT_LT(previewed.left, previewed.right) << "no attribution in the preview";
  // Within 4 pixels of the preview: its text is a few pixels high, each
  // glyph placed to a pixel.
  const double across = 4.0 / (preview.page.right - preview.page.left), down = 4.0 / (preview.page.bottom - preview.page.top);
  EXPECT_NEAR(previewed.left, paper.left, across);
  EXPECT_NEAR(previewed.right, paper.right, across);
  EXPECT_NEAR(previewed.top, paper.top, down);
  EXPECT_NEAR(previewed.bottom, paper.bottom, down);
}

// A comment so long that the page leaves the map no room: the preview
// stays the page, with its comment and without the map, and the map comes
// back when the comment is short again.
TEST_F(ProgramPrintTest, APageThatLeavesTheMapNoRoomStaysAPage) {
  plat::print::PrinterSetup setup;
  setup.pdfFile = sandbox_->Path("page.pdf");
  setup.paperCode = 9;
  plat::print::SetPrinterSetup(setup);
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  ClickButton(frame, 3);
  auto* panel = dynamic_cast<CPrintPanelWindow*>(links_.Tools().PrintWindow());
  ASSERT_NE(panel, nullptr);
  const plat::Window* control = plat::Window::FromHandle(view.Vistrel().GetSafeHwnd());
  const auto pageShown = [&] { return view.PrintPreview().page.right > view.PrintPreview().page.left; };
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(pageShown, 60000));
  panel->LayoutCombo().UserChoose(2);
  std::string comment;
  for (int i = 0; i < 300; ++i) comment += "comment line\r\n";
  panel->CommentEdit().SetWindowText(comment);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !control->IsVisible(); }, 60000))
      << "the map still shows";
  EXPECT_TRUE(pageShown()) << "the preview gave way to the screen's map";
  panel->CommentEdit().SetWindowText("short");
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return control->IsVisible(); }, 60000));
  EXPECT_TRUE(pageShown());
}

// A print whose map cannot be drawn (the map server refuses the list of
// the printed view's blocks) is told, and the print is abandoned.
// The print panel closed by its button while the pointer has already gone
// on to another window (off the main window): the button does not stay in
// its hover picture, as no pointer move over the frame comes to end it.
TEST_F(ProgramPrintTest, ThePrintButtonLeftDuringTheCloseShowsNoHover) {
  CMainFrame& frame = Start(false);
  ClickButton(frame, 3);
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kPrint);
  const RECT main = frame.WindowRect();
  const QPoint away(main.right + 40, (main.top + main.bottom) / 2);
  QCursor::setPos(away);
  ASSERT_EQ(QCursor::pos(), away);
  ClickButton(frame, 3);
  ASSERT_NE(frame.MapView().GetCurrentPalette(), palette_code::kPrint);
  const tagSSKINBUTTON* print = frame.FindToolButton(3);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->state, toolbutton::kNormal);
}

TEST_F(ProgramPrintTest, APrintWithoutItsMapIsTold) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  plat::Window* panelWindow = OpenPrintPanelOnPdf(frame, sandbox_->Path("refused.pdf"));
  ASSERT_NE(panelWindow, nullptr);
  service_.SetFault(testservice::kRectListPath, testservice::Fault{.status = 500});
  // The map moves on: its refused list leaves no list of blocks kept that
  // the print could take instead of asking.
  service_.ClearRequests();
  CVistrel& map = frame.MapView().Vistrel();
  map.UpdateMap(map.GetLongitude() + 20000, map.GetLatitude(), -1.0, -1.0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        for (const testservice::RecordedRequest& r : service_.Requests())
          if (r.path == testservice::kRectListPath) return true;
        return false;
      },
      60000));
  EXPECT_EQ(PrintAnsweringYes(*panelWindow),
            (std::vector<std::string>{"印刷を開始しますか？"_sj, "印刷時にエラーが発生しました。"_sj}));
}

// The PDF file printer's failures as they happened: the person's own
// cancel of the Save As says nothing; a file that cannot be written (its
// folder is missing, or the disk fills while it is written) is named, and
// nothing stands under its name.
TEST_F(ProgramPrintTest, APdfThatIsNotWrittenIsToldWithItsFile) {
  CMainFrame& frame = Start(false);
  const std::string missing = sandbox_->Path("missing/page.pdf");
  const std::string full = sandbox_->Path("full/page.pdf");
  ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("full")));
  const std::string notWritten = "印刷結果をファイルに書き込めませんでした。"_sj;
  const struct {
    const char* name;
    std::string file;  // "" : the Save As, cancelled
    bool fullDisk;
    std::vector<std::string> told;  // first and second line of each message
  } cases[] = {
      {"cancelled Save As", "", false, {"印刷を開始しますか？"_sj, ""}},
      {"missing folder", missing, false, {"印刷を開始しますか？"_sj, "", notWritten, missing}},
      {"full disk", full, true, {"印刷を開始しますか？"_sj, "", notWritten, full}},
  };
  plat::print::SetInstalledPrintersForTest(std::vector<plat::print::InstalledPrinter>{});
  plat::dlg::SetFileDialogResponder([](plat::dlg::FileDialogWindow& w) { w.Cancel(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* panel = dynamic_cast<CPrintPanelWindow*>(OpenPrintPanelOnPdf(frame, c.file));
    ASSERT_NE(panel, nullptr);
    plat::fs::SetFullDiskForTest(c.fullDisk ? sandbox_->Path("full") : "");
    auto told = std::make_shared<std::vector<std::string>>();
    plat::dlg::SetModalDialogResponder([told](plat::dlg::Dialog& d) {
      auto* box = dynamic_cast<CMessageDlg*>(&d);
      if (box == nullptr) return IDCANCEL;
      told->push_back(box->Line(0));
      told->push_back(box->Line(1));
      return IDYES;
    });
    panel->SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    plat::fs::SetFullDiskForTest("");
    EXPECT_EQ(*told, c.told);
    if (!c.file.empty()) EXPECT_FALSE(plat::fs::Exists(c.file));
    ClickButton(frame, 3);  // the panel closes
  }
  plat::dlg::SetFileDialogResponder({});
  plat::print::SetInstalledPrintersForTest(std::nullopt);
}

// Margins below the printer's minimum refused by 印刷: the corrected
// margins are what the edits show, and the next 印刷 prints with them.
TEST_F(ProgramPrintTest, MarginsRaisedByTheRefusalAreThoseTheEditsShow) {
  CMainFrame& frame = Start(false);
  const std::string pdf = sandbox_->Path("raised.pdf");
  auto* panel = dynamic_cast<CPrintPanelWindow*>(OpenPrintPanelOnPdf(frame, pdf));
  ASSERT_NE(panel, nullptr);
  const CPrintPanel& state = links_.Tools().PrintPanel();
  ASSERT_GT(state.MinVertical(), 0.1);
  ASSERT_GT(state.MinHorizontal(), 0.1);
  for (auto m : {CPrintPanel::kLeft, CPrintPanel::kRight, CPrintPanel::kTop, CPrintPanel::kBottom})
    panel->MarginEdit(m).SetWindowText("0");
  char bottom[64];
  std::snprintf(bottom, sizeof bottom, "下余白は%.1fmm以上を指定してください。"_sj, state.MinVertical());
  EXPECT_EQ(PrintAnsweringYes(*panel), std::vector<std::string>{bottom});
  for (auto m : {CPrintPanel::kLeft, CPrintPanel::kRight, CPrintPanel::kTop, CPrintPanel::kBottom}) {
    const double minimum = m == CPrintPanel::kTop || m == CPrintPanel::kBottom ? state.MinVertical() : state.MinHorizontal();
    EXPECT_NEAR(std::atof(panel->MarginEdit(m).GetWindowText().c_str()), minimum, 0.05) << m;
  }
  EXPECT_EQ(PrintAnsweringYes(*panel), std::vector<std::string>{"印刷を開始しますか？"_sj});
  EXPECT_TRUE(plat::fs::IsFile(pdf));
}

// Margins typed key by key into the panel's edits, with a pair that leaves
// the map no room on the way (told at once): the margins in force are at
// every step those the edits show, and the previewed map ends where the
// printed frame does.
TEST_F(ProgramPrintTest, TypedMarginsAreThoseOfThePreviewAndOfThePaper) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  const std::string pdf = sandbox_->Path("margins.pdf");
  auto* panel = dynamic_cast<CPrintPanelWindow*>(OpenPrintPanelOnPdf(frame, pdf));
  ASSERT_NE(panel, nullptr);
  const CPrintPanel& state = links_.Tools().PrintPanel();
  const int width = state.Caps().horzSize;
  ASSERT_GT(width, 150);
  auto told = std::make_shared<std::vector<std::string>>();
  plat::dlg::SetModalDialogResponder([told](plat::dlg::Dialog& d) {
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    if (box == nullptr) return IDCANCEL;
    told->push_back(box->Line(0));
    return IDOK;
  });
  QWidget* top = plat::WidgetOf(frame.Handle())->window();

  // A click into an edit (its window made the active one, as the window
  // manager does on a click), its text selected with Ctrl+A and the keys
  // typed one by one where the keyboard is.
  const auto type = [&](CPrintPanel::Margin margin, const std::string& text) {
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
    QWidget* edit = plat::WidgetOf(panel->MarginEdit(margin).Handle());
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    plat::Application::ProcessPendingEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == edit || edit->isAncestorOf(focus)) << "the click left the keys elsewhere";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    for (char c : text) QTest::keyClick(QApplication::focusWidget(), c);
    plat::Application::ProcessPendingEvents();
    ASSERT_EQ(panel->MarginEdit(margin).GetWindowText(), text);
  };
  const auto inForceAsShown = [&] {
    for (auto m : {CPrintPanel::kLeft, CPrintPanel::kRight, CPrintPanel::kTop, CPrintPanel::kBottom})
      EXPECT_EQ(state.GetMargin(m), std::atof(panel->MarginEdit(m).GetWindowText().c_str())) << m;
  };
  ASSERT_NO_FATAL_FAILURE(type(CPrintPanel::kLeft, std::to_string(width - 60)));
  inForceAsShown();
  ASSERT_NO_FATAL_FAILURE(type(CPrintPanel::kRight, "100"));
  EXPECT_EQ(*told, std::vector<std::string>{"横方向の余白のサイズが大きすぎます。"_sj});
  inForceAsShown();
  ASSERT_NO_FATAL_FAILURE(type(CPrintPanel::kLeft, "50"));
  inForceAsShown();
  EXPECT_EQ(told->size(), 1u);

  // The preview's map rectangle on its page, against the printed frame's
  // lines on the paper (the first pixel darker than the paper from either
  // edge at mid-height; the margins beside them are blank paper).
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        const PrintPreviewLayout& p = view.PrintPreview();
        return p.map.right > p.map.left && p.page.right > p.page.left;
      },
      60000));
  plat::Application::ProcessPendingEvents();
  const PrintPreviewLayout preview = view.PrintPreview();
  const double previewLeft = double(preview.map.left - preview.page.left) / (preview.page.right - preview.page.left);
  const double previewRight = double(preview.map.right - preview.page.left) / (preview.page.right - preview.page.left);
  told->clear();
  plat::dlg::SetModalDialogResponder([told](plat::dlg::Dialog& d) {
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    if (box == nullptr) return IDCANCEL;
    told->push_back(box->Line(0));
    return IDYES;
  });
  panel->SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(*told, std::vector<std::string>{"印刷を開始しますか？"_sj});
  const pntest::PdfPage page = pntest::RenderPdfPage(pdf, 300);
  ASSERT_TRUE(page.ok());
  const int y = page.height / 2;
  const auto dark = [&](int x) { return ColourDistance(page.At(x, y), RGB(255, 255, 255)) > 120; };
  int right = page.width - 1, left = 0;
  while (right > 0 && !dark(right)) --right;
  while (left < page.width - 1 && !dark(left)) ++left;
  const double tolerance = 3.0 / (preview.page.right - preview.page.left);
  EXPECT_NEAR(previewRight, (right + 1.0) / page.width, tolerance);
  EXPECT_NEAR(previewLeft, double(left) / page.width, tolerance);
}

}  // namespace
}  // namespace frametest
