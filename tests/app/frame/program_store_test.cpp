// The program over an imported-point store it cannot open: the start goes
// on, the user is told, and an import is refused with the store's code.
// One whose index is damaged is mended at the start, and told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/ui/dialogs/message_dlg.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/dialog/dialog.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kPaletteOfFavourites = 9;  // the tool button of the favourites palette

// Another program that holds the store's change lock (the first byte of
// its lock file, as a writer in the middle of a change does), or with
// `bytes` 3 all its locks (as a writer in the middle of its commit does),
// and is stopped there; killed when the test ends.
class StoppedHolder {
 public:
  explicit StoppedHolder(const std::string& lockFile, int bytes = 1) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      range.l_len = bytes;
      if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &range) != 0) ::_exit(1);
      ::raise(SIGSTOP);
      ::_exit(0);
    }
    int status = 0;
    stopped_ = pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~StoppedHolder() { Kill(); }
  bool Stopped() const { return stopped_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool stopped_ = false;
};

// The lock file of the program's store.
std::string StoreLockFile() {
  return plat::fs::ToNative(
      plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "QUELMA/XELT/IMPORT/import.lock"));
}

// The working folder of the test, and back.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    if (::getcwd(old_, sizeof old_) == nullptr || ::chdir(folder.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder;
  }
  ~InFolder() {
    if (::chdir(old_) != 0) ADD_FAILURE() << "cannot go back to " << old_;
  }

 private:
  char old_[4096] = "/";
};

// The data files of the imported points' store, in every mesh folder.
std::vector<std::string> StoreDataFiles() {
  std::vector<std::string> found;
  std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::ListDirectory(folder, entries);
    for (const plat::fs::DirEntry& e : entries) {
      const std::string path = plat::fs::Join(folder, e.name);
      if (e.isDirectory) walk(path);
      else if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".dat") found.push_back(path);
    }
  };
  walk(plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "QUELMA/XELT/IMPORT"));
  return found;
}

// The save folder cannot be made (a file stands where its first level
// belongs): the start tells the user once, and a file dropped for import
// is refused with the store's code, shown in the import information,
// without a file written anywhere else.
TEST_F(ProgramTest, AStoreWithoutItsSaveFolderIsToldAndRefusesImports) {
  const std::string appData = plat::fs::RootFolder(plat::fs::Root::AppData);
  ASSERT_TRUE(plat::fs::MakeDirectories(appData));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(appData, "QUELMA"), "not a folder"));
  ASSERT_TRUE(sandbox_->WriteFile("in/points.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                   "502000.000,128000.000,,,one,\r\n"));
  ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("work")));
  InFolder work(sandbox_->Path("work"));

  CMainFrame& frame = Start(false);
  const std::string told = "インポートデータの保存フォルダを作成できませんでした。\nデータのインポートはできません。[2000008]"_sj;
  const std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << testing::PrintToString(texts);

  std::vector<std::string> row;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto* counts = dynamic_cast<CImportCountDlg*>(&d);
    if (counts == nullptr) return IDCANCEL;
    for (int column = 0; counts->List().GetItemCount() > 0 && column < 4; ++column)
      row.push_back(counts->List().GetItemText(0, column));
    return IDOK;
  });
  int points = -1;
  EXPECT_EQ(frame.ImportFiles({sandbox_->Path("in/points.csv")}, false, &points, nullptr), 0x2000008);
  plat::dlg::SetModalDialogResponder(nullptr);
  EXPECT_EQ(points, 0);
  ASSERT_EQ(row.size(), 4u) << "no import information";
  EXPECT_EQ(row[0], "points.csv");
  EXPECT_EQ(row[3], "内部システムエラー"_sj);
  std::vector<plat::fs::DirEntry> written;
  ASSERT_TRUE(plat::fs::ListDirectory(sandbox_->Path("work"), written));
  EXPECT_TRUE(written.empty()) << written.front().name;
}

