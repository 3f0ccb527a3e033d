// The program on a real display (a private Xvfb managed by openbox, Qt on
// its xcb platform): what a person sees, read from the screen buffer, and
// what the keys he types at once do, sent through the X server. The main
// window as the program builds it (its skin's frame and window region) with
// a message dialog, the help menu and a file dialog over it; and a short run
// of the program itself, started in a fresh sandbox as a user starts it.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/product_skin.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/frame/links/mybox_organize_links.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/service/mybox_facility.h"
#include "app/search/search_palette.h"
#include "app/tools/cache_setting_dlg.h"
#include "app/frame/links/setting_links.h"
#include "app/frame/links/tool_links.h"
#include "app/tools/tool_windows.h"
#include "app/frame/links/traffic_links.h"
#include "app/tools/vics_dialogs.h"
#include "platform/controls/system_menu.h"
#include "platform/dialog/folder_browser.h"
#include "platform/shell/shell.h"
#include "supporttool/debrix_dlg.h"
#include "supporttool/support_report.h"
#include "tests/service/traffic_service.h"
#include "app/frame/frame_shape.h"
#include "app/frame/memo_wnd.h"
#include "app/frame/zoom_window.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/dialog/file_dialog.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/program_on_screen.h"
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

// Where a window is on the screen: a top-level window as the window
// manager placed it, a child within it.
QRect ScreenPlace(HWND hwnd) {
  QWidget* widget = plat::WidgetOf(hwnd);
  if (widget == nullptr) return {};
  if (widget->isWindow()) {
    for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
      if (w.id == static_cast<std::uint32_t>(widget->winId())) return w.rect;
    return {};
  }
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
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
std::string Described(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
         std::to_string(r.y());
}

class OnDisplayWindowsTest : public ProgramOnScreenTest {
 protected:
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
  // The program started, its messages shown on the screen, and the main
  // window shown whole and active.
  CMainFrame& StartOnScreen(bool online) {
    CMainFrame& frame = Start(online);
    plat::dlg::SetModalDialogResponder(nullptr);
    plat::SetMessageBoxResponder(nullptr);
    EXPECT_TRUE(
        plat::Application::ProcessEventsUntil([&] { return ShownShare(frame) > 0.9 && IsActive(frame); }, kLimitMs))
        << "the main window is not shown and active";
    return frame;
  }
  // Whether an arrow key typed now moves the map: the map has the keys.
  static bool ArrowMovesTheMap(CVistrel& map) {
    const CVistrel::L before = map.GetLongitude();
    return Type({"Right"}) &&
           plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != before; }, kLimitMs);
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

// A drag on the map and a press on the skinned caption of the main window
// while a message of the program is open move nothing, right clicks on
// them open no window menu, and the keyboard stays with the message: Enter
// typed after them answers it.
TEST_F(OnDisplayWindowsTest, TheMainWindowUnderAMessageMovesNothingAndLeavesItTheKeys) {
  CMainFrame& frame = Start(false);
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return ShownShare(frame) > 0.9; }, kLimitMs));
  const RECT before = frame.WindowRect();
  const RECT map = plat::ctl::GetWindowRect(frame.MapView().Handle());
  const POINT onMap{(map.left + map.right) / 2, (map.top + map.bottom) / 2};
  // A point of the frame's surface that moves the window, as its caption.
  POINT onCaption{-1, -1};
  for (int y = before.top + 2; y < map.top && onCaption.x < 0; y += 2)
    for (int x = before.left + 40; x < before.right - 40 && onCaption.x < 0; x += 4)
      if (frame.SendMessage(WM_NCHITTEST, 0, MakeLParam(x, y)) == HTCAPTION) onCaption = POINT{x, y};
  ASSERT_GE(onCaption.x, 0) << "no caption on the main window";

  int menus = 0;
  plat::ctl::SetSystemMenuResponder([&](const plat::ctl::SystemMenuRequest&) {
    ++menus;
    return WPARAM{0};
  });
  auto open = [] { return plat::ctl::ControlFromHandle(CMessageDlg::TopOpenDialog()); };
  const auto at = [](POINT p) { return std::vector<std::string>{std::to_string(p.x), std::to_string(p.y)}; };
  Person person(
      [&] { return open() != nullptr && IsActive(*open()) && ShownShare(*open()) > 0.98; },
      [&] {
        auto drag = std::vector<std::string>{"mousemove"};
        for (const std::string& v : at(onMap)) drag.push_back(v);
        drag.insert(drag.end(), {"mousedown", "1", "mousemove", std::to_string(onMap.x + 80),
                                 std::to_string(onMap.y + 60), "mouseup", "1", "mousemove"});
        for (const std::string& v : at(onCaption)) drag.push_back(v);
        drag.insert(drag.end(), {"click", "1", "click", "3", "mousemove"});
        for (const std::string& v : at(onMap)) drag.push_back(v);
        drag.insert(drag.end(), {"click", "3"});
        EXPECT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(), drag));
        Type({"Return"});
      },
      [&] { return open() == nullptr; },
      [&] {
        if (auto* d = dynamic_cast<CMessageDlg*>(open())) d->EndDialog(-7);
      });
  EXPECT_EQ(frame.ShowMessageBox("画面と鍵盤の確認です。"_sj, MB_YESNO | MB_ICONQUESTION, 0), IDYES);
  EXPECT_TRUE(person.acted()) << "the message dialog did not show on the screen";
  EXPECT_FALSE(person.gaveUp()) << "Enter after the clicks on the main window did not answer the message";
  plat::ctl::SetSystemMenuResponder(nullptr);
  EXPECT_EQ(menus, 0) << "a right click on the main window under the message opened its window menu";
  const RECT after = frame.WindowRect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

