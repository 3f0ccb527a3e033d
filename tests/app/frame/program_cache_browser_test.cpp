// The folder browser as the program opens it from the cache settings
// dialog: the browser is the dialog's own, so the dialog waits under it
// and takes no click until the browser is gone; a folder that takes no file
// is refused; the size typed over. The real windows, with the person's
// clicks and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/tools/cache_setting_dlg.h"
#include "app/frame/links/setting_links.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/fs/fs.h"
#include "platform/controls/tree_view.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/virtual_keys.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/folder_browser.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kSettingsAction = 4;
constexpr int kLimitMs = 60000;

// The shown dialog of a kind among the top-level windows (null for none).
template <class T>
T* ShownDialog() {
  for (const HWND top : plat::TopLevelWindows()) {
    plat::Window* frame = plat::Window::FromHandle(top);
    if (frame == nullptr) continue;
    for (const HWND child : plat::ctl::ChildControls(*frame)) {
      if (auto* d = dynamic_cast<T*>(plat::ctl::ControlFromHandle(child)); d != nullptr && d->IsWindowVisible()) return d;
    }
  }
  return nullptr;
}

plat::ctl::TreeView* FocusedTree() {
  return dynamic_cast<plat::ctl::TreeView*>(plat::ctl::ControlFromHandle(plat::GetFocus()));
}

void ClickControl(HWND control) {
  QWidget* w = plat::WidgetOf(control);
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  plat::Application::ProcessPendingEvents();
}

using ProgramCacheBrowserTest = ProgramTest;

TEST_F(ProgramCacheBrowserTest, TheCacheDialogTakesNoClickWhileItsFolderBrowserIsOpen) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  plat::dlg::SetModalDialogResponder(nullptr);  // the real dialogs, as a person meets them

  bool browserSeen = false;
  QTimer::singleShot(0, [&] {
    CCacheSettingDlg* cache = nullptr;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return (cache = ShownDialog<CCacheSettingDlg>()) != nullptr; },
                                                      kLimitMs));
    const HWND cacheOk = cache->GetDlgItem(IDOK);
    QTimer::singleShot(0, [&] {
      // Inside the browser's own loop.
      ASSERT_TRUE(plat::Application::ProcessEventsUntil([] { return FocusedTree() != nullptr; }, kLimitMs))
          << "the browser took no keyboard";
      browserSeen = true;
      plat::ctl::TreeView* tree = FocusedTree();
      EXPECT_FALSE(plat::WidgetOf(cacheOk)->isEnabled());
      ClickControl(cacheOk);  // refused: the cache dialog waits
      EXPECT_NE(ShownDialog<CCacheSettingDlg>(), nullptr);
      EXPECT_EQ(FocusedTree(), tree);  // the keyboard stayed in the browser
      QTest::keyClick(plat::WidgetOf(tree->Handle()), Qt::Key_Escape);
    });
    ClickControl(cache->GetDlgItem(setting_ids::kCacheChangeFolder));  // runs the browser
    EXPECT_TRUE(plat::WidgetOf(cacheOk)->isEnabled());  // back with the browser gone
    plat::PostMessage(cache->Handle(), WM_CLOSE, 0, 0);
  });
  settings->General().Button(setting_ids::kReloginCache).SendMessage(BM_CLICK, 0, 0);
  EXPECT_TRUE(browserSeen);
  EXPECT_EQ(ShownDialog<CCacheSettingDlg>(), nullptr);
}

