// Imports in the program as it runs: files chosen in the favourites
// palette's import dialog, the delete confirmation of an imported file,
// the counts the import information tells.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/favorites/palette/import_pages.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/palette/mybox_palette.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/frame/program_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kPaletteButton = 9;  // the tool button of the favourites palette

class ProgramImportTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    AnswerAsImporter(whileAsking_, told_);
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    plat::dlg::SetFileDialogResponder({});
    SetImportProgressDelayForTest(1000);
    SetImportWorkerHookForTest({});
    ProgramTest::TearDown();
  }

  static std::string PointsCsv(int n) {
    std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
    for (int i = 0; i < n; ++i)
      text += std::to_string(502900 + i) + ".000," + std::to_string(128500 + i) + ".000,,,p" + std::to_string(i) + ",\r\n";
    return text;
  }

  // The favourites palette, shown with its imported data.
  CMyBoxPalette& Palette(CMainFrame& frame) {
    frame.RunToolButton(kPaletteButton, 5);
    CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
    EXPECT_NE(palette, nullptr);
    return *palette;
  }

  // Imports files through the palette's own button, the names typed into
  // the import dialog's name field against the folder "in".
  void ImportThroughThePalette(CMyBoxPalette& palette, const std::string& typed) {
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.SetFolder(sandbox_->Path("in"));
      w.TypeFileName(typed);
      w.PressOk();
    });
    palette.GetDlgItemControl(mybox_ids::kImport)->SendMessage(BM_CLICK, 0, 0);
    plat::dlg::SetFileDialogResponder({});
  }

  // The number of points the store holds of each file, in the store's
  // order (of the program started again when it was).
  std::vector<std::pair<std::string, int>> Stored() {
    CImportManager& manager = *(nextLinks_ ? nextLinks_.get() : &links_)->ImportManager();
    std::vector<std::pair<std::string, int>> files;
    const int n = manager.GetOrigFileList();
    for (int i = 0; i < n; ++i) {
      char name[261] = {};
      if (manager.GetOrigFileName(i, name) != 0) continue;
      int count = 0;
      manager.SearchByOrigFileName(name, &count);
      files.emplace_back(name, count);
    }
    return files;
  }

  std::function<int(CImportDeleteDlg&)> whileAsking_;
  std::vector<std::string> told_;
};

// Names outside the program's text (Korean, accented Latin, emoji), as the
// operating system spells them.
const std::vector<std::string> kUnheldCsvNames = {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.csv", "Caf\xC3\xA9.csv",
                                                  "\xF0\x9F\x98\x80.csv"};

// The text the file dialogs refuse such names with (UTF-8).
std::string RefusedNamesLead() {
  return plat::text::ToUtf8("次のファイル名には使用できない文字が含まれています。"_sj);
}

// The folder the program ini names for import at the start holds files of
// names the program cannot hold: those are refused, named as the file
// dialogs name them, and the others imported; no file of a lossy name is
// looked for.
TEST_F(ProgramImportTest, TheStartsImportFolderRefusesNamesTheProgramCannotHold) {
  const std::filesystem::path folder(plat::text::ToUtf8(sandbox_->Path("imports")));
  std::filesystem::create_directories(folder);
  for (const std::string& name : kUnheldCsvNames) std::ofstream(folder / name) << PointsCsv(2);
  std::ofstream(folder / "plain.csv") << PointsCsv(3);
  std::string ini;
  ASSERT_TRUE(plat::fs::ReadFile(sandbox_->Path("Bin/PelmaroNavi.ini"), ini));
  const std::size_t at = ini.find("Folder=Import\r\n");
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, 13, "Folder=" + sandbox_->Path("imports"));
  ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  std::vector<std::string> boxes;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& box) {
    boxes.emplace_back(box.utf8Text.empty() ? plat::text::ToUtf8(box.text) : std::string(box.utf8Text));
    return IDOK;
  });
  Start(false);
  plat::Application::ProcessEventsUntil([&] { return !Stored().empty(); }, 60000);
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].find(RefusedNamesLead()), 0u) << boxes[0];
  for (const std::string& name : kUnheldCsvNames) EXPECT_NE(boxes[0].find("\r\n" + name), std::string::npos) << name;
  EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"plain.csv", 3}}));
}

