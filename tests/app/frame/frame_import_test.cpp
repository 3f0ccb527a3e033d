// Outside commands, imports and hand-overs through the main frame with the
// real map control over the synthetic world: positions and areas shown or
// refused, files imported from a path, an http URL, a folder and a drop,
// and the refusals of a handed-over command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_progress.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/dialog/resources.h"

#include "app/frame/command_fetch.h"
#include "app/frame/command_line_run.h"
#include "app/frame/main_frame.h"
#include "app/frame/links/tool_links.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/map_data_service.h"

using namespace plat::literals;

namespace frametest {
namespace {

const std::string kFailure = "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj;

// A points file of the program's own CSV format (positions in seconds).
std::string PointsCsv(int lonSec, int latSec, int n) {
  std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
  for (int i = 0; i < n; ++i)
    text += std::to_string(lonSec + i) + ".000," + std::to_string(latSec + i) + ".000,,,p" + std::to_string(i) + ",\r\n";
  return text;
}

// A top-level window that answers a message posted from another thread by
// repainting itself, and notes what it saw on the GUI thread meanwhile.
// Whether the window stands centred over the other (within a pixel or two).
bool CentredOver(HWND window, HWND over) {
  const RECT a = plat::ctl::GetWindowRect(window), b = plat::ctl::GetWindowRect(over);
  return std::abs((a.left + a.right) - (b.left + b.right)) <= 4 && std::abs((a.top + a.bottom) - (b.top + b.bottom)) <= 4;
}

class PaintProbe : public plat::Window {
 public:
  static constexpr UINT kPoke = WM_APP + 0x316;
  // GUI thread; false: not yet, the probe asks again.
  std::function<bool()> onPoke;
  std::atomic<bool> poked{false}, painted{false};

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != kPoke) return plat::Window::WindowProc(msg, wParam, lParam);
    if (onPoke && !onPoke()) {
      plat::PostMessage(Handle(), kPoke, 0, 0);
      return 0;
    }
    poked = true;
    Invalidate();
    return 0;
  }

 protected:
  void OnPaint(plat::PaintContext&) override {
    if (poked) painted = true;
  }
};

