// The program's modal windows on a real display (a private Xvfb managed by
// openbox) and what comes while one is open: the window manager's close of
// the main window (as a task bar sends it), the program's own posted close
// (as a failed session check posts it) and a command handed over by a later
// start. Every modal window, whatever runs it (the program's own dialogs,
// the desktop's file, font, printer and message dialogs), holds the close
// until it is answered and is never destroyed under its own loop; what the
// person confirmed (a print whose file he is naming) is carried out before
// the program goes; a handed-over command never runs beneath a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/favorites/palette/mybox_palette.h"
#include "app/frame/login_dlg.h"
#include "app/route/route_image_dlgs.h"
#include "app/frame/links/tool_links.h"
#include "app/tools/tool_windows.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/control.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/program_on_screen.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"

using namespace plat::literals;

namespace frametest {
namespace modal_windows {

constexpr int kLimitMs = 60000;
// How long the program is given to act on an event while the dialog stays open.
constexpr int kSettleMs = 1500;
constexpr int kPrintButton = 3, kFavouritesButton = 9;
constexpr char kCommand[] = "1 tokyo second 502800/128400";

// The modal windows of the program, each opened as the person opens it.
enum class Modal {
  kImportFileDialog,  // お気に入り → インポート: the desktop's open dialog
  kPrinterDialog,     // 印刷 → プリンタの設定: the desktop's printer dialog
  kFontDialog,        // 印刷 → ﾌｫﾝﾄ: the desktop's font dialog
  kPrintSaveDialog,   // 印刷 → 印　刷 → はい: the file the page goes to
  kSystemMessage,     // the system's message box over the main window
  kRouteImageConfirm, // the phone route images' confirmation, the program's own dialog
  kLoginDialog,       // 設定 › その他 › 再ログイン: the program's login dialog
  kSaveQuestion,      // a はい/いいえ/ｷｬﾝｾﾙ question of the program (表示中のルートを保存しますか？)
  kNoticeThenSync,    // a notice of the program whose caller then syncs the favourites, as going online does
};
enum class Event { kManagerClose, kPostedClose, kHandOver };

struct Case {
  const char* name;
  Modal modal;
  Event event;
};

template <typename T>
T* OpenQtDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d != nullptr && d->isVisible()) return d;
  return nullptr;
}

// The desktop's printer dialog (a print support class, known by its name).
QDialog* OpenPrintDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible() && d->inherits("QAbstractPrintDialog"))
      return d;
  return nullptr;
}

// The program's dialog of a class that is open on the screen, if any: a
// dialog lies inside a frame window of its own.
template <typename T>
T* OpenProgramDialog() {
  for (const HWND top : plat::TopLevelWindows()) {
    const plat::Window* frame = plat::Window::FromHandle(top);
    if (frame == nullptr || !frame->IsVisible()) continue;
    if (auto* d = dynamic_cast<T*>(plat::ctl::ControlFromHandle(top))) return d;
    for (const HWND child : plat::ctl::ChildControls(*frame))
      if (auto* d = dynamic_cast<T*>(plat::ctl::ControlFromHandle(child)); d != nullptr && d->IsVisible()) return d;
  }
  return nullptr;
}
CLoginDlg* OpenLoginDialog() { return OpenProgramDialog<CLoginDlg>(); }

