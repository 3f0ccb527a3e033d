/*
 * Runs the Debrix dialog inside the test process and checks the report, the texts it shows and
 * what it asks to have opened. A test makes a sandbox, usually a recording opener in place of a
 * real viewer, and then calls RunDebrix. A modal responder stands in for the user: it gets the
 * live dialog, presses a button by message and copies out what the test checks later. The
 * responders, the read-only flag of the registry and the simulated full disk belong to the
 * process, so they have to be reset between runs.
 */
#include "supporttool/debrix_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/data/program_icons.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/static_control.h"
#include "platform/dialog/resources.h"
#include "platform/ipc/single_instance.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "supporttool/debrix_app.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

struct DebrixDlgTest : ::testing::Test {
  // The responders capture locals of the test and the fixture itself, so one left installed would
  // refer to dead objects when a later test shows a dialog.
  void TearDown() override {
    plat::dlg::SetModalDialogResponder(nullptr);
    plat::SetMessageBoxResponder(nullptr);
    plat::reg::SetReadOnlyForProcess(false);  // Debrix left this process a reader
  }
  // Runs Debrix with the dialog answered by `press` (IDOK or IDCANCEL);
  // keeps the message boxes it shows.
  int RunPressing(int press, std::vector<std::string>* boxes = nullptr, std::string* text = nullptr,
                  bool* okEnabled = nullptr) {
    plat::SetMessageBoxResponder([boxes](const plat::MessageBoxRequest& r) {
      if (boxes != nullptr) boxes->push_back(std::string(r.caption) + "|" + std::string(r.text));
      return IDOK;
    });
    // The pointers are captured by value and may be null. Text and button state are read before
    // the press, because the press can change them; progress and report path are read after it,
    // while the dialog still exists.
    plat::dlg::SetModalDialogResponder([=, this](plat::dlg::Dialog& dialog) {
      if (text != nullptr) *text = dialog.GetDlgItemControl(kDebrixTextId)->GetWindowText();
      if (okEnabled != nullptr) *okEnabled = dialog.GetDlgItemControl(IDOK)->IsEnabled();
      auto& debrix = static_cast<CDebrixDlg&>(dialog);
      // The command goes to the dialog directly, not through the button, so it arrives even when
      // the button is disabled. WhileTheDataInstallerRunsOkStaysDisabled depends on this.
      dialog.SendMessage(WM_COMMAND, MakeWParam(press, BN_CLICKED), 0);
      progress = debrix.ProgressBar().GetPos();
      reportPath = debrix.ReportPath();
      return press;
    });
    return RunDebrix();
  }
  // Stays -1 until a responder has run, which tells a dialog that never appeared from a bar at 0.
  int progress = -1;
  std::string reportPath;
};

TEST_F(DebrixDlgTest, OkWritesTheReportWithCrLfAndOpensIt) {
  pntest::Sandbox box("install");
  plat::shell::RecordingOpener opener;
  std::string text;
  bool okEnabled = false;
  EXPECT_EQ(RunPressing(IDOK, nullptr, &text, &okEnabled), 0);
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(text, std::string("このプログラムはペルマロNAVI(PC)のデバッグ情報を取得するプログラムです。"_sj
                              "ペルマロNAVI(PC)を終了後実行して下さい。"_sj));
  EXPECT_EQ(reportPath, DebrixReportFolder() + "/DebrixInfo.txt");
  const std::string report = box.ReadFile("UserData/Debrix/DebrixInfo.txt");
  // rfind with position 0 can match only at the start, so this is a "begins with" check.
  EXPECT_EQ(report.rfind("【1．マシン情報】\r\n"_sj, 0), 0u);
  // With CR LF line ends an empty line reads \r\n\r\n, so two adjacent \n would mean that a line
  // end was left unconverted. The next check makes sure that there is an empty line to judge by.
  EXPECT_EQ(report.find("\n\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n\r\n【2．時間情報】\r\n"_sj), std::string::npos);
  EXPECT_EQ(report.find("secret"), std::string::npos);
  EXPECT_EQ(progress, 17);
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(opener.Urls()[0], "file://" + box.Path("UserData/Debrix/DebrixInfo.txt"));
}

