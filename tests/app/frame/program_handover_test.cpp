// Commands handed over by a later start while the program's own dialogs are
// open, in the program as it runs: the dialogs close before the command
// runs, and the favourites organiser stays usable when the command is
// refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/favorites/palette/import_pages.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/favorites/palette/mybox_palette.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kFavouritesPaletteButton = 9;

class ProgramHandOverTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ServeFavouritesOfTheSignedInUser();
    AnswerAsImporter(whileAsking_, told_);
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    ProgramTest::TearDown();
  }

  // A later start hands its command over, as the window system delivers it.
  void HandOver(const std::string& command) {
    const COPYDATASTRUCT data{0, static_cast<unsigned>(command.size() + 1), command.c_str()};
    app_->MainFrame()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  static std::string PointsCsv(int lonSec, int latSec, int n) {
    std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
    for (int i = 0; i < n; ++i)
      text += std::to_string(lonSec + i) + ".000," + std::to_string(latSec + i) + ".000,,,p" + std::to_string(i) + ",\r\n";
    return text;
  }

  // The favourites palette open online, the desktop's own file dialog
  // shown from now on (no responder answers it).
  CMyBoxPalette* StartWithFavourites() {
    CMainFrame& frame = Start(true);
    frame.RunToolButton(kFavouritesPaletteButton, 5);
    plat::dlg::SetFileDialogResponder({});
    told_.clear();
    return links_.MyBoxPalette().Palette();
  }
  static QFileDialog* ShownFileDialog() {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
    return dialog;
  }
  // The palette's インポート pressed; `whileChoosing` runs once its file
  // dialog shows, with the dialog (not after the press has returned).
  static void ImportWhile(CMyBoxPalette& palette, const std::function<void(QFileDialog*)>& whileChoosing) {
    const auto state = std::make_shared<Poll>(Poll{whileChoosing});
    QTimer::singleShot(0, [state] { PollForFileDialog(state); });
    palette.GetDlgItemControl(mybox_ids::kImport)->SendMessage(BM_CLICK, 0, 0);
    state->over = true;
  }
  struct Poll {
    std::function<void(QFileDialog*)> then;
    int rounds = 0;
    bool over = false;
  };
  static void PollForFileDialog(const std::shared_ptr<Poll>& state) {
    if (state->over) return;
    if (QFileDialog* dialog = ShownFileDialog()) {
      state->over = true;
      return state->then(dialog);
    }
    if (++state->rounds < 6000) QTimer::singleShot(10, [state] { PollForFileDialog(state); });
  }

  // The person's answer in the delete confirmation, with the dialog open.
  std::function<int(CImportDeleteDlg&)> whileAsking_;
  std::vector<std::string> told_;
};

// The delete confirmation is asked from the favourites palette, a child of
// the main window: a command handed over while it asks closes it first.
// Had it stayed open, the command's import would have become the file the
// palette has opened, and the answer "チェックしたファイル" would have
// deleted that file instead of the one the person checked.
TEST_F(ProgramHandOverTest, TheDeleteConfirmationClosesBeforeTheCommandRuns) {
  ASSERT_TRUE(sandbox_->WriteFile("in/checked.csv", PointsCsv(502900, 128500, 3)));
  ASSERT_TRUE(sandbox_->WriteFile("in/handed.csv", PointsCsv(502950, 128550, 2)));
  CMainFrame& frame = Start(true);
  frame.RunToolButton(kFavouritesPaletteButton, 5);
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  // The file is imported through the palette's own button: the palette
  // then shows the file with its first point chosen.
  plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
    w.SetFolder(sandbox_->Path("in"));
    w.TypeFileName("checked.csv");
    w.PressOk();
  });
  palette->GetDlgItemControl(mybox_ids::kImport)->SendMessage(BM_CLICK, 0, 0);
  plat::dlg::SetFileDialogResponder({});
  ASSERT_EQ(palette->FilePage()->OpenedFile(), "checked.csv");
  ASSERT_TRUE(palette->GetDlgItemControl(mybox_ids::kDelete)->IsEnabled());
  told_.clear();

  whileAsking_ = [&](CImportDeleteDlg& d) {
    d.ShowWindow(true);
    HandOver("7 " + sandbox_->Path("in/handed.csv"));
    // The dialog's own loop: a cancel the hand-over sent it ends the
    // dialog, and the person's click then comes too late.
    plat::Application::ProcessPendingEvents();
    return kDeleteCheckedFile;
  };
  palette->GetDlgItemControl(mybox_ids::kDelete)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        const std::vector<std::string> stored = ImportedFileNames();
        return std::find(stored.begin(), stored.end(), "handed.csv") != stored.end();
      },
      60000));
  EXPECT_EQ(ImportedFileNames(), (std::vector<std::string>{"checked.csv", "handed.csv"}));
  EXPECT_TRUE(told_.empty()) << told_.front();
}