// Another program stopped while it held the store's lock: a deletion of
// imported points from the favourites palette waits no longer than the
// store's limit, tells the user, and deletes nothing, from the store or
// from the palette's lists; once the other program is gone, it goes through.
TEST_F(ProgramTest, ADeletionThatCannotHaveTheStoresLockIsToldAndDeletesNothing) {
  ASSERT_TRUE(sandbox_->WriteFile("in/points.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                   "502000.000,128000.000,,,one,\r\n"
                                                   "502010.000,128010.000,,,two,\r\n"));
  CMainFrame& frame = Start(false);
  std::vector<std::string> told;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) told.push_back(box->Line(0) + "\n" + box->Line(1));
    return IDOK;
  });
  int points = 0;
  ASSERT_EQ(frame.ImportFiles({sandbox_->Path("in/points.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(points, 2);
  frame.RunToolButton(kPaletteOfFavourites, 5);
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  CImportManager& manager = *links_.ImportManager();
  int n = 0;
  ASSERT_EQ(manager.SearchByDate(nullptr, nullptr, &n), 0);
  ASSERT_EQ(n, 2);
  tagSIMPORTLISTDATA first{};
  ASSERT_EQ(manager.GetDateListItem(0, &first), 0);
  const std::string ids = std::string(first.pointId) + ",";

  StoppedHolder holder(StoreLockFile());
  ASSERT_TRUE(holder.Stopped());
  palette->DeleteImportFile(1, ids.c_str(), false);
  EXPECT_EQ(told, std::vector<std::string>{"インポートデータの削除に失敗しました。\n[200000c]"_sj});
  EXPECT_EQ(manager.GetDateListItem(1, &first), 0) << "the palette's list lost a point the store kept";

  holder.Kill();
  told.clear();
  palette->DeleteImportFile(1, ids.c_str(), false);
  EXPECT_TRUE(told.empty()) << told.front();
  ASSERT_EQ(manager.SearchByDate(nullptr, nullptr, &n), 0);
  EXPECT_EQ(n, 1);
  plat::dlg::SetModalDialogResponder(nullptr);
}

// Another program stopped in the middle of a commit to the store, with all
// its locks, while the program starts: the start tells the user once that
// another program uses the imported data, a file dropped for import is
// refused with that text in the import information, and once the other
// program is gone the store is read and changed again and the map shows
// the imported points, without a new start.
TEST_F(ProgramTest, AStoreHeldByAStoppedProgramIsToldAndReadOnceItIsFree) {
  const std::string csv = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502920.000,128520.000,,,one,\r\n";
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", csv));
  ASSERT_TRUE(sandbox_->WriteFile("in/second.csv", csv));
  std::vector<std::string> row;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (auto* counts = dynamic_cast<CImportCountDlg*>(&d)) {
      row.clear();
      for (int column = 0; counts->List().GetItemCount() > 0 && column < 4; ++column)
        row.push_back(counts->List().GetItemText(0, column));
      return IDOK;
    }
    if (KeepMessage(d) != nullptr) return IDOK;
    return IDCANCEL;
  });
  // The colour of a plain imported point's icon on the map.
  const COLORREF imported = [] {
    const std::uint32_t rgb = vistrel::tools::GenreCellColour(13);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }();
  auto mapShowsImported = [&](CMainFrame& frame) {
    const HWND control = frame.MapView().Vistrel().GetSafeHwnd();
    return plat::Application::ProcessEventsUntil([&] { return CountPixels(control, imported) > 20; }, 60000);
  };
  int points = 0;
  CMainFrame& first = Start(false);
  ASSERT_EQ(first.ImportFiles({sandbox_->Path("in/first.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(points, 1);
  ASSERT_TRUE(mapShowsImported(first));

  std::optional<StoppedHolder> holder;
  shown_.clear();
  // The start's wait for the store shows the wait cursor: looked at from
  // another thread while the start waits.
  std::atomic<bool> started{false}, waitShown{false};
  std::thread watcher;
  CMainFrame& frame = Restart([&] {
    holder.emplace(StoreLockFile(), 3);
    ASSERT_TRUE(holder->Stopped());
    watcher = std::thread([&] {
      const HCURSOR wait = plat::LoadStandardCursor(IDC_WAIT);
      while (!started.load()) {
        if (plat::ShownCursorForTest() == wait) waitShown = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  });
  started = true;
  if (watcher.joinable()) watcher.join();
  EXPECT_TRUE(waitShown.load()) << "the start waits for the store without the wait cursor";
  EXPECT_NE(plat::GetCursor(), plat::LoadStandardCursor(IDC_WAIT));
  const std::string told =
      "他のプログラムがインポートデータを使用中です。そのプログラムが使用を終えるまで、インポートしたデータの表示や変更ができないことがあります。[200000c]"_sj;
  const std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << testing::PrintToString(texts);
  EXPECT_EQ(frame.ImportFiles({sandbox_->Path("in/second.csv")}, false, &points, nullptr), 0x200000c);
  ASSERT_EQ(row.size(), 4u) << "no import information";
  EXPECT_EQ(row[0], "second.csv");
  EXPECT_EQ(row[3], "他のプログラムがインポートデータを使用中です"_sj);

  holder->Kill();
  row.clear();
  EXPECT_EQ(frame.ImportFiles({sandbox_->Path("in/second.csv")}, false, &points, nullptr), 0);
  EXPECT_EQ(points, 1);
  EXPECT_TRUE(row.empty()) << testing::PrintToString(row);
  CImportManager& manager = *nextLinks_->ImportManager();
  int n = 0;
  EXPECT_EQ(manager.SearchByDate(nullptr, nullptr, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(mapShowsImported(frame));
  plat::dlg::SetModalDialogResponder(nullptr);
}

// The index of the imported points damaged while the program was closed
// (random bytes over it): the start keeps it under a name of its own,
// tells the user once with that name, and the imported points, their
// files in their order, are all still there; the next start tells nothing.
TEST_F(ProgramTest, ADamagedImportIndexIsKeptAsideToldOnceAndItsPointsStay) {
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                  "502920.000,128520.000,,,one,\r\n502930.000,128530.000,,,two,\r\n"));
  ASSERT_TRUE(sandbox_->WriteFile("in/second.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                   "502940.000,128540.000,,,three,\r\n"));
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (dynamic_cast<CImportCountDlg*>(&d) != nullptr || KeepMessage(d) != nullptr) return IDOK;
    return IDCANCEL;
  });
  int points = 0;
  CMainFrame& first = Start(false);
  ASSERT_EQ(first.ImportFiles({sandbox_->Path("in/first.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(first.ImportFiles({sandbox_->Path("in/second.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(ImportedFileNames(), (std::vector<std::string>{"first.csv", "second.csv"}));

  const std::string index =
      plat::fs::Join(plat::fs::Join(plat::fs::Join(plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "QUELMA"),
                                                   "XELT"), "IMPORT"), "import.idx");
  std::string damaged;
  for (unsigned x = 5; damaged.size() < 20000;) damaged += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  shown_.clear();
  Restart([&] { ASSERT_TRUE(plat::fs::WriteFileAtomic(index, damaged)); });
  const std::string text =
      "インポートデータの索引ファイルが壊れていたため、読み込めた内容とデータから作り直しました。元のファイルは次の名前で残しました。"_sj +
      index + ".damaged";
  std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << testing::PrintToString(texts);
  std::string kept;
  EXPECT_TRUE(plat::fs::ReadFile(index + ".damaged", kept) && kept == damaged) << "the damaged index was not kept whole";
  CImportManager& manager = *nextLinks_->ImportManager();
  int n = 0;
  EXPECT_EQ(manager.SearchByDate(nullptr, nullptr, &n), 0);
  EXPECT_EQ(n, 3);
  std::vector<std::string> names;
  for (int i = 0, count = manager.GetOrigFileList(); i < count; ++i) {
    char name[260] = {};
    if (manager.GetOrigFileName(i, name) == 0) names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first.csv", "second.csv"}));

  shown_.clear();
  Restart();
  texts = ShownTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("索引ファイル"_sj) != std::string::npos; }), 0)
      << testing::PrintToString(texts);
  EXPECT_FALSE(plat::fs::Exists(index + ".damaged2"));
  plat::dlg::SetModalDialogResponder(nullptr);
}

// A data file of the imported points cut short while the program was closed
// (its last 100 bytes gone): the start keeps the damaged file under a name
// of its own, tells the user once with that name, and the points that read
// whole stay; the next start tells nothing.
TEST_F(ProgramTest, ADamagedImportDataFileIsKeptAsideToldOnceAndWhatReadsStays) {
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                  "502920.000,128520.000,,,one,\r\n502930.000,128530.000,,,two,\r\n"));
  ASSERT_TRUE(sandbox_->WriteFile("in/second.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                   "502940.000,128540.000,,,three,\r\n"));
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (dynamic_cast<CImportCountDlg*>(&d) != nullptr || KeepMessage(d) != nullptr) return IDOK;
    return IDCANCEL;
  });
  int points = 0;
  CMainFrame& first = Start(false);
  ASSERT_EQ(first.ImportFiles({sandbox_->Path("in/first.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(first.ImportFiles({sandbox_->Path("in/second.csv")}, false, &points, nullptr), 0);

  // The one data file the three points went into.
  const std::vector<std::string> dataFiles = StoreDataFiles();
  ASSERT_EQ(dataFiles.size(), 1u);
  const std::string data = dataFiles[0];
  std::string whole;
  ASSERT_TRUE(plat::fs::ReadFile(data, whole));
  const std::string cut = whole.substr(0, whole.size() - 100);

  shown_.clear();
  Restart([&] { ASSERT_TRUE(plat::fs::WriteFileAtomic(data, cut)); });
  const std::string text =
      "インポートデータのデータファイルが壊れていたため、読み込めた内容で作り直しました。元のファイルは次の名前で残しました。"_sj +
      data + ".damaged";
  std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << testing::PrintToString(texts);
  std::string kept;
  EXPECT_TRUE(plat::fs::ReadFile(data + ".damaged", kept) && kept == cut) << "the damaged file was not kept whole";
  CImportManager& manager = *nextLinks_->ImportManager();
  int n = 0;
  EXPECT_EQ(manager.SearchByDate(nullptr, nullptr, &n), 0);
  EXPECT_EQ(n, 2);

  shown_.clear();
  Restart();
  texts = ShownTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("壊れていた"_sj) != std::string::npos; }),
            0)
      << testing::PrintToString(texts);
  EXPECT_FALSE(plat::fs::Exists(data + ".damaged2"));
  plat::dlg::SetModalDialogResponder(nullptr);
}

// A data file cut short while the program runs (a write of another program
// stopped half-way): the next change keeps the file aside before it writes
// it, and the user is told at once with the copy's name, after an import's
// run and after a deletion alike, each copy once.
TEST_F(ProgramTest, ADataFileCutWhileTheProgramRunsIsToldAfterTheChangeThatKeptIt) {
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                  "502920.000,128520.000,,,one,\r\n502930.000,128530.000,,,two,\r\n"));
  ASSERT_TRUE(sandbox_->WriteFile("in/second.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                   "502940.000,128540.000,,,three,\r\n"));
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (dynamic_cast<CImportCountDlg*>(&d) != nullptr || KeepMessage(d) != nullptr) return IDOK;
    return IDCANCEL;
  });
  int points = 0;
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.ImportFiles({sandbox_->Path("in/first.csv")}, false, &points, nullptr), 0);
  const std::vector<std::string> dataFiles = StoreDataFiles();
  ASSERT_EQ(dataFiles.size(), 1u);
  const std::string data = dataFiles[0];
  auto cutShort = [&] {
    plat::fs::OpenFile f;
    ASSERT_TRUE(f.OpenAppend(data));
    ASSERT_TRUE(f.Append("cut short", 9));
  };
  const std::string told =
      "インポートデータのデータファイルが壊れていたため、読み込めた内容で作り直しました。元のファイルは次の名前で残しました。"_sj;
  auto toldOf = [&](const std::string& copy) {
    const std::vector<std::string> texts = ShownTexts();
    return std::count(texts.begin(), texts.end(), told + copy);
  };

  shown_.clear();
  cutShort();
  std::string cut, kept;
  ASSERT_TRUE(plat::fs::ReadFile(data, cut));
  ASSERT_EQ(frame.ImportFiles({sandbox_->Path("in/second.csv")}, false, &points, nullptr), 0);
  EXPECT_EQ(toldOf(data + ".damaged"), 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(plat::fs::ReadFile(data + ".damaged", kept) && kept == cut) << "the copy does not hold the cut file";

  shown_.clear();
  cutShort();
  CImportManager& manager = *links_.ImportManager();
  int n = 0;
  ASSERT_EQ(manager.SearchByDate(nullptr, nullptr, &n), 0);
  ASSERT_EQ(n, 3);
  tagSIMPORTLISTDATA item{};
  ASSERT_EQ(manager.GetDateListItem(0, &item), 0);
  const std::string victim = std::string(fav::FieldView(item.pointId)) + ",";
  int fromDate = 0, fromFile = 0;
  ASSERT_EQ(manager.DeletePoints(1, victim.c_str(), &fromDate, &fromFile), 0);
  const std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(told, 0) == 0; }), 1)
      << testing::PrintToString(texts);
  EXPECT_EQ(toldOf(data + ".damaged"), 0) << "the first copy was told again";
  plat::dlg::SetModalDialogResponder(nullptr);
}

// The index, a data file and the file times of the imported points all
// damaged while the program was closed: each copy kept aside is told in a
// box of its own, its path a line of its own, none glued onto another.
TEST_F(ProgramTest, EachDamagedImportFileKeptAsideIsToldOnItsOwnLine) {
  ASSERT_TRUE(sandbox_->WriteFile("in/first.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                  "502920.000,128520.000,,,one,\r\n502930.000,128530.000,,,two,\r\n"));
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
    if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
      return IDOK;
    }
    if (dynamic_cast<CImportCountDlg*>(&d) != nullptr || KeepMessage(d) != nullptr) return IDOK;
    return IDCANCEL;
  });
  int points = 0;
  CMainFrame& first = Start(false);
  ASSERT_EQ(first.ImportFiles({sandbox_->Path("in/first.csv")}, false, &points, nullptr), 0);
  const std::string store = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "QUELMA/XELT/IMPORT");
  const std::string index = plat::fs::Join(store, "import.idx"), times = plat::fs::Join(store, "import.tim");
  std::string data;
  std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::ListDirectory(folder, entries);
    for (const plat::fs::DirEntry& e : entries) {
      const std::string path = plat::fs::Join(folder, e.name);
      if (e.isDirectory) walk(path);
      else if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".dat") data = path;
    }
  };
  walk(store);
  ASSERT_FALSE(data.empty());
  std::string random;
  for (unsigned x = 5; random.size() < 2000;) random += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  std::string whole;
  ASSERT_TRUE(plat::fs::ReadFile(data, whole));

  shown_.clear();
  Restart([&] {
    ASSERT_TRUE(plat::fs::WriteFileAtomic(index, random));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(data, whole.substr(0, whole.size() - 100)));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(times, random.substr(0, 200)));
  });
  const std::string kept = "元のファイルは次の名前で残しました。"_sj;
  const std::vector<std::string> texts = ShownTexts();
  for (const std::string& text :
       {"インポートデータの索引ファイルが壊れていたため、読み込めた内容とデータから作り直しました。"_sj + kept + index + ".damaged",
        "インポートデータのデータファイルが壊れていたため、読み込めた内容で作り直しました。"_sj + kept + data + ".damaged",
        "インポートデータのファイル時刻の記録が壊れていたため、読み込めた内容で作り直しました。"_sj + kept + times + ".damaged"})
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << text << "\n" << testing::PrintToString(texts);
  plat::dlg::SetModalDialogResponder(nullptr);
}

