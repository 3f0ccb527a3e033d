// The program over an imported-point store it cannot open: the start goes
// on, the user is told, and an import is refused with the store's code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "app/favorites/imports/import_count_dlg.h"
#include "platform/dialog/dialog.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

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
  const std::string told = "インポートデータの保存フォルダを作成できませんでした。データのインポートはできません。[2000008]"_sj;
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

}  // namespace
}  // namespace frametest
