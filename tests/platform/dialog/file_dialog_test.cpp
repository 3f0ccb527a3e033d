#include "platform/dialog/file_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QFileInfo>
#include <QDateTime>
#include <QListView>
#include <QMessageBox>
#include <QFileSystemModel>
#include <QAbstractProxyModel>
#include <QTest>
#include <functional>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/fs/fs.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "tests/support/sandbox.h"

namespace plat::dlg {
namespace {

// A save dialog gives a typed name without extension the chosen type's own
// extension (the caller's default only where the type names none).
TEST(FileDialog, TypedNamesGetTheChosenTypesExtension) {
  pntest::Sandbox box;  // where a dialog without a folder starts
  const struct {
    int type;
    const char* typed;
    const char* path;
  } cases[] = {
      {0, "menu", "/out/menu.csv"},    {1, "menu", "/out/menu.poix"}, {2, "menu", "/out/menu.csv"},
      {1, "menu.poi", "/out/menu.poi"}, {1, "a.b", "/out/a.b"},
  };
  for (const auto& c : cases) {
    SetFileDialogResponder([&](FileDialogWindow& w) {
      w.ChooseType(c.type);
      w.SetFolder("/out");
      w.TypeFileName(c.typed);
      w.PressOk();
    });
    FileDialogSpec spec;
    spec.open = false;
    spec.defaultExt = ".csv";
    spec.filters = ParseFileFilter("CSV (*.csv)|*.csv|POIX (*.poix;*.poi)|*.poix;*.poi|All|*.*||");
    const FileDialogResult r = RunFileDialog(spec);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.path, c.path) << c.type << " " << c.typed;
    EXPECT_EQ(r.filterIndex, c.type + 1);
  }
  SetFileDialogResponder({});
}

// The standard dialogs belong to a Japanese program: they speak Japanese
// whatever the user's locale is.
TEST(StandardDialogs, SpeakJapaneseUnderAnyLocale) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) setenv(name, "C", 1);
  unsetenv("LANGUAGE");
  Application app;
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf16(u"アドレス:"));
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* buttons = files.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf16(u"キャンセル"));
}

// An open dialog that may choose several files gives each of them with
// its folder: the quoted names of the name field against the folder shown,
// or a path of its own as it is.
TEST(FileDialog, SeveralChosenFilesComeBackAsAList) {
  pntest::Sandbox box;  // where a dialog without a folder starts
  SetFileDialogResponder([](FileDialogWindow& w) {
    w.SetFolder("/in");
    w.TypeFileName("\"a.csv\" \"b.poix\" \"/other/c.csv\"");
    EXPECT_EQ(w.ChosenPaths(), (std::vector<std::string>{"/in/a.csv", "/in/b.poix", "/other/c.csv"}));
    w.PressOk();
  });
  FileDialogSpec spec;
  spec.multiple = true;
  spec.filters = ParseFileFilter("All|*.*||");
  const FileDialogResult r = RunFileDialog(spec);
  SetFileDialogResponder({});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.paths, (std::vector<std::string>{"/in/a.csv", "/in/b.poix", "/other/c.csv"}));
  EXPECT_EQ(r.path, "/in/a.csv");
}

// The desktop's own dialog (Qt's) takes several files the same way.
TEST(FileDialog, TheDesktopDialogChoosesSeveralFiles) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  std::string folder = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(fs::WriteFileAtomic(folder + "/a.csv", "a"));
  ASSERT_TRUE(fs::WriteFileAtomic(folder + "/b.csv", "b"));
  bool answered = false;
  std::function<void()> answer = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"a.csv\" \"b.csv\"");
      QMetaObject::invokeMethod(dialog, "accept");
      answered = true;
      return;
    }
    QTimer::singleShot(10, answer);
  };
  QTimer::singleShot(0, answer);
  FileDialogSpec spec;
  spec.multiple = true;
  spec.folder = folder;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");
  const FileDialogResult r = RunFileDialog(spec);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.paths, (std::vector<std::string>{folder + "/a.csv", folder + "/b.csv"}));
  fs::RemoveTree(folder);
}