// Another program stopped in the middle of a commit to the store while the
// program runs: opening the palette's imported data tells the user that
// another program uses the imported data, and the map keeps the imported
// point it showed, then and after the other program is gone.
TEST_F(ProgramTest, ImportedDataHeldByAStoppedProgramIsToldAndKeptOnTheMap) {
  ASSERT_TRUE(sandbox_->WriteFile("in/a.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502920.000,128520.000,,,one,\r\n"));
  std::vector<std::string> told;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (const std::optional<int> answer = RespondAsImporter(d, told)) return *answer;
    return IDCANCEL;
  });
  const COLORREF imported = [] {
    const std::uint32_t rgb = vistrel::tools::GenreCellColour(13);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }();
  CMainFrame& frame = Start(false);
  const HWND control = frame.MapView().Vistrel().GetSafeHwnd();
  auto mapShowsImported = [&] {
    return plat::Application::ProcessEventsUntil([&] { return CountPixels(control, imported) > 20; }, 60000);
  };
  int points = 0;
  ASSERT_EQ(frame.ImportFiles({sandbox_->Path("in/a.csv")}, false, &points, nullptr), 0);
  ASSERT_EQ(points, 1);
  ASSERT_TRUE(mapShowsImported());

  StoppedHolder holder(StoreLockFile(), 3);
  ASSERT_TRUE(holder.Stopped());
  told.clear();
  frame.RunToolButton(kPaletteOfFavourites, 5);
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  plat::Window& radio = palette->ImportRadio();  // clicked as the user clicks it
  radio.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
  radio.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  radio.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(palette->ImportSetShown());
  const std::string inUse =
      "他のプログラムがインポートデータを使用中です。そのプログラムが使用を終えるまで、インポートしたデータの表示や変更ができないことがあります。[200000c]"_sj;
  EXPECT_EQ(std::count(told.begin(), told.end(), inUse), 1) << testing::PrintToString(told);
  EXPECT_TRUE(mapShowsImported()) << "the imported point left the map";

  holder.Kill();
  frame.MapView().Vistrel().UpdateMap(0, 0, 0.0, 0.0);  // read again, as a zoom does
  EXPECT_TRUE(mapShowsImported());
  plat::dlg::SetModalDialogResponder(nullptr);
}

}  // namespace
}  // namespace frametest
