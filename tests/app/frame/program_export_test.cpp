// Exports from the favourites palette in the program as it runs: the
// export selection dialog over the program's own store of favourites and
// imported points, the program ini's export formats and the file dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/data/program_files.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/export_select_dlg.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/store/local_contents.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kFavouritesPaletteTool = 9;
constexpr int kCsvType = 1, kPoixType = 2;  // 0-based in the export file dialog's list
constexpr int kPositionFileType = 3;         // with the position file enabled

class ProgramExportTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ServeFavouritesOfTheSignedInUser();
  }

  // Starts the program with the favourites palette open and answers its
  // dialogs: `inSelection` runs in the export selection dialog, messages
  // are kept.
  CMyBoxPalette* StartWithPalette() {
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondAsImporter(d, told_)) return *answer;  // no sync before the export
      if (auto* selection = dynamic_cast<CExportSelectDlg*>(&d); selection != nullptr && inSelection_) {
        inSelection_(*selection);
        return IDCANCEL;
      }
      return IDCANCEL;
    });
    Start(true);
    app_->MainFrame()->RunToolButton(kFavouritesPaletteTool, 5);
    told_.clear();  // the start's own messages
    return links_.MyBoxPalette().Palette();
  }
  // Starts as StartWithPalette with the points of a CSV file (two of them)
  // imported, and an empty folder "out" for the export; nullptr when the
  // start or the import failed.
  CMyBoxPalette* StartWithTwoImportedPoints(const std::string& csv) {
    if (!sandbox_->WriteFile("in/points.csv", csv) || !plat::fs::MakeDirectories(sandbox_->Path("out"))) return nullptr;
    CMyBoxPalette* palette = StartWithPalette();
    int points = 0;
    if (palette == nullptr ||
        app_->MainFrame()->ImportFiles({sandbox_->Path("in/points.csv")}, false, &points, nullptr) != 0 || points != 2)
      return nullptr;
    return palette;
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    plat::dlg::SetFileDialogResponder({});
    ProgramTest::TearDown();
  }

  // Chooses the rows whose titles are given and presses "エクスポート";
  // the file dialog sees `inFileDialog`. Returns the titles offered.
  static std::vector<std::string> Choose(CExportSelectDlg& dlg, const std::vector<std::string>& titles) {
    std::vector<std::string> offered;
    for (int i = 0; i < dlg.List().GetCount(); ++i) {
      const std::string title(dlg.Row(i) != nullptr ? fav::FieldView(dlg.Row(i)->item.title) : "?");
      offered.push_back(title);
      dlg.List().SetSel(i, std::find(titles.begin(), titles.end(), title) != titles.end());
    }
    dlg.SendMessage(WM_COMMAND, MakeWParam(kExportList, LBN_SELCHANGE), static_cast<LPARAM>(dlg.List().Handle()));
    return offered;
  }
  static void PressExport(CExportSelectDlg& dlg) {
    dlg.GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessPendingEvents();
  }

  std::function<void(CExportSelectDlg&)> inSelection_;
  std::vector<std::string> told_;
};

// One favourite whose title holds characters a file name cannot: the file
// dialog proposes the title with full-width characters in their places,
// and the export replaces an earlier file of that name with a file that
// reads back.
TEST_F(ProgramExportTest, AFavouriteIsExportedOverAnEarlierFileUnderItsCleanedTitle) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("a/b:c?")));
  const std::string folder = sandbox_->Path("out");
  const std::string earlier = plat::fs::Join(folder, "a／b：c？.csv"_sj);
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(earlier, "earlier"));
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);

  std::string proposed;
  inSelection_ = [&](CExportSelectDlg& dlg) {
    EXPECT_EQ(Choose(dlg, {"a/b:c?"}), std::vector<std::string>{"a/b:c?"});
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      proposed = w.FileName();
      w.ChooseType(kCsvType);
      w.SetFolder(folder);
      w.PressOk();
    });
    PressExport(dlg);
  };
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(told_.empty()) << told_.front();
  EXPECT_EQ(proposed, "a／b：c？"_sj);
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(earlier, text));
  EXPECT_NE(text, "earlier");
  CImportManager& manager = *links_.ImportManager();
  ASSERT_EQ(manager.ImportFile(earlier.c_str()), 0) << text;
  int reg = 0, read = 0, routes = 0, routesRead = 0;
  manager.GetImportCount(&reg, &read, &routes, &routesRead);
  EXPECT_EQ(read, 1);
}