class FrameImportTest : public NaviMapTest {
 protected:
  CMainFrame& Start() {
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    InstallControlAndWorld();
    links_.withImportManager = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    CMainFrame& frame = *app_->MainFrame();
    EXPECT_TRUE(frame.MapView().Vistrel().IsCreated());
    links_.calls.clear();
    shown_.clear();
    return frame;
  }
  void TearDown() override {
    SetImportProgressDelayForTest(1000);
    SetImportWorkerHookForTest({});
    CloseProgram(app_.get());
    app_.reset();
    NaviMapTest::TearDown();
  }
  bool Called(const std::string& call) const {
    return std::find(links_.calls.begin(), links_.calls.end(), call) != links_.calls.end();
  }
  std::unique_ptr<testservice::MapDataService> mapData_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(FrameImportTest, OutsideCommandsShowPositionsAndAreasOrReportWhyNot) {
  CMainFrame& frame = Start();
  CVistrel& map = frame.MapView().Vistrel();
  struct Case {
    std::string command;
    int result;
    long lon, lat;  // where the map is afterwards
  } cases[] = {
      {"1 tokyo second 502920/128520 k 1", 0, 502920000, 128520000},
      {"1 tokyo dms 139,42,1/35,42,2", 0, (139 * 3600 + 42 * 60 + 1) * 1000L, (35 * 3600 + 42 * 60 + 2) * 1000L},
      // Refused before the map moves.
      {"1 wgs84 second 502000/128000", CCommandLineParam::kBadCoordinateSystem, 0, 0},
      {"1 tokyo second 374399.999/128000", 0x70000006, 0, 0},
      {"1 tokyo second 502000/216000", 0x70000007, 0, 0},
      {"1 tokyo second 99999999999/128000", CCommandLineParam::kBadPosition, 0, 0},
      // A bad mark is reported, but the map moves.
      {"1 tokyo second 502000/128000 k 1x", 0x70000010, 502000000, 128000000},
      {"1 tokyo second 502100/128100 k \"2/missing.ico\"", 0x70000011, 502100000, 128100000},
      // An area is shown around its middle.
      {"2 tokyo second 502000/128000 502200/128200", 0, 502100000, 128100000},
      {"6 http://m.pelmaro.jp/MapToLink/p1?an=128300000&ae=502300000", 0, 502300000, 128300000},
      {"6 http://example.com/MapToLink/p1?an=128300000&ae=502300000", -2, 0, 0},
      {"6 http://m.pelmaro.jp/MapToLink/p1?ae=502300000", -3, 0, 0},
      {"42", kCommandBadType, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    shown_.clear();
    const long lonBefore = map.GetLongitude(), latBefore = map.GetLatitude();
    EXPECT_EQ(RunOutsideCommand(frame, c.command), c.result);
    EXPECT_EQ(map.GetLongitude(), c.lon != 0 ? c.lon : lonBefore);
    EXPECT_EQ(map.GetLatitude(), c.lat != 0 ? c.lat : latBefore);
    EXPECT_EQ(ShownTexts(), c.result == 0 ? std::vector<std::string>{} : std::vector<std::string>{kFailure});
    EXPECT_EQ(frame.MapView().GetCurrentPalette(), -1);
  }
}

TEST_F(FrameImportTest, FilesAreImportedFromAPathAUrlAFolderAndADrop) {
  CMainFrame& frame = Start();
  CVistrel& map = frame.MapView().Vistrel();
  ASSERT_TRUE(sandbox_->WriteFile("in/my points.csv", PointsCsv(502920, 128520, 3)));
  service_.Route("GET", "/files/web.csv", [](const auto&) { return testservice::Reply(200, PointsCsv(502500, 128500, 2)); });

  // A quoted path with a blank: imported, the map on its first point, the
  // palette told, the work folder gone.
  EXPECT_EQ(RunOutsideCommand(frame, "7 \"" + sandbox_->Path("in/my points.csv") + "\""), 0);
  EXPECT_TRUE(Called("import-file-my points.csv"));
  EXPECT_TRUE(Called("import-pages"));
  EXPECT_EQ(map.GetLongitude(), 502920000);
  EXPECT_EQ(map.GetLatitude(), 128520000);
  EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "my points.csv"));
  EXPECT_TRUE(plat::fs::IsFile(sandbox_->Path("in/my points.csv")));  // the user's own file stays
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());

  // By http URL; a missing file is reported.
  links_.calls.clear();
  EXPECT_EQ(RunOutsideCommand(frame, "7 " + service_.BaseUrl() + "/files/web.csv"), 0);
  EXPECT_TRUE(Called("import-file-web.csv"));
  EXPECT_EQ(map.GetLongitude(), 502500000);
  EXPECT_EQ(RunOutsideCommand(frame, "7 " + service_.BaseUrl() + "/files/none.csv"), kCommandFetchFailed);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kFailure});

  // A folder holding only icons has nothing to import.
  ASSERT_TRUE(sandbox_->WriteFile("icons/a.ico", "x"));
  ASSERT_TRUE(sandbox_->WriteFile("icons/b.ICO", "x"));
  EXPECT_EQ(RunOutsideCommand(frame, "8 " + sandbox_->Path("icons")), kCommandNoFiles);

  // A drop: folders are left out; the imported data view opens.
  ASSERT_TRUE(sandbox_->WriteFile("drop/d.csv", PointsCsv(502700, 128700, 1)));
  links_.calls.clear();
  const std::vector<std::string> onlyFolder{sandbox_->Path("drop")};
  frame.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&onlyFolder), 0);
  EXPECT_FALSE(Called("mybox-11"));
  const std::vector<std::string> dropped{sandbox_->Path("drop"), sandbox_->Path("drop/d.csv")};
  frame.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped), 0);
  EXPECT_TRUE(Called("import-file-d.csv"));
  EXPECT_TRUE(Called("mybox-11"));
  EXPECT_EQ(map.GetLongitude(), 502700000);
}

// A fetched file that the import cannot read, or a page the server sent
// in place of the file, ends in the failure message.
TEST_F(FrameImportTest, AFetchedFileThatDoesNotImportIsReported) {
  CMainFrame& frame = Start();
  service_.Route("GET", "/files/broken.csv", [](const auto&) { return testservice::Reply(200, "no points here\r\n"); });
  service_.Route("GET", "/files/page.csv",
                 [](const auto&) { return testservice::Reply(200, "<HTML><BODY>moved</BODY></HTML>"); });
  ASSERT_TRUE(sandbox_->WriteFile("in/broken.csv", "no points here\r\n"));
  for (const std::string& source : {service_.BaseUrl() + "/files/broken.csv", sandbox_->Path("in/broken.csv")}) {
    SCOPED_TRACE(source);
    shown_.clear();
    links_.calls.clear();
    EXPECT_NE(RunOutsideCommand(frame, "7 " + source), 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{kFailure});
    EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "broken.csv"));
  }
  shown_.clear();
  EXPECT_EQ(RunOutsideCommand(frame, "7 " + service_.BaseUrl() + "/files/page.csv"), kCommandFetchFailed);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kFailure});
  EXPECT_FALSE(plat::fs::Exists(CommandWorkFolder(false) + "page.csv"));
}