// The dialog's icon control shows its picture. When no viewer can show
// the report (the opener cannot start, or ends without a program for it),
// the dialog stays open and says where the report was written; a viewer
// that shows it ends the dialog.
TEST_F(DebrixDlgTest, WithoutAViewerTheDialogSaysWhereTheReportIs) {
  pntest::Sandbox box("install");
  std::string error;
  // The icons have to be in Bin before the dialog is made, or its picture control would have
  // nothing to load.
  ASSERT_TRUE(pndata::WriteProgramIcons(box.Path("Bin"), &error)) << error;
  const std::string report = box.Path("UserData/Debrix/DebrixInfo.txt");
  const std::string told = "レポートを表示できませんでした。DebrixInfo.txtは次の場所に保存されています。\n"_sj + report;
  enum class Viewer { CannotStart, FindsNothing, ShowsIt };
  for (const Viewer viewer : {Viewer::CannotStart, Viewer::FindsNothing, Viewer::ShowsIt}) {
    SCOPED_TRACE(static_cast<int>(viewer));
    plat::shell::RecordingOpener opener(viewer != Viewer::CannotStart);
    // Declared inside the loop so that no pass can succeed with values left by the pass before.
    HICON icon = 0;
    std::string text;
    bool open = false;
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& dialog) {
      auto& debrix = static_cast<CDebrixDlg&>(dialog);
      plat::ctl::Control* picture = dialog.GetDlgItemControl(kDebrixIconId);
      if (picture != nullptr) icon = static_cast<HICON>(picture->SendMessage(STM_GETICON, 0, 0));
      dialog.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
      // Plays the part of the viewer's exit, which arrives after the press. An opener that cannot
      // start has no later outcome, so that case gets none.
      if (viewer != Viewer::CannotStart)
        plat::shell::DeliverOutcome(plat::shell::OpenKind::File, debrix.ReportPath(), viewer == Viewer::ShowsIt);
      // The outcome's end: the dialog ends, or it says where the report is.
      plat::Application::ProcessEventsUntil(
          [&] { return debrix.OpenHandle() == 0 || dialog.GetDlgItemControl(kDebrixTextId)->GetWindowText() == told; },
          60000);
      // Read here because the dialog is gone once RunDebrix returns. A handle of 0 means that the
      // dialog has already ended.
      text = dialog.GetDlgItemControl(kDebrixTextId)->GetWindowText();
      open = debrix.OpenHandle() != 0;
      return IDOK;
    });
    RunDebrix();
    // Checked on its own, since the comparison below would also hold if both icons were 0.
    EXPECT_NE(icon, 0u);
    EXPECT_EQ(icon, plat::dlg::LoadResourceIcon(kDebrixIcon));
    // The opener records the address even in the pass where it cannot start, so the count is 1 in
    // all three.
    EXPECT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(open, viewer != Viewer::ShowsIt);
    if (viewer != Viewer::ShowsIt) EXPECT_EQ(text, told);
    else EXPECT_NE(text, told);
  }
}

// A report in a folder of a long path: the text that says where it is
// shows the path whole, and the bar and the buttons stay below it.
TEST_F(DebrixDlgTest, ALongReportPathIsShownWhole) {
  pntest::Sandbox box("install");
  std::string deep = box.Path("UserData");
  // Each round adds 28 characters, the slash included, so the path grows by 224 and cannot fit on
  // one line of the label.
  for (int i = 0; i < 8; ++i) deep += "/a_rather_long_folder_name_" + std::to_string(i);
  ASSERT_TRUE(plat::fs::MakeDirectories(deep));
  // Has to be set before RunDebrix, which puts its report below this folder.
  setenv("PELMARO_USERDATA_DIR", deep.c_str(), 1);
  plat::shell::RecordingOpener opener(false);  // no viewer: the dialog says where the report is
  int textHeight = 0, needed = 0, textBottom = 0, barTop = 0, okTop = 0, clientBottom = 0;
  std::string text;
  // RunPressing does not report positions, so this test has its own responder that measures the
  // dialog while it is alive and after the text has changed.
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& dialog) {
    dialog.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    auto& label = static_cast<plat::ctl::Static&>(*dialog.GetDlgItemControl(kDebrixTextId));
    text = label.GetWindowText();
    const RECT t = label.WindowRect(), bar = dialog.GetDlgItemControl(kDebrixProgressId)->WindowRect();
    const RECT ok = dialog.GetDlgItemControl(IDOK)->WindowRect();
    textHeight = t.bottom - t.top;
    // The height the text takes when wrapped at the label's present width, to be compared with the
    // height the label really has.
    needed = label.TextHeight(t.right - t.left);
    textBottom = t.bottom, barTop = bar.top, okTop = ok.top;
    // The control rectangles are in screen coordinates, so the bottom of the client area is
    // converted before it is compared with them.
    clientBottom = dialog.ClientToScreen(POINT{0, dialog.GetClientRect().bottom}).y;
    return IDOK;
  });
  RunDebrix();
  // Asserted first: the position checks mean nothing unless the long path really is in the label.
  ASSERT_NE(text.find(deep), std::string::npos) << text;
  EXPECT_GE(textHeight, needed);
  EXPECT_LE(textBottom, barTop);
  EXPECT_LE(textBottom, okTop);
  EXPECT_LE(okTop, clientBottom);
}