// A sync from the sync button that the service fails: the failure (and a
// question before it) answered by Enter as soon as it is on the screen; the
// keys typed after them go on to the map, which had them before.
TEST_F(OnDisplayWindowsTest, AfterAFailedSyncTheKeysGoBackToTheMap) {
  CMainFrame& frame = StartOnScreen(true);
  ASSERT_EQ(frame.onlineFlag, 1);
  CVistrel& map = frame.MapView().Vistrel();
  const auto movesTheMap = [&] { return ArrowMovesTheMap(map); };
  ASSERT_TRUE(movesTheMap()) << "the map did not have the keys to begin with";

  service_.SetFault("/cgi-bin/synchrochk.cgi", testservice::Fault{.status = 500});
  // Each message answered by Enter once it is on the screen and active.
  // A message that stays past the limit is ended, so that the test fails
  // instead of hanging.
  std::vector<std::string> answered;
  HWND last = 0;
  QTimer person;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* box = dynamic_cast<CMessageDlg*>(plat::ctl::ControlFromHandle(CMessageDlg::TopOpenDialog()));
    if (box != nullptr && waited.elapsed() > kLimitMs) box->EndDialog(-7);
    if (box == nullptr || box->Handle() == last || !IsActive(*box) || ShownShare(*box) < 0.98) return;
    waited.restart();
    last = box->Handle();
    answered.push_back(box->Line(0));
    Type({"Return"});
  });
  person.start(20);
  frame.SyncFavourites();
  person.stop();
  service_.ClearFault("/cgi-bin/synchrochk.cgi");
  ASSERT_FALSE(answered.empty());
  EXPECT_EQ(answered.back(), "お気に入りのデータの同期に失敗しました。"_sj);
  EXPECT_TRUE(movesTheMap()) << "the keys after the failure did not reach the map; the screen shows "
                             << Described(pntest::ScreenWindows()) << "; the main window is "
                             << (IsActive(frame) ? "active" : "not active") << ", the focus on window "
                             << plat::GetFocus() << ", the map is window " << map.GetSafeHwnd()
                             << "; answered: " << testing::PrintToString(answered);
}

