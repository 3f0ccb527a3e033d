// The folder browser: the shortened status path, OK only on file-system
// folders, choosing and cancelling; the real window by the keys typed at
// the window that has the focus and by clicks on its tree.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/ui/dialogs/folder_browse_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tree_view.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

TEST(FolderBrowse, ShortenPathKeeps35BytesWholeCharacters) {
  const std::string p35(35, 'a');
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(p35), p35);
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(p35 + "b"), p35 + "...");
  // A double-byte character across the cut is left out whole.
  const std::string split = std::string(34, 'a') + "地"_sj;
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(split), std::string(34, 'a') + "...");
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(""), "");
}

class FolderBrowseTest : public UiTest {
 protected:
  void TearDown() override {
    plat::dlg::SetFolderBrowserResponder(nullptr);
    UiTest::TearDown();
  }
};

TEST_F(FolderBrowseTest, OkFollowsFileSystemSelectionsAndGivesTheChosenFolder) {
  const std::string start = Folder("maps/cache");
  const std::string other = Folder("maps/other");
  std::vector<std::string> seen;
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& b) {
    seen.push_back(b.Selection());
    EXPECT_FALSE(b.OkEnabled());  // disabled at the start
    EXPECT_EQ(b.StatusText(), CFolderBrowseDlg::ShortenPath(start));
    b.Select("");  // the virtual node
    EXPECT_FALSE(b.OkEnabled());
    b.PressOk();  // nothing while disabled
    b.Select(other);
    EXPECT_TRUE(b.OkEnabled());
    EXPECT_EQ(b.StatusText(), CFolderBrowseDlg::ShortenPath(other));
    b.PressOk();
  });
  CFolderBrowseDlg dlg(start.c_str(), 0, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFolderPath(), other);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], start);  // the browser started at the given folder
}

TEST_F(FolderBrowseTest, CancelGivesTheInitialFolder) {
  const std::string start = Folder("maps/cache");
  const std::string other = Folder("maps/other");
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& b) {
    b.Select(other);
    b.Cancel();
  });
  CFolderBrowseDlg dlg(start.c_str(), 0, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetFolderPath(), start);
  CFolderBrowseDlg none(nullptr, 0, nullptr);
  EXPECT_EQ(none.DoModal(), IDCANCEL);  // the responder cancels again
  EXPECT_EQ(none.GetFolderPath(), "");
}

// The real browser, owned by a window of its own, with the person's part
// run inside its modal loop once it shows.
class RealBrowserTest : public FolderBrowseTest {
 protected:
  void SetUp() override {
    FolderBrowseTest::SetUp();
    start_ = Folder("maps/cache");
    Folder("maps/cache/a/deep");
    Folder("maps/cache/b");
    Folder("maps/other/x");
    ASSERT_TRUE(owner_.CreateEx(0, "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 400, 300}, 0, 0));
  }
  void TearDown() override {
    owner_.Destroy();
    FolderBrowseTest::TearDown();
  }
  int Browse(const std::function<void()>& person, std::string* chosen) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      // The browser shows and becomes the active window with the keyboard.
      ASSERT_TRUE(plat::Application::ProcessEventsUntil([] { return FocusedTree() != nullptr; }, 60000))
          << "the browser took no keyboard";
      tree_ = FocusedTree();
      QWidget* top = plat::WidgetOf(tree_->Handle())->window();
      top->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
      EXPECT_FALSE(owner_.IsEnabled());  // the owner waits under it
      person();
      ran = true;
    });
    CFolderBrowseDlg dialog(start_.c_str(), 0, &owner_);
    const int result = dialog.DoModal();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(owner_.IsEnabled());
    *chosen = dialog.GetFolderPath();
    return result;
  }
  // The tree of the window that has the keyboard focus (null for none).
  static plat::ctl::TreeView* FocusedTree() {
    return dynamic_cast<plat::ctl::TreeView*>(plat::ctl::ControlFromHandle(plat::GetFocus()));
  }
  static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    plat::Application::ProcessPendingEvents();
  }
  HTREEITEM Item(const char* name) const {
    for (HTREEITEM i = tree_->GetRootItem(); i != 0; i = tree_->GetNextVisibleItem(i))
      if (tree_->GetItemText(i) == name) return i;
    return 0;
  }
  // Where an item's label is, scrolled into view first (the start folder
  // lies deep in the tree).
  QPoint Label(HTREEITEM item) const {
    tree_->EnsureVisible(item);
    RECT r{};
    EXPECT_TRUE(tree_->GetItemRect(item, &r, true));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  QPoint Button(HTREEITEM item) const {
    tree_->EnsureVisible(item);
    RECT r{};
    EXPECT_TRUE(tree_->GetItemRect(item, &r, true));
    return QPoint(r.left - tree_->GetIndent() / 2, (r.top + r.bottom) / 2);
  }
  bool ShowsButton(HTREEITEM item) const {
    UINT where = 0;
    const QPoint p = Button(item);
    return tree_->HitTest(POINT{p.x(), p.y()}, &where) == item && where == TVHT_ONITEMBUTTON;
  }
  QWidget* TreeWidget() const { return plat::WidgetOf(tree_->Handle()); }

  std::string start_;
  plat::ctl::Control owner_;
  plat::ctl::TreeView* tree_ = nullptr;
};

