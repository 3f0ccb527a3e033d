// The input method of text controls: opened or closed on demand and each
// time a control gets the focus.
#include "platform/controls/input_method.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/rich_edit.h"
#include "platform/window/qt_window.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

class InputMethodTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, 0, 0));
    QWidget* top = WidgetOf(parent_.Handle())->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  }
  // Gives a control the focus as a click or Tab would.
  static void Focus(ctl::Control& control) {
    control.SetFocus();
    QApplication::processEvents();
  }
  // The state the platform's input context sees for the focus widget.
  static bool FocusAcceptsInputMethod() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->testAttribute(Qt::WA_InputMethodEnabled);
  }
  ParentWindow parent_;
};

TEST_F(InputMethodTest, TheStateFollowsTheFocusOfEachControl) {
  ctl::Edit name, password, number;
  ctl::ComboBox count;
  ASSERT_TRUE(name.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 200, 30}, parent_.Handle(), 1));
  ASSERT_TRUE(password.Create(WS_VISIBLE | WS_TABSTOP | ES_PASSWORD, RECT{10, 40, 200, 60}, parent_.Handle(), 2));
  ASSERT_TRUE(number.Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 70, 200, 90}, parent_.Handle(), 3));
  ASSERT_TRUE(count.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, RECT{10, 100, 200, 300}, parent_.Handle(), 4));
  ctl::SetInputMethodOnFocus(name.Handle(), true);
  ctl::SetInputMethodOnFocus(password.Handle(), false);
  ctl::SetInputMethodOnFocus(number.Handle(), false);
  ctl::SetInputMethodOnFocus(count.Handle(), false);
  // Something else opened the number field's method meanwhile; its focus closes it again.
  ctl::SetInputMethodOpen(number.Handle(), true);
  ctl::SetInputMethodOpen(name.Handle(), false);
  EXPECT_TRUE(ctl::IsInputMethodOpen(number.Handle()));
  EXPECT_FALSE(ctl::IsInputMethodOpen(name.Handle()));

  const struct {
    ctl::Control* control;
    bool open;
  } steps[] = {{&number, false}, {&name, true}, {&count, false}, {&password, false}, {&name, true}, {&number, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.control->GetDlgCtrlID());
    Focus(*step.control);
    ASSERT_TRUE(step.control->HasFocus() || WidgetOf(step.control->Handle())->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(ctl::IsInputMethodOpen(step.control->Handle()), step.open);
    EXPECT_EQ(FocusAcceptsInputMethod(), step.open);
  }
  // A policy set again replaces the old one.
  ctl::SetInputMethodOnFocus(number.Handle(), true);
  Focus(name);
  Focus(number);
  EXPECT_TRUE(ctl::IsInputMethodOpen(number.Handle()));
}

TEST_F(InputMethodTest, OpenAndCloseOnDemandAndWindowsWithoutText) {
  ctl::RichEdit memo;
  ASSERT_TRUE(memo.Create(WS_VISIBLE | ES_MULTILINE, RECT{10, 10, 300, 200}, parent_.Handle(), 7));
  Focus(memo);
  // What a dialog remembers before it opens the method, and restores later.
  const bool before = ctl::IsInputMethodOpen(memo.Handle());
  ctl::SetInputMethodOpen(memo.Handle(), false);
  EXPECT_FALSE(ctl::IsInputMethodOpen(memo.Handle()));
  EXPECT_FALSE(FocusAcceptsInputMethod());
  ctl::SetInputMethodOpen(memo.Handle(), true);
  EXPECT_TRUE(ctl::IsInputMethodOpen(memo.Handle()));
  EXPECT_TRUE(FocusAcceptsInputMethod());
  ctl::SetInputMethodOpen(memo.Handle(), before);
  EXPECT_EQ(ctl::IsInputMethodOpen(memo.Handle()), before);
  // A window without an editor, and a gone one, have none.
  EXPECT_FALSE(ctl::IsInputMethodOpen(parent_.Handle()));
  ctl::SetInputMethodOpen(parent_.Handle(), true);
  EXPECT_FALSE(ctl::IsInputMethodOpen(parent_.Handle()));
  EXPECT_FALSE(ctl::IsInputMethodOpen(static_cast<HWND>(999999)));
}

}  // namespace
}  // namespace plat::testing