// The organiser on the screen: a favourite dragged with the mouse onto a
// folder ends selected in that folder, with its details shown and the
// buttons set for a favourite (delete lit; rename and new folder grey).
TEST_F(OnDisplayWindowsTest, AFavouriteDraggedOntoAFolderInTheOrganiserStaysSelected) {
  CMainFrame& frame = StartOnScreen(true);
  ASSERT_EQ(frame.onlineFlag, 1);
  // On the service: a folder and a favourite beside it.
  CMyBoxFacility& client = frame.MyBox();
  tagSMYFOLDERADD folder{};
  plat::text::CopyToField(folder.title, "trips");
  plat::text::CopyToField(folder.pfid, "000000000000000000");
  ASSERT_EQ(client.AddMyFolder(folder), 1);
  ASSERT_TRUE(client.WaitForWorker(kLimitMs));
  ASSERT_EQ(client.AddMyBox(FavouriteAtCentre("moved")), 1);
  ASSERT_TRUE(client.WaitForWorker(kLimitMs));
  plat::Application::ProcessPendingEvents();

  frame.RunToolButton(9, 5);  // the favourites palette
  plat::Application::ProcessPendingEvents();
  CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
  ASSERT_NE(palette, nullptr);
  plat::ctl::Control* organise = palette->GetDlgItemControl(mybox_ids::kOrganize);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return organise->IsEnabled(); }, kLimitMs));
  organise->SendMessage(BM_CLICK, 0, 0);
  CMyBoxOrganizeDlg* organiser = links_.Organiser().Dialog();
  ASSERT_NE(organiser, nullptr);
  CIconTree& tree = organiser->Tree();
  const auto child = [&](HTREEITEM parent, std::string_view text) -> HTREEITEM {
    for (HTREEITEM i = tree.GetChildItem(parent); i != 0; i = tree.GetNextSiblingItem(i))
      if (tree.GetItemText(i) == text) return i;
    return 0;
  };
  const HTREEITEM root = organiser->RootNode();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        return organiser->IsWindowVisible() && ShownShare(*organiser) > 0.98 && child(root, "moved") != 0 &&
               child(root, "trips") != 0;
      },
      kLimitMs))
      << "the organiser did not show its folder and favourite; the screen shows "
      << Described(pntest::ScreenWindows());
  const QRect place = ScreenPlace(tree.Handle());
  const auto centre = [&](HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(tree.GetItemRect(item, &r, true));
    return POINT{place.x() + (r.left + r.right) / 2, place.y() + (r.top + r.bottom) / 2};
  };
  const POINT from = centre(child(root, "moved")), to = centre(child(root, "trips"));
  ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                              {"mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "sleep",
                               "0.2", "mousemove", std::to_string(from.x + 10), std::to_string(from.y + 2), "sleep",
                               "0.2", "mousemove", std::to_string(to.x), std::to_string(to.y), "sleep", "0.2",
                               "mouseup", "1"}));
  const auto moved = [&] {
    const HTREEITEM trips = child(root, "trips");
    return trips != 0 ? child(trips, "moved") : HTREEITEM{0};
  };
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        return moved() != 0 && tree.GetSelectedItem() == moved() &&
               organiser->Button(organize_ids::kDelete).IsEnabled();
      },
      kLimitMs))
      << "after the drop the selection is \"" << tree.GetItemText(tree.GetSelectedItem()) << "\"";
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(tree.GetSelectedItem(), moved());
  EXPECT_TRUE(organiser->Button(organize_ids::kDelete).IsEnabled());
  EXPECT_FALSE(organiser->Button(organize_ids::kRename).IsEnabled());
  EXPECT_FALSE(organiser->Button(organize_ids::kNewFolder).IsEnabled());
  bool titled = false;
  for (int row = 0; row < organiser->Details().GetItemCount(); ++row)
    titled = titled || organiser->Details().GetItemText(row, 1) == "moved";
  EXPECT_TRUE(titled) << "the details do not show the moved favourite";
  organiser->GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !organiser->IsVisible(); }, kLimitMs));
}

// The keyboard in the tool dialogs, as a person types at the screen: the
// cache dialog takes Enter as OK at once; Debrix, once its report is
// written and no viewer could show it, still takes the keys; a traffic
// answer leaves them with the map; the print panel's texts take them.
class OnDisplayToolsTest : public OnDisplayWindowsTest {
 protected:
  void SetUp() override {
    OnDisplayWindowsTest::SetUp();
    if (!ready_) return;
    traffic_ = std::make_unique<testservice::TrafficService>(service_);
  }
  void TearDown() override {
    traffic_.reset();
    OnDisplayWindowsTest::TearDown();
  }
  // The window the manager made active, shown whole and painted.
  static bool OnScreenAndActive(const plat::ctl::Control& w) {
    return w.Handle() != 0 && w.IsWindowVisible() && IsActive(w) && ShownShare(w) > 0.98;
  }
  std::unique_ptr<testservice::TrafficService> traffic_;
};

TEST_F(OnDisplayToolsTest, TheCacheDialogTakesEnterAsOk) {
  CMainFrame& frame = Start(false);
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return ShownShare(frame) > 0.9; }, kLimitMs));
  CCacheSettingDlg dialog(frame.Handle(), links_.SettingLinks());
  dialog.SetSkinStyle(0, "キャッシュ設定"_sj, 0, 1, nullptr);
  Person person([&] { return OnScreenAndActive(dialog); }, [] { Type({"Return"}); },
                [&] { return dialog.Handle() == 0; }, [&] { dialog.EndDialog(-7); });
  // A folder browser that the key opens is cancelled at once.
  bool browsed = false;
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& browser) {
    browsed = true;
    browser.Cancel();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  plat::dlg::SetFolderBrowserResponder(nullptr);
  EXPECT_TRUE(person.acted()) << "the cache dialog did not show on the screen";
  EXPECT_FALSE(person.gaveUp()) << "Enter did not end the cache dialog";
  EXPECT_FALSE(browsed) << "Enter opened the folder browser";
}