class OnDisplayModalWindowsTest : public ProgramOnScreenTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    plat::print::SetInstalledPrintersForTest(std::nullopt);
    plat::print::SetPrintSetupResponder({});
    plat::dlg::SetModalDialogResponder({});
    ProgramOnScreenTest::TearDown();
  }

  void ClickButton(CMainFrame& frame, int action) {
    for (const auto& button : app_->Skin().buttons) {
      if (button->actionId != action) continue;
      const LPARAM at = MakeLParam(button->x + button->width / 2, button->y + button->height / 2);
      frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
      frame.SendMessage(WM_LBUTTONUP, 0, at);
      plat::Application::ProcessPendingEvents();
      return;
    }
    FAIL() << "no button of action " << action;
  }

  // The print panel over a PDF printer: with no file chosen in the setup,
  // the print asks for the file with the desktop's save dialog.
  plat::Window* OpenPrintPanel(CMainFrame& frame) {
    plat::print::SetInstalledPrintersForTest(std::vector<plat::print::InstalledPrinter>{});
    ClickButton(frame, kPrintButton);
    return links_.Tools().PrintWindow();
  }

  // Opens the modal window; returns when it has ended. Also sets how it
  // is seen to be open and how the person answers it.
  void OpenModal(CMainFrame& frame, Modal modal) {
    switch (modal) {
      case Modal::kImportFileDialog: {
        plat::dlg::SetFileDialogResponder({});
        frame.RunToolButton(kFavouritesButton, 5);
        CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
        ASSERT_NE(palette, nullptr);
        isOpen_ = [] { return OpenQtDialog<QFileDialog>() != nullptr; };
        answer_ = [] { OpenQtDialog<QFileDialog>()->reject(); };
        palette->GetDlgItemControl(mybox_ids::kImport)->SendMessage(BM_CLICK, 0, 0);
        return;
      }
      case Modal::kPrinterDialog: {
        plat::Window* panel = OpenPrintPanel(frame);
        ASSERT_NE(panel, nullptr);
        plat::print::SetPrintSetupResponder({});
        isOpen_ = [] { return OpenPrintDialog() != nullptr; };
        answer_ = [] { OpenPrintDialog()->reject(); };
        panel->SendMessage(WM_COMMAND, MakeWParam(tool_ids::kPrinterSetup, BN_CLICKED), 0);
        return;
      }
      case Modal::kFontDialog: {
        plat::Window* panel = OpenPrintPanel(frame);
        ASSERT_NE(panel, nullptr);
        plat::dlg::SetFontDialogResponder({});
        isOpen_ = [] { return OpenQtDialog<QFontDialog>() != nullptr; };
        answer_ = [] { OpenQtDialog<QFontDialog>()->reject(); };
        panel->SendMessage(WM_COMMAND, MakeWParam(tool_ids::kTitleFont, BN_CLICKED), 0);
        return;
      }
      case Modal::kPrintSaveDialog: {
        plat::Window* panel = OpenPrintPanel(frame);
        ASSERT_NE(panel, nullptr);
        plat::print::SetPrintSetupResponder([](plat::print::PrinterSetup& setup) {
          setup.pdfFile.clear();
          setup.paperCode = 9;
          setup.dpi = 150;
          return true;
        });
        panel->SendMessage(WM_COMMAND, MakeWParam(tool_ids::kPrinterSetup, BN_CLICKED), 0);
        plat::dlg::SetFileDialogResponder({});
        // The questions (印刷を開始しますか？) are answered はい.
        plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
          auto* box = dynamic_cast<CMessageDlg*>(&d);
          if (box == nullptr) return IDCANCEL;
          told_.push_back(plat::text::ToUtf8(box->Line(0)));
          return IDYES;
        });
        isOpen_ = [] { return OpenQtDialog<QFileDialog>() != nullptr; };
        answer_ = [this] {
          auto* d = dynamic_cast<plat::dlg::FileDialogWindow*>(OpenQtDialog<QFileDialog>());
          ASSERT_NE(d, nullptr);
          d->SetFolder(sandbox_->Path(""));
          d->TypeFileName("page.pdf");
          d->PressOk();
        };
        panel->SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
        return;
      }
      case Modal::kSystemMessage: {
        plat::SetMessageBoxResponder(nullptr);
        isOpen_ = [] { return OpenQtDialog<QMessageBox>() != nullptr; };
        answer_ = [] { OpenQtDialog<QMessageBox>()->reject(); };
        plat::MessageBoxUtf8(frame.Handle(), reinterpret_cast<const char*>(u8"画面の確認です。"), "お気に入り"_sj, MB_OK);
        return;
      }
      case Modal::kLoginDialog: {
        plat::dlg::SetModalDialogResponder(nullptr);
        isOpen_ = [] { return OpenLoginDialog() != nullptr; };
        answer_ = [] { OpenLoginDialog()->EndDialog(IDCANCEL); };
        frame.Relogin();
        return;
      }
      case Modal::kSaveQuestion: {
        plat::dlg::SetModalDialogResponder(nullptr);
        isOpen_ = [] { return OpenProgramDialog<CMessageDlg>() != nullptr; };
        answer_ = [] { OpenProgramDialog<CMessageDlg>()->EndDialog(IDYES); };
        answerGiven_ = frame.ShowMessageBox("表示中のルートを保存しますか？"_sjv, MB_YESNOCANCEL | MB_ICONQUESTION, 0);
        return;
      }
      case Modal::kNoticeThenSync: {
        plat::dlg::SetModalDialogResponder(nullptr);
        isOpen_ = [] { return OpenProgramDialog<CMessageDlg>() != nullptr; };
        answer_ = [] { OpenProgramDialog<CMessageDlg>()->EndDialog(IDOK); };
        answerGiven_ = frame.ShowMessageBox("更新ファイルのチェックが終わりました。"_sjv, MB_OK, 0);
        isOpen_ = [] { return false; };
        // The caller goes on to sync the favourites, whose check takes a
        // while, under its own progress; a message the program shows
        // meanwhile is noted and answered.
        QTimer boxes;
        boxes.callOnTimeout([this] {
          if (CMessageDlg* box = OpenProgramDialog<CMessageDlg>()) {
            told_.push_back(plat::text::ToUtf8(box->Line(0)));
            box->EndDialog(IDOK);
          }
        });
        boxes.start(50);
        service_.SetFault("/cgi-bin/synchrochk.cgi", testservice::Fault{.stall = std::chrono::milliseconds(2000)});
        links_.SyncFavourites(frame);
        return;
      }
      case Modal::kRouteImageConfirm: {
        plat::dlg::SetModalDialogResponder(nullptr);
        CRouteMapConfirmDlg confirm(frame.Handle(), 3, "1/2500", 100);
        confirm.SetSkinStyle(0, "携帯端末用のルート画像作成確認"_sj, 0, 1, nullptr);
        isOpen_ = [&confirm] { return plat::IsWindow(confirm.Handle()) && confirm.IsWindowVisible(); };
        answer_ = [&confirm] { confirm.EndDialog(IDCANCEL); };
        confirm.DoModal();
        isOpen_ = [] { return false; };
        return;
      }
    }
  }

  std::string Pdf() const { return sandbox_->Path("page.pdf"); }

  std::vector<std::string> told_;  // the first lines of the program's messages (UTF-8)
  int answerGiven_ = 0;            // the answer the program's own box gave its caller
  std::function<bool()> isOpen_;
  std::function<void()> answer_;
};