// A folder the program cannot write to is not taken: the dialog stays open
// with one message, and the old folder stays in force for the map, the
// settings and the next start.
TEST_F(ProgramCacheBrowserTest, AFolderThatCannotBeWrittenIsToldOnceAndNotApplied) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  CVistrel& map = frame.MapView().Vistrel();
  const std::string oldFolder = map.GetCacheDir();
  const std::string oldSetting = app_->Settings().Registry().GetCachePath();
  const std::string full = sandbox_->Path("fullcache");
  ASSERT_TRUE(plat::fs::MakeDirectories(full, 0700));
  plat::fs::SetFullDiskForTest(full);
  plat::dlg::SetModalDialogResponder(nullptr);

  // Every message box is read and answered as it shows.
  std::vector<std::string> told;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (CMessageDlg* box = ShownDialog<CMessageDlg>()) {
      told.push_back(box->Line(0) + box->Line(1) + box->Line(2));
      box->EndDialog(IDOK);
    }
  });
  answer.start(5);
  bool stayedOpen = false;
  QTimer::singleShot(0, [&] {
    CCacheSettingDlg* cache = nullptr;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return (cache = ShownDialog<CCacheSettingDlg>()) != nullptr; },
                                                      kLimitMs));
    cache->FolderEdit().SetWindowText(full);  // as the folder browser leaves it
    ClickControl(cache->GetDlgItem(IDOK));
    stayedOpen = ShownDialog<CCacheSettingDlg>() == cache;
    if (stayedOpen) plat::PostMessage(cache->Handle(), WM_CLOSE, 0, 0);
  });
  settings->General().Button(setting_ids::kReloginCache).SendMessage(BM_CLICK, 0, 0);
  answer.stop();
  plat::fs::SetFullDiskForTest("");

  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(full), std::string::npos) << told[0];
  EXPECT_EQ(plat::fs::WithSlash(map.GetCacheDir()), plat::fs::WithSlash(oldFolder));
  EXPECT_EQ(app_->Settings().Registry().GetCachePath(), oldSetting);
  std::vector<plat::fs::DirEntry> left;
  ASSERT_TRUE(plat::fs::ListDirectory(full, left));
  for (const plat::fs::DirEntry& e : left) EXPECT_TRUE(e.name == "." || e.name == "..") << e.name;
}

// A folder whose name the system's text cannot hold ("Café": 'é' is not in
// CP932) is listed, and refused when chosen, with its name as it is on
// disk; no folder is ever made from its lossy name ("Caf?").
TEST_F(ProgramCacheBrowserTest, AFolderWhoseNameTheProgramCannotHoldIsRefused) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  CVistrel& map = frame.MapView().Vistrel();
  const std::string oldFolder = map.GetCacheDir();
  const std::string oldSetting = app_->Settings().Registry().GetCachePath();
  const std::string pick = sandbox_->Path("pick");
  const std::filesystem::path pickOnDisk(plat::text::ToUtf8(pick));
  ASSERT_TRUE(std::filesystem::create_directories(pickOnDisk / "Caf\xC3\xA9"));
  plat::dlg::SetModalDialogResponder(nullptr);

  std::vector<std::string> told;  // the browser's boxes (UTF-8) and the dialog's
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& box) {
    told.emplace_back(box.utf8Text.empty() ? plat::text::ToUtf8(box.text) : std::string(box.utf8Text));
    return IDOK;
  });
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (CMessageDlg* box = ShownDialog<CMessageDlg>()) {
      told.push_back(plat::text::ToUtf8(box->Line(0) + box->Line(1) + box->Line(2)));
      box->EndDialog(IDOK);
    }
  });
  answer.start(5);
  bool listed = false;
  std::string selection = "-", status, folderAfterBrowser;
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& browser) {
    browser.Select(pick);
    auto* dialog = dynamic_cast<plat::dlg::Dialog*>(plat::ctl::ControlFromHandle(browser.Handle()));
    auto* tree = dialog == nullptr ? nullptr
                                   : dynamic_cast<plat::ctl::TreeView*>(plat::ctl::ControlFromHandle(dialog->GetDlgItem(100)));
    if (tree == nullptr) {
      ADD_FAILURE() << "no tree in the browser";
      return browser.Cancel();
    }
    // The person opens the folder and goes down to its one sub-folder.
    const HTREEITEM folder = tree->GetSelectedItem();
    plat::SendMessage(tree->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    const HTREEITEM cafe = tree->GetChildItem(folder);
    listed = cafe != 0;
    if (!listed) {
      ADD_FAILURE() << "nothing listed under " << browser.Selection();
      return browser.Cancel();
    }
    plat::SendMessage(tree->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    if (tree->GetSelectedItem() != cafe) ADD_FAILURE() << "the key did not select the sub-folder";
    selection = browser.Selection();
    status = browser.StatusText();
    browser.PressOk();  // refused: the browser stays
    browser.Cancel();
  });
  QTimer::singleShot(0, [&] {
    CCacheSettingDlg* cache = nullptr;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return (cache = ShownDialog<CCacheSettingDlg>()) != nullptr; },
                                                      kLimitMs));
    const std::string shown = cache->FolderEdit().GetWindowText();
    ClickControl(cache->GetDlgItem(setting_ids::kCacheChangeFolder));
    folderAfterBrowser = cache->FolderEdit().GetWindowText();
    EXPECT_EQ(folderAfterBrowser, shown);
    ClickControl(cache->GetDlgItem(IDOK));  // the folder unchanged: applied as it was
  });
  settings->General().Button(setting_ids::kReloginCache).SendMessage(BM_CLICK, 0, 0);
  plat::dlg::SetFolderBrowserResponder(nullptr);
  answer.stop();
  plat::SetMessageBoxResponder(nullptr);

  EXPECT_TRUE(listed) << pick;
  EXPECT_EQ(selection, "");  // no path of a lossy name reaches the program
  EXPECT_NE(status.find("使用できない文字"_sj), std::string::npos) << status;
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(pickOnDisk.string() + "/Caf\xC3\xA9"), std::string::npos) << told[0];
  std::vector<std::string> inPick;
  for (const auto& e : std::filesystem::directory_iterator(pickOnDisk)) inPick.push_back(e.path().filename().string());
  EXPECT_EQ(inPick, std::vector<std::string>{"Caf\xC3\xA9"});
  EXPECT_EQ(plat::fs::WithSlash(map.GetCacheDir()), plat::fs::WithSlash(oldFolder));
  EXPECT_EQ(app_->Settings().Registry().GetCachePath(), oldSetting);
}