TEST_F(DebrixDlgTest, AReadOnlyReportFallsBackToTheTemporaryFolder) {
  pntest::Sandbox box("install");
  // A read-only report file cannot be replaced, not even by root.
  ASSERT_TRUE(box.WriteFile("UserData/Debrix/DebrixInfo.txt", "old"));
  ASSERT_EQ(chmod(box.Path("UserData/Debrix/DebrixInfo.txt").c_str(), 0444), 0);
  plat::shell::RecordingOpener opener;
  std::vector<std::string> boxes;
  RunPressing(IDOK, &boxes);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(reportPath, box.Path("Temp/DebrixInfo.txt"));
  // The old content must survive, so the failed attempt may not truncate the file before it falls
  // back.
  EXPECT_EQ(box.ReadFile("UserData/Debrix/DebrixInfo.txt"), "old");
  EXPECT_EQ(box.ReadFile("Temp/DebrixInfo.txt").rfind("【1．"_sj, 0), 0u);
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(opener.Urls()[0], "file://" + box.Path("Temp/DebrixInfo.txt"));

  // Neither place writable: the path is shown and nothing is opened.
  ASSERT_EQ(chmod(box.Path("Temp/DebrixInfo.txt").c_str(), 0444), 0);
  // A second run in the same sandbox. `boxes` was empty after the first run, so the one box
  // counted below comes from this run, while the opener's count of 1 is still that of the first.
  RunPressing(IDOK, &boxes);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ファイルオープン失敗|"_sj + box.Path("Temp/DebrixInfo.txt"));
  EXPECT_EQ(opener.Urls().size(), 1u);
  // The responder overwrote the path from the first run, so an empty value shows that this run
  // wrote no report.
  EXPECT_TRUE(reportPath.empty());
}

TEST_F(DebrixDlgTest, AReadOnlyReportFolderFallsBackToTheTemporaryFolder) {
  // Permission bits do not hold root back, so the fallback would not happen there.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  pntest::Sandbox box("install");
  // Writing a file is the way to get the folder made; it has to exist before its mode can be
  // changed.
  ASSERT_TRUE(box.WriteFile("UserData/Debrix/.keep", ""));
  // 0500 leaves reading and searching but no writing, so no new file can be made in the folder.
  ASSERT_EQ(chmod(box.Path("UserData/Debrix").c_str(), 0500), 0);
  plat::shell::RecordingOpener opener;
  RunPressing(IDOK);
  EXPECT_EQ(reportPath, box.Path("Temp/DebrixInfo.txt"));
  EXPECT_FALSE(box.ReadFile("Temp/DebrixInfo.txt").empty());
}

// A full report folder: the report goes to the temporary folder, which has
// room, and no empty report is left in the full one.
TEST_F(DebrixDlgTest, AFullReportFolderFallsBackToTheTemporaryFolder) {
  pntest::Sandbox box("install");
  ASSERT_TRUE(box.WriteFile("UserData/Debrix/.keep", ""));
  plat::fs::SetFullDiskForTest(box.Path("UserData/Debrix"));
  plat::shell::RecordingOpener opener;
  std::vector<std::string> boxes;
  RunPressing(IDOK, &boxes);
  // Reset right after the run and before the checks, so that the simulated full disk does not
  // reach later tests.
  plat::fs::SetFullDiskForTest("");
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(reportPath, box.Path("Temp/DebrixInfo.txt"));
  EXPECT_FALSE(plat::fs::Exists(box.Path("UserData/Debrix/DebrixInfo.txt")));
  EXPECT_EQ(box.ReadFile("Temp/DebrixInfo.txt").rfind("【1．"_sj, 0), 0u);
}