TEST_P(OnDisplayModalWindowsTest, TheEventWaitsForTheModalWindowOrAnswersIt) {
  const Case& c = GetParam();
  // Closes offline (no logout to wait for); the command online, as a
  // person's program takes it. A print online: its map is fetched while
  // the windows go on painting, as a person's print is.
  const bool online = c.event == Event::kHandOver || c.modal == Modal::kPrintSaveDialog;
  if (online) ServeFavouritesOfTheSignedInUser();
  CMainFrame& frame = Start(online);
  plat::dlg::SetModalDialogResponder(nullptr);
  const HWND handle = frame.Handle();
  QWidget* top = plat::WidgetOf(handle)->window();
  const auto topId = static_cast<std::uint32_t>(top->winId());
  CVistrel& map = frame.MapView().Vistrel();
  const long lon = map.GetLongitude();
  const bool own = c.modal == Modal::kRouteImageConfirm || c.modal == Modal::kLoginDialog ||
                   c.modal == Modal::kSaveQuestion || c.modal == Modal::kNoticeThenSync;
  // A close answers the desktop's file, font and printer dialogs too, but
  // not the file a confirmed print goes to, nor the system's message.
  const bool closeAnswers = own || c.modal == Modal::kImportFileDialog || c.modal == Modal::kPrinterDialog ||
                            c.modal == Modal::kFontDialog;

  // A person at the screen, from within the dialog's own loop: the event
  // once the dialog has shown a little while; then what happens while it
  // stays open; the dialog answered when the settle time has passed.
  bool acted = false, answered = false, mainGoneUnder = false, movedUnder = false;
  int ticks = 0;
  QElapsedTimer since;
  QTimer watch;
  watch.callOnTimeout([&] {
    if (!isOpen_ || !isOpen_()) return;
    if (map.GetLongitude() != lon) movedUnder = true;
    if (!plat::IsWindow(handle)) mainGoneUnder = true;
    if (!acted) {
      if (++ticks < 10) return;
      acted = true;
      since.start();
      switch (c.event) {
        case Event::kManagerClose:
          EXPECT_TRUE(pntest::AskWindowToClose(topId));
          break;
        case Event::kPostedClose:
          plat::PostMessage(handle, WM_CLOSE, 0, 0);
          break;
        case Event::kHandOver: {
          const std::string command = kCommand;
          const COPYDATASTRUCT data{0, static_cast<unsigned>(command.size() + 1), command.c_str()};
          plat::SendMessage(handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
          break;
        }
      }
      return;
    }
    if (!answered && since.elapsed() > kSettleMs) {
      answered = true;
      answer_();
    }
  });
  watch.start(20);
  OpenModal(frame, c.modal);
  watch.stop();
  ASSERT_TRUE(acted) << "the modal window did not open";
  plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
    auto* box = dynamic_cast<CMessageDlg*>(&d);
    if (box == nullptr) return IDCANCEL;
    told_.push_back(plat::text::ToUtf8(box->Line(0)));
    return IDOK;
  });

  if (c.event == Event::kHandOver && c.modal == Modal::kPrintSaveDialog) {
    // Refused, as during any print; the print goes on to its file.
    EXPECT_FALSE(movedUnder) << "the command ran beneath the open dialog";
    EXPECT_TRUE(answered) << "the command cancelled the print's file dialog";
    plat::Application::ProcessEventsUntil([] { return false; }, kSettleMs);
    EXPECT_EQ(map.GetLongitude(), lon) << "the command ran during the print";
    EXPECT_TRUE(plat::fs::Exists(Pdf())) << "the print was dropped; told: " << testing::PrintToString(told_);
    const std::string refused = plat::text::ToUtf8("印刷・同期中を終了してから"_sj);
    EXPECT_TRUE(std::any_of(told_.begin(), told_.end(), [&](const std::string& t) { return t.starts_with(refused); }))
        << "the refusal was not told: " << testing::PrintToString(told_);
    return;
  }
  // The program's questions are answered as Escape answers them: a
  // question with a ｷｬﾝｾﾙ button is cancelled, not answered いいえ.
  if (c.modal == Modal::kSaveQuestion) EXPECT_EQ(answerGiven_, IDCANCEL);
  if (c.event == Event::kHandOver) {
    EXPECT_FALSE(movedUnder) << "the command ran beneath the open dialog";
    // The program's own dialogs are among those the hand-over closes.
    if (own) EXPECT_FALSE(answered) << "the command did not close the dialog: it waited for the person";
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != lon; }, kLimitMs))
        << "the command did not run after the dialog; told: " << testing::PrintToString(told_);
    return;
  }
  // A close: the program's own dialog and the desktop's file, font and
  // printer dialogs are asked to end at once; the file a confirmed print
  // goes to and the system's message stay until they are answered.
  EXPECT_FALSE(mainGoneUnder) << "the main window went while the dialog was open";
  if (closeAnswers) {
    EXPECT_FALSE(answered) << "the close was held without a word: the dialog stayed open";
  } else {
    EXPECT_TRUE(answered) << "the dialog went with the close";
  }
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, kLimitMs))
      << "the held close did not close the program once the dialog ended";
  if (c.modal == Modal::kPrintSaveDialog) EXPECT_TRUE(plat::fs::Exists(Pdf())) << "the print was dropped; told: " << testing::PrintToString(told_);
}

