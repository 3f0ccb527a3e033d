// The export and import file dialogs, answered through the file dialog
// responder or in the desktop's own dialog: automatic titles and the memory
// stick's point folder.
#include "app/favorites/imports/file_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using plat::dlg::FileDialogWindow;

namespace {

// The first part ends in a single "|" because the memory stick type follows it; only the last type
// closes the list with "||".
const std::string kFilter = std::string("CSV ファイル (*.csv)|*.csv|POIX ファイル (*.poix;*.poi)|*.poix;*.poi|"_sj) +
                            "メモリースティック専用 位置情報ファイル (*.xml)|*.xml||"_sj;
// Positions in kFilter as ChooseType and TypeIndex count them, from 0. GetFilterIndex counts from
// 1, so kCsv comes back as 1.
constexpr int kCsv = 0, kPoix = 1, kStick = 2;

class FileDialogsTest : public ::testing::Test {
 protected:
  // Gives each test a fresh folder with an empty media folder in it, which means no stick is
  // inserted until a test makes a subfolder there.
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "file-dialogs-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    sandbox_ = tmpl;
    media_ = sandbox_ + "/media";
    ASSERT_TRUE(plat::fs::MakeDirectories(media_));
    ::setenv("PELMARO_DOCUMENTS_DIR", sandbox_.c_str(), 1);  // where a dialog without a folder starts
    // Records each message and answers it with answer_, so refusals and questions can be checked
    // in order without a box waiting.
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      told_.emplace_back(r.text);
      return answer_;
    });
  }
  // Both responders are dropped here, since they refer to the fixture or to a test's locals.
  void TearDown() override {
    ::unsetenv("PELMARO_DOCUMENTS_DIR");
    plat::SetMessageBoxResponder({});
    plat::dlg::SetFileDialogResponder({});
    if (std::system(("rm -rf '" + sandbox_ + "'").c_str()) != 0) ADD_FAILURE();
  }
  void Respond(std::function<void(FileDialogWindow&)> f) { plat::dlg::SetFileDialogResponder(std::move(f)); }

  std::string sandbox_, media_;
  std::vector<std::string> told_;
  int answer_ = IDOK;
};