TEST_F(OnDisplayToolsTest, DebrixTakesTheKeysAfterItsReport) {
  debrix::InstallValues install;
  ASSERT_TRUE(debrix::ReadInstallValues(install));
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  for (const char* keys : {"Escape", "Tab Return"}) {
    SCOPED_TRACE(keys);
    plat::shell::RecordingOpener opener(false);  // no viewer for the report
    CDebrixDlg dialog(install, false);
    Person report([&] { return dialog.OpenHandle() != 0 && OnScreenAndActive(dialog); }, [] { Type({"Return"}); },
                  [&] { return !dialog.ReportPath().empty(); }, [&] { dialog.EndDialog(-7); });
    Person end([&] { return !dialog.ReportPath().empty() && dialog.OpenHandle() != 0; },
               [keys] {
                 std::vector<std::string> typed;
                 for (const char* k = keys; *k != 0;) {
                   const char* space = std::strchr(k, ' ');
                   typed.emplace_back(k, space != nullptr ? space : k + std::strlen(k));
                   k = space != nullptr ? space + 1 : k + std::strlen(k);
                 }
                 Type(typed);
               },
               [&] { return dialog.OpenHandle() == 0; }, [&] { dialog.EndDialog(-7); });
    dialog.DoModal();
    EXPECT_TRUE(report.acted()) << "Debrix did not show on the screen";
    EXPECT_FALSE(report.gaveUp()) << "Enter did not write the report";
    EXPECT_TRUE(end.acted()) << "no report was written";
    EXPECT_FALSE(end.gaveUp()) << keys << " did not end Debrix";
  }
}

// 現在時刻で取得: the statistics dialog shows, and the arrow keys typed then
// still move the map; Enter does not close the dialog.
TEST_F(OnDisplayToolsTest, ATrafficAnswerLeavesTheKeysWithTheMap) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1);
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return ShownShare(frame) > 0.9 && IsActive(frame); }, kLimitMs));
  links_.Traffic().OpenMenuItem(0);
  const auto statShown = [&] {
    const CVicsStatDlg* stat = links_.Traffic().StatDialog();
    return stat != nullptr && stat->Handle() != 0 && stat->IsWindowVisible() && ShownShare(*stat) > 0.98;
  };
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(statShown, kLimitMs)) << "no statistics dialog";
  CVistrel& map = frame.MapView().Vistrel();
  // It opens on the map, clear of the map's lower-right corner, where the
  // scale and the zoom bar are, and not past the main window's.
  const QRect mapPlace = ScreenPlace(map.GetSafeHwnd());
  const QRect statPlace = ScreenPlace(links_.Traffic().StatDialog()->FrameHandle());
  EXPECT_TRUE(mapPlace.contains(statPlace) && statPlace.right() < mapPlace.right() &&
              statPlace.bottom() < mapPlace.bottom())
      << "the statistics dialog opened at " << Described(statPlace) << ", the map is at " << Described(mapPlace);
  const CVistrel::L before = map.GetLongitude();
  ASSERT_TRUE(Type({"Right"}));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != before; }, kLimitMs))
      << "the arrow key did not reach the map; the screen shows " << Described(pntest::ScreenWindows());
  // Enter, then an arrow key: once the map has moved again, Enter was
  // handled before it.
  const CVistrel::L moved = map.GetLongitude();
  ASSERT_TRUE(Type({"Return", "Right"}));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != moved; }, kLimitMs))
      << "the arrow key after Enter did not reach the map";
  EXPECT_TRUE(statShown()) << "Enter closed the statistics dialog";
}