// The list of the desktop's dialog tells size, type and date in the words
// and forms of a Japanese dialog under any locale: whole kilobytes rounded
// up, the type from the extension, the date as numbers.
TEST(FileDialog, TheListTellsSizeTypeAndDateInJapanese) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  for (const char* name : {"LANG", "LC_ALL", "LC_TIME"}) setenv(name, "C", 1);
  Application app;
  std::string folder = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(fs::WriteFileAtomic(folder + "/a.csv", std::string(1500, 'x')));
  ASSERT_TRUE(fs::WriteFileAtomic(folder + "/plain", ""));
  ASSERT_TRUE(fs::MakeDirectories(folder + "/sub"));
  struct Row {
    QString size, type, date;
  };
  std::map<QString, Row> rows;
  QStringList headers;
  std::function<void()> read = [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
    QTreeView* view = dialog != nullptr ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
    const QModelIndex root = view != nullptr ? view->rootIndex() : QModelIndex();
    if (model == nullptr || model->rowCount(root) < 3) {
      QTimer::singleShot(10, read);
      return;
    }
    for (int r = 0; r < model->rowCount(root); ++r) {
      auto text = [&](int c) { return model->data(model->index(r, c, root), Qt::DisplayRole).toString(); };
      rows[text(0)] = Row{text(1), text(2), text(3)};
    }
    for (int c = 0; c < 4; ++c) headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    dialog->reject();
  };
  QTimer::singleShot(0, read);
  FileDialogSpec spec;
  spec.folder = folder;
  spec.filters = ParseFileFilter("All|*||");
  EXPECT_FALSE(RunFileDialog(spec).ok);
  EXPECT_EQ(headers, (QStringList{QString::fromUtf16(u"名前"), QString::fromUtf16(u"サイズ"),
                                  QString::fromUtf16(u"種類"), QString::fromUtf16(u"更新日時")}));
  ASSERT_EQ(rows.count("a.csv"), 1u);
  EXPECT_EQ(rows["a.csv"].size, "2 KB");
  EXPECT_EQ(rows["a.csv"].type, QString::fromUtf16(u"CSV ファイル"));
  EXPECT_EQ(rows["a.csv"].date, QFileInfo(QString::fromStdString(folder + "/a.csv")).lastModified().toString(
                                    "yyyy/MM/dd HH:mm"));
  EXPECT_EQ(rows["plain"].size, "0 KB");
  EXPECT_EQ(rows["plain"].type, QString::fromUtf16(u"ファイル"));
  EXPECT_EQ(rows["sub"].size, "");
  EXPECT_EQ(rows["sub"].type, QString::fromUtf16(u"ファイル フォルダー"));
  fs::RemoveTree(folder);
}

// A typed folder name opens that folder, as the desktop's dialog does: the
// owner's check on the chosen file runs only for a file. The same for the
// model a responder works and for Qt's dialog.
TEST(FileDialog, ATypedFolderIsOpenedWithoutTheOwnersCheck) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  std::string folder = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(fs::MakeDirectories(folder + "/sub"));
  std::vector<std::string> checked;
  FileDialogHooks hooks;
  hooks.onFileNameOk = [&](FileDialogWindow& w) {
    checked.push_back(w.ChosenPaths().front());
    return true;
  };
  FileDialogSpec spec;
  spec.open = false;
  spec.defaultExt = ".csv";
  spec.folder = folder;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");

  SetFileDialogResponder([&](FileDialogWindow& w) {
    w.TypeFileName("sub");
    w.PressOk();
    EXPECT_EQ(w.Folder(), folder + "/sub");
    EXPECT_EQ(w.FileName(), "");
    w.TypeFileName("a");
    w.PressOk();
  });
  FileDialogResult r = RunFileDialog(spec, hooks);
  SetFileDialogResponder({});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.path, folder + "/sub/a.csv");
  EXPECT_EQ(checked, std::vector<std::string>{folder + "/sub/a.csv"});

  checked.clear();
  std::string shownAfterFolder;
  int step = 0;
  std::function<void()> answer = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      if (step == 0) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("sub");
        QMetaObject::invokeMethod(dialog, "accept");
        shownAfterFolder = fs::FromNative(dialog->directory().absolutePath().toStdString());
        step = 1;
        QTimer::singleShot(0, answer);
        return;
      }
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText("b.csv");
      QMetaObject::invokeMethod(dialog, "accept");
      return;
    }
    QTimer::singleShot(10, answer);
  };
  QTimer::singleShot(0, answer);
  r = RunFileDialog(spec, hooks);
  EXPECT_EQ(shownAfterFolder, folder + "/sub");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.path, folder + "/sub/b.csv");
  EXPECT_EQ(checked, std::vector<std::string>{folder + "/sub/b.csv"});
  fs::RemoveTree(folder);
}

