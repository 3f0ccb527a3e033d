// The program on a real display (a private Xvfb managed by openbox, Qt on
// its xcb platform): what a person sees, read from the screen buffer, and
// what the keys he types at once do, sent through the X server. The main
// window as the program builds it (its skin's frame and window region) with
// a message dialog, the help menu and a file dialog over it; and a short run
// of the program itself, started in a fresh sandbox as a user starts it.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "app/data/product_skin.h"
#include "app/frame/frame_shape.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/dialog/file_dialog.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"

namespace frametest {
namespace {

using namespace plat::literals;

constexpr int kLimitMs = 60000;

// The share of a window's pixels (frame included) that the screen buffer
// shows as the window draws them: 1 for a window wholly on the screen and
// uncovered, near 0 for one the screen does not show.
double ShownShare(const QRect& rect, const QImage& own) {
  const QImage screen = pntest::GrabScreen(rect).convertToFormat(QImage::Format_RGB32);
  if (screen.size() != own.size() || own.isNull()) return 0;
  const QImage mine = own.convertToFormat(QImage::Format_RGB32);
  long same = 0;
  for (int y = 0; y < mine.height(); ++y) {
    for (int x = 0; x < mine.width(); ++x) same += (screen.pixel(x, y) & 0xFFFFFF) == (mine.pixel(x, y) & 0xFFFFFF);
  }
  return static_cast<double>(same) / (static_cast<double>(mine.width()) * mine.height());
}

double ShownShare(const plat::ctl::Control& window) {
  plat::WindowImage image;
  if (!plat::RenderWindow(window.FrameHandle(), &image)) return 0;
  QImage own(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const COLORREF c = image.Pixel(x, y);
      own.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  }
  const RECT r = window.WindowRect();
  return ShownShare(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), own);
}

// Whether the window manager made the window active: the keys typed now go to it.
bool IsActive(const QWidget* top) {
  return top != nullptr && top->internalWinId() != 0 &&
         pntest::ActiveScreenWindow() == static_cast<std::uint32_t>(top->internalWinId());
}
bool IsActive(const plat::ctl::Control& window) {
  const RECT r = window.WindowRect();
  for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
    if (w.id == pntest::ActiveScreenWindow()) return w.rect == QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return false;
}

double ShownShare(QWidget* widget) {
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  return ShownShare(QRect(at, widget->size()), widget->grab().toImage());
}

// A person at the screen: once `ready` holds he does `act`, from within
// whatever loop runs then (a modal dialog's), and waits until `finished`
// holds. When either wait passes the limit, `giveUp` ends it (closing the
// dialog, say), so that the test fails instead of hanging.
class Person {
 public:
  Person(std::function<bool()> ready, std::function<void()> act, std::function<bool()> finished,
         std::function<void()> giveUp)
      : ready_(std::move(ready)), act_(std::move(act)), finished_(std::move(finished)), giveUp_(std::move(giveUp)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(20);
    elapsed_.start();
  }
  bool acted() const { return acted_; }
  bool gaveUp() const { return gaveUp_; }

 private:
  void Poll() {
    if (!acted_ && ready_()) {
      acted_ = true;
      elapsed_.restart();
      act_();
    } else if (acted_ && finished_()) {
      timer_.stop();
    } else if (elapsed_.elapsed() > kLimitMs) {
      timer_.stop();
      gaveUp_ = true;
      giveUp_();
    }
  }
  std::function<bool()> ready_;
  std::function<void()> act_;
  std::function<bool()> finished_;
  std::function<void()> giveUp_;
  QTimer timer_;
  QElapsedTimer elapsed_;
  bool acted_ = false, gaveUp_ = false;
};

// The windows on the screen as a person would name them: title and place.
std::string Described(const std::vector<pntest::ScreenWindow>& windows) {
  std::string out;
  for (const pntest::ScreenWindow& w : windows) {
    out += "\"" + w.title + "\" " + std::to_string(w.rect.width()) + "x" + std::to_string(w.rect.height()) + "+" +
           std::to_string(w.rect.x()) + "+" + std::to_string(w.rect.y()) +
           (w.id == pntest::ActiveScreenWindow() ? " (active)" : "") + "; ";
  }
  return out.empty() ? "no window" : out;
}

class OnDisplayWindowsTest : public ProgramTest {
 protected:
  void SetUp() override {
    PN_REQUIRE_DISPLAY();
    ProgramTest::SetUp();
    ready_ = true;
  }
  void TearDown() override {
    if (ready_) ProgramTest::TearDown();
  }