// Statistics: after each fetch (情報取得 of the time dialog, 更新 of the
// display dialog, which fetches again, and the statistics dialog's own
// 取得) the keys are with the map: an arrow key moves it and Enter closes
// no dialog.
TEST_F(OnDisplayToolsTest, EveryStatisticsFetchLeavesTheKeysWithTheMap) {
  CMainFrame& frame = StartOnScreen(true);
  ASSERT_EQ(frame.onlineFlag, 1);
  CTrafficLinks& traffic = links_.Traffic();
  CVistrel& map = frame.MapView().Vistrel();
  const auto centre = [](const plat::ctl::Control& c) {
    const RECT r = plat::ctl::GetWindowRect(c.Handle());
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto statShown = [&] {
    const CVicsStatDlg* stat = traffic.StatDialog();
    return stat != nullptr && stat->Handle() != 0 && stat->IsWindowVisible();
  };
  traffic.OpenMenuItem(1);
  CVicsTimeDlg* time = traffic.TimeDialog();
  ASSERT_NE(time, nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return OnScreenAndActive(*time); }, kLimitMs));
  // An hour on: the service has statistics from half an hour after now.
  time->OnNext();
  time->OnNext();
  traffic.OpenMenuItem(2);
  CVicsDispDlg* disp = traffic.DispDialog();
  ASSERT_NE(disp, nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return disp->IsWindowVisible() && ShownShare(*disp) > 0.9; },
                                                    kLimitMs));
  const struct {
    const char* name;
    std::function<void()> fetch;
  } rows[] = {
      {"fetch in the time dialog", [&] { ASSERT_TRUE(Click(centre(time->FetchButton()))); }},
      {"update in the display dialog",
       [&] {
         ASSERT_TRUE(Click(centre(disp->Box(vics_ids::kExpressway))));
         ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return disp->UpdateButton().IsEnabled(); }, kLimitMs));
         ASSERT_TRUE(Click(centre(disp->UpdateButton())));
       }},
      {"fetch in the statistics dialog", [&] { ASSERT_TRUE(Click(centre(traffic.StatDialog()->FetchButton()))); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.fetch();
    // A fetch of stored meshes asks the service nothing: its end is awaited.
    QElapsedTimer settle;
    settle.start();
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return settle.elapsed() > 1500 && statShown() && traffic.StatDialog()->FetchButton().IsEnabled(); },
        kLimitMs))
        << "no statistics fetched";
    const CVistrel::L before = map.GetLongitude();
    ASSERT_TRUE(Type({"Right"}));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != before; }, kLimitMs))
        << "the arrow key did not reach the map; the screen shows " << Described(pntest::ScreenWindows());
    const CVistrel::L moved = map.GetLongitude();
    ASSERT_TRUE(Type({"Return", "Right"}));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return map.GetLongitude() != moved; }, kLimitMs));
    ASSERT_TRUE(statShown()) << "Enter closed the statistics dialog";
  }
}

// The print panel: a layout chosen in its list by the keys, then a click
// into the text box it enables and the keys typed there land in that box.
TEST_F(OnDisplayToolsTest, TheTextsOfANewLayoutTakeTheClickAndTheKeys) {
  CMainFrame& frame = Start(false);
  plat::dlg::SetModalDialogResponder(nullptr);
  plat::SetMessageBoxResponder(nullptr);
  frame.RunToolButton(3, 5);
  auto* panel = dynamic_cast<CPrintPanelWindow*>(links_.Tools().PrintWindow());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return panel->IsWindowVisible() && ShownShare(frame) > 0.9 && IsActive(frame); }, kLimitMs));
  const auto centre = [](const plat::ctl::Control& c) {
    const RECT r = plat::ctl::GetWindowRect(c.Handle());
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  plat::ctl::ComboBox& layouts = panel->LayoutCombo();
  // The list opened by a click; the layout chosen by the arrow keys and Enter.
  const auto choose = [&](int layout) {
    ASSERT_TRUE(Click(centre(layouts)));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [] { return QApplication::activePopupWidget() != nullptr && QApplication::activePopupWidget()->isVisible(); },
        kLimitMs))
        << "the layout list did not open";
    const int steps = layout - layouts.GetCurSel();
    std::vector<std::string> keys(static_cast<std::size_t>(std::abs(steps)), steps > 0 ? "Down" : "Up");
    keys.push_back("Return");
    ASSERT_TRUE(Type(keys));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return layouts.GetCurSel() == layout && QApplication::activePopupWidget() == nullptr; }, kLimitMs));
  };
  const auto typeInto = [&](CPrintRichEdit& box, const char* key) {
    ASSERT_TRUE(Click(centre(box)));
    ASSERT_TRUE(Type({key}));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return box.GetWindowText() == key; }, kLimitMs))
        << "the title holds \"" << panel->TitleEdit().GetWindowText() << "\", the comment \""
        << panel->CommentEdit().GetWindowText() << "\"";
  };
  choose(1);  // 地図＋タイトル
  ASSERT_FALSE(HasFatalFailure());
  typeInto(panel->TitleEdit(), "t");
  choose(3);  // 地図＋ﾀｲﾄﾙ(上)＋ｺﾒﾝﾄ(下)
  ASSERT_FALSE(HasFatalFailure());
  typeInto(panel->CommentEdit(), "c");
  EXPECT_EQ(panel->TitleEdit().GetWindowText(), "t");
}