// A command handed over while the person chooses a file in the palette's
// import dialog (the desktop's own file dialog) closes the dialog first, as
// the person's Cancel would: the command runs after the dialog has closed,
// the person's OK then comes too late and nothing is imported from it.
TEST_F(ProgramHandOverTest, TheImportFileDialogClosesBeforeTheCommandRuns) {
  ASSERT_TRUE(sandbox_->WriteFile("in/chosen.csv", PointsCsv(502900, 128500, 3)));
  CMyBoxPalette* palette = StartWithFavourites();
  ASSERT_NE(palette, nullptr);
  CMainFrame& frame = *app_->MainFrame();
  const long lon = frame.MapView().Vistrel().GetLongitude();

  bool handedOver = false;
  bool ranUnderTheDialog = false;
  ImportWhile(*palette, [&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(plat::fs::ToNative(sandbox_->Path("in"))));
    dialog->selectFile(QString::fromStdString(plat::fs::ToNative(sandbox_->Path("in/chosen.csv"))));
    HandOver("1 tokyo second 502800/128400");
    handedOver = true;
    // Then the person's OK; a dialog still open after it is cancelled so
    // that a failure never hangs the test.
    // The command's first step closes the palette; the map moves last.
    QTimer::singleShot(0, dialog, [&, dialog] {
      ranUnderTheDialog =
          dialog->isVisible() && (!palette->IsVisible() || frame.MapView().Vistrel().GetLongitude() != lon);
    });
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
  });
  ASSERT_TRUE(handedOver);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.MapView().Vistrel().GetLongitude() != lon; }, 60000))
      << "the command did not run";
  plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(ranUnderTheDialog) << "the command ran under the open file dialog";
  EXPECT_EQ(ShownFileDialog(), nullptr);
  EXPECT_EQ(ImportedFileNames(), std::vector<std::string>{}) << "the file chosen in the closed dialog was imported";
  EXPECT_TRUE(told_.empty()) << told_.front();
}

// A command that cannot be read is refused as it stands: the dialog the
// person is in stays open, and nothing is closed or ended for it.
TEST_F(ProgramHandOverTest, AnUnreadableCommandIsRefusedWithoutClosingTheOpenDialog) {
  CMyBoxPalette* palette = StartWithFavourites();
  ASSERT_NE(palette, nullptr);
  bool handedOver = false, stayedOpen = false;
  ImportWhile(*palette, [&](QFileDialog* dialog) {
    HandOver("no command here");
    handedOver = true;
    plat::Application::ProcessEventsUntil([&] { return !told_.empty() || !dialog->isVisible(); }, 60000);
    stayedOpen = dialog->isVisible();
    dialog->reject();
  });
  ASSERT_TRUE(handedOver);
  EXPECT_TRUE(stayedOpen) << "the open dialog was closed for a command that was refused";
  EXPECT_TRUE(palette->IsVisible()) << "the palette was closed for a command that was refused";
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].rfind(std::string("パラメータが不正"_sj), 0), 0u);
}

// A command handed over while the favourites organiser is open is refused;
// the main window is then disabled under the organiser, which stays
// usable, and the main window comes back when the organiser closes.
TEST_F(ProgramHandOverTest, TheOrganiserStaysUsableWhenACommandIsRefused) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1);
  frame.RunToolButton(kFavouritesPaletteButton, 5);
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  palette->GetDlgItemControl(mybox_ids::kOrganize)->SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
  CMyBoxOrganizeDlg* organiser = links_.Organiser().Dialog();
  ASSERT_TRUE(organiser != nullptr && organiser->IsVisible());
  const long lon = frame.MapView().Vistrel().GetLongitude();
  told_.clear();

  HandOver("1 tokyo second 502800/128400");
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !told_.empty(); }, 60000));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(told_, std::vector<std::string>{
                       "お気に入りの整理中を終了してから、外部アプリケーションからの処理を実行してください。"_sj});
  EXPECT_FALSE(frame.IsEnabled());
  EXPECT_TRUE(organiser->IsEnabled()) << "the organiser was left disabled";
  EXPECT_EQ(frame.MapView().Vistrel().GetLongitude(), lon) << "the refused command ran";

  organiser->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.IsEnabled(); }, 60000));
}

}  // namespace
}  // namespace frametest