  // Keys (xdotool's names) typed at the window that has the focus.
  static bool Type(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"key", "--clearmodifiers"});
    return pntest::Xdotool(pntest::DisplayEnvironment::Name(), keys);
  }
  // A left click at a point of the screen.
  static bool Click(POINT p) {
    return pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                           {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
  }

  // The program's message dialog for `text` answered by one key typed as
  // soon as it is on the screen.
  int AnswerMessage(CMainFrame& frame, const char* key) {
    auto open = [] { return plat::ctl::ControlFromHandle(CMessageDlg::TopOpenDialog()); };
    Person person([&] { return open() != nullptr && IsActive(*open()) && ShownShare(*open()) > 0.98; },
                  [&] { Type({key}); },
                  [&] { return open() == nullptr; },
                  [&] {
                    if (auto* d = dynamic_cast<CMessageDlg*>(open())) d->EndDialog(-7);
                  });
    const int answer = frame.ShowMessageBox("画面と鍵盤の確認です。"_sj, MB_YESNO | MB_ICONQUESTION, 0);
    EXPECT_TRUE(person.acted()) << "the message dialog did not show on the screen";
    EXPECT_FALSE(person.gaveUp()) << key << " did not close the message dialog";
    return answer;
  }

  bool ready_ = false;
};

// The main window shows on the screen as the program draws it; over it the
// message dialog, the help menu and a file dialog each show on the screen
// and take Enter and Escape at once, typed before anything was clicked.
TEST_F(OnDisplayWindowsTest, WindowsOverTheMainWindowShowAndTakeTheKeysAtOnce) {
  CMainFrame& frame = Start(false);
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return ShownShare(frame) > 0.9; }, kLimitMs))
      << "the main window is not on the screen: " << ShownShare(frame);

  EXPECT_EQ(AnswerMessage(frame, "Escape"), IDNO);
  EXPECT_EQ(AnswerMessage(frame, "Return"), IDYES);

  // The help menu, opened by a click on its button, closes on either key.
  CPopupMenuDlg* menu = frame.HelpMenu();
  ASSERT_NE(menu, nullptr);
  const CSkinData& skin = app_->Skin();
  const tagSSKINBUTTON* help = nullptr;
  for (const auto& b : skin.buttons) {
    if (b->actionId == 5) help = b.get();
  }
  ASSERT_NE(help, nullptr);
  const POINT at = GrownPosition(help->x, help->y, help->fixX, help->fixY, frame.Growth());
  const POINT centre = frame.ClientToScreen(POINT{at.x + help->width / 2, at.y + help->height / 2});
  for (const char* key : {"Escape", "Return"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Click(centre));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return menu->IsWindowVisible() && IsActive(*menu) && ShownShare(*menu) > 0.98; }, kLimitMs))
        << "the help menu is not on the screen";
    ASSERT_TRUE(Type({key}));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !menu->IsWindowVisible(); }, kLimitMs))
        << "the help menu stays open";
  }

  // A file dialog over the main window: a name typed and Enter save; Escape cancels.
  plat::dlg::FileDialogSpec spec;
  spec.open = false;
  spec.folder = sandbox_->root();
  spec.filters = plat::dlg::ParseFileFilter("CSV (*.csv)|*.csv||");
  spec.defaultExt = "csv";
  spec.parent = frame.Handle();
  auto files = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
  auto shown = [&] {
    return files() != nullptr && files()->isVisible() && IsActive(files()) && ShownShare(files()) > 0.95;
  };
  auto closed = [&] { return files() == nullptr; };
  auto giveUp = [&] {
    if (files() != nullptr) files()->reject();
  };
  {
    Person person(shown, [] { Type({"s", "a", "v", "e", "d", "Return"}); }, closed, giveUp);
    const plat::dlg::FileDialogResult saved = plat::dlg::RunFileDialog(spec);
    EXPECT_TRUE(person.acted()) << "the file dialog did not show on the screen";
    EXPECT_FALSE(person.gaveUp()) << "Enter did not save";
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.path, sandbox_->root() + "/saved.csv");
  }
  {
    Person person(shown, [] { Type({"Escape"}); }, closed, giveUp);
    EXPECT_FALSE(plat::dlg::RunFileDialog(spec).ok);
    EXPECT_TRUE(person.acted()) << "the file dialog did not show on the screen";
    EXPECT_FALSE(person.gaveUp()) << "Escape did not cancel";
  }
}

// The program itself, started as the demo starts it (scripts/run-navi.sh on
// the built folder: the local test service with its world and accounts, a
// fresh sandbox install). Its first start logs in with the saved account
// and, no favourites being kept yet, asks whether to bring them in line with
// the service: the question takes Escape at once (いいえ); its start page
// comes up in a window of its own, which Enter closes at once. Then the help
// button's menu opens the about box, which Escape closes at once. What the
// program shows is read as a person sees it: the windows the window manager
// shows and the one it made active.
class OnDisplayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { PN_REQUIRE_DISPLAY(); }
};