// A click on a window's face takes no keys, as on the platform the program
// was written for: a click on the zoom bar's track leaves the arrow keys
// with the map, a click on the memo window's size box leaves the caret in
// the memo's text (the next key is added, the text is not replaced).
TEST_F(OnDisplayToolsTest, AClickOnAWindowsFaceLeavesTheKeysWhereTheyWere) {
  CMainFrame& frame = StartOnScreen(false);
  CVistrel& map = frame.MapView().Vistrel();
  {
    SCOPED_TRACE("the zoom bar's track");
    CZoomWindow& zoom = frame.MapView().ZoomWindow();
    const RECT up = plat::ctl::GetWindowRect(zoom.UpButton().Handle());
    const RECT down = plat::ctl::GetWindowRect(zoom.DownButton().Handle());
    const POINT thumb = zoom.ClientToScreen(POINT{0, zoom.ThumbY()});
    // The half of the track away from the thumb.
    const int y = thumb.y - up.bottom > down.top - thumb.y ? (up.bottom + thumb.y) / 2 : (thumb.y + down.top) / 2;
    const double scale = zoom.GetScale();
    ASSERT_TRUE(Click(POINT{(up.left + up.right) / 2, y}));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return zoom.GetScale() != scale; }, kLimitMs))
        << "the click missed the track";
    EXPECT_TRUE(ArrowMovesTheMap(map)) << "the screen shows " << Described(pntest::ScreenWindows());
  }
  {
    SCOPED_TRACE("the memo window's size box");
    // The new memo's place is chosen by a click on the map.
    frame.StartNewMemo();
    const RECT mapRect = plat::ctl::GetWindowRect(map.GetSafeHwnd());
    ASSERT_TRUE(Click(POINT{(mapRect.left + mapRect.right) / 2, (mapRect.top + mapRect.bottom) / 2}));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.MapView().NewMemo() != nullptr; }, kLimitMs))
        << "no memo window after the click on the map";
    CMemoDlg* memo = frame.MapView().NewMemo();
    ASSERT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return memo->IsWindowVisible() && memo->Edit().HasFocus(); }, kLimitMs))
        << "the memo's text does not have the keys";
    ASSERT_TRUE(Type({"a", "b", "c"}));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return memo->Edit().GetWindowText() == "abc"; }, kLimitMs));
    const RECT box = memo->SizeRect();
    ASSERT_TRUE(Click(memo->ClientToScreen(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2})));
    ASSERT_TRUE(Type({"d"}));
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return memo->Edit().GetWindowText() == "abcd"; }, kLimitMs))
        << "the memo holds \"" << memo->Edit().GetWindowText() << "\"";
  }
}

// A new memo's window, shown and active, holding a mail address on its
// first line and a word on its second, typed into it.
CMemoDlg* OpenMemoWithMailAndWord(CMainFrame& frame) {
  CVistrel& map = frame.MapView().Vistrel();
  frame.StartNewMemo();
  const RECT mapRect = plat::ctl::GetWindowRect(map.GetSafeHwnd());
  const POINT mapCentre{(mapRect.left + mapRect.right) / 2, (mapRect.top + mapRect.bottom) / 2};
  if (!pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                       {"mousemove", std::to_string(mapCentre.x), std::to_string(mapCentre.y), "click", "1"}) ||
      !plat::Application::ProcessEventsUntil([&] { return frame.MapView().NewMemo() != nullptr; }, kLimitMs))
    return nullptr;
  CMemoDlg* memo = frame.MapView().NewMemo();
  if (!plat::Application::ProcessEventsUntil(
          [&] { return memo->IsWindowVisible() && memo->Edit().HasFocus() && IsActive(*memo); }, kLimitMs) ||
      !pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                       {"key", "--clearmodifiers", "a", "at", "b", "period", "j", "p", "Return", "q"}) ||
      !plat::Application::ProcessEventsUntil(
          [&] {
            const std::string text = memo->Edit().GetWindowText();
            return text.starts_with("a@b.jp") && text.ends_with("q");
          },
          kLimitMs))
    return nullptr;
  return memo;
}

// A click on a window the user can see does what it says the first time,
// also right after a step on the zoom bar (whose button follows the
// pointer with the capture): a click into the memo's text puts the caret
// there, the key typed next goes in before the word.
TEST_F(OnDisplayToolsTest, AfterAZoomStepTheFirstClickOnTheMemoPlacesTheCaret) {
  CMainFrame& frame = StartOnScreen(false);
  CZoomWindow& zoom = frame.MapView().ZoomWindow();
  CMemoDlg* memo = OpenMemoWithMailAndWord(frame);
  ASSERT_NE(memo, nullptr);
  const std::string typed = memo->Edit().GetWindowText();
  std::string expected = typed;
  expected.insert(expected.size() - 1, "x");
  const RECT up = plat::ctl::GetWindowRect(zoom.UpButton().Handle());
  const double scale = zoom.GetScale();
  ASSERT_TRUE(Click(POINT{(up.left + up.right) / 2, (up.top + up.bottom) / 2}));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return zoom.GetScale() != scale; }, kLimitMs))
      << "the click missed the zoom bar's button";
  plat::Application::ProcessEventsUntil([] { return false; }, 500);
  // The start of the second line, before its word.
  const POINT word = memo->Edit().PosFromChar(memo->Edit().LineIndex(1));
  ASSERT_TRUE(Click(memo->Edit().ClientToScreen(POINT{word.x + 1, word.y + memo->Edit().LineHeight() / 2})));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return IsActive(*memo) && memo->Edit().HasFocus(); }, 5000))
      << "the click did not make the memo active";
  ASSERT_TRUE(Type({"x"}));
  EXPECT_TRUE(
      plat::Application::ProcessEventsUntil([&] { return memo->Edit().GetWindowText() == expected; }, kLimitMs))
      << "the memo holds \"" << memo->Edit().GetWindowText() << "\"; the screen shows "
      << Described(pntest::ScreenWindows()) << "; the keys in window " << plat::GetFocus() << " (the memo's text "
      << memo->Edit().Handle() << ")";
}