// Files dropped on the program from the desktop: one whose name the
// program cannot hold is refused as the file dialogs refuse it, the
// others are imported.
TEST_F(ProgramImportTest, ADroppedFileOfANameTheProgramCannotHoldIsRefusedByName) {
  const std::filesystem::path folder(plat::text::ToUtf8(sandbox_->Path("drop")));
  std::filesystem::create_directories(folder);
  QMimeData dropped;
  QList<QUrl> urls;
  for (const std::string& name : kUnheldCsvNames) {
    std::ofstream(folder / name) << PointsCsv(2);
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString((folder / name).string())));
  }
  std::ofstream(folder / "plain.csv") << PointsCsv(3);
  urls.push_back(QUrl::fromLocalFile(QString::fromStdString((folder / "plain.csv").string())));
  dropped.setUrls(urls);
  CMainFrame& frame = Start(false);
  told_.clear();  // the start's own notices
  std::vector<std::string> boxes;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& box) {
    boxes.emplace_back(box.utf8Text.empty() ? plat::text::ToUtf8(box.text) : std::string(box.utf8Text));
    return IDOK;
  });
  QWidget* widget = plat::WidgetOf(frame.Handle());
  ASSERT_NE(widget, nullptr);
  // As the desktop drags: the files enter the window, then are let go.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  plat::Application::ProcessPendingEvents();
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].find(RefusedNamesLead()), 0u) << boxes[0];
  for (const std::string& name : kUnheldCsvNames) EXPECT_NE(boxes[0].find("\r\n" + name), std::string::npos) << name;
  EXPECT_TRUE(told_.empty()) << testing::PrintToString(told_);
  EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"plain.csv", 3}}));
}

// A folder imported by command holds files of names the program cannot
// hold: those are refused by name, as the start's import folder refuses
// them, and the others imported. The command that imports listed files
// tells each name that is no file (missing, or a folder) as a missing file.
TEST_F(ProgramImportTest, ImportCommandsTellWhatTheyCannotImport) {
  const std::filesystem::path folder(plat::text::ToUtf8(sandbox_->Path("cmd")));
  std::filesystem::create_directories(folder);
  for (const std::string& name : kUnheldCsvNames) std::ofstream(folder / name) << PointsCsv(2);
  std::ofstream(folder / "plain.csv") << PointsCsv(3);
  Start(false);
  told_.clear();  // the start's own notices
  std::vector<std::string> boxes;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& box) {
    boxes.emplace_back(box.utf8Text.empty() ? plat::text::ToUtf8(box.text) : std::string(box.utf8Text));
    return IDOK;
  });
  app_->RunCommandLine("8 " + sandbox_->Path("cmd"), 0);
  plat::Application::ProcessPendingEvents();
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0].find(RefusedNamesLead()), 0u) << boxes[0];
  for (const std::string& name : kUnheldCsvNames) EXPECT_NE(boxes[0].find("\r\n" + name), std::string::npos) << name;
  EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"plain.csv", 3}}));

  const std::string missing = sandbox_->Path("cmd/missing.csv"), sub = sandbox_->Path("cmd/sub");
  ASSERT_TRUE(plat::fs::MakeDirectories(sub));
  told_.clear();
  app_->RunCommandLine("1000 " + missing + " " + sub, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(told_, (std::vector<std::string>{"ファイルが見つかりませんでした。"_sj + missing,
                                             "ファイルが見つかりませんでした。"_sj + sub}));
}

// Delete on one point of an imported file asks what to delete; Enter,
// pressed in the question as it opens, does what the frame of the default
// button shows: the chosen point goes, the file's other points stay.
TEST_F(ProgramImportTest, EnterInTheDeleteQuestionDeletesTheChosenPointOnly) {
  ASSERT_TRUE(sandbox_->WriteFile("in/shops.csv", PointsCsv(3)));
  CMainFrame& frame = Start(false);
  CMyBoxPalette& palette = Palette(frame);
  ImportThroughThePalette(palette, "shops.csv");
  ASSERT_EQ(palette.FilePage()->OpenedFile(), "shops.csv");
  ASSERT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"shops.csv", 3}}));

  std::string framed;
  whileAsking_ = [&](CImportDeleteDlg& d) {
    d.ShowWindow(true);
    plat::Application::ProcessPendingEvents();
    for (int id : {import_ids::kDeleteFile, IDOK}) {
      auto* button = dynamic_cast<plat::ctl::Button*>(d.GetDlgItemControl(id));
      if (button != nullptr && button->ButtonType() == BS_DEFPUSHBUTTON) framed = button->GetWindowText();
    }
    PressKey(plat::GetFocus(), VK_RETURN);
    return -1;  // the key ended it, or the question is left without an answer
  };
  palette.GetDlgItemControl(mybox_ids::kDelete)->SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(framed, "選択した地点情報"_sj);
  EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"shops.csv", 2}}));
}

