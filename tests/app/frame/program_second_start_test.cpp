// Commands handed over by a later start (the program itself, started again
// with its arguments: it hands them to the running program and ends) while
// the program's palettes, tools and dialogs are open: the palette a command
// opens stays the current one under its lit button; a tool it closes stays
// closed with its button out; a command that closes a dialog runs once the
// dialog's caller has finished; Japanese arguments reach the program as its
// own text, and a command the later start cannot take is refused with the
// program's word, as is one that comes while the program still starts.
// And the main window's close while the favourites sync's progress runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <fstream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_manager.h"
#include "app/frame/bootup_dlg.h"
#include "app/frame/news_list_dlg.h"
#include "app/frame/offline_notice_dlg.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/control.h"
#include "platform/dialog/dialog.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/u8_text.h"
#include "tests/support/xvfb_display.h"

using namespace plat::literals;
using namespace std::string_literals;

namespace frametest {
namespace {

constexpr int kHandOverLimitMs = 60000;

// The program's message dialog open now (its own loop runs), or null.
CMessageDlg* OpenMessage() {
  auto* box = dynamic_cast<CMessageDlg*>(plat::ctl::ControlFromHandle(CMessageDlg::TopOpenDialog()));
  return box != nullptr && box->IsWindowVisible() ? box : nullptr;
}

// The shown top-level windows of a class (a dialog inside its frame window).
template <class Dialog>
std::vector<Dialog*> ShownWindows() {
  std::vector<Dialog*> shown;
  for (const HWND top : plat::TopLevelWindows()) {
    std::vector<HWND> candidates{top};
    if (const plat::Window* frame = plat::Window::FromHandle(top)) {
      for (const HWND child : plat::ctl::ChildControls(*frame)) candidates.push_back(child);
    }
    for (const HWND hwnd : candidates) {
      auto* dialog = dynamic_cast<Dialog*>(plat::ctl::ControlFromHandle(hwnd));
      if (dialog != nullptr && dialog->IsWindowVisible() &&
          std::find(shown.begin(), shown.end(), dialog) == shown.end())
        shown.push_back(dialog);
    }
  }
  return shown;
}

template <class Dialog>
Dialog* ShownWindow() {
  const std::vector<Dialog*> shown = ShownWindows<Dialog>();
  return shown.empty() ? nullptr : shown.front();
}

// Calls `then` as the window goes (its widget is hidden as the window is
// destroyed), from inside whatever destroys it.
class WhenWindowGoes : public QObject {
 public:
  WhenWindowGoes(HWND window, std::function<void()> then) : window_(window), then_(std::move(then)) {
    if (QWidget* widget = plat::WidgetOf(window)) widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && !plat::IsWindow(window_) && then_) std::exchange(then_, nullptr)();
    return false;
  }

 private:
  HWND window_;
  std::function<void()> then_;
};

class ProgramSecondStartTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondAsImporter(d, told_)) return *answer;
      return IDCANCEL;
    });
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    ProgramTest::TearDown();
  }

  // The program started again with these arguments in a folder (the
  // sandbox's root when none), as a person or another program starts it:
  // it hands them to the running program and ends by itself.
  void SecondStart(const std::vector<std::string>& args, const std::string& folder = {}) {
    std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"",
                                     folder.empty() ? sandbox_->root() : folder, PN_PROGRAM_PATH};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_TRUE(pntest::RunProgram(command, {"ASAN_OPTIONS=detect_leaks=0"}, 2 * kHandOverLimitMs))
        << "the later start did not end by itself";
  }

  // From here the program's dialogs run their own loops, as for a person:
  // every message is read and answered (yes to a question), and `act` runs
  // once from inside the loop that is running when `ready` holds.
  void PersonAtTheScreen(std::function<bool()> ready, std::function<void()> act) {
    plat::dlg::SetModalDialogResponder(nullptr);
    person_.callOnTimeout([this, ready = std::move(ready), act = std::move(act), done = false]() mutable {
      if (CMessageDlg* box = OpenMessage()) {
        told_.push_back(box->Line(0) + box->Line(1));
        box->EndDialog((box->Type() & MB_YESNO) != 0 ? IDYES : IDOK);
      } else if (!done && ready()) {
        done = true;
        act();
      }
    });
    person_.start(10);
  }

  bool Told(std::string_view text) const { return std::find(told_.begin(), told_.end(), text) != told_.end(); }

  bool Imported(std::string_view name) {
    const std::vector<std::string> names = ImportedFileNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  static std::string TwoPointsCsv() {
    return "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502900.000,128500.000,,,p0,\r\n502901.000,128501.000,,,p1,\r\n";
  }

  std::vector<std::string> told_;
  QTimer person_;
};