// A folder that is not there when OK is pressed (gone since the browser
// chose it) is refused with its name, never made; nothing is applied.
TEST_F(ProgramCacheBrowserTest, AFolderThatIsGoneIsRefusedNotMade) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  CVistrel& map = frame.MapView().Vistrel();
  const std::string oldFolder = map.GetCacheDir();
  const std::string oldSetting = app_->Settings().Registry().GetCachePath();
  const std::string gone = sandbox_->Path("gone");
  plat::dlg::SetModalDialogResponder(nullptr);
  std::vector<std::string> told;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (CMessageDlg* box = ShownDialog<CMessageDlg>()) {
      told.push_back(box->Line(0) + box->Line(1) + box->Line(2));
      box->EndDialog(IDOK);
    }
  });
  answer.start(5);
  bool stayedOpen = false;
  QTimer::singleShot(0, [&] {
    CCacheSettingDlg* cache = nullptr;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return (cache = ShownDialog<CCacheSettingDlg>()) != nullptr; },
                                                      kLimitMs));
    cache->FolderEdit().SetWindowText(gone);  // as the folder browser leaves it
    ClickControl(cache->GetDlgItem(IDOK));
    stayedOpen = ShownDialog<CCacheSettingDlg>() == cache;
    if (stayedOpen) plat::PostMessage(cache->Handle(), WM_CLOSE, 0, 0);
  });
  settings->General().Button(setting_ids::kReloginCache).SendMessage(BM_CLICK, 0, 0);
  answer.stop();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(gone), std::string::npos) << told[0];
  EXPECT_FALSE(plat::fs::Exists(gone));
  EXPECT_EQ(plat::fs::WithSlash(map.GetCacheDir()), plat::fs::WithSlash(oldFolder));
  EXPECT_EQ(app_->Settings().Registry().GetCachePath(), oldSetting);
}