// After a step on the zoom bar and a button of the one-click bar (each
// holds the pointer while its button is down), the next click on a button
// of the main window does what it says the first time: 検索 opens the
// search palette, and the bar's button goes back to normal as the pointer
// leaves it.
TEST_F(OnDisplayToolsTest, AfterAZoomStepAndAOneClickButtonTheFramesButtonWorksAtOnce) {
  constexpr int kHomeAction = 14, kSearchTool = 1;
  {
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(key && key->SetDword("HomeLon", pntest::kWorldCentreLon + 40000) &&
                key->SetDword("HomeLat", pntest::kWorldCentreLat + 30000));
  }
  CMainFrame& frame = StartOnScreen(false);
  frame.ShowOneClickBar(true);
  COneClickBar* bar = frame.OneClickBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return bar->IsWindowVisible(); }, kLimitMs));
  plat::Application::ProcessEventsUntil([] { return false; }, 300);
  const tagSSKINTOOLBUTTON* home = nullptr;
  for (const auto& button : app_->Skin().toolButtons)
    if (button->actionId == kHomeAction && home == nullptr) home = button.get();
  ASSERT_NE(home, nullptr);
  CZoomWindow& zoom = frame.MapView().ZoomWindow();
  CVistrel& map = frame.MapView().Vistrel();
  const auto searchShown = [&] {
    CSearchPalette* palette = links_.Search().Palette();
    return palette != nullptr && palette->IsWindowVisible();
  };

  const RECT up = plat::ctl::GetWindowRect(zoom.UpButton().Handle());
  const double scale = zoom.GetScale();
  ASSERT_TRUE(Click(POINT{(up.left + up.right) / 2, (up.top + up.bottom) / 2}));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return zoom.GetScale() != scale; }, kLimitMs))
      << "the click missed the zoom bar's button";
  plat::Application::ProcessEventsUntil([] { return false; }, 500);

  ASSERT_TRUE(Click(bar->ClientToScreen(POINT{home->x + home->width / 2, home->y + home->height / 2})));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return map.GetLongitude() == static_cast<CVistrel::L>(pntest::kWorldCentreLon + 40000); }, kLimitMs))
      << "the click on the bar's home button did not take the map home";
  plat::Application::ProcessEventsUntil([] { return false; }, 500);

  ASSERT_TRUE(Click(frame.ClientToScreen(FrameButtonCentre(frame, kSearchTool))));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(searchShown, 5000))
      << "the first click on the frame's search button opened no palette; the button is in state "
      << (frame.FindToolButton(kSearchTool) != nullptr ? frame.FindToolButton(kSearchTool)->state : -1);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return OneClickButtonState(frame, kHomeAction) == 0; }, 5000))
      << "the bar's home button stays lit after the pointer left the bar";
}

// After a mail link of the memo whose mail program fails, the message
// answered by Enter, the keys are in the memo again.
TEST_F(OnDisplayToolsTest, AfterAFailedMailLinkTheKeysGoBackToTheMemo) {
  CMainFrame& frame = StartOnScreen(false);
  CMemoDlg* memo = OpenMemoWithMailAndWord(frame);
  ASSERT_NE(memo, nullptr);
  plat::shell::RecordingOpener opener(true);
  const POINT link = memo->Edit().PosFromChar(2);
  ASSERT_TRUE(Click(memo->Edit().ClientToScreen(POINT{link.x + 1, link.y + memo->Edit().LineHeight() / 2})));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !opener.Urls().empty(); }, kLimitMs))
      << "the click did not open the link";
  // (A mail address runs on to the next double-byte character, over the line break.)
  EXPECT_TRUE(opener.Urls().front().starts_with("mailto:a@b.jp")) << opener.Urls().front();
  MessageAnswers person;
  plat::shell::DeliverOutcome(plat::shell::OpenKind::Address, opener.Urls().front(), false);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !person.Answered().empty(); }, kLimitMs));
  person.Stop();
  ASSERT_FALSE(person.Answered().empty());
  EXPECT_EQ(person.Answered().front(), "メールソフトを起動できませんでした。"_sj);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return CMessageDlg::TopOpenDialog() == 0 && memo->Edit().HasFocus() && IsActive(*memo); }, kLimitMs))
      << "the keys are in window " << plat::GetFocus() << "; the screen shows " << Described(pntest::ScreenWindows());
}