// "9 1" opens the search palette: it stays the current palette under its
// lit button, a resize keeps it in the column, and its button's next press
// closes it.
TEST_F(ProgramSecondStartTest, APaletteTheCommandOpensStaysWithItsButton) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  SecondStart({"9", "1"});
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        return frame.GetCommandLineText() == "9 1" && view.IsCmdWindowShown() &&
               view.GetCurrentPalette() != palette_code::kOutsideCommand;
      },
      kHandOverLimitMs));
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kSearch);
  EXPECT_EQ(ButtonState(palette_code::kSearch), 2);

  const RECT r = frame.WindowRect();
  frame.MoveWindow(RECT{r.left, r.top, r.right + 60, r.bottom + 40});
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(view.IsCmdWindowShown()) << "a resize took the palette away";

  ClickFrameButton(frame, palette_code::kSearch);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kNone);
  EXPECT_FALSE(view.IsCmdWindowShown());
  EXPECT_NE(ButtonState(palette_code::kSearch), 2);
}

// A command closes the tool windows open, each the way its button does: a
// window's own close request that arrives after the command (the icon
// window's and the radar's answer to the cancel sent to them) opens
// nothing again, and no button stays lit.
TEST_F(ProgramSecondStartTest, ToolsACommandClosesStayClosedWithTheirButtonsOut) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  struct Tool {
    const char* name;
    int action;
    std::function<bool()> open;
  };
  const Tool tools[] = {
      {"the register mode's icon window", palette_code::kRegist,
       [&] {
         CIconSelectDlg* icon = links_.Regist().IconDialog();
         return view.GetCurrentPalette() == palette_code::kRegist || (icon != nullptr && icon->IsWindowVisible());
       }},
      {"the radar", 33, [&] { return links_.IsGroupWindowVisible(); }},
      {"the measuring tool", 8, [&] { return links_.IsMeasureVisible(); }},
  };
  int lonSeconds = 502800;
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    ClickFrameButton(frame, tool.action);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(tool.open, kHandOverLimitMs));
    ASSERT_EQ(ButtonState(tool.action), 2);
    lonSeconds += 100;
    SecondStart({"1", "tokyo", "second", std::to_string(lonSeconds) + "/128400"});
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return view.Vistrel().GetLongitude() == lonSeconds * 1000L; }, kHandOverLimitMs))
        << "the command did not run";
    plat::Application::ProcessEventsUntil(
        [&] { return !plat::HasQueuedMessage(frame.Handle(), VornNetForPC_CloseWindow); }, kHandOverLimitMs);
    plat::Application::ProcessPendingEvents();
    EXPECT_FALSE(tool.open()) << "open again";
    EXPECT_NE(ButtonState(tool.action), 2);
  }
}