// A later start hands over its command with its working folder: a relative
// path names the file in that folder, wherever the first start runs.
TEST_F(FrameImportTest, RelativePathsOfAHandedOverCommandAreTheSendersOwn) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(sandbox_->WriteFile("sender/in/my points.csv", PointsCsv(502910, 128510, 2)));
  ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("other")));
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(plat::fs::ToNative(sandbox_->Path("sender")).c_str()), 0);
  links_.commandLines.clear();
  {
    auto second = MakeApp("7 \"in/my points.csv\"");
    EXPECT_FALSE(second->InitInstance());
    second->ExitInstance();
  }
  // The first start works in another folder.
  ASSERT_EQ(chdir(plat::fs::ToNative(sandbox_->Path("other")).c_str()), 0);
  const bool arrived = plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000);
  if (arrived) {
    EXPECT_EQ(links_.commandLines[0], "7 \"in/my points.csv\"");
    EXPECT_EQ(RunOutsideCommand(frame, links_.commandLines[0]), 0);
  }
  ASSERT_EQ(chdir(before), 0);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(Called("import-file-my points.csv"));
  EXPECT_EQ(frame.MapView().Vistrel().GetLongitude(), 502910000);
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
}

// A folder the program keeps its files in whose name the system's text
// cannot hold (its data folder under "Café"): the start names the folder,
// says its name cannot be used, and ends; no folder of the lossy name is
// made.
TEST_F(FrameImportTest, AProgramFolderWhoseNameCannotBeUsedEndsTheStartNamingIt) {
  const std::string parent = plat::fs::ToNative(sandbox_->root()) + "/Caf\xC3\xA9";
  const std::string folder = parent + "/AppData";
  const char* before = std::getenv("PELMARO_APPDATA_DIR");
  const std::string saved = before ? before : "";
  ::setenv("PELMARO_APPDATA_DIR", folder.c_str(), 1);
  std::vector<std::string> boxes;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.emplace_back(r.utf8Text);
    return IDOK;
  });
  {
    auto app = MakeApp();
    EXPECT_FALSE(app->InitInstance());
    app->ExitInstance();
  }
  plat::SetMessageBoxResponder(nullptr);
  if (before) ::setenv("PELMARO_APPDATA_DIR", saved.c_str(), 1);
  else ::unsetenv("PELMARO_APPDATA_DIR");
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find(plat::text::ToUtf8("使用できない文字"_sj)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("\r\n" + folder), std::string::npos) << boxes[0];
  EXPECT_FALSE(std::filesystem::exists(plat::fs::ToNative(sandbox_->root()) + "/Caf?"));
}

TEST_F(FrameImportTest, HandedOverCommandsAreRefusedWhileThePrintPanelOrTheOrganiserIsOpen) {
  CMainFrame& frame = Start();
  auto handOver = [&](const char* text) {
    links_.commandLines.clear();
    shown_.clear();
    const COPYDATASTRUCT data{0, static_cast<unsigned>(strlen(text) + 1), text};
    frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty() || !shown_.empty(); }, 60000);
  };
  frame.MapView().SetCurrentPalette(palette_code::kPrint);
  handOver("9 1");
  EXPECT_TRUE(links_.commandLines.empty());
  EXPECT_EQ(ShownTexts(),
            std::vector<std::string>{"印刷・同期中を終了してから、外部アプリケーションからの処理を実行してください。"_sj});

  frame.MapView().SetCurrentPalette(palette_code::kOutsideCommand);
  handOver("9 1");
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "外部アプリケーションからの処理を実行中です。処理が終了するまでお待ち下さい。"_sj});

  frame.MapView().SetCurrentPalette(palette_code::kNone);
  links_.organiserOpen = true;
  handOver("9 1");
  EXPECT_TRUE(links_.commandLines.empty());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "お気に入りの整理中を終了してから、外部アプリケーションからの処理を実行してください。"_sj});
  frame.Enable(true);

  links_.organiserOpen = false;
  handOver("  9 1  ");
  EXPECT_EQ(links_.commandLines, std::vector<std::string>{"9 1"});
}