// In title mode 3 the POIX type shows a fixed, read-only text in place of a name. Going back to
// CSV must clear that text and unlock the field, or it would end up as the file's name.
TEST_F(FileDialogsTest, SeveralItemsGetTheAutomaticTitleForPoix) {
  CFileDialogExt dlg(false, ".csv", nullptr, OFN_HIDEREADONLY, kFilter.c_str(), 0);
  dlg.SetTitleMode(3);
  dlg.SetTitleText("shop");
  Respond([](FileDialogWindow& w) {
    w.ChooseType(kPoix);
    EXPECT_EQ(w.FileName(), "タイトル名称から自動付与します"_sj);
    EXPECT_TRUE(w.FileNameReadOnly());
    w.ChooseType(kCsv);
    EXPECT_EQ(w.FileName(), "");
    EXPECT_FALSE(w.FileNameReadOnly());
    w.TypeFileName("mine");
    w.PressOk();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The typed name had no extension; the chosen type supplied ".csv".
  EXPECT_EQ(plat::fs::BaseName(dlg.GetPathName()), "mine.csv");
  EXPECT_EQ(dlg.GetFilterIndex(), 1);
}

// Only mode 1 uses the given title, with a placeholder for an empty one. Modes 0 and 2 announce
// the automatic title, even when "shop" is set.
TEST_F(FileDialogsTest, TitleTextByModeAndTitle) {
  const struct {
    int mode;
    const char* text;
    std::string want;
  } cases[] = {{1, "", "新規タイトル"_sj},
               {0, "", "タイトル名称から自動付与します"_sj},
               {1, "shop", "shop"},
               {2, "shop", "タイトル名称から自動付与します"_sj}};
  for (const auto& c : cases) {
    CFileDialogExt dlg(false, ".csv", nullptr, 0, kFilter.c_str(), 0);
    dlg.SetTitleMode(c.mode);
    dlg.SetTitleText(c.text);
    EXPECT_EQ(dlg.TitleText(), c.want) << c.mode << c.text;
  }
}

// The media folder is empty here, so the choice is refused with one message and the type falls
// back to CSV.
TEST_F(FileDialogsTest, StickTypeWithoutMediaGoesBackToThePreviousType) {
  CFileDialogExt dlg(false, ".csv", nullptr, 0, kFilter.c_str(), 0);
  dlg.Drives() = CRemovableDriveList({media_});
  Respond([](FileDialogWindow& w) {
    w.ChooseType(kStick);
    EXPECT_EQ(w.TypeIndex(), kCsv);
    w.Cancel();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(told_, std::vector<std::string>{"メモリースティックを認識できません。"_sj});
}

// In the desktop's own dialog: the memory-stick type chosen without a
// stick goes back to the type before it, and the list keeps every type, so
// OK writes the type the dialog shows.
TEST_F(FileDialogsTest, ARefusedStickTypeKeepsEveryTypeOfTheList) {
  // The last argument 0 keeps a platform that is already set. Qt reads the variable when the
  // application object is built, so this line must come first.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::Application app;
  CFileDialogExt dlg(false, ".csv", nullptr, 0, kFilter.c_str(), 0);
  dlg.Drives() = CRemovableDriveList({media_});
  dlg.Spec().folder = sandbox_;
  // These start values match no expected result, so the checks fail if the dialog is never
  // reached.
  int types = 0, shown = -1, rounds = 0;
  // Looks for the visible dialog and, until it appears, schedules itself again every 10 ms, up to
  // about 60 seconds. It captures by reference, which holds because DoModal keeps the locals
  // alive.
  std::function<void()> choose = [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
    if (dialog == nullptr) {
      if (++rounds < 6000) QTimer::singleShot(10, choose);
      return;
    }
    // The combo box and the name field are found by the object names Qt gives them in its own,
    // non-native file dialog.
    auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
    // As the person's choice in the list of types.
    combo->setCurrentIndex(kStick);
    // Qt emits these signals only for a person's choice, not for setCurrentIndex, so they are sent
    // by hand.
    emit combo->activated(kStick);
    emit combo->textActivated(combo->itemText(kStick));
    types = combo->count();
    shown = combo->currentIndex();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("mine");
    // accept is protected in QFileDialog, hence the call by name. If the dialog stays open after
    // it, reject ends DoModal, and the test fails instead of hanging.
    QMetaObject::invokeMethod(dialog, "accept");
    if (dialog->isVisible()) dialog->reject();
  };
  // Fires once the event loop inside DoModal runs.
  QTimer::singleShot(0, choose);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(told_, std::vector<std::string>{"メモリースティックを認識できません。"_sj});
  EXPECT_EQ(types, 3);
  EXPECT_EQ(shown, kCsv);
  EXPECT_EQ(dlg.GetPathName(), sandbox_ + "/mine.csv");
  EXPECT_EQ(dlg.GetFilterIndex(), 1);
}

// Choosing the stick type asks before it creates POSITION/POI, then opens that folder and fills in
// the title. The refused OK leaves the dialog open, so the script can go on; the two messages show
// both steps in order.
TEST_F(FileDialogsTest, StickFolderIsMadeOnRequestAndRequiredOnOk) {
  const std::string stick = media_ + "/STICK";
  ASSERT_TRUE(plat::fs::MakeDirectories(stick));
  CFileDialogExt dlg(false, ".xml", nullptr, 0, kFilter.c_str(), 0);
  dlg.SetTitleMode(1);
  dlg.SetTitleText("spot");
  dlg.Drives() = CRemovableDriveList({media_});
  const std::string hardDisk = sandbox_;
  Respond([&](FileDialogWindow& w) {
    w.ChooseType(kStick);
    EXPECT_EQ(w.Folder(), stick + "/POSITION/POI");
    EXPECT_EQ(w.FileName(), "spot");
    w.SetFolder(hardDisk);
    w.PressOk();  // refused: not the stick's point folder
    w.SetFolder(stick + "/POSITION/POI");
    w.PressOk();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(plat::fs::IsDirectory(stick + "/POSITION/POI"));
  EXPECT_EQ(dlg.GetPathName(), stick + "/POSITION/POI/spot.xml");
  EXPECT_EQ(told_, (std::vector<std::string>{"フォルダを作成しますか？"_sj,
                                             "メモリースティック専用のファイルの場所を選択して下さい。"_sj}));
}

// With the memory-stick type chosen, a typed folder name opens the folder
// (the point folder's check is for the chosen file).
TEST_F(FileDialogsTest, StickTypeOpensATypedFolder) {
  // The point folder exists beforehand, so no question is asked and told_ must stay empty.
  const std::string stick = media_ + "/STICK";
  ASSERT_TRUE(plat::fs::MakeDirectories(stick + "/POSITION/POI"));
  CFileDialogExt dlg(false, ".xml", nullptr, 0, kFilter.c_str(), 0);
  dlg.Drives() = CRemovableDriveList({media_});
  Respond([&](FileDialogWindow& w) {
    w.ChooseType(kStick);
    w.SetFolder(stick);
    w.TypeFileName("POSITION");
    // OK on a folder's name only enters it. POSITION isn't the point folder, yet no message may
    // come, since no file has been chosen.
    w.PressOk();
    EXPECT_EQ(w.Folder(), stick + "/POSITION");
    w.TypeFileName("POI");
    w.PressOk();
    EXPECT_EQ(w.Folder(), stick + "/POSITION/POI");
    w.TypeFileName("spot");
    w.PressOk();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), stick + "/POSITION/POI/spot.xml");
  EXPECT_TRUE(told_.empty()) << told_.front();
}

// Both sticks have a point folder but no file at first, so the type is refused. Once B holds
// p.xml, the same choice must pass over A and open B.
TEST_F(FileDialogsTest, ImportOpensTheStickWithPositionFiles) {
  const std::string empty = media_ + "/A", full = media_ + "/B";
  ASSERT_TRUE(plat::fs::MakeDirectories(empty + "/POSITION/POI"));
  ASSERT_TRUE(plat::fs::MakeDirectories(full + "/POSITION/POI"));
  CFileDialogImpt dlg(true, nullptr, nullptr, 0, kFilter.c_str(), 0);
  dlg.Drives() = CRemovableDriveList({media_});
  Respond([&](FileDialogWindow& w) {
    w.ChooseType(kStick);
    EXPECT_EQ(w.TypeIndex(), kCsv);  // no position file anywhere yet
    // Written while the dialog is open, which shows that each choice of the type looks at the
    // media afresh.
    ASSERT_TRUE(plat::fs::WriteFileAtomic(full + "/POSITION/POI/p.xml", "<x/>"));
    w.ChooseType(kStick);
    EXPECT_EQ(w.Folder(), full + "/POSITION/POI");
    w.TypeFileName("p.xml");
    w.PressOk();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), full + "/POSITION/POI/p.xml");
  EXPECT_EQ(told_, std::vector<std::string>{"インポートするファイルがありません。"_sj});
}

// The import dialog chooses several files; with the memory-stick type each
// chosen file's own folder must be the stick's point folder, whatever
// folder the dialog shows.
TEST_F(FileDialogsTest, ImportChoosesSeveralFilesAndChecksTheirOwnFolder) {
  const std::string poi = media_ + "/STICK/POSITION/POI";
  ASSERT_TRUE(plat::fs::MakeDirectories(poi));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(poi + "/a.xml", "<x/>"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(poi + "/b.xml", "<x/>"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(sandbox_ + "/c.xml", "<x/>"));
  // OFN_ALLOWMULTISELECT lets the name field take several quoted names.
  CFileDialogImpt dlg(true, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      kFilter.c_str(), 0);
  dlg.Drives() = CRemovableDriveList({media_});
  const std::string elsewhere = sandbox_ + "/c.xml";
  Respond([&](FileDialogWindow& w) {
    w.ChooseType(kStick);
    ASSERT_EQ(w.Folder(), poi);
    // A bare name belongs to the folder shown, while a full path keeps its own. One file outside
    // is enough to refuse the whole choice.
    w.TypeFileName("\"a.xml\" \"" + elsewhere + "\"");
    w.PressOk();  // refused: one of them lies outside the point folder
    w.TypeFileName(elsewhere);
    w.PressOk();  // refused as well
    w.TypeFileName("\"a.xml\" \"b.xml\"");
    w.PressOk();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathNames(), (std::vector<std::string>{poi + "/a.xml", poi + "/b.xml"}));
  // With several files chosen, GetPathName gives the first.
  EXPECT_EQ(dlg.GetPathName(), poi + "/a.xml");
  const std::string refused = "メモリースティック専用のファイルの場所を選択して下さい。"_sj;
  EXPECT_EQ(told_, (std::vector<std::string>{refused, refused}));
}

}  // namespace