// A command that closes the going-offline notice runs after going offline
// has ended, against the state it left: the palette it asks for needs the
// service, so the saved password takes the program online again, and the
// palette shows under its lit button.
TEST_F(ProgramSecondStartTest, ACommandThatClosesTheOfflineNoticeRunsOnceTheProgramIsOffline) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  bool handedOver = false;
  PersonAtTheScreen([] { return ShownWindow<COfflineNoticeDlg>() != nullptr; }, [&] {
    handedOver = true;
    SecondStart({"9", "1"});
  });
  ClickSwitchHalf(frame, 2);
  ASSERT_TRUE(handedOver) << "the notice did not show";
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.onlineFlag == 1 && view.GetCurrentPalette() == palette_code::kSearch; }, kHandOverLimitMs))
      << "online " << frame.onlineFlag << ", palette " << view.GetCurrentPalette();
  EXPECT_TRUE(view.IsCmdWindowShown());
  EXPECT_EQ(ButtonState(palette_code::kSearch), 2);
}

// A command handed over while the boot-up notice's second text is open
// (the notice closed by its window, as Alt+F4 closes it, answers いいえ):
// the notice is answered once, the command closes the text's window as it
// closes the other messages, and runs once it has gone.
TEST_F(ProgramSecondStartTest, ACommandOverTheBootupNoticesSecondTextAnswersTheNoticeOnce) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Message.ini", "[Bootup]\r\ntitle="s + "お知らせ"_sj +
                                                        "\r\nmessage1=first\r\nmessage2=second\r\n"));
  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetDword("BootupFlag", 0));
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CMapView& view = frame.MapView();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.BootupDialog() != nullptr && frame.BootupDialog()->IsWindowVisible(); }, kHandOverLimitMs));
  const HWND notice = frame.BootupDialog()->Handle();
  // From here the windows run their own loops. The first text's window is
  // left to the command; any other is dismissed as a person would.
  plat::dlg::SetModalDialogResponder(nullptr);
  std::vector<HWND> texts;
  QTimer person;
  person.callOnTimeout([&] {
    if (CMessageDlg* box = OpenMessage()) {
      told_.push_back(box->Line(0) + box->Line(1));
      box->EndDialog(IDOK);
    }
    for (CNewsContentDlg* text : ShownWindows<CNewsContentDlg>()) {
      EXPECT_EQ(text->GetWindowText(), "ペルマロNAVI(PC)"_sj);
      if (std::find(texts.begin(), texts.end(), text->Handle()) == texts.end()) texts.push_back(text->Handle());
      if (text->Handle() != texts.front()) text->EndDialog(IDOK);
    }
  });
  person.start(10);
  bool handedOver = false;
  QTimer starter;
  starter.callOnTimeout([&] {
    if (handedOver || ShownWindow<CNewsContentDlg>() == nullptr) return;
    handedOver = true;
    SecondStart({"9", "1"});
  });
  starter.start(10);
  plat::PostMessage(notice, WM_CLOSE, 0, 0);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        return handedOver && !plat::IsWindow(notice) && ShownWindow<CNewsContentDlg>() == nullptr &&
               view.GetCurrentPalette() == palette_code::kSearch;
      },
      kHandOverLimitMs))
      << "palette " << view.GetCurrentPalette() << ", told " << testing::PrintToString(told_);
  EXPECT_EQ(texts.size(), 1u) << "the notice was answered again";
  EXPECT_TRUE(view.IsCmdWindowShown());
  EXPECT_EQ(ButtonState(palette_code::kSearch), 2);
}