// Dialogs cancelled from outside (a command handed over while the person
// chooses) return as cancelled, the desktop's dialog and a responder's
// alike; the person's OK that follows the cancel is ignored, and a
// dialog that has returned is no longer cancelled.
TEST(FileDialog, OpenDialogsAreCancelledFromOutside) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  std::string folder = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(fs::WriteFileAtomic(folder + "/a.csv", "a"));
  FileDialogSpec spec;
  spec.folder = folder;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");

  bool cancelled = false;
  int rounds = 0;
  std::function<void()> cancelWhileOpen = [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
    if (dialog == nullptr) {
      if (++rounds < 6000) QTimer::singleShot(10, cancelWhileOpen);
      return;
    }
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("a.csv");
    cancelled = CancelFileDialogs();
    QMetaObject::invokeMethod(dialog, "accept");
  };
  QTimer::singleShot(0, cancelWhileOpen);
  EXPECT_FALSE(RunFileDialog(spec).ok) << "the desktop's dialog";
  EXPECT_TRUE(cancelled);

  cancelled = false;
  SetFileDialogResponder([&](FileDialogWindow& w) {
    w.TypeFileName("a.csv");
    cancelled = CancelFileDialogs();
    w.PressOk();
  });
  EXPECT_FALSE(RunFileDialog(spec).ok) << "a responder";
  EXPECT_TRUE(cancelled);
  SetFileDialogResponder({});
  EXPECT_FALSE(CancelFileDialogs());
  fs::RemoveTree(folder);
}

// The desktop's dialog once it lists at least `files` entries of its
// folder, or null.
QFileDialog* ListingDialog(int files) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QFileDialog*>(w);
    if (d == nullptr || !d->isVisible()) continue;
    auto* view = d->findChild<QTreeView*>("treeView");
    if (view != nullptr && view->model() != nullptr && view->model()->rowCount(view->rootIndex()) >= files) return d;
  }
  return nullptr;
}

// A click on a file of the list, as the person's.
void ClickFile(QFileDialog& dialog, const QString& name) {
  for (auto* view : {static_cast<QAbstractItemView*>(dialog.findChild<QTreeView*>("treeView")),
                     static_cast<QAbstractItemView*>(dialog.findChild<QListView*>("listView"))}) {
    if (view == nullptr || !view->isVisible()) continue;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) {
      const QModelIndex at = view->model()->index(r, 0, root);
      if (at.data().toString() == name)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    }
  }
}

// The person types a text over the name field's text, key by key (a
// character beyond ASCII as an input method hands it over).
void TypeName(QFileDialog& dialog, const QString& text) {
  // Keys reach a window the person has brought to the front: in a window
  // that is not active the field has no focus, and the dialog writes the
  // files its list marks into the field between two keys.
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "the file dialog never became active";
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  edit->setFocus();
  edit->selectAll();
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(edit, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void ClickOk(QFileDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  QPushButton* ok = buttons->button(QDialogButtonBox::Open);
  if (ok == nullptr) ok = buttons->button(QDialogButtonBox::Save);
  QTest::mouseClick(ok, Qt::LeftButton);
}

// Answers the desktop's dialog once it lists `files` entries: each step in
// turn, one after another's events have run; the dialog is cancelled
// after the last step when it is still open, so no failure hangs the test.
// Lives while the dialog runs; its timers go with it.
class ListedAnswer {
 public:
  ListedAnswer(int files, std::vector<std::function<void(QFileDialog&)>> steps)
      : files_(files), steps_(std::move(steps)) {
    QTimer::singleShot(0, &context_, [this] { Next(); });
  }

 private:
  void Next() {
    QFileDialog* dialog = ListingDialog(files_);
    if (dialog == nullptr) {
      if (++rounds_ < 6000) QTimer::singleShot(10, &context_, [this] { Next(); });
      return;
    }
    if (at_ < steps_.size()) {
      steps_[at_++](*dialog);
      QTimer::singleShot(0, &context_, [this] { Next(); });
      return;
    }
    dialog->reject();
  }

  QObject context_;
  int files_;
  std::vector<std::function<void(QFileDialog&)>> steps_;
  std::size_t at_ = 0;
  int rounds_ = 0;
};

// Names typed key by key into the name field are the files OK chooses,
// whatever the list shows as chosen: the desktop's dialog marks in its
// list the files the field names, and unmarks them, as the person types,
// so that after this text (two blanks between the names) the list holds
// a.csv alone.
TEST(FileDialog, NamesTypedIntoTheNameFieldAreWhatOkChooses) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  std::string folder = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  for (const char* name : {"/a.csv", "/b.csv", "/c.csv"}) ASSERT_TRUE(fs::WriteFileAtomic(folder + name, "x"));
  FileDialogSpec spec;
  spec.multiple = true;
  spec.folder = folder;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");
  const ListedAnswer person(3, {[](QFileDialog& d) { ClickFile(d, "c.csv"); },
                                [](QFileDialog& d) { TypeName(d, "\"a.csv\"  \"b.csv\""); },
                                [](QFileDialog& d) { ClickOk(d); }});
  const FileDialogResult r = RunFileDialog(spec);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.paths, (std::vector<std::string>{folder + "/a.csv", folder + "/b.csv"}));
  fs::RemoveTree(folder);
}