// The browser opens with the keyboard in its tree on the start folder,
// whose sub-folders it lists; Tab goes round its controls; Enter presses
// OK once a folder is chosen.
TEST_F(RealBrowserTest, TheBrowserTakesTheKeysAtItsStartFolder) {
  std::string chosen;
  const int result = Browse(
      [&] {
        EXPECT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "cache");
        EXPECT_TRUE(ShowsButton(Item("cache")));
        EXPECT_TRUE(ShowsButton(Item("other")));  // a folder off the way to the start
        Type(Qt::Key_Return);                     // OK is off until a folder is chosen
        ASSERT_EQ(FocusedTree(), tree_);
        Type(Qt::Key_Right);
        ASSERT_NE(Item("a"), 0u);
        EXPECT_NE(Item("b"), 0u);
        EXPECT_TRUE(ShowsButton(Item("a")));
        EXPECT_FALSE(ShowsButton(Item("b")));
        Type(Qt::Key_Down);
        EXPECT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "a");
        // Tab goes round the tree, OK and Cancel.
        Type(Qt::Key_Tab);
        auto* ok = dynamic_cast<plat::ctl::Button*>(plat::ctl::ControlFromHandle(plat::GetFocus()));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->GetDlgCtrlID(), IDOK);
        Type(Qt::Key_Tab);
        EXPECT_EQ(plat::ctl::ControlFromHandle(plat::GetFocus())->GetDlgCtrlID(), IDCANCEL);
        Type(Qt::Key_Tab);
        ASSERT_EQ(FocusedTree(), tree_);
        Type(Qt::Key_Return);
      },
      &chosen);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, start_ + "/a");
}

// A click into the tree keeps the keys: a folder off the way opens by a
// double click, and Escape cancels.
TEST_F(RealBrowserTest, EscapeCancelsAfterAClickIntoTheTree) {
  std::string chosen;
  const int result = Browse(
      [&] {
        const HTREEITEM other = Item("other");
        ASSERT_NE(other, 0u);
        QTest::mouseClick(TreeWidget(), Qt::LeftButton, {}, Label(other));
        EXPECT_EQ(tree_->GetSelectedItem(), other);
        QTest::mouseDClick(TreeWidget(), Qt::LeftButton, {}, Label(other));
        EXPECT_NE(Item("x"), 0u);
        ASSERT_EQ(FocusedTree(), tree_);
        Type(Qt::Key_Escape);
      },
      &chosen);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(chosen, start_);
}

// Collapsing a folder that holds the selection selects the folder: the
// status line and OK then name the same folder.
TEST_F(RealBrowserTest, ACollapseMovesTheSelectionWithTheStatusAndOk) {
  std::string chosen;
  std::string status;
  const int result = Browse(
      [&] {
        Type(Qt::Key_Right);
        Type(Qt::Key_Down);
        ASSERT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "a");
        QTest::mouseClick(TreeWidget(), Qt::LeftButton, {}, Button(Item("cache")));
        EXPECT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "cache");
        plat::Window* browser = plat::Window::FromHandle(plat::ctl::GetParent(tree_->Handle()));
        ASSERT_NE(browser, nullptr);
        for (const HWND child : plat::ctl::ChildControls(*browser)) {
          if (auto* line = dynamic_cast<plat::ctl::Static*>(plat::ctl::ControlFromHandle(child))) status = line->GetWindowText();
        }
        Type(Qt::Key_Return);
      },
      &chosen);
  EXPECT_EQ(status, CFolderBrowseDlg::ShortenPath(start_));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, start_);
}

}  // namespace
}  // namespace uitest