// The arguments are read in the desktop's encoding: a Japanese file name
// reaches the program as its own text and the file is imported; an
// argument that is not UTF-8 (here the system's bytes of another existing
// file's name) and a command too long to hand over are refused with the
// program's word, and nothing is imported.
TEST_F(ProgramSecondStartTest, ArgumentsAreReadInTheDesktopsEncoding) {
  ASSERT_TRUE(sandbox_->WriteFile(pntest::U8(u8"in/日本語.csv"), TwoPointsCsv()));
  ASSERT_TRUE(sandbox_->WriteFile(pntest::U8(u8"in/日本.csv"), TwoPointsCsv()));
  Start(false);
  const std::string failure = "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj;
  SecondStart({"7", pntest::U8(u8"日本語.csv")}, sandbox_->Path("in"));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return Imported("日本語.csv"_sj); }, kHandOverLimitMs))
      << testing::PrintToString(told_);
  struct Refused {
    const char* name;
    std::string argument;
  };
  const Refused refused[] = {{"not UTF-8", "日本.csv"_sj}, {"too long", std::string(40000, 'a') + ".csv"}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    told_.clear();
    SecondStart({"7", r.argument}, sandbox_->Path("in"));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !told_.empty(); }, kHandOverLimitMs));
    EXPECT_EQ(told_, std::vector<std::string>{failure});
  }
  EXPECT_EQ(ImportedFileNames(), std::vector<std::string>{"日本語.csv"_sj});
}

// A file handed over to be imported that holds more points than a file
// may give (the install's limit is 500): the import information tells of
// the cut, the points that fit are stored, and the command goes on as a
// success: the favourites palette it asks for opens, no failure is told,
// and the command is over.
TEST_F(ProgramSecondStartTest, AFileCutToTheLimitOfAFileOpensThePaletteAsked) {
  std::string csv = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
  for (int i = 0; i < 600; ++i)
    csv += std::to_string(502000 + i) + ".000,128500.000,,,p" + std::to_string(i) + ",\r\n";
  ASSERT_TRUE(sandbox_->WriteFile("in/big.csv", csv));
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  told_.clear();  // the start's own
  int informed = 0;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondAsImporter(d, told_)) return *answer;
    if (dynamic_cast<CImportCountDlg*>(&d) != nullptr) ++informed;
    return IDOK;
  });
  SecondStart({"7", "big.csv", "g", sandbox_->Path("Bin/Image/icon.ico"), "0", "10"}, sandbox_->Path("in"));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return Imported("big.csv") && view.GetCurrentPalette() != palette_code::kOutsideCommand; },
      kHandOverLimitMs))
      << testing::PrintToString(told_);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(informed, 1) << "the cut was not told";
  EXPECT_TRUE(told_.empty()) << testing::PrintToString(told_);
  EXPECT_EQ(view.GetCurrentPalette(), palette_code::kFavourites);
  EXPECT_TRUE(view.IsCmdWindowShown());
  EXPECT_EQ(app_->CommandLineParam().commandPending, 0);
}

// Files whose names the program's text cannot write, handed over to be
// imported: the person is told that these names cannot be used, with the
// names as they are, in the box the file dialogs show for such names,
// over the program's window; nothing is imported.
TEST_F(ProgramSecondStartTest, FilesWhoseNamesCannotBeUsedAreToldByName) {
  const std::string accented = pntest::U8(u8"café.csv"), hangul = pntest::U8(u8"한글.csv");
  ASSERT_TRUE(sandbox_->WriteFile("in/" + accented, TwoPointsCsv()));
  ASSERT_TRUE(sandbox_->WriteFile("in/" + hangul, TwoPointsCsv()));
  CMainFrame& frame = Start(false);
  told_.clear();  // the start's own
  std::vector<std::pair<HWND, std::string>> boxes;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.emplace_back(r.owner, std::string(r.utf8Text));
    return IDOK;
  });
  SecondStart({"1000", accented, hangul}, sandbox_->Path("in"));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !boxes.empty() || !told_.empty(); }, kHandOverLimitMs));
  const std::string expected =
      pntest::U8(u8"次のファイル名には使用できない文字が含まれています。\r\nファイル名を変更してから選択してください。\r\n") +
      accented + "\r\n" + hangul;
  EXPECT_EQ(boxes, (std::vector<std::pair<HWND, std::string>>{{frame.Handle(), expected}}));
  EXPECT_TRUE(told_.empty()) << testing::PrintToString(told_);
  EXPECT_TRUE(ImportedFileNames().empty());
}