// While the splitter right of the palette column is dragged, the drag line
// shows on the screen over the map and over the palette column, and goes
// when the drag ends.
TEST_F(OnDisplayToolsTest, TheSplittersDragLineShowsOverTheMapAndThePalettes) {
  CMainFrame& frame = StartOnScreen(false);
  CMapView& view = frame.MapView();
  frame.RunToolButton(1, 5);  // the search palette, in the column
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return view.IsCmdWindowShown(); }, kLimitMs));
  plat::Application::ProcessEventsUntil([] { return false; }, 300);
  const RECT client = view.GetClientRect();
  const int y = (client.top + client.bottom) / 2;
  const auto lineColourAt = [&](int x) {
    const POINT at = view.ClientToScreen(POINT{x, y});
    return plat::Application::ProcessEventsUntil(
        [&] {
          const QImage shown = pntest::GrabScreen(QRect(at.x, at.y, 1, 1));
          return !shown.isNull() && (shown.pixel(0, 0) & 0xFFFFFF) == 0xFF8080;
        },
        5000);
  };
  // A drag from the splitter to `to`: the line shows there while the
  // button is held, and is gone after the release.
  const auto drag = [&](int by) {
    const int splitter = view.GetColumnWidth() + 2;
    const int to = splitter + by;
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(splitter, y));
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(to, y));
    plat::Application::ProcessPendingEvents();
    EXPECT_TRUE(lineColourAt(to)) << "no drag line on the screen at " << to << " (the splitter at " << splitter << ")";
    view.SendMessage(WM_LBUTTONUP, 0, MakeLParam(to, y));
    plat::Application::ProcessPendingEvents();
    EXPECT_FALSE(lineColourAt(to)) << "the drag line stayed after the drag";
  };
  {
    SCOPED_TRACE("over the map");
    const int before = view.GetColumnWidth();
    drag(60);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return view.GetColumnWidth() != before; }, kLimitMs))
        << "the drag did not widen the column";
  }
  {
    SCOPED_TRACE("over the palette column");
    drag(-40);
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
// It runs with the machine's GL drivers, and as on a machine without any
// (Mesa looks for its drivers in an empty folder): the demo's tools and the
// program's web pages then draw without OpenGL.
enum class GlDrivers { kMachine, kNone };

class OnDisplayProgramTest : public ::testing::TestWithParam<GlDrivers> {
 protected:
  void SetUp() override { PN_REQUIRE_DISPLAY(); }
};

TEST_P(OnDisplayProgramTest, TheProgramTakesTheKeysAtOnce) {
  // A folder of this run's own: another test program may run the demo at
  // the same time.
  std::string folder = ::testing::TempDir() + "navi_run.XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(std::filesystem::create_directories(folder + "/no-gl-drivers"));
  const std::string display = pntest::DisplayEnvironment::Name();
  // The program draws its start page with the browser control, which uses
  // OpenGL where it can: its GL integration is Qt's default again (empty),
  // unlike this process's.
  std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=", "BUILT=1",
                                  "BUILD_DIR=" PN_BUILD_DIR, "TMPDIR=" + folder};
  if (GetParam() == GlDrivers::kNone) env.push_back("LIBGL_DRIVERS_PATH=" + folder + "/no-gl-drivers");
  pntest::Program program({"/bin/bash", PN_SOURCE_DIR "/scripts/run-navi.sh"}, env, folder + "/run.log");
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
    ASSERT_TRUE(program.Runs()) << "the demo ended before its start windows were answered\n" << log();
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
        return main.has_value() || !program.Runs();
      },
      120000) &&
              main.has_value())
      << "no main window; the screen shows " << Described(pntest::ScreenWindows()) << "\n"
      << log();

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

INSTANTIATE_TEST_SUITE_P(GlDrivers, OnDisplayProgramTest, ::testing::Values(GlDrivers::kMachine, GlDrivers::kNone),
                         [](const ::testing::TestParamInfo<GlDrivers>& info) {
                           return info.param == GlDrivers::kMachine ? std::string("MachineDrivers")
                                                                    : std::string("NoDrivers");
                         });

}  // namespace
}  // namespace frametest