const Case kCases[] = {
    {"ImportFileDialog_ManagerClose", Modal::kImportFileDialog, Event::kManagerClose},
    {"ImportFileDialog_PostedClose", Modal::kImportFileDialog, Event::kPostedClose},
    {"ImportFileDialog_HandOver", Modal::kImportFileDialog, Event::kHandOver},
    {"PrinterDialog_ManagerClose", Modal::kPrinterDialog, Event::kManagerClose},
    {"PrinterDialog_PostedClose", Modal::kPrinterDialog, Event::kPostedClose},
    {"FontDialog_ManagerClose", Modal::kFontDialog, Event::kManagerClose},
    {"FontDialog_PostedClose", Modal::kFontDialog, Event::kPostedClose},
    {"PrintSaveDialog_ManagerClose", Modal::kPrintSaveDialog, Event::kManagerClose},
    {"PrintSaveDialog_PostedClose", Modal::kPrintSaveDialog, Event::kPostedClose},
    {"PrintSaveDialog_HandOver", Modal::kPrintSaveDialog, Event::kHandOver},
    {"SystemMessage_ManagerClose", Modal::kSystemMessage, Event::kManagerClose},
    {"SystemMessage_PostedClose", Modal::kSystemMessage, Event::kPostedClose},
    {"SystemMessage_HandOver", Modal::kSystemMessage, Event::kHandOver},
    {"RouteImageConfirm_ManagerClose", Modal::kRouteImageConfirm, Event::kManagerClose},
    {"RouteImageConfirm_PostedClose", Modal::kRouteImageConfirm, Event::kPostedClose},
    {"RouteImageConfirm_HandOver", Modal::kRouteImageConfirm, Event::kHandOver},
    {"LoginDialog_HandOver", Modal::kLoginDialog, Event::kHandOver},
    {"SaveQuestion_ManagerClose", Modal::kSaveQuestion, Event::kManagerClose},
    {"SaveQuestion_HandOver", Modal::kSaveQuestion, Event::kHandOver},
    {"NoticeThenSync_HandOver", Modal::kNoticeThenSync, Event::kHandOver},
};