// A file named on the command line whose folder's name the program's
// text cannot write is named whole (the folder is the cause); one whose
// own name is the cause is named by that name.
TEST_F(ProgramSecondStartTest, AnUnusableNameOnTheCommandLineIsNamedByThePartThatCannotBeUsed) {
  const std::string folder = sandbox_->Path("in/" + pntest::U8(u8"Café")), plain = sandbox_->Path("in");
  const std::string inFolder = folder + "/x.csv", named = plain + "/" + pntest::U8(u8"café.csv");
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  std::ofstream(inFolder) << TwoPointsCsv();
  std::ofstream(named) << TwoPointsCsv();
  std::string a0 = "navi", a1 = "1000", a2 = inFolder, a3 = named;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data()};
  std::string joined;
  std::vector<std::string> unusable;
  EXPECT_FALSE(JoinCommandLine(4, argv, &joined, &unusable));
  EXPECT_EQ(unusable, (std::vector<std::string>{inFolder, pntest::U8(u8"café.csv")}));
}

// A later start from a folder whose name the program's text cannot write
// (beside a folder named as its lossy form) with a file named relative to
// it: the command is refused naming the folder, and no file of the lossy
// folder is imported. A file named by its whole path from there is
// imported.
TEST_F(ProgramSecondStartTest, ARelativeNameFromAFolderThatCannotBeUsedIsRefused) {
  const std::string folder = sandbox_->Path("in/" + pntest::U8(u8"Café"));
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  ASSERT_TRUE(sandbox_->WriteFile("in/Caf?/x.csv", TwoPointsCsv()));
  std::ofstream(folder + "/x.csv") << TwoPointsCsv();
  ASSERT_TRUE(sandbox_->WriteFile("in/plain.csv", TwoPointsCsv()));
  CMainFrame& frame = Start(false);
  told_.clear();  // the start's own
  std::vector<std::pair<HWND, std::string>> boxes;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.emplace_back(r.owner, std::string(r.utf8Text));
    return IDOK;
  });
  SecondStart({"1000", "x.csv"}, folder);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !boxes.empty() || !told_.empty(); }, kHandOverLimitMs));
  const std::string expected =
      pntest::U8(u8"次のファイル名には使用できない文字が含まれています。\r\nファイル名を変更してから選択してください。\r\n") +
      folder;
  EXPECT_EQ(boxes, (std::vector<std::pair<HWND, std::string>>{{frame.Handle(), expected}}));
  EXPECT_TRUE(told_.empty()) << testing::PrintToString(told_);
  EXPECT_TRUE(ImportedFileNames().empty());

  SecondStart({"1000", sandbox_->Path("in/plain.csv")}, folder);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return Imported("plain.csv"); }, kHandOverLimitMs));
  plat::SetMessageBoxResponder(nullptr);
}

