// The import count dialog: its rows, its layout and its minimum size.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/imports/import_result_text.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/system_metrics.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

using ImportDialogsTest = uitest::UiTest;

TEST_F(ImportDialogsTest, CountRowsStandLastFileFirst) {
  std::vector<std::vector<std::string>> rows;
  RECT okRect{}, listRect{}, client{};
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportCountDlg&>(d);
    plat::ctl::ListView& list = dlg.List();
    for (int i = 0; i < list.GetItemCount(); ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < 4; ++c) row.push_back(list.GetItemText(i, c));
      rows.push_back(row);
    }
    EXPECT_EQ(list.GetColumnCount(), 4);
    EXPECT_TRUE(uitest::ShowsGridLines(list));
    client = dlg.GetClientRect();
    auto inClient = [&](RECT r) {
      const POINT a = dlg.ScreenToClient(POINT{r.left, r.top}), b = dlg.ScreenToClient(POINT{r.right, r.bottom});
      return RECT{a.x, a.y, b.x, b.y};
    };
    okRect = inClient(plat::ctl::GetWindowRect(dlg.GetDlgItem(IDOK)));
    listRect = inClient(plat::ctl::GetWindowRect(list.Handle()));
    return IDOK;
  });
  CImportCountDlg dlg(0);
  dlg.AddResult("C:\\data\\a.csv", 3, 2, 0x200000b);
  dlg.AddResult(nullptr, 1, 1, 0);
  dlg.AddResult("", 1, 1, 0);
  dlg.AddResult("/home/u/b.poix", 1, 1, 0);
  dlg.AddResult("c.csv", 0, 0, 0x2000007);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::dlg::SetModalDialogResponder({});

  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "c.csv");
  EXPECT_EQ(rows[0][1], "0 件"_sj);
  EXPECT_EQ(rows[0][2], "0 件"_sj);
  EXPECT_FALSE(rows[0][3].empty());
  EXPECT_NE(rows[0][3], rows[2][3]);
  EXPECT_EQ(rows[1][0], "b.poix");
  EXPECT_EQ(rows[2][0], "a.csv");
  EXPECT_EQ(rows[2][1], "3 件"_sj);
  EXPECT_EQ(rows[2][2], "2 件"_sj);
  // OK centred 3 pixels above the bottom; the list above it, 6 pixels short of the right edge.
  EXPECT_NEAR((okRect.left + okRect.right) / 2.0, client.right / 2.0, 1);
  EXPECT_EQ(okRect.bottom, client.bottom - 3);
  EXPECT_EQ(listRect.right, client.right - 6);
  EXPECT_EQ(listRect.bottom, okRect.top - 5);
}

// The dialog opens wide enough that each column shows its texts whole (a
// cell keeps 2 pixels at either side): the result "ファイルのデータに誤りがありました"
// in the flag column, a longer file name in the first, counts of seven
// digits in the number columns, within the work area.
TEST_F(ImportDialogsTest, TheColumnsShowTheirTextsWhole) {
  const std::string name = "points_of_the_trip_2024.csv";
  std::vector<int> widths, needed;
  int windowWidth = 0;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportCountDlg&>(d);
    plat::ctl::ListView& list = dlg.List();
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    dc->SelectFont(list.GetFont());
    for (int c : {0, 1, 2, 3}) {
      widths.push_back(list.GetColumnWidth(c));
      needed.push_back(dc->GetTextExtent(list.GetItemText(0, c)).cx + 4);
    }
    windowWidth = RectWidth(dlg.WindowRect());
    return IDOK;
  });
  CImportCountDlg dlg(0);
  dlg.AddResult(name.c_str(), 3000000, 2999999, 0x1000002);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::dlg::SetModalDialogResponder({});
  ASSERT_EQ(widths.size(), 4u);
  const char* columns[] = {"file name", "read", "registered", "result"};
  for (int c = 0; c < 4; ++c) EXPECT_GE(widths[c], needed[c]) << columns[c];
  EXPECT_LE(windowWidth, RectWidth(plat::ctl::GetWorkArea()));
}

// The dark pixels of one band of an image, between two columns: the
// leftmost and rightmost column that holds one (-1 and -1 for none).
std::pair<int, int> InkSpan(const plat::WindowImage& image, int top, int bottom, int left, int right) {
  std::pair<int, int> span{-1, -1};
  for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
      const COLORREF c = image.Pixel(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384) continue;
      if (span.first < 0 || x < span.first) span.first = x;
      span.second = std::max(span.second, x);
    }
  }
  return span;
}