// A favourite chosen in the dialog that is gone from the store by the
// time of the export (a sync that ended while the dialog was open took
// it): the export is refused and told, as a failed selection, and the
// file chosen keeps what it held, instead of a file without that point.
TEST_F(ProgramExportTest, AChosenFavouriteGoneBeforeTheExportIsToldAndNothingIsWritten) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("stays")));
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("goes")));
  const std::string folder = sandbox_->Path("out");
  const std::string chosen = plat::fs::Join(folder, "both.csv");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(chosen, "earlier"));
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);
  CLocalContents& store = *links_.FavouritesStore();

  inSelection_ = [&](CExportSelectDlg& dlg) {
    Choose(dlg, {"stays", "goes"});
    for (const tagSLOCALOBJDATA& o : store.Objects())
      if (std::string_view(o.detail.title) == "goes") ASSERT_EQ(store.DeleteObjectsByDtno(1, &o.detail.dtno), 0);
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.ChooseType(kCsvType);
      w.SetFolder(folder);
      w.TypeFileName("both");
      w.PressOk();
    });
    PressExport(dlg);
  };
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(told_, std::vector<std::string>{"エクスポートデータの選択に失敗しました。[1000004]"_sj});
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(chosen, text));
  EXPECT_EQ(text, "earlier");
}

// Three rows into POIX: the file name field shows that titles name the
// files and cannot be typed in; each point gets its own file named after
// its title in the chosen folder, and nothing is written under the field's
// text. A second export cancelled in the file dialog writes nothing and
// tells nothing.
TEST_F(ProgramExportTest, SeveralRowsIntoPoixAreFilesNamedAfterTheirTitles) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("x<y>")));
  const std::string withReading = std::string("two") + "：：r"_sj;  // a name with its reading
  CMyBoxPalette* palette = StartWithTwoImportedPoints(std::string("PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                                                  "502000.000,128000.000,,,one,\r\n"
                                                                  "502010.000,128010.000,,,") +
                                                      withReading + ",\r\n");
  ASSERT_NE(palette, nullptr);
  const std::string folder = sandbox_->Path("out");

  std::string field;
  bool readOnly = false, writableAfterCsv = false;
  inSelection_ = [&](CExportSelectDlg& dlg) {
    EXPECT_EQ(Choose(dlg, {"x<y>", "one", withReading}).size(), 3u);
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.ChooseType(kCsvType);
      writableAfterCsv = !w.FileNameReadOnly() && w.FileName().empty();
      w.ChooseType(kPoixType);
      field = w.FileName();
      readOnly = w.FileNameReadOnly();
      w.SetFolder(folder);
      w.PressOk();
    });
    PressExport(dlg);
  };
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(told_.empty()) << told_.front();
  EXPECT_TRUE(writableAfterCsv);
  EXPECT_EQ(field, "タイトル名称から自動付与します"_sj);
  EXPECT_TRUE(readOnly);
  std::vector<plat::fs::DirEntry> written;
  ASSERT_TRUE(plat::fs::ListDirectory(folder, written));
  std::vector<std::string> names;
  for (const plat::fs::DirEntry& e : written) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.poix", "two.poix", "x＜y＞.poix"_sj}));

  inSelection_ = [&](CExportSelectDlg& dlg) {
    Choose(dlg, {"one"});
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.SetFolder(folder);
      w.TypeFileName("cancelled");
      w.Cancel();
    });
    PressExport(dlg);
  };
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(told_.empty()) << told_.front();
  written.clear();
  ASSERT_TRUE(plat::fs::ListDirectory(folder, written));
  EXPECT_EQ(written.size(), 3u);
}