// Damaged user settings: Debrix reads what it can and writes nothing (no
// copy aside, no rewrite, also when 終了 is pressed), and its report names
// the damaged file.
TEST_F(DebrixDlgTest, DamagedSettingsAreReadNotRewrittenAndNamedInTheReport) {
  // Both ways of leaving the dialog are tried, each on a fresh sandbox, so the second pass does
  // not see files from the first.
  for (const int press : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(press);
    pntest::Sandbox box("install");
    // The valid settings are kept and one bad line is added, so there are still values to read.
    // The same string is compared with the file afterwards, which catches a rewrite of any kind.
    const std::string damaged = box.ReadFile("Registry/user.reg") + "this line cannot be read\n";
    ASSERT_TRUE(box.WriteFile("Registry/user.reg", damaged));
    plat::shell::RecordingOpener opener;
    std::vector<std::string> boxes;
    RunPressing(press, &boxes);
    EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
    EXPECT_EQ(box.ReadFile("Registry/user.reg"), damaged);
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::ListDirectory(box.Path("Registry"), entries);
    // A copy put aside would show up as a file with "damaged" in its name.
    for (const plat::fs::DirEntry& e : entries) EXPECT_EQ(e.name.find("damaged"), std::string::npos) << e.name;
    if (press == IDOK) {
      std::string report;
      EXPECT_TRUE(plat::fs::ReadFile(reportPath, report));
      EXPECT_NE(report.find("設定ファイルが破損しています（読み取れた値のみ）："_sj + box.Path("Registry/user.reg")),
                std::string::npos);
    }
    // RunDebrix leaves the process read-only, and TearDown comes only after both passes, so the
    // flag is cleared here for the next one.
    plat::reg::SetReadOnlyForProcess(false);
  }
}

TEST_F(DebrixDlgTest, QuitBeforeOkWritesNothing) {
  pntest::Sandbox box("install");
  plat::shell::RecordingOpener opener;
  RunPressing(IDCANCEL);
  // Both possible places are checked, the report folder and the temporary folder used as fallback.
  EXPECT_FALSE(plat::fs::Exists(DebrixReportFolder() + "/DebrixInfo.txt"));
  EXPECT_FALSE(plat::fs::Exists(box.Path("Temp/DebrixInfo.txt")));
  EXPECT_TRUE(opener.Urls().empty());
}

TEST_F(DebrixDlgTest, WhileTheDataInstallerRunsOkStaysDisabled) {
  pntest::Sandbox box("install");
  plat::ipc::SingleInstance installer(kDataInstallerInstanceName);
  // This process must really hold the installer's instance, or Debrix would find nothing running
  // and the test would prove nothing.
  ASSERT_EQ(installer.Acquire(), plat::ipc::SingleInstance::Role::First);
  plat::shell::RecordingOpener opener;
  std::string text;
  // Starts as true, so the false expected below has to come from the dialog.
  bool okEnabled = true;
  RunPressing(IDOK, nullptr, &text, &okEnabled);
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(text, std::string("PelmaroNavi PC データインストーラが起動しています。PelmaroNavi PC "_sj
                              "データインストーラを終了後、もう一度実行してください。"_sj));
  EXPECT_TRUE(reportPath.empty());
  EXPECT_TRUE(opener.Urls().empty());
}

TEST_F(DebrixDlgTest, NotInstalledShowsOnlyTheMessage) {
  // Made without the "install" content, so there is no installation to find.
  pntest::Sandbox box;
  std::vector<std::string> boxes;
  bool dialogShown = false;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.push_back(std::string(r.caption) + "|" + std::string(r.text));
    return IDOK;
  });
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    dialogShown = true;
    return IDCANCEL;
  });
  EXPECT_EQ(RunDebrix(), 0);
  EXPECT_FALSE(dialogShown);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string(DebrixCaption()) + "|" + "ペルマロNAVI(PC)がインストールされていません。"_sj);
  // A tool that finds nothing installed leaves nothing behind: no settings
  // folder, no lock folder.
  for (const char* made : {"Registry", "Run"}) EXPECT_FALSE(plat::fs::Exists(box.Path(made))) << made;
}

TEST_F(DebrixDlgTest, ASecondStartBringsTheFirstToTheFrontAndEnds) {
  pntest::Sandbox box("install");
  bool wasIconic = false, restored = false;
  // Starts at -1 so that a second start that never took place cannot pass for exit code 0.
  int secondExit = -1;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& dialog) {
    dialog.ShowWindowAs(SW_MINIMIZE);
    // Lets the minimizing take effect before the state is read.
    plat::Application::ProcessPendingEvents();
    wasIconic = dialog.IsIconic();
    // Blocks this thread until the second process has ended; the restore is then awaited with
    // events being processed again.
    secondExit = std::system(DEBRIX_PATH);
    restored = plat::Application::ProcessEventsUntil([&] { return !dialog.IsIconic(); }, 60000);
    return IDCANCEL;
  });
  EXPECT_EQ(RunDebrix(), 0);
  EXPECT_EQ(secondExit, 0);
  // Without this check, a dialog that was never minimized would count as restored at once.
  EXPECT_TRUE(wasIconic);
  EXPECT_TRUE(restored);
}

}  // namespace
