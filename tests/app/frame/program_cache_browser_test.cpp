// The folder browser as the program opens it from the cache settings
// dialog: the browser is the dialog's own, so the dialog waits under it
// and takes no click until the browser is gone. The real windows, with the
// person's clicks and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/tools/cache_setting_dlg.h"
#include "app/tools/setting_links.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "platform/controls/tree_view.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/gui_environment.h"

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

}  // namespace
}  // namespace frametest