// A point clicked in the point-file kinds of the map link panel is written
// as the only point of a POIX file and attached to a new mail, addressed in
// kind 4 to the car-navigation service of the program ini.
TEST_F(FrameImportTest, ClickedPointIsMailedAsAPointFile) {
  std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");
  const std::size_t section = ini.find("[EXPORT]\r\n");
  ASSERT_NE(section, std::string::npos);
  ini.insert(section + 10, "carwings_name=car\r\ncarwings_address=car@example.com\r\n");
  ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  CMainFrame& frame = Start();
  CToolLinks tools;
  tools.Attach(&frame);
  plat::shell::RecordingLauncher launcher;
  tools.OpenMailLink(4);
  tools.MailLinkPoint(pntest::kWorldCentreLon, pntest::kWorldCentreLat, "渋谷の地点"_sj);
  ASSERT_EQ(launcher.Runs().size(), 1u);
  const std::vector<std::string>& argv = launcher.Runs()[0];
  ASSERT_EQ(argv.size(), 5u);
  EXPECT_EQ(argv[2], "--attach");
  EXPECT_EQ(argv[4], "car <car@example.com>");
  std::string file;
  ASSERT_TRUE(plat::fs::ReadFile(argv[3], file));
  EXPECT_NE(file.find("poix"), std::string::npos) << argv[3];
  EXPECT_NE(file.find("<nb>"_sj + std::string("渋谷の地点"_sj) + "</nb>"), std::string::npos);
  EXPECT_NE(file.find("<lat>35.680000</lat>"), std::string::npos);
  EXPECT_NE(file.find("<lon>139.700000</lon>"), std::string::npos);

  // Kind 3 goes to nobody.
  tools.SetMailLinkKind(3);
  tools.MailNamedPoint(pntest::kWorldCentreLon, pntest::kWorldCentreLat, "x");
  ASSERT_EQ(launcher.Runs().size(), 2u);
  EXPECT_EQ(launcher.Runs()[1].size(), 4u);
  tools.CloseMailLink();
}

// The measure bar, its detail panel and the map link panel float over the
// map at the point the map view's layout gives: they open there and follow
// it (below the weather ticker, to the right of the palette column).
TEST_F(FrameImportTest, FloatingToolsOpenAndMoveWhereTheLayoutPutsThem) {
  CMainFrame& frame = Start();
  CMapView& view = frame.MapView();
  CToolLinks tools;
  tools.Attach(&frame);
  auto at = [&](plat::Window* window) {
    const RECT r = window->GetWindowRect();
    return view.ScreenToClient(POINT{r.left, r.top});
  };
  auto expectAt = [&](plat::Window* window, int x, int y) {
    ASSERT_NE(window, nullptr);
    const POINT p = at(window);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
  };
  tools.OpenMeasure();
  tools.OpenMailLink(1);
  expectAt(tools.MeasureBarWindow(), 15, 15);
  expectAt(tools.MailLinkWindow(), 15, 15);
  ASSERT_NE(tools.MeasureDetailWindow(), nullptr);
  const RECT bar = tools.MeasureBarWindow()->GetWindowRect();
  const int barHeight = bar.bottom - bar.top;
  expectAt(tools.MeasureDetailWindow(), 15, 15 + barHeight);

  tools.MoveFloatingTools(POINT{336, 37});
  expectAt(tools.MeasureBarWindow(), 336, 37);
  expectAt(tools.MeasureDetailWindow(), 336, 37 + barHeight);
  expectAt(tools.MailLinkWindow(), 336, 37);
  tools.CloseMeasure();
  tools.CloseMailLink();
  // Opened again, it stands where the view's layout now puts the tools.
  view.SetCurrentPalette(palette_code::kSearch);
  view.ShowCmdWindow(5);
  const POINT now = view.FloatingToolsAt();
  EXPECT_GT(now.x, 200);
  tools.OpenMeasure();
  expectAt(tools.MeasureBarWindow(), now.x, now.y);
  tools.CloseMeasure();
}