INSTANTIATE_TEST_SUITE_P(Table, OnDisplayModalWindowsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Every caption the program gives a window of its own (a dialog's style, a
// template's caption, a window's own title) is either a dialog the close
// and a handed-over command answer, or one of the windows below that they
// need not: a new dialog cannot be left out of the list unseen.
TEST(AnsweredDialogTitlesTest, EveryCaptionOfTheProgramIsAnsweredOrKnownNotToNeedIt) {
  std::set<std::string> notAnswered;  // as the sources spell them (UTF-8)
  for (const std::string_view caption : {
           // Windows that are not modal: the one-click bar, the traffic dialogs.
           "一発ボタン"_sjv, "渋滞統計情報閲覧"_sjv, "渋滞情報表示設定"_sjv,
           // Templates whose dialogs show another caption, given by their
           // style: the news item (its own title), the deletion of imported
           // data, the import's counts, the folder names.
           "お知らせ内容"_sjv, "インポートデータの削除確認"_sjv, "インポート件数"_sjv, "フォルダ名称"_sjv,
           // Progress windows that cannot be ended: a command and a close
           // wait for the import and the favourites sync.
           "インポート中"_sjv, "お気に入りの同期中..."_sjv, "同期処理中です"_sjv})
    notAnswered.insert(plat::text::ToUtf8(caption));
  // CP932 literals in the sources are UTF-8 text with the _sj suffix.
  const std::regex captions[] = {
      std::regex(R"re(SetSkinStyle\([^,;]*,\s*"([^"]+)"_sj)re"),
      std::regex(R"re([^.>\w]SetWindowText\("([^"]+)"_sj\))re"),
      std::regex(R"re(\b\w*[A-Za-z0-9]\.caption = "([^"]+)"_sj;)re"),
  };
  std::set<std::string> seen, missing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(PN_SOURCE_DIR) + "/app")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::regex& r : captions) {
      for (auto it = std::sregex_iterator(text.begin(), text.end(), r); it != std::sregex_iterator(); ++it) {
        const std::string caption = (*it)[1];
        seen.insert(caption);
        if (notAnswered.contains(caption)) continue;
        if (!IsAnsweredDialogTitle(plat::text::FromUtf8(caption)))
          missing.insert(caption + " (" + entry.path().filename().string() + ")");
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << "not answered by a close or a handed-over command: "
                               << testing::PrintToString(missing);
  // The scan sees the captions it should: the list of saved routes, the
  // imported routes' list, the staff roll.
  for (const std::string_view known : {"保存ルート一覧"_sjv, "インポートルート一覧"_sjv, "スタッフ"_sjv})
    EXPECT_TRUE(seen.contains(plat::text::ToUtf8(known))) << plat::text::ToUtf8(known);
}

}  // namespace modal_windows
}  // namespace frametest