// Files whose names the system's text cannot write (Hangul, an accented
// Latin letter) are not taken: the person is told in a box over the
// dialog, with the names as they are, and the dialog stays open for
// another choice.
TEST(FileDialog, AFileWhoseNameCannotBeHandedOnIsToldNotChosen) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  std::string folder = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80.csv";  // 한글.csv in UTF-8
  const std::string accented = "caf\xC3\xA9.csv";               // café.csv
  for (const std::string& name : {hangul, accented}) {
    std::ofstream(folder + "/" + name) << "x";
    ASSERT_TRUE(std::filesystem::exists(folder + "/" + name));
  }
  ASSERT_TRUE(fs::WriteFileAtomic(folder + "/b.csv", "x"));
  FileDialogSpec spec;
  spec.multiple = true;
  spec.folder = folder;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");
  QString told;
  bool overTheDialog = false, stayed = false;
  // The box runs its own loop inside OK: it is answered from there.
  std::function<void(QFileDialog&, int)> answerTheBox = [&](QFileDialog& d, int rounds) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      told = box->text();
      overTheDialog = box->parentWidget() == &d;
      box->accept();
      return;
    }
    if (rounds < 6000) QTimer::singleShot(10, &d, [&, rounds] { answerTheBox(d, rounds + 1); });
  };
  const ListedAnswer person(
      3, {[&](QFileDialog& d) { TypeName(d, QString::fromStdString("\"" + hangul + "\" \"" + accented + "\"")); },
          [&](QFileDialog& d) {
            QTimer::singleShot(0, &d, [&] { answerTheBox(d, 0); });
            ClickOk(d);
          },
          [&](QFileDialog& d) { stayed = d.isVisible(); }, [](QFileDialog& d) { ClickFile(d, "b.csv"); },
          [](QFileDialog& d) { ClickOk(d); }});
  const FileDialogResult r = RunFileDialog(spec);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(overTheDialog);
  EXPECT_TRUE(told.contains(QString::fromStdString("\n" + hangul))) << told.toStdString();
  EXPECT_TRUE(told.contains(QString::fromStdString("\n" + accented))) << told.toStdString();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.paths, std::vector<std::string>{folder + "/b.csv"});
  fs::RemoveTree(folder);
}

// A name typed in a folder whose name the system's text cannot write is
// refused naming the whole path: the folder is what cannot be used, not the
// name typed.
TEST(FileDialog, ANameInAFolderThatCannotBeHandedOnIsToldWithItsPath) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  std::string root = ::testing::TempDir() + "file-dialog-XXXXXX";
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  const std::string folder = root + "/Caf\xC3\xA9";  // Café
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/a.csv") << "x";
  std::ofstream(root + "/b.csv") << "x";
  FileDialogSpec spec;
  spec.open = false;
  spec.folder = root;
  spec.defaultExt = "csv";
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");
  QString told;
  std::function<void(QFileDialog&, int)> answerTheBox = [&](QFileDialog& d, int rounds) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      told = box->text();
      box->accept();
      return;
    }
    if (rounds < 6000) QTimer::singleShot(10, &d, [&, rounds] { answerTheBox(d, rounds + 1); });
  };
  const ListedAnswer person(1, {[&](QFileDialog& d) { d.setDirectory(QString::fromStdString(folder)); },
                                [&](QFileDialog& d) { TypeName(d, "out1"); },
                                [&](QFileDialog& d) {
                                  QTimer::singleShot(0, &d, [&] { answerTheBox(d, 0); });
                                  ClickOk(d);
                                },
                                [](QFileDialog& d) { d.reject(); }});
  EXPECT_FALSE(RunFileDialog(spec).ok);
  EXPECT_TRUE(told.contains(QString::fromStdString("\n" + folder + "/out1"))) << told.toStdString();
  fs::RemoveTree(root);
}