// An import that goes on past its delay reads its files on a worker and
// shows its progress: meanwhile the program's windows take their messages
// and paint, a drop starts no second import, and a handed-over command
// waits for the import's end.
TEST_F(FrameImportTest, ALongImportShowsItsProgressWhileTheWindowsGoOn) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", PointsCsv(502920, 128520, 5)));
  ASSERT_TRUE(sandbox_->WriteFile("in/second.csv", PointsCsv(502700, 128700, 1)));
  PaintProbe probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 60, 40}, WS_POPUP | WS_VISIBLE));
  const std::vector<std::string> dropped{sandbox_->Path("in/second.csv")};
  std::string progressTitle, fileLine;
  bool progressCentred = false;
  CImportProgressDlg* showing = nullptr;
  probe.onPoke = [&] {
    // On the GUI thread, while the worker holds in the first file, once the
    // dialog's tick has shown that file.
    if (showing == nullptr || showing->FileLine().GetWindowText().empty()) return false;
    progressTitle = showing->GetWindowText();
    progressCentred = CentredOver(showing->Handle(), frame.Handle());
    fileLine = showing->FileLine().GetWindowText();
    frame.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped), 0);
    const char* command = "9 1";
    const COPYDATASTRUCT data{0, static_cast<unsigned>(std::strlen(command) + 1), command};
    frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    return true;
  };
  std::atomic<bool> answered{true};
  SetImportProgressDelayForTest(0);
  SetImportWorkerHookForTest([&](int file) {
    if (file != 0) return;
    plat::PostMessage(probe.Handle(), PaintProbe::kPoke, 0, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!probe.painted && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    answered = probe.painted.load();
  });
  bool shown = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (dynamic_cast<CImportProgressDlg*>(&d) == nullptr) return IDCANCEL;
    shown = true;
    d.ShowWindow(true);
    showing = dynamic_cast<CImportProgressDlg*>(&d);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return showing->Finished(); }, 60000));
    showing = nullptr;
    return IDOK;
  });
  links_.calls.clear();
  links_.commandLines.clear();
  int points = 0;
  EXPECT_EQ(frame.ImportFiles({sandbox_->Path("in/first.csv")}, false, &points, nullptr), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(answered) << "the GUI thread did not paint while the file was read";
  EXPECT_EQ(points, 5);
  EXPECT_EQ(progressTitle, "インポート中"_sj);
  EXPECT_TRUE(progressCentred);
  EXPECT_EQ(fileLine, "first.csv  (1/1)");
  EXPECT_FALSE(Called("import-file-second.csv")) << "a drop started a second import";
  EXPECT_TRUE(links_.commandLines.empty()) << "the handed-over command ran inside the import";
  plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000);
  EXPECT_EQ(links_.commandLines, std::vector<std::string>{"9 1"});
}

// The import information dialog carries its caption, the program's icon and
// its own frame, so a handed-over command closes it before it runs.
TEST_F(FrameImportTest, TheImportInformationClosesForAHandedOverCommand) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(sandbox_->WriteFile("in/bad.csv", "not a point file\r\n"));
  std::string title;
  HICON icon = 0;
  std::uint32_t style = 0;
  bool closing = false, centred = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto* counts = dynamic_cast<CImportCountDlg*>(&d);
    if (counts == nullptr) return IDCANCEL;
    title = counts->GetWindowText();
    icon = counts->GetIcon(true);
    style = counts->GetStyle();
    centred = CentredOver(counts->Handle(), frame.Handle());
    counts->ShowWindow(true);
    const char* command = "9 1";
    const COPYDATASTRUCT data{0, static_cast<unsigned>(std::strlen(command) + 1), command};
    frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    frame.SendMessage(VornNetForPC_CommandLineParam, 0, 0);  // the message the hand-over posts
    closing = d.IsEnding();
    plat::Application::ProcessPendingEvents();
    EXPECT_TRUE(links_.commandLines.empty()) << "the command ran before the dialog closed";
    return IDOK;
  });
  links_.commandLines.clear();
  frame.ImportFiles({sandbox_->Path("in/bad.csv")}, false, nullptr, nullptr);
  EXPECT_EQ(title, "インポートインフォメーション"_sj);
  EXPECT_EQ(icon, plat::dlg::LoadResourceIcon(kProgramIconId));
  EXPECT_EQ(style & WS_CAPTION, 0u) << "the skin draws the dialog's frame";
  EXPECT_TRUE(centred) << "the dialog stands over the program's window";
  EXPECT_TRUE(closing) << "the hand-over did not close the dialog";
  plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000);
  EXPECT_EQ(links_.commandLines, std::vector<std::string>{"9 1"});
}

}  // namespace
}  // namespace frametest