// The saved routes go with the cache to the folder the person chose, every
// file of them: names the program's text cannot hold (Korean, accented
// Latin, emoji) as they are on disk, and none is left behind.
TEST_F(ProgramCacheBrowserTest, AMoveCarriesSavedFilesOfEveryNameAlong) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  CVistrel& map = frame.MapView().Vistrel();
  const std::filesystem::path oldSaved =
      std::filesystem::path(plat::fs::ToNative(map.GetCacheDir())) / "RouteResult" / "SaveData";
  const std::vector<std::string> names = {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.txt", "Caf\xC3\xA9/route.dat",
                                          "\xF0\x9F\x98\x80.dat", "plain.dat"};
  for (const std::string& name : names) {
    std::filesystem::create_directories((oldSaved / name).parent_path());
    std::ofstream(oldSaved / name) << name;
  }
  const std::string moved = sandbox_->Path("moved");
  ASSERT_TRUE(plat::fs::MakeDirectories(moved));
  plat::dlg::SetModalDialogResponder(nullptr);
  std::vector<std::string> told;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (CMessageDlg* box = ShownDialog<CMessageDlg>()) {
      told.push_back(box->Line(0) + box->Line(1) + box->Line(2));
      box->EndDialog(IDOK);
    }
  });
  answer.start(5);
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& box) {
    told.emplace_back(box.text);
    return IDOK;
  });
  QTimer::singleShot(0, [&] {
    CCacheSettingDlg* cache = nullptr;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return (cache = ShownDialog<CCacheSettingDlg>()) != nullptr; },
                                                      kLimitMs));
    cache->FolderEdit().SetWindowText(moved);  // as the folder browser leaves it
    ClickControl(cache->GetDlgItem(IDOK));
    if (ShownDialog<CCacheSettingDlg>() == cache) plat::PostMessage(cache->Handle(), WM_CLOSE, 0, 0);
  });
  settings->General().Button(setting_ids::kReloginCache).SendMessage(BM_CLICK, 0, 0);
  answer.stop();
  plat::SetMessageBoxResponder(nullptr);
  EXPECT_TRUE(told.empty()) << plat::text::ToUtf8(told.front());
  EXPECT_EQ(plat::fs::WithSlash(map.GetCacheDir()), plat::fs::WithSlash(moved));
  const std::filesystem::path newSaved = std::filesystem::path(plat::fs::ToNative(moved)) / "RouteResult" / "SaveData";
  for (const std::string& name : names) {
    std::ifstream in(newSaved / name);
    std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, name) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(oldSaved));  // nothing left behind, nothing lost
}

// The cache dialog opens with the keyboard in its size, the size's text
// selected: what is typed replaces it.
TEST_F(ProgramCacheBrowserTest, TypingIntoTheOpenedDialogReplacesTheSize) {
  CMainFrame& frame = Start(false);
  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  plat::dlg::SetModalDialogResponder(nullptr);
  std::string typed;
  QTimer::singleShot(0, [&] {
    CCacheSettingDlg* cache = nullptr;
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return (cache = ShownDialog<CCacheSettingDlg>()) != nullptr; },
                                                      kLimitMs));
    QWidget* size = plat::WidgetOf(cache->SizeEdit().Handle());
    const bool focused = plat::Application::ProcessEventsUntil(
        [&] {
          QWidget* focus = QApplication::focusWidget();
          return focus != nullptr && (focus == size || size->isAncestorOf(focus));
        },
        kLimitMs);
    if (focused) {
      QTest::keyClicks(QApplication::focusWidget(), "30");
      plat::Application::ProcessPendingEvents();
      typed = cache->SizeEdit().GetWindowText();
    }
    plat::PostMessage(cache->Handle(), WM_CLOSE, 0, 0);
  });
  settings->General().Button(setting_ids::kReloginCache).SendMessage(BM_CLICK, 0, 0);
  EXPECT_EQ(typed, "30");
}

}  // namespace
}  // namespace frametest