// A folder of special files lists whole, icons and types too, and the
// dialog closes: no file of it is read. In /proc, reading kmsg waits for
// the kernel's next message.
TEST(FileDialog, AFolderOfSpecialFilesListsWithoutAFileBeingRead) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application app;
  FileDialogSpec spec;
  spec.folder = "/proc";
  spec.filters = ParseFileFilter("All|*||");
  std::map<QString, QString> types;
  const ListedAnswer person(10, {[&](QFileDialog& d) {
                              auto* view = d.findChild<QTreeView*>("treeView");
                              QAbstractItemModel* model = view->model();
                              auto* files = d.findChild<QFileSystemModel*>("qt_filesystem_model");
                              const QModelIndex root = view->rootIndex();
                              for (int r = 0; r < model->rowCount(root); ++r) {
                                const QModelIndex name = model->index(r, 0, root);
                                model->data(name, Qt::DecorationRole);
                                const QModelIndex source = files->index(files->filePath(
                                    qobject_cast<QAbstractProxyModel*>(model)->mapToSource(name)));
                                files->data(source, Qt::DecorationRole);
                                types[name.data().toString()] = files->type(source);
                              }
                            }});
  EXPECT_FALSE(RunFileDialog(spec).ok);
  EXPECT_GE(types.size(), 10u);
  if (std::filesystem::exists("/proc/kmsg")) EXPECT_EQ(types["kmsg"], QString::fromUtf16(u"ファイル"));
  EXPECT_EQ(types["self"], QString::fromUtf16(u"ファイル フォルダー"));
}

// A dialog its caller sends to no folder opens in the folder of the last
// file chosen, and before any was chosen in the user's documents folder
// (the folder that would hold it while it is missing), never in the
// process's working folder.
TEST(FileDialog, StartsInTheLastFolderUsedElseInTheDocumentsFolder) {
  pntest::Sandbox box;
  ForgetLastFolderForTest();
  const std::string documents = box.Path("Documents");
  std::vector<std::string> shown;
  SetFileDialogResponder([&](FileDialogWindow& w) {
    shown.push_back(w.Folder());
    w.SetFolder(box.Path("chosen"));
    w.TypeFileName("a.csv");
    w.PressOk();
  });
  FileDialogSpec spec;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");
  ASSERT_TRUE(RunFileDialog(spec).ok);   // no documents folder yet
  ForgetLastFolderForTest();
  ASSERT_TRUE(fs::MakeDirectories(documents));
  ASSERT_TRUE(fs::MakeDirectories(box.Path("chosen")));
  ASSERT_TRUE(RunFileDialog(spec).ok);   // the documents folder
  ASSERT_TRUE(RunFileDialog(spec).ok);   // the last folder
  spec.folder = box.Path("given");
  ASSERT_TRUE(RunFileDialog(spec).ok);   // the caller's own
  SetFileDialogResponder({});
  ForgetLastFolderForTest();
  const std::string root = box.Path("");
  EXPECT_EQ(shown, (std::vector<std::string>{root.substr(0, root.size() - 1), fs::WithSlash(documents),
                                             box.Path("chosen"), box.Path("given")}));
}

// The last folder used: an open dialog's on OK, a save dialog's only once
// its caller has written the file there.
TEST(FileDialog, ASaveDialogsFolderIsRememberedOnceItsFileIsWritten) {
  pntest::Sandbox box;
  ForgetLastFolderForTest();
  for (const char* folder : {"Documents", "read", "failed", "written"}) ASSERT_TRUE(fs::MakeDirectories(box.Path(folder)));
  std::vector<std::string> shown;
  std::string chooseIn;
  SetFileDialogResponder([&](FileDialogWindow& w) {
    shown.push_back(w.Folder());
    w.SetFolder(box.Path(chooseIn));
    w.TypeFileName("a.csv");
    w.PressOk();
  });
  FileDialogSpec spec;
  spec.filters = ParseFileFilter("CSV (*.csv)|*.csv||");
  chooseIn = "read";
  ASSERT_TRUE(RunFileDialog(spec).ok);
  spec.open = false;
  chooseIn = "failed";
  ASSERT_TRUE(RunFileDialog(spec).ok);  // the caller could not write it
  chooseIn = "written";
  const FileDialogResult written = RunFileDialog(spec);
  ASSERT_TRUE(written.ok);
  RememberFileFolder(written.path);
  ASSERT_TRUE(RunFileDialog(spec).ok);
  SetFileDialogResponder({});
  ForgetLastFolderForTest();
  EXPECT_EQ(shown, (std::vector<std::string>{fs::WithSlash(box.Path("Documents")), box.Path("read"), box.Path("read"),
                                             box.Path("written")}));
}

}  // namespace
}  // namespace plat::dlg