TEST_F(OnDisplayProgramTest, TheProgramTakesTheKeysAtOnce) {
  const std::string folder = ::testing::TempDir() + "navi_run";
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  const std::string display = pntest::DisplayEnvironment::Name();
  pntest::Program program({"/bin/bash", PN_SOURCE_DIR "/scripts/run-navi.sh"},
                          // The program draws its start page with the browser
                          // control, which wants OpenGL: its GL integration is
                          // Qt's default again (empty), unlike this process's.
                          {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=", "BUILT=1",
                           "BUILD_DIR=" PN_BUILD_DIR, "TMPDIR=" + folder},
                          folder + "/run.log");
  ASSERT_TRUE(program.started());
  auto log = [&] {
    std::ifstream in(folder + "/run.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto type = [&](const char* key) { return pntest::Xdotool(display, {"key", "--clearmodifiers", key}); };
  auto click = [&](int x, int y) {
    return pntest::Xdotool(display, {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  };
  auto gone = [](std::uint32_t id) {
    return [id] {
      for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
        if (w.id == id) return false;
      return true;
    };
  };
  // The active window of a title (and below a width: a dialog, not the main window).
  auto active = [](const std::string& title, int below, std::optional<pntest::ScreenWindow>& out) {
    return [&out, title, below] {
      for (const pntest::ScreenWindow& w : pntest::ScreenWindowsTitled(title))
        if (w.rect.width() < below && w.id == pntest::ActiveScreenWindow()) out = w;
      return out.has_value();
    };
  };
  const std::string product = plat::text::ToUtf8("ペルマロNAVI(PC)"_sj);

  // Two windows come at the start, in either order: the question (the
  // sync asks it after the login) and the start page's window (posted while
  // the main window is made; the web engine takes its time). Each is
  // answered by its key as soon as it is the active window: Escape for the
  // question (いいえ), Enter for the page (閉じる). A window that comes up
  // between the look and the key takes the key; the other stays and is
  // answered when it is active again.
  const std::string page = plat::text::ToUtf8("詳細プレビュー"_sj);
  bool questionClosed = false, pageClosed = false;
  const auto startLimit = std::chrono::steady_clock::now() + std::chrono::minutes(6);
  while (!(questionClosed && pageClosed)) {
    ASSERT_TRUE(std::chrono::steady_clock::now() < startLimit)
        << (questionClosed ? "" : "the question was not answered; ") << (pageClosed ? "" : "the start page was not closed; ")
        << "the screen shows " << Described(pntest::ScreenWindows()) << "\n"
        << log();
    std::optional<pntest::ScreenWindow> shown;
    const bool isQuestion = !questionClosed && active(product, 700, shown)();
    const bool isPage = !isQuestion && !pageClosed && active(page, 100000, shown)();
    if (!isQuestion && !isPage) {
      plat::Application::ProcessEventsUntil([] { return false; }, 50);
      continue;
    }
    ASSERT_TRUE(type(isQuestion ? "Escape" : "Return"));
    // Closed, or another window came up and took the key.
    const std::uint32_t id = shown->id;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return gone(id)() || pntest::ActiveScreenWindow() != id; }, kLimitMs))
        << (isQuestion ? "Escape left the question open (" : "Enter left the start page open (") << Described({*shown})
        << "); the screen shows " << Described(pntest::ScreenWindows()) << "\n"
        << log();
    if (gone(id)()) (isQuestion ? questionClosed : pageClosed) = true;
  }

  std::optional<pntest::ScreenWindow> main;
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        for (const pntest::ScreenWindow& w : pntest::ScreenWindowsTitled(product))
          if (w.rect.width() >= 700) main = w;
        return main.has_value();
      },
      120000))
      << "no main window; the screen shows " << Described(pntest::ScreenWindows());

  // The help button of the program's skin at its place in the main window.
  CSkinData skin;
  std::string error;
  const std::string skinFolder = plat::fs::Join(folder, "skin");
  ASSERT_TRUE(pndata::WriteProductSkin(skinFolder, &error, "http://127.0.0.1/")) << error;
  ASSERT_EQ(skin.LoadSkin(skinFolder.c_str()), 0);
  const tagSSKINBUTTON* help = nullptr;
  for (const auto& b : skin.buttons)
    if (b->actionId == 5) help = b.get();
  ASSERT_NE(help, nullptr);
  const FrameGrowth growth = CustomFrameGrowth(skin.GetFrameRect(), main->rect.width(), main->rect.height());
  const POINT at = GrownPosition(help->x, help->y, help->fixX, help->fixY, growth);
  ASSERT_TRUE(click(main->rect.x() + at.x + help->width / 2, main->rect.y() + at.y + help->height / 2));
  // The menu, below the button: its last item opens the about box. The menu
  // shows first and then moves below the button and takes the keys: it is
  // clicked once it is the active window.
  std::optional<pntest::ScreenWindow> menu;
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
          if (w.rect.width() < 300 && w.rect.height() < 200 && w.rect.top() >= main->rect.y() + at.y + help->height &&
              w.id == pntest::ActiveScreenWindow())
            menu = w;
        return menu.has_value();
      },
      kLimitMs))
      << "the help menu did not open; the screen shows " << Described(pntest::ScreenWindows());
  ASSERT_TRUE(click(menu->rect.x() + menu->rect.width() / 2, menu->rect.bottom() - 8));
  std::optional<pntest::ScreenWindow> about;
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      active(plat::text::ToUtf8("バージョン情報"_sj), 700, about), kLimitMs))
      << "the about box did not open with the keyboard (the menu: " << Described({*menu})
      << "); the screen shows " << Described(pntest::ScreenWindows());
  ASSERT_TRUE(type("Escape"));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(gone(about->id), kLimitMs)) << "Escape left the about box open";
  EXPECT_TRUE(program.Runs()) << log();
  program.End(60000);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace frametest