// The box that tells of a file name the program cannot use (here not
// UTF-8, and longer than a box is wide) shows the name whole, in lines that
// fit the box; a later start's command closes the box as it closes the
// program's messages and then runs: the map moves once the box has gone.
TEST_F(ProgramSecondStartTest, ABoxOfUnusableNamesShowsThemWholeAndACommandClosesIt) {
  const std::string name = "bad\xff" + std::string(200, 'a') + ".csv";
  ASSERT_TRUE(sandbox_->WriteFile("in/" + name, TwoPointsCsv()));
  CMainFrame& frame = Start(false);
  CMapView& view = frame.MapView();
  plat::SetMessageBoxResponder(nullptr);  // the real box from here
  QPointer<QMessageBox> box;
  QString shown;
  bool fits = false, handedOver = false, closedByCommand = false;
  QTimer person;
  person.callOnTimeout([&] {
    if (handedOver) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* open = qobject_cast<QMessageBox*>(top);
      if (open == nullptr || !open->isVisible()) continue;
      const auto* label = open->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (label == nullptr) continue;
      box = open;
      shown = label->text();
      fits = label->minimumSizeHint().width() <= label->width();
      handedOver = true;
      SecondStart({"1", "tokyo", "second", "502902/128442", "g", "1"});
      closedByCommand =
          plat::Application::ProcessEventsUntil([&] { return box.isNull() || !box->isVisible(); }, kHandOverLimitMs);
      if (!closedByCommand && !box.isNull()) box->reject();  // as the person would, so that the test goes on
      return;
    }
  });
  person.start(10);
  SecondStart({"1000", name}, sandbox_->Path("in"));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return handedOver; }, kHandOverLimitMs)) << "no box";
  EXPECT_TRUE(closedByCommand) << "the command left the box open";
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return view.Vistrel().GetLongitude() == 502902000; }, kHandOverLimitMs))
      << "longitude " << view.Vistrel().GetLongitude();
  const QString whole = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  EXPECT_TRUE(QString(shown).remove(QLatin1Char('\n')).contains(whole)) << shown.toStdString();
  EXPECT_TRUE(fits) << "the name is cut at the box's edge";
  EXPECT_TRUE(ImportedFileNames().empty());
}

// A later start while the program's own start still asks its question (the
// start-up's sync) is asked to wait.
TEST_F(ProgramSecondStartTest, ACommandWhileTheStartAsksIsAskedToWait) {
  ServeFavouritesOfTheSignedInUser();
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("mine")));
  waitForSync_ = true;  // the start's sync asks its question on its way
  const std::string wait = "アプリケーションの起動処理が終了するまでお待ち下さい。"_sj;
  bool asked = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    if (box == nullptr) return IDCANCEL;
    told_.push_back(box->Line(0) + box->Line(1));
    if ((box->Type() & MB_YESNO) == 0 || asked) return IDOK;
    asked = true;
    SecondStart({"9", "1"});
    plat::Application::ProcessEventsUntil([&] { return Told(wait); }, kHandOverLimitMs);
    return IDNO;
  });
  Start(true);
  ASSERT_TRUE(asked) << "the start asked nothing: " << testing::PrintToString(told_);
  EXPECT_TRUE(Told(wait)) << testing::PrintToString(told_);
}

// The main window closed (as Alt+F4 closes it) while the favourites sync's
// progress dialog runs its loop: the close waits for the sync's end and
// then closes the program.
TEST_F(ProgramSecondStartTest, TheCloseDuringASyncWaitsForItsEnd) {
  ServeFavouritesOfTheSignedInUser();
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !frame.IsSyncRunning(); }, kHandOverLimitMs));
  testservice::HeldAnswer held;
  constexpr char kSyncPath[] = "/cgi-bin/synchrochk.cgi";
  service_.SetFault(kSyncPath, held.Hold());
  const HWND handle = frame.Handle();
  // How many modal loops still ran when the main window went: its
  // dialogs' callers must have returned by then.
  int loopsAtTheEnd = -1;
  WhenWindowGoes gone(handle, [&] { loopsAtTheEnd = plat::ModalLoop::Running(); });
  int step = 0;
  QTimer closer;
  closer.callOnTimeout([&] {
    if (step == 1 && !plat::HasQueuedMessage(handle, WM_CLOSE)) {
      step = 2;
      service_.ClearFault(kSyncPath);
      held.Release();
    }
  });
  closer.start(10);
  PersonAtTheScreen([&] { return held.Reached(); }, [&] {
    step = 1;
    plat::PostMessage(handle, WM_CLOSE, 0, 0);
  });
  ClickFrameButton(frame, 34);
  EXPECT_EQ(step, 2) << "the sync did not wait for the service";
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 2 * kHandOverLimitMs))
      << "the program did not close after the sync";
  EXPECT_EQ(loopsAtTheEnd, 0) << "the main window went while a dialog's loop still ran";
}

}  // namespace
}  // namespace frametest