// Favourites and imported points exported as a position file (the
// program's own XML point file, written by the installed style sheet)
// come back as the same points when that file is imported. (The file
// gives positions in degrees with six decimals: these positions are whole
// in them.)
TEST_F(ProgramExportTest, APositionFileImportsAsThePointsExported) {
  std::string error, ini;
  ASSERT_TRUE(pndata::WriteProgramFiles(sandbox_->Path("Bin"), &error)) << error;
  ASSERT_TRUE(plat::fs::ReadFile(sandbox_->Path("Bin/PelmaroNavi.ini"), ini));
  ASSERT_NE(ini.find("[EXPORT]\r\n"), std::string::npos);
  ini.insert(ini.find("[EXPORT]\r\n") + 10, "mspoix=1\r\n");
  ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  tagSMYBOXADD favourite = FavouriteAtCentre("fav");
  plat::text::CopyToField(favourite.cmt, "mine");
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(favourite));
  const std::string withReading = std::string("two") + "：：r"_sj;
  CMyBoxPalette* palette = StartWithTwoImportedPoints(
      "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
      "502956.000,128484.000,,,one,first,100-0005,03-1,,http://example.jp/\r\n"
      "502920.000,128520.000,,," + withReading + ",second\r\n");
  ASSERT_NE(palette, nullptr);
  const std::string folder = sandbox_->Path("out");

  std::string type;
  inSelection_ = [&](CExportSelectDlg& dlg) {
    Choose(dlg, {"fav", "one", withReading});
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.ChooseType(kPositionFileType);
      type = w.TypeText();
      w.SetFolder(folder);
      w.TypeFileName("spots");
      w.PressOk();
    });
    PressExport(dlg);
  };
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(told_.empty()) << told_.front();
  EXPECT_EQ(type, "位置情報 ファイル (*.xml)"_sj);
  const std::string file = plat::fs::Join(folder, "spots.xml");
  ASSERT_TRUE(plat::fs::IsFile(file));
  int points = 0;
  ASSERT_EQ(app_->MainFrame()->ImportFiles({file}, false, &points, nullptr), 0);
  EXPECT_EQ(points, 3);

  // Each point as name, position, comment, telephone, postal code, URL.
  CImportManager& manager = *links_.ImportManager();
  const auto pointsOf = [&](const char* name) {
    std::set<std::string> out;
    int n = 0;
    EXPECT_EQ(manager.SearchByOrigFileName(name, &n), 0) << name;
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
      tagSIMPORTLISTDATA e{};
      EXPECT_EQ(manager.GetSearchResult(i, &e), 0);
      ids.emplace_back(fav::FieldView(e.pointId));
    }
    for (const std::string& id : ids) {
      tagSREGPOINTDATA p{};
      EXPECT_EQ(manager.GetPointDetails(id.c_str(), &p), 0);
      out.insert(std::string(fav::FieldView(p.name)) + "|" + std::to_string(p.lon) + "," + std::to_string(p.lat) +
                 "|" + std::string(fav::FieldView(p.comment)) + "|" + std::string(fav::FieldView(p.phone)) + "|" +
                 std::string(fav::FieldView(p.postalCode)) + "|" + std::string(fav::FieldView(p.url)));
    }
    return out;
  };
  std::set<std::string> exported = pointsOf("points.csv");
  exported.insert("fav|" + std::to_string(pntest::kWorldCentreLon) + "," + std::to_string(pntest::kWorldCentreLat) +
                  "|mine|||");
  EXPECT_EQ(pointsOf("spots.xml"), exported);
}

// The export's file dialog starts where the last file went: a file that
// could not be written (its name is a folder's there) leaves it in the
// folder of the last file written, not in the failed one.
TEST_F(ProgramExportTest, AFailedExportLeavesTheFileDialogWhereTheLastFileWent) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("one")));
  const std::string written = sandbox_->Path("written"), failed = sandbox_->Path("failed");
  ASSERT_TRUE(plat::fs::MakeDirectories(written));
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::Join(failed, "one.csv")));
  plat::dlg::ForgetLastFolderForTest();
  CMyBoxPalette* palette = StartWithPalette();
  ASSERT_NE(palette, nullptr);

  std::vector<std::string> shown;
  std::string target;
  int opened = 0;
  inSelection_ = [&](CExportSelectDlg& dlg) {
    Choose(dlg, {"one"});
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      shown.push_back(w.Folder());
      w.ChooseType(kCsvType);
      w.SetFolder(target);
      w.TypeFileName("one");
      w.PressOk();
    });
    target = opened++ == 0 ? written : failed;
    PressExport(dlg);
    if (target == failed) PressExport(dlg);  // the selection stays open after the failure: again
  };
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(told_.empty()) << told_.front();
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(written, "one.csv")));
  palette->GetDlgItemControl(mybox_ids::kExport)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(told_.size(), 2u) << "an export into the folder without room for the file fails";
  plat::dlg::ForgetLastFolderForTest();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], written);
  EXPECT_EQ(shown[2], written);
}

}  // namespace
}  // namespace frametest