// More rows than the list shows bring its vertical scroll bar: the result
// texts still show whole beside it (within the list's client area, as wide
// as the text drawn on its own), and the last column ends before the bar.
TEST_F(ImportDialogsTest, ResultsShowWholeBesideTheScrollBar) {
  const std::string result = CImportResultText().GetText(0x200000b);
  int shown = -1, drawn = -1, columnsRight = 0, clientRight = 0;
  bool bar = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportCountDlg&>(d);
    plat::ctl::ListView& list = dlg.List();
    bar = list.ScrollBarShown(SB_VERT);
    clientRight = list.GetClientRect().right;
    for (int c = 0; c < 4; ++c) columnsRight += list.GetColumnWidth(c);
    const plat::WindowImage image = uitest::Render(list.Handle());
    const RECT window = list.GetWindowRect();
    const POINT origin = list.ClientToScreen(POINT{0, 0});
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    RECT row{};
    if (!list.GetItemRect(0, &row)) return IDOK;
    const int flagLeft = columnsRight - list.GetColumnWidth(3);
    // Within the row, left and right of the grid lines.
    const auto span = InkSpan(image, dy + row.top + 1, dy + row.bottom - 1, dx + flagLeft + 1, dx + clientRight);
    shown = span.second - span.first;
    // The same text on its own, in the list's font.
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    plat::draw::Bitmap bitmap = plat::draw::Bitmap::CreateDibSection(800, 40);
    dc->SelectBitmap(bitmap);
    dc->FillRect(RECT{0, 0, 800, 40}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    dc->SelectFont(list.GetFont());
    dc->SetTextColor(RGB(0, 0, 0));
    dc->TextOut(10, 10, result);
    plat::WindowImage own;
    own.width = 800;
    own.height = 40;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 800; ++x) own.pixels.push_back(dc->GetPixel(x, y));
    const auto ownSpan = InkSpan(own, 0, 40, 0, 800);
    drawn = ownSpan.second - ownSpan.first;
    return IDOK;
  });
  CImportCountDlg dlg(0);
  for (int i = 0; i < 15; ++i) {
    const std::string name = "points_" + std::to_string(i) + ".csv";
    dlg.AddResult(name.c_str(), 700, 500, 0x200000b);
  }
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::dlg::SetModalDialogResponder({});
  ASSERT_TRUE(bar) << "15 rows bring the scroll bar";
  ASSERT_GT(drawn, 0);
  EXPECT_GE(shown, drawn) << "the result text is cut";
  EXPECT_LE(columnsRight, clientRight);
}

TEST(ImportCountSizing, DraggedEdgesStopAtTheMinimum) {
  struct Case {
    int edge;
    RECT in, out;
  } cases[] = {
      {WMSZ_BOTTOM, {0, 0, 400, 100}, {0, 0, 400, 242}},
      {WMSZ_TOP, {0, 0, 400, 100}, {0, -142, 400, 100}},
      {WMSZ_LEFT, {100, 0, 200, 300}, {-127, 0, 200, 300}},
      {WMSZ_BOTTOMRIGHT, {0, 0, 10, 10}, {0, 0, 327, 242}},
      {WMSZ_TOPLEFT, {0, 0, 10, 10}, {-317, -232, 10, 10}},
      {WMSZ_RIGHT, {0, 0, 500, 500}, {0, 0, 500, 500}},
  };
  for (const Case& c : cases) {
    const RECT r = KeepMinimumSize(c.edge, c.in, kImportCountMinWidth, kImportCountMinHeight);
    EXPECT_EQ(std::vector<long>({r.left, r.top, r.right, r.bottom}),
              std::vector<long>({c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.edge;
  }
}

// How many import runs the calling thread has carried (thread ids may be
// used again by a new thread; a thread-local count is not).
int CountRunOnThisThread() {
  thread_local int runs = 0;
  return ++runs;
}

// Imports one after another run on one thread, not the calling one: the
// memory an import's thread keeps is used again by the next import rather
// than kept beside a new thread's. Each run still reads its file's points.
TEST_F(ImportDialogsTest, ImportsOneAfterAnotherRunOnOneWorkerThread) {
  std::string sandbox = ::testing::TempDir() + "import-runs-XXXXXX";
  ASSERT_NE(::mkdtemp(sandbox.data()), nullptr);
  ::setenv("PELMARO_SANDBOX", sandbox.c_str(), 1);
  // A file of its own for each run: a file imported unchanged is passed over.
  std::vector<std::string> files;
  for (int run = 0; run < 3; ++run) {
    files.push_back(sandbox + "/points" + std::to_string(run) + ".csv");
    ASSERT_TRUE(plat::fs::WriteFileAtomic(files.back(), "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                        "502000.000,128000.000,,,one,\r\n"
                                                        "502100.000,128100.000,,,two,\r\n"));
  }
  std::vector<std::thread::id> threads;
  std::vector<int> runsOnThread;
  SetImportWorkerHookForTest([&](int) {
    threads.push_back(std::this_thread::get_id());
    runsOnThread.push_back(CountRunOnThisThread());
  });
  {
    CImportManager manager;
    for (int run = 0; run < 3; ++run) {
      RunImportWithProgress(manager, {files[static_cast<std::size_t>(run)]}, 0, {});
      int registered = 0, read = 0, routes = 0, routesRead = 0;
      manager.GetImportCount(&registered, &read, &routes, &routesRead);
      EXPECT_EQ(read, 2) << "run " << run;
    }
  }
  SetImportWorkerHookForTest({});
  ::unsetenv("PELMARO_SANDBOX");
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(runsOnThread, (std::vector<int>{runsOnThread[0], runsOnThread[0] + 1, runsOnThread[0] + 2}));
  if (std::system(("rm -rf '" + sandbox + "'").c_str()) != 0) ADD_FAILURE();
}

}  // namespace