// The program closed while it imports a file that never ends (a FIFO that
// no one writes) and then a large file: the FIFO is refused at once, not
// waited for; the large file, being read as the close comes, is stored
// whole; the program then ends, and started again it finds the store
// whole: the earlier file and the large one, nothing of the FIFO.
TEST_F(ProgramImportTest, TheProgramClosedDuringAnImportEndsWithTheStoreWhole) {
  ASSERT_TRUE(sandbox_->WriteFile("in/earlier.csv", PointsCsv(3)));
  ASSERT_TRUE(sandbox_->WriteFile("in/large.csv", PointsCsv(500)));
  const std::string fifo = sandbox_->Path("in/endless.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CMainFrame& frame = Start(false);
  int points = 0;
  ASSERT_EQ(frame.ImportFiles({sandbox_->Path("in/earlier.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(points, 3);

  // The person closes the window as the import reaches the large file,
  // with its progress shown.
  const HWND handle = frame.Handle();
  SetImportProgressDelayForTest(0);
  SetImportWorkerHookForTest([handle](int file) {
    if (file == 1) plat::PostMessage(handle, WM_CLOSE, 0, 0);
  });
  bool held = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      if (!plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000)) {
        // The import waits for the FIFO: a writer that closes at once lets
        // it go, so that the test ends.
        held = true;
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      }
      return IDOK;
    }
    if (const std::optional<int> answer = RespondAsImporter(d, told_)) return *answer;
    return IDCANCEL;
  });
  frame.ImportFiles({fifo, sandbox_->Path("in/large.csv")}, false, &points, nullptr);
  EXPECT_FALSE(held) << "the import waited for the FIFO";
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000))
      << "the program did not end";
  SetImportWorkerHookForTest({});

  Restart();
  EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"earlier.csv", 3}, {"large.csv", 500}}));
}

// A package export of a point that brings no icon of its own gives it the
// icon the install holds for packages (Image\icon.ico).
TEST_F(ProgramImportTest, APackageGivesAPointWithoutIconTheInstalledOne) {
  ASSERT_TRUE(sandbox_->WriteFile("in/plain.csv", PointsCsv(1)));
  Start(false);
  CImportManager& manager = *links_.ImportManager();
  ASSERT_EQ(manager.ImportFile(sandbox_->Path("in/plain.csv").c_str()), 0);
  int n = 0;
  ASSERT_EQ(manager.SearchByOrigFileName("plain.csv", &n), 0);
  ASSERT_EQ(n, 1);
  tagSIMPORTLISTDATA point{};
  ASSERT_EQ(manager.GetFileListItem(0, &point), 0);
  ASSERT_EQ(manager.ClearExport(), 0);
  ASSERT_EQ(manager.SetExportPoints(point.pointId), 0);
  const std::string package = sandbox_->Path("out.qpo");
  ASSERT_EQ(manager.ExportFile(package.c_str(), FILETYPE_QPO, 1, 0), 0);
  std::string icon, written;
  ASSERT_TRUE(plat::fs::ReadFile(plat::fs::ProgramFile("Image\\icon.ico"), icon)) << "the install has no package icon";
  ASSERT_TRUE(plat::fs::ReadFile(package, written));
  EXPECT_NE(written.find("00000000\\icon.ico"), std::string::npos);
  EXPECT_NE(written.find(icon), std::string::npos);
}

// The progress window closed as the window system closes it (Alt+F4, its
// close button) while the import reads its first file: the run stops after
// that file, and the program closes once the import has ended; the file
// read is in the store whole when the program starts again.
TEST_F(ProgramImportTest, AClosedProgressWindowClosesTheProgramAfterTheImport) {
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", PointsCsv(5)));
  ASSERT_TRUE(sandbox_->WriteFile("in/second.csv", PointsCsv(3)));
  CMainFrame& frame = Start(false);
  const HWND handle = frame.Handle();
  std::atomic<bool> closed{false}, held{false};
  SetImportProgressDelayForTest(0);
  SetImportWorkerHookForTest([&](int file) {
    if (file != 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!closed && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held = closed.load();
  });
  bool shown = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto* progress = dynamic_cast<CImportProgressDlg*>(&d);
    if (progress == nullptr) return IDCANCEL;
    shown = true;
    d.ShowWindow(true);
    plat::Application::ProcessPendingEvents();
    QWidget* window = plat::WidgetOf(d.Handle())->window();
    window->close();
    plat::Application::ProcessPendingEvents();
    closed = true;
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
    return IDOK;
  });
  frame.ImportFiles({sandbox_->Path("in/first.csv"), sandbox_->Path("in/second.csv")}, false, nullptr, nullptr);
  SetImportWorkerHookForTest({});
  SetImportProgressDelayForTest(1000);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(held) << "the worker was never let go";
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000))
      << "the program stayed open after the import";
  AnswerAsImporter(whileAsking_, told_);
  Restart();
  CImportManager& manager = *nextLinks_->ImportManager();
  std::vector<std::string> names;
  for (int i = 0, n = manager.GetOrigFileList(); i < n; ++i) {
    char name[261] = {};
    if (manager.GetOrigFileName(i, name) == 0) names.emplace_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"first.csv"}) << "the run went on after the close";
  int points = 0;
  EXPECT_EQ(manager.SearchByOrigFileName("first.csv", &points), 0);
  EXPECT_EQ(points, 5);
}

}  // namespace
}  // namespace frametest
